/*
 * Builds the numeric keypad editor: a caption, a display label with a clear button, a grid of
 * digit keys and backspace, and a bar of two message labels. The display's text is the value; the
 * key, backspace and clear handlers rewrite it through the zn4::teclado helpers, refit its font
 * and refresh the calculator line. The calculator mode lives on Lbl_msg1 as a tag string plus a
 * "TagFloat" factor, set by abre from the title's first character and read by
 * Atualizar_Calculadora and img_limparClick. abre must run before keys, since it sets the field
 * type and resets the first-key flag.
 */
#include "TEditorValor.h"

#include "TFrm_edicao.h"

#include "TClickLabel.h"
#include "Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using zn4::teclado::dinheiro;
using zn4::teclado::lerFator;
using zn4::teclado::lerInteiro;

TEditorValor::TEditorValor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Lyt_valor"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    lbl_Produto = new QLabel(this);
    lbl_Produto->setObjectName(QStringLiteral("lbl_Produto"));
    lbl_Produto->setAlignment(Qt::AlignCenter);
    lbl_Produto->setWordWrap(true);
    lbl_Produto->setStyleSheet(Theme::textStyle(Theme::BrandDark, 18));
    v->addWidget(lbl_Produto);

    auto *visor = new QWidget(this);
    visor->setObjectName(QStringLiteral("Rct_valor"));
    visor->setFixedHeight(84);
    visor->setStyleSheet(
        Theme::rule(QStringLiteral("QWidget#Rct_valor"), Theme::fillStyle(Theme::BrandDark, 6)));
    auto *vh = new QHBoxLayout(visor);
    vh->setContentsMargins(12, 0, 8, 0);
    lbl_valor = new QLabel(visor);
    lbl_valor->setObjectName(QStringLiteral("lbl_valor"));
    lbl_valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_valor->setStyleSheet(Theme::textStyle(Theme::White, 48, false, true));
    lbl_valor->setAccessibleName(QStringLiteral("Valor"));
    img_limpar = new TClickLabel(visor);
    img_limpar->setObjectName(QStringLiteral("img_limpar"));
    img_limpar->setAccessibleName(QStringLiteral("Limpar"));
    img_limpar->setSvg(QStringLiteral(":/assets/edicao/limpar.svg"));
    img_limpar->setFixedSize(44, 44);
    vh->addWidget(lbl_valor, 1);
    vh->addWidget(img_limpar);
    v->addWidget(visor);
    connect(img_limpar, &TClickLabel::clicked, this, [this] { img_limparClick(); });

    buildTeclas(v);
    buildBarra(v);
}

void TEditorValor::buildTeclas(QVBoxLayout *v)
{
    auto *grade = new QGridLayout;
    grade->setSpacing(2);
    const QStringList teclas { QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("00"), QStringLiteral("0") };
    const QString estiloTecla = Theme::rule(QStringLiteral("TClickLabel"),
        Theme::textStyle(Theme::BrandDark, 44) + QLatin1Char(' ') + Theme::fillStyle(Theme::White, 6));
    for (int i = 0; i < teclas.size(); ++i) {
        const QString &k = teclas[i];
        auto *t = new TClickLabel(k, this);
        t->setObjectName(QStringLiteral("lbl_tecla") + k);
        t->setAlignment(Qt::AlignCenter);
        t->setStyleSheet(estiloTecla);
        t->setFixedHeight(72);
        t->setAccessibleName(k);
        // Eleven keys fill rows of three: 7-8-9, 4-5-6, 1-2-3, then "00" at row 3 column 0 and "0"
        // at column 1, leaving column 2 for backspace.
        grade->addWidget(t, i / 3, i % 3);
        // The key text is captured by value, so each key types its own label.
        connect(t, &TClickLabel::clicked, this, [this, k] { lbl_teclaClick(k); });
    }
    img_backspace = new TClickLabel(this);
    img_backspace->setObjectName(QStringLiteral("img_backspace"));
    img_backspace->setAccessibleName(QStringLiteral("Apagar"));
    img_backspace->setSvg(QStringLiteral(":/assets/edicao/backspace.svg"));
    img_backspace->setTint(QColor(Theme::BrandDark));
    img_backspace->setFixedHeight(72);
    img_backspace->setContentsMargins(0, 18, 0, 18);
    grade->addWidget(img_backspace, 3, 2);
    connect(img_backspace, &TClickLabel::clicked, this, [this] { img_backspaceClick(); });
    v->addLayout(grade);
}

void TEditorValor::buildBarra(QVBoxLayout *v)
{
    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("Rct_barra"));
    barra->setFixedHeight(36);
    barra->setStyleSheet(
        Theme::rule(QStringLiteral("QWidget#Rct_barra"), Theme::fillStyle(Theme::BrandDark, 4)));
    auto *bh = new QHBoxLayout(barra);
    bh->setContentsMargins(10, 0, 10, 0);
    Lbl_msg1 = new QLabel(barra);
    Lbl_msg1->setObjectName(QStringLiteral("Lbl_msg1"));
    Lbl_msg2 = new QLabel(barra);
    Lbl_msg2->setObjectName(QStringLiteral("Lbl_msg2"));
    Lbl_msg2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : { Lbl_msg1, Lbl_msg2 })
        l->setStyleSheet(Theme::textStyle(Theme::White, 11, false, true));
    bh->addWidget(Lbl_msg1);
    bh->addStretch(1);
    bh->addWidget(Lbl_msg2);
    v->addWidget(barra);
    // The bar starts with no calculator mode and a factor of 0.
    zn4SetTagString(Lbl_msg1, QString());
    Lbl_msg1->setProperty("TagFloat", 0.0);
}

QString TEditorValor::abre(TTipoCampo tipo_campo, double valorInicial, const QString &titulo,
    const QString &textprompt, const QString &tam_max)
{
    tipo = tipo_campo;
    // The first key typed clears the display, so it replaces the initial value instead of adding
    // to it.
    primeiraTecla = false;
    const QChar marca = titulo.isEmpty() ? QChar() : titulo.at(0);
    // A title starting with '*', '$' or '@' opens a calculator mode, and the marker is stripped
    // from the returned title.
    const bool calculadora
        = marca == QLatin1Char('*') || marca == QLatin1Char('$') || marca == QLatin1Char('@');
    if (calculadora) {
        Marca_Calculadora(marca, valorInicial, tam_max);
    } else {
        // The mode of an earlier calculator opening goes too: keys would bring its total back.
        zn4SetTagString(Lbl_msg1, QString());
        Lbl_msg1->clear();
        Lbl_msg2->setText(QStringLiteral("ZN4 - Corvale"));
    }
    lbl_Produto->setText(textprompt);
    lbl_Produto->setVisible(!textprompt.isEmpty());
    lbl_valor->setText(zn4::teclado::formatoValor(tipo, valorInicial));
    Ajustar_Fonte_Visor();
    return calculadora ? titulo.mid(1) : titulo;
}

QString TEditorValor::valor() const
{
    return lbl_valor->text();
}

void TEditorValor::Marca_Calculadora(QChar marca, double valorInicial, const QString &tam_max)
{
    // With '*' tam_max is the price and the typed value the quantity: price 2.5 and value 4 show a
    // total of 10 through dinheiro.
    if (marca == QLatin1Char('*')) {
        const double preco = lerFator(tam_max);
        zn4SetTagString(Lbl_msg1, QStringLiteral("qtd"));
        Lbl_msg1->setText(QStringLiteral("Preço: ") + tam_max);
        Lbl_msg2->setText(QStringLiteral("Total: ") + dinheiro(preco * valorInicial));
    } else if (marca == QLatin1Char('$')) {
        const double quantidade = lerFator(tam_max);
        zn4SetTagString(Lbl_msg1, QStringLiteral("preco"));
        Lbl_msg1->setText(QStringLiteral("Quantidade: ") + tam_max);
        Lbl_msg2->setText(QStringLiteral("Total: ") + dinheiro(quantidade * valorInicial));
    } else {
        // With '@' tam_max is an integer quantity and the typed value the total, so the line shows
        // the total divided by the quantity; a quantity that does not parse counts as 0.
        int quantidade = 0;
        if (!lerInteiro(tam_max, &quantidade))
            quantidade = 0;
        zn4SetTagString(Lbl_msg1, QStringLiteral("total"));
        Lbl_msg1->setText(QStringLiteral("Quantidade: ") + tam_max);
        // Nothing to divide by: the unit price reads zero instead of infinity.
        Lbl_msg2->setText(
            QStringLiteral("Preço: ") + dinheiro(quantidade != 0 ? valorInicial / quantidade : 0.0));
    }
    // The factor read from tam_max is kept for Atualizar_Calculadora, which recomputes the line as
    // keys change the value.
    Lbl_msg1->setProperty("TagFloat", lerFator(tam_max));
}

void TEditorValor::lbl_teclaClick(const QString &tecla)
{
    Digitar_Tecla(tecla);
}

void TEditorValor::Digitar_Tecla(const QString &k)
{
    if (!primeiraTecla) {
        primeiraTecla = true;
        img_limparClick();
    }
    lbl_valor->setText(zn4::teclado::digitar(tipo, lbl_valor->text(), k));
    Ajustar_Fonte_Visor();
    Atualizar_Calculadora();
}

void TEditorValor::Apagar_Digito()
{
    lbl_valor->setText(zn4::teclado::apagar(tipo, lbl_valor->text()));
    Ajustar_Fonte_Visor();
    Atualizar_Calculadora();
}

void TEditorValor::Ajustar_Fonte_Visor()
{
    // Long numbers shrink to stay inside the display.
    const int largura = lbl_valor->width() > 50 ? lbl_valor->width() : 280;
    QFont f = lbl_valor->font();
    int px = 48;
    f.setPixelSize(px);
    // From 48 pixels the size drops 2 at a time until the text fits with 4 pixels to spare, never
    // below 16: a text 360 wide at 48 in a 280 box stops at 36, as width scales with size (360 ×
    // 36/48 = 270 ≤ 276).
    while (px > 16 && QFontMetrics(f).horizontalAdvance(lbl_valor->text()) > largura - 4) {
        px -= 2;
        f.setPixelSize(px);
    }
    // The fitted size goes into the style sheet; the QFont only measures.
    lbl_valor->setStyleSheet(Theme::textStyle(Theme::White, px, false, true));
}

void TEditorValor::img_backspaceClick()
{
    Apagar_Digito();
}

void TEditorValor::img_limparClick()
{
    lbl_valor->setText(zn4::teclado::visorLimpo(tipo));
    Ajustar_Fonte_Visor();
    // Only the "qtd" mode rewrites its line when cleared, to a zero total.
    if (zn4TagString(Lbl_msg1) == QLatin1String("qtd"))
        Lbl_msg2->setText(QStringLiteral("R$ 0,00"));
}

void TEditorValor::Atualizar_Calculadora()
{
    const std::optional<QString> linha = zn4::teclado::linhaCalculadora(
        zn4TagString(Lbl_msg1), Lbl_msg1->property("TagFloat").toDouble(), lbl_valor->text());
    if (linha)
        Lbl_msg2->setText(*linha);
}

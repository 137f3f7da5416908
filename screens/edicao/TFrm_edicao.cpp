#include "TFrm_edicao.h"

#include "TClickLabel.h"
#include "TFancyDialog.h"
#include "TKeyboardNavigation.h"
#include "Theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using zn4::teclado::dinheiro;
using zn4::teclado::lerFator;
using zn4::teclado::lerNumero;

TFrm_edicao *Frm_edicao = nullptr;

QString zn4TagString(const QObject *obj)
{
    return obj ? obj->property("TagString").toString() : QString();
}

void zn4SetTagString(QObject *obj, const QString &value)
{
    if (obj)
        obj->setProperty("TagString", value);
}

namespace {

bool lerInteiro(const QString &text, int *out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0)
        return false;
    *out = v;
    return true;
}

QToolButton *botaoCabecalho(
    const QString &name, const QString &svg, const QString &acessivel, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(acessivel);
    b->setToolTip(acessivel);
    b->setIcon(QIcon(zn4SvgPixmap(svg, QSize(28, 28), 2.0)));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(48, 48);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(Theme::headerButtonStyle(24));
    TKeyboardNavigation::setRingRadius(b, 24);
    return b;
}

} // namespace

const std::array<QString, 12> &TFrm_edicao::mesesAbreviados()
{
    static const std::array<QString, 12> meses { QStringLiteral("Jan"), QStringLiteral("Fev"),
        QStringLiteral("Mar"), QStringLiteral("Abr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
        QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"), QStringLiteral("Out"),
        QStringLiteral("Nov"), QStringLiteral("Dez") };
    return meses;
}

TFrm_edicao::TFrm_edicao(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frm_edicao"));
    setWindowTitle(QStringLiteral("Edição"));
    setFixedSize(Theme::WindowWidth, Theme::WindowHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Theme::White));
    setPalette(pal);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    buildHeader();

    auto *centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("Lyt_centro"));
    centro->setFixedWidth(Theme::EditorCentreWidth);
    auto *centroLayout = new QVBoxLayout(centro);
    centroLayout->setContentsMargins(0, Theme::EditorCentreMargin, 0, 0);
    centroLayout->setSpacing(0);

    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(Theme::EditorCentreMargin, 0, Theme::EditorCentreMargin, 0);
    linha->addWidget(centro);
    raiz->addLayout(linha, 1);

    buildTexto();
    buildCalendario();
    buildValor();
    for (QWidget *w : { Lyt_texto, Lyt_senha, Lyt_memo, Lyt_calendario, Lyt_valor }) {
        w->setParent(centro);
        centroLayout->addWidget(w);
        w->hide();
    }
    centroLayout->addStretch(1);

    // The dialog is created last so that it lies above every control of the editor.
    fancy = new TFancyDialog(this);
}

TFrm_edicao::~TFrm_edicao()
{
    delete fancy;
    if (Frm_edicao == this)
        Frm_edicao = nullptr;
}

void TFrm_edicao::buildHeader()
{
    auto *cabecalho = new QWidget(this);
    cabecalho->setObjectName(QStringLiteral("Rct_cabecalho"));
    cabecalho->setFixedHeight(Theme::HeaderHeight);
    cabecalho->setAutoFillBackground(true);
    QPalette pal = cabecalho->palette();
    pal.setColor(QPalette::Window, QColor(Theme::Brand));
    cabecalho->setPalette(pal);

    auto *h = new QHBoxLayout(cabecalho);
    h->setContentsMargins(6, 0, 6, 0);
    Sbt_voltar = botaoCabecalho(QStringLiteral("Sbt_voltar"), QStringLiteral(":/assets/edicao/voltar.svg"),
        QStringLiteral("Voltar"), cabecalho);
    Sbt_salvar = botaoCabecalho(QStringLiteral("Sbt_salvar"), QStringLiteral(":/assets/edicao/confirmar.svg"),
        QStringLiteral("Confirmar"), cabecalho);

    auto *meio = new QVBoxLayout;
    meio->setSpacing(0);
    meio->setContentsMargins(0, 6, 0, 6);
    Lbl_zn4 = new QLabel(QStringLiteral("ZN4 VAVOZO"), cabecalho);
    Lbl_zn4->setObjectName(QStringLiteral("Lbl_zn4"));
    Lbl_zn4->setAlignment(Qt::AlignCenter);
    Lbl_zn4->setStyleSheet(Theme::textStyle(Theme::BrandLight, 10, true));
    Lbl_titulo = new QLabel(cabecalho);
    Lbl_titulo->setObjectName(QStringLiteral("Lbl_titulo"));
    Lbl_titulo->setAlignment(Qt::AlignCenter);
    Lbl_titulo->setStyleSheet(Theme::textStyle(Theme::White, 20));
    meio->addWidget(Lbl_zn4);
    meio->addWidget(Lbl_titulo);

    h->addWidget(Sbt_voltar);
    h->addLayout(meio, 1);
    h->addWidget(Sbt_salvar);
    static_cast<QVBoxLayout *>(layout())->addWidget(cabecalho);

    connect(Sbt_voltar, &QToolButton::clicked, this, [this] { Sbt_voltarClick(); });
    connect(Sbt_salvar, &QToolButton::clicked, this, [this] { Sbt_salvarClick(); });
}

void TFrm_edicao::buildTexto()
{
    const QString caixa = Theme::editBoxStyle(
        QStringLiteral("QLineEdit, QPlainTextEdit"), Theme::EditorBorder, Theme::Brand, 1, 6, 10, 17);

    auto fazerLinha = [&](const QString &lyt, const QString &edt, QLineEdit **out) {
        auto *w = new QWidget(this);
        w->setObjectName(lyt);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        auto *e = new QLineEdit(w);
        e->setObjectName(edt);
        e->setFixedHeight(48);
        e->setStyleSheet(caixa);
        l->addWidget(e);
        connect(e, &QLineEdit::returnPressed, this, [this] { Sbt_salvarClick(); });
        *out = e;
        return w;
    };
    Lyt_texto = fazerLinha(QStringLiteral("Lyt_texto"), QStringLiteral("Edt_texto"), &Edt_texto);
    Edt_texto->setAccessibleName(QStringLiteral("Valor"));
    connect(Edt_texto, &QLineEdit::textChanged, this, [this] { Aplicar_Caixa_Texto(); });
    Lyt_senha = fazerLinha(QStringLiteral("Lyt_senha"), QStringLiteral("Edt_senha"), &Edt_senha);
    Edt_senha->setEchoMode(QLineEdit::Password);
    Edt_senha->setAccessibleName(QStringLiteral("Senha"));

    Lyt_memo = new QWidget(this);
    Lyt_memo->setObjectName(QStringLiteral("Lyt_memo"));
    auto *l = new QVBoxLayout(Lyt_memo);
    l->setContentsMargins(0, 0, 0, 0);
    Edt_memo = new QPlainTextEdit(Lyt_memo);
    Edt_memo->setObjectName(QStringLiteral("Edt_memo"));
    Edt_memo->setAccessibleName(QStringLiteral("Texto"));
    Edt_memo->setFixedHeight(Theme::EditorMemoHeight);
    Edt_memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Edt_memo->setStyleSheet(caixa + QStringLiteral("QPlainTextEdit { font-size: 14px; }"));
    Edt_memo->setTabChangesFocus(true);
    l->addWidget(Edt_memo);
    // A memo box has no length limit of its own: cut what goes past it.
    connect(Edt_memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Edt_memo->toPlainText();
        if (memoMax > 0 && t.size() > memoMax) {
            QSignalBlocker b(Edt_memo);
            Edt_memo->setPlainText(t.left(memoMax));
            Edt_memo->moveCursor(QTextCursor::End);
        }
    });
}

void TFrm_edicao::buildCalendario()
{
    Lyt_calendario = new QWidget(this);
    Lyt_calendario->setObjectName(QStringLiteral("Lyt_calendario"));
    auto *v = new QVBoxLayout(Lyt_calendario);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto *faixa = new QWidget(Lyt_calendario);
    faixa->setObjectName(QStringLiteral("Lyt_meses"));
    faixa->setFixedHeight(Theme::EditorMonthStripHeight);
    auto *h = new QHBoxLayout(faixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *grade = new QGridLayout;
    grade->setSpacing(4);
    for (int m = 1; m <= 12; ++m) {
        auto *botao = new TClickLabel(faixa);
        botao->setObjectName(QStringLiteral("Rct_mes_%1").arg(m, 2, 10, QLatin1Char('0')));
        botao->setProperty("Tag", m);
        botao->setAccessibleName(mesesAbreviados()[size_t(m - 1)]);
        botao->setFocusPolicy(Qt::TabFocus);
        auto *bl = new QVBoxLayout(botao);
        bl->setContentsMargins(0, 0, 0, 0);
        auto *rotulo = new QLabel(mesesAbreviados()[size_t(m - 1)], botao);
        rotulo->setObjectName(QStringLiteral("Lbl_mes_%1").arg(m, 2, 10, QLatin1Char('0')));
        rotulo->setAlignment(Qt::AlignCenter);
        rotulo->setAttribute(Qt::WA_TransparentForMouseEvents);
        bl->addWidget(rotulo);
        Rct_mes[size_t(m - 1)] = botao;
        Lbl_mes[size_t(m - 1)] = rotulo;
        // Four columns of three: Jan, Mai, Set in the first column.
        grade->addWidget(botao, (m - 1) / 4, (m - 1) % 4);
        connect(botao, &TClickLabel::clicked, this, [this, m] { Rct_mesClick(m); });
    }
    h->addLayout(grade, 1);

    auto *ano = new QVBoxLayout;
    ano->setSpacing(2);
    Lyt_ano_mais = new TClickLabel(faixa);
    Lyt_ano_mais->setObjectName(QStringLiteral("Lyt_ano_mais"));
    Lyt_ano_mais->setAccessibleName(QStringLiteral("Ano seguinte"));
    Lyt_ano_mais->setSvg(QStringLiteral(":/assets/edicao/seta_cima.svg"));
    Lyt_ano_mais->setTint(QColor(Theme::BrandDark));
    Lyt_ano_mais->setFixedSize(80, 28);
    Lbl_ano_valor = new QLabel(faixa);
    Lbl_ano_valor->setObjectName(QStringLiteral("Lbl_ano_valor"));
    Lbl_ano_valor->setAlignment(Qt::AlignCenter);
    Lbl_ano_valor->setFixedSize(80, 40);
    Lbl_ano_valor->setStyleSheet(
        Theme::fillStyle(Theme::BrandDark, 4) + QLatin1Char(' ') + Theme::textStyle(Theme::White, 16, true));
    Lyt_ano_menos = new TClickLabel(faixa);
    Lyt_ano_menos->setObjectName(QStringLiteral("Lyt_ano_menos"));
    Lyt_ano_menos->setAccessibleName(QStringLiteral("Ano anterior"));
    Lyt_ano_menos->setSvg(QStringLiteral(":/assets/edicao/seta_baixo.svg"));
    Lyt_ano_menos->setTint(QColor(Theme::BrandDark));
    Lyt_ano_menos->setFixedSize(80, 28);
    ano->addWidget(Lyt_ano_mais);
    ano->addWidget(Lbl_ano_valor);
    ano->addWidget(Lyt_ano_menos);
    h->addLayout(ano);
    v->addWidget(faixa);
    connect(Lyt_ano_mais, &TClickLabel::clicked, this, [this] { Lyt_ano_maisClick(); });
    connect(Lyt_ano_menos, &TClickLabel::clicked, this, [this] { Lyt_ano_menosClick(); });

    Edt_calendario = new QCalendarWidget(Lyt_calendario);
    Edt_calendario->setObjectName(QStringLiteral("Edt_calendario"));
    Edt_calendario->setAccessibleName(QStringLiteral("Calendário"));
    Edt_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Edt_calendario->setGridVisible(false);
    Edt_calendario->setFirstDayOfWeek(Qt::Sunday);
    Edt_calendario->setStyleSheet(Theme::calendarStyle(Theme::BrandDark, 15));
    // The month arrows: the toolbars' white chevrons, not the style's own green arrows.
    const QPixmap voltar = zn4SvgPixmap(QStringLiteral(":/assets/common/voltar.svg"), QSize(20, 20), 3.0);
    if (auto *anterior = Edt_calendario->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        anterior->setIcon(QIcon(voltar));
    if (auto *proximo = Edt_calendario->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        proximo->setIcon(QIcon(QPixmap::fromImage(voltar.toImage().mirrored(true, false))));
    Edt_calendario->setMinimumHeight(300);
    v->addWidget(Edt_calendario);
    connect(Edt_calendario, &QCalendarWidget::selectionChanged, this, [this] { Edt_calendarioChange(); });
}

void TFrm_edicao::buildValor()
{
    Lyt_valor = new QWidget(this);
    Lyt_valor->setObjectName(QStringLiteral("Lyt_valor"));
    auto *v = new QVBoxLayout(Lyt_valor);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    lbl_Produto = new QLabel(Lyt_valor);
    lbl_Produto->setObjectName(QStringLiteral("lbl_Produto"));
    lbl_Produto->setAlignment(Qt::AlignCenter);
    lbl_Produto->setWordWrap(true);
    lbl_Produto->setStyleSheet(Theme::textStyle(Theme::BrandDark, 18));
    v->addWidget(lbl_Produto);

    auto *visor = new QWidget(Lyt_valor);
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

    auto *grade = new QGridLayout;
    grade->setSpacing(2);
    const QStringList teclas { QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("00"), QStringLiteral("0") };
    const QString estiloTecla = Theme::rule(QStringLiteral("TClickLabel"),
        Theme::textStyle(Theme::BrandDark, 44) + QLatin1Char(' ') + Theme::fillStyle(Theme::White, 6));
    for (int i = 0; i < teclas.size(); ++i) {
        const QString &k = teclas[i];
        auto *t = new TClickLabel(k, Lyt_valor);
        t->setObjectName(QStringLiteral("lbl_tecla") + k);
        t->setAlignment(Qt::AlignCenter);
        t->setStyleSheet(estiloTecla);
        t->setFixedHeight(72);
        t->setAccessibleName(k);
        grade->addWidget(t, i / 3, i % 3);
        connect(t, &TClickLabel::clicked, this, [this, k] { lbl_teclaClick(k); });
    }
    img_backspace = new TClickLabel(Lyt_valor);
    img_backspace->setObjectName(QStringLiteral("img_backspace"));
    img_backspace->setAccessibleName(QStringLiteral("Apagar"));
    img_backspace->setSvg(QStringLiteral(":/assets/edicao/backspace.svg"));
    img_backspace->setTint(QColor(Theme::BrandDark));
    img_backspace->setFixedHeight(72);
    img_backspace->setContentsMargins(0, 18, 0, 18);
    grade->addWidget(img_backspace, 3, 2);
    connect(img_backspace, &TClickLabel::clicked, this, [this] { img_backspaceClick(); });
    v->addLayout(grade);
    buildBarra(v);
}

void TFrm_edicao::buildBarra(QVBoxLayout *v)
{
    auto *barra = new QWidget(Lyt_valor);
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
    zn4SetTagString(Lbl_msg1, QString());
    Lbl_msg1->setProperty("TagFloat", 0.0);
}

// ---------------------------------------------------------------------------------------
// Opening

bool TFrm_edicao::Editar(QObject *obj, TTipoCampo Tipo_campo, const QString &titulo,
    const QString &textprompt, const QString &texto_padrao, bool ind_obrigatorio, const QString &tam_max,
    TExecuteOnClose ExecuteOnClose)
{
    // Check the arguments first: a refused opening leaves the editor as it was.
    const std::optional<Abertura> abertura = Verifica_Argumentos(Tipo_campo, texto_padrao, tam_max);
    if (!abertura)
        return false;

    ++geracao;
    objeto = obj;
    ProcExecuteOnClose = std::move(ExecuteOnClose);
    obrigatorio = ind_obrigatorio;
    tipo = Tipo_campo;
    Mostra_Editor(*abertura, titulo, textprompt, texto_padrao, tam_max);
    return true;
}

std::optional<TFrm_edicao::Abertura> TFrm_edicao::Verifica_Argumentos(
    TTipoCampo Tipo_campo, const QString &texto_padrao, const QString &tam_max)
{
    Abertura a;
    switch (Tipo_campo) {
    case TTipoCampo::Edit: {
        QString resto = tam_max;
        if (resto.startsWith(QLatin1Char('m')))
            a.caixa = -1;
        else if (resto.startsWith(QLatin1Char('M')))
            a.caixa = 1;
        if (a.caixa != 0)
            resto.remove(0, 1);
        if (!lerInteiro(resto, &a.maximo))
            return std::nullopt;
        break;
    }
    case TTipoCampo::Senha:
    case TTipoCampo::Memo:
        if (!lerInteiro(tam_max, &a.maximo))
            return std::nullopt;
        break;
    case TTipoCampo::Data:
        if (!texto_padrao.isEmpty() && texto_padrao != QLatin1String("00/00/0000")
            && texto_padrao != QLatin1String("0000-00-00")) {
            a.dataInicial = QDate::fromString(texto_padrao.left(10), QStringLiteral("yyyy-MM-dd"));
            if (texto_padrao.size() < 10 || !a.dataInicial.isValid())
                return std::nullopt;
        }
        break;
    case TTipoCampo::Valor:
    case TTipoCampo::Inteiro:
    case TTipoCampo::Moeda:
        if (!texto_padrao.trimmed().isEmpty()
            && (!lerNumero(texto_padrao, &a.valorInicial)
                || !zn4::teclado::cabeNoVisor(Tipo_campo, a.valorInicial)))
            return std::nullopt;
        break;
    }
    return a;
}

void TFrm_edicao::Mostra_Editor(const Abertura &a, const QString &titulo, const QString &textprompt,
    const QString &texto_padrao, const QString &tam_max)
{
    for (QWidget *w : { Lyt_texto, Lyt_senha, Lyt_memo, Lyt_calendario, Lyt_valor })
        w->hide();
    QWidget *foco = nullptr;
    switch (tipo) {
    case TTipoCampo::Edit:
    case TTipoCampo::Senha:
    case TTipoCampo::Memo:
        Lbl_titulo->setText(titulo);
        foco = Abre_Texto(a, textprompt, texto_padrao);
        break;
    case TTipoCampo::Data:
        Lbl_titulo->setText(titulo);
        foco = Abre_Calendario(a, tam_max);
        break;
    case TTipoCampo::Valor:
    case TTipoCampo::Inteiro:
    case TTipoCampo::Moeda:
        Abre_Teclado(a, titulo, textprompt, tam_max);
        break;
    }

    if (isVisible()) {
        raise();
    } else {
        Centralizar();
        show();
    }
    activateWindow();
    if (foco)
        foco->setFocus();
    else
        setFocus();
}

QWidget *TFrm_edicao::Abre_Texto(const Abertura &a, const QString &textprompt, const QString &texto_padrao)
{
    switch (tipo) {
    case TTipoCampo::Edit:
        Lyt_texto->show();
        caixaTexto = a.caixa;
        Edt_texto->setPlaceholderText(textprompt);
        Edt_texto->setMaxLength(a.maximo > 0 ? a.maximo : 32767);
        Edt_texto->setText(texto_padrao);
        Aplicar_Caixa_Texto();
        return Edt_texto;
    case TTipoCampo::Senha:
        Lyt_senha->show();
        Edt_senha->setPlaceholderText(textprompt);
        Edt_senha->setMaxLength(a.maximo > 0 ? a.maximo : 32767);
        Edt_senha->setText(texto_padrao);
        return Edt_senha;
    default:
        Lyt_memo->show();
        memoMax = a.maximo;
        Edt_memo->setPlainText(texto_padrao);
        Edt_memo->moveCursor(QTextCursor::End);
        return Edt_memo;
    }
}

QWidget *TFrm_edicao::Abre_Calendario(const Abertura &a, const QString &tam_max)
{
    Lyt_calendario->show();
    zn4SetTagString(Edt_calendario, tam_max);
    if (a.dataInicial.isValid()) {
        Marcar_Mes(a.dataInicial.month());
        setAnoCaixa(a.dataInicial.year());
        Limitar_Ano(QDate::currentDate().year());
        Edt_calendario->setSelectedDate(a.dataInicial);
    } else {
        Edt_calendario->setSelectedDate(QDate::currentDate());
    }
    // The strip follows the calendar also when the date did not change.
    Edt_calendarioChange();
    return Edt_calendario;
}

void TFrm_edicao::Abre_Teclado(
    const Abertura &a, const QString &titulo, const QString &textprompt, const QString &tam_max)
{
    Lyt_valor->show();
    primeiraTecla = false;
    const QChar marca = titulo.isEmpty() ? QChar() : titulo.at(0);
    if (marca == QLatin1Char('*') || marca == QLatin1Char('$') || marca == QLatin1Char('@')) {
        Lbl_titulo->setText(titulo.mid(1));
        Marca_Calculadora(marca, a.valorInicial, tam_max);
    } else {
        Lbl_titulo->setText(titulo);
        Lbl_msg1->clear();
        Lbl_msg2->setText(QStringLiteral("ZN4 - Corvale"));
    }
    lbl_Produto->setText(textprompt);
    lbl_Produto->setVisible(!textprompt.isEmpty());
    lbl_valor->setText(zn4::teclado::formatoValor(tipo, a.valorInicial));
    Ajustar_Fonte_Visor();
}

void TFrm_edicao::Marca_Calculadora(QChar marca, double valorInicial, const QString &tam_max)
{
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
        int quantidade = 0;
        if (!lerInteiro(tam_max, &quantidade))
            quantidade = 0;
        zn4SetTagString(Lbl_msg1, QStringLiteral("total"));
        Lbl_msg1->setText(QStringLiteral("Quantidade: ") + tam_max);
        // Nothing to divide by: the unit price reads zero instead of infinity.
        Lbl_msg2->setText(
            QStringLiteral("Preço: ") + dinheiro(quantidade != 0 ? valorInicial / quantidade : 0.0));
    }
    Lbl_msg1->setProperty("TagFloat", lerFator(tam_max));
}

void TFrm_edicao::Centralizar()
{
    QWidget *dono = nullptr;
    if (auto *w = qobject_cast<QWidget *>(objeto.data()))
        dono = w->window();
    if (dono && dono != this && dono->isVisible()) {
        const QRect g = dono->frameGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void TFrm_edicao::Aplicar_Caixa_Texto()
{
    if (caixaTexto == 0)
        return;
    const QString t = Edt_texto->text();
    const QString novo = caixaTexto > 0 ? t.toUpper() : t.toLower();
    if (novo == t)
        return;
    const int pos = Edt_texto->cursorPosition();
    QSignalBlocker b(Edt_texto);
    Edt_texto->setText(novo.left(Edt_texto->maxLength()));
    Edt_texto->setCursorPosition(qMin(pos, Edt_texto->text().size()));
}

// ---------------------------------------------------------------------------------------
// Confirm and back

QString TFrm_edicao::valorVisivel() const
{
    if (Lyt_texto->isVisibleTo(this))
        return Edt_texto->text();
    if (Lyt_senha->isVisibleTo(this))
        return Edt_senha->text();
    if (Lyt_memo->isVisibleTo(this))
        return Edt_memo->toPlainText();
    if (Lyt_calendario->isVisibleTo(this)) {
        const QDate d = Edt_calendario->selectedDate();
        return zn4TagString(Edt_calendario) == QLatin1String("99") ? d.toString(QStringLiteral("yyyy-MM-dd"))
                                                                   : d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (Lyt_valor->isVisibleTo(this))
        return lbl_valor->text();
    return QString();
}

void TFrm_edicao::Sbt_salvarClick()
{
    if (!isVisible())
        return;
    const QString valor = valorVisivel();
    if (obrigatorio && valor.isEmpty()) {
        fancy->Show(TIconDialog::Info, QStringLiteral("Informação"),
            QStringLiteral("Esse campo e obrigatório."), QStringLiteral("OK"));
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(objeto.data())) {
        if (Lyt_calendario->isVisibleTo(this) && zn4TagString(Edt_calendario) == QLatin1String("99")) {
            zn4SetTagString(label, valor);
            const int mes = valor.mid(5, 2).toInt();
            label->setText(valor.mid(8, 2) + QLatin1Char(' ')
                + mesesAbreviados()[size_t(qBound(1, mes, 12) - 1)] + QLatin1Char(' ') + valor.left(4));
        } else {
            label->setText(valor);
        }
    }
    const unsigned esta = geracao;
    QPointer<TFrm_edicao> self(this);
    if (ProcExecuteOnClose) {
        // Copy: the callback may open another edit, which replaces the stored one.
        TExecuteOnClose cb = ProcExecuteOnClose;
        cb(objeto.data());
    }
    // A callback that opened another edit keeps the editor up for it.
    if (self && geracao == esta)
        hide();
}

void TFrm_edicao::Sbt_voltarClick()
{
    hide();
}

void TFrm_edicao::closeEvent(QCloseEvent *event)
{
    // Closing the window is going back: nothing is written, no callback runs.
    event->accept();
}

void TFrm_edicao::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Sbt_voltarClick();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (Lyt_valor->isVisibleTo(this) || Lyt_calendario->isVisibleTo(this))) {
        Sbt_salvarClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrm_edicao::keyReleaseEvent(QKeyEvent *event)
{
    if (Lyt_valor->isVisibleTo(this)) {
        if (event->key() == Qt::Key_Backspace) {
            Apagar_Digito();
            return;
        }
        const QString t = event->text();
        if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')) {
            Digitar_Tecla(t);
            return;
        }
    }
    QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------
// Keypad

void TFrm_edicao::lbl_teclaClick(const QString &tecla)
{
    Digitar_Tecla(tecla);
}

void TFrm_edicao::Digitar_Tecla(const QString &k)
{
    if (!primeiraTecla) {
        primeiraTecla = true;
        img_limparClick();
    }
    lbl_valor->setText(zn4::teclado::digitar(tipo, lbl_valor->text(), k));
    Ajustar_Fonte_Visor();
    Atualizar_Calculadora();
}

void TFrm_edicao::Apagar_Digito()
{
    lbl_valor->setText(zn4::teclado::apagar(tipo, lbl_valor->text()));
    Ajustar_Fonte_Visor();
    Atualizar_Calculadora();
}

void TFrm_edicao::Ajustar_Fonte_Visor()
{
    // Long numbers shrink to stay inside the display.
    const int largura = lbl_valor->width() > 50 ? lbl_valor->width() : 280;
    QFont f = lbl_valor->font();
    int px = 48;
    f.setPixelSize(px);
    while (px > 16 && QFontMetrics(f).horizontalAdvance(lbl_valor->text()) > largura - 4) {
        px -= 2;
        f.setPixelSize(px);
    }
    lbl_valor->setStyleSheet(Theme::textStyle(Theme::White, px, false, true));
}

void TFrm_edicao::img_backspaceClick()
{
    Apagar_Digito();
}

void TFrm_edicao::img_limparClick()
{
    lbl_valor->setText(zn4::teclado::visorLimpo(tipo));
    Ajustar_Fonte_Visor();
    if (zn4TagString(Lbl_msg1) == QLatin1String("qtd"))
        Lbl_msg2->setText(QStringLiteral("R$ 0,00"));
}

void TFrm_edicao::Atualizar_Calculadora()
{
    const std::optional<QString> linha = zn4::teclado::linhaCalculadora(
        zn4TagString(Lbl_msg1), Lbl_msg1->property("TagFloat").toDouble(), lbl_valor->text());
    if (linha)
        Lbl_msg2->setText(*linha);
}

// ---------------------------------------------------------------------------------------
// Calendar

int TFrm_edicao::anoCaixa() const
{
    return Lbl_ano_valor->text().toInt();
}

void TFrm_edicao::setAnoCaixa(int ano)
{
    Lbl_ano_valor->setText(QString::number(ano));
}

void TFrm_edicao::Marcar_Mes(int mes)
{
    for (size_t i = 0; i < 12; ++i) {
        Lbl_mes[i]->setStyleSheet(Theme::textStyle(Theme::Muted, 11, false, true));
        Lbl_mes[i]->setProperty("corTexto", QColor(Theme::Muted));
        Rct_mes[i]->setStyleSheet(
            Theme::rule(QStringLiteral("TClickLabel"), Theme::fillStyle(Theme::Pale, 4, true)));
        Rct_mes[i]->setProperty("corFundo", QColor(Theme::Pale));
    }
    if (mes < 1 || mes > 12)
        return;
    const size_t i = size_t(mes - 1);
    Lbl_mes[i]->setStyleSheet(Theme::textStyle(Theme::White, 11, true, true));
    Lbl_mes[i]->setProperty("corTexto", QColor(Theme::White));
    Rct_mes[i]->setStyleSheet(
        Theme::rule(QStringLiteral("TClickLabel"), Theme::fillStyle(Theme::BrandDark, 4, true)));
    Rct_mes[i]->setProperty("corFundo", QColor(Theme::BrandDark));
}

void TFrm_edicao::Limitar_Ano(int limite)
{
    if (anoCaixa() < limite) {
        Lyt_ano_mais->setTint(QColor(Theme::BrandDark));
    } else {
        setAnoCaixa(limite);
        Lyt_ano_mais->setTint(QColor(Theme::Pale));
    }
}

void TFrm_edicao::Ajustar_Data(int mes)
{
    const QDate atual = Edt_calendario->selectedDate();
    if (mes == 0)
        mes = atual.month();
    const int ano = anoCaixa();
    const int dias = QDate(ano, mes, 1).daysInMonth();
    Edt_calendario->setSelectedDate(QDate(ano, mes, qMin(atual.day(), dias)));
}

void TFrm_edicao::Rct_mesClick(int mes)
{
    Marcar_Mes(mes);
    Ajustar_Data(mes);
}

void TFrm_edicao::Lyt_ano_maisClick()
{
    setAnoCaixa(anoCaixa() + 1);
    Limitar_Ano(QDate::currentDate().year());
    Ajustar_Data(0);
}

void TFrm_edicao::Lyt_ano_menosClick()
{
    setAnoCaixa(anoCaixa() - 1);
    Lyt_ano_mais->setTint(QColor(Theme::BrandDark));
    Ajustar_Data(0);
}

void TFrm_edicao::Edt_calendarioChange()
{
    const QDate d = Edt_calendario->selectedDate();
    Marcar_Mes(d.month());
    setAnoCaixa(d.year());
    Limitar_Ano(QDate::currentDate().year());
}

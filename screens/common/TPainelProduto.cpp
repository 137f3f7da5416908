/*
 * Builds the product panel and the header buttons it shares with the invoice panel.
 * Cria_Botao_Painel styles one dark button and sets its focus ring to the same radius, and
 * Cria_Botao_Copia is that button with a fixed caption and icon. The constructor stacks the
 * header, a centred square picture, the wrapping description and the tax rows. The IBS/CBS row is
 * inserted by hand right after NCM, and then all rows are aligned. The PIS/COFINS footnote comes
 * last, outside the aligned rows.
 */
#include "TPainelProduto.h"

#include "TFoto.h"
#include "TKeyboardNavigation.h"
#include "TLinhaPainel.h"
#include "TLinhaReforma.h"
#include "TRotuloAjustado.h"
#include "TRotuloQuebrado.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *Cria_Botao_Painel(
    const QString &nome, const QString &texto, const QString &icone, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setProperty("StyleLookup", QStringLiteral("Btn_azul"));
    // An empty icon path gives a text-only button, as Rct_nota does with QString().
    if (!icone.isEmpty()) {
        b->setIcon(QIcon(icone));
        b->setIconSize(QSize(16, 16));
    }
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(Theme::PanelButtonHeight);
    QFont f = b->font();
    f.setPixelSize(Theme::FontPanelButton);
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(Theme::flatButtonStyle(
        Theme::BrandDark, Theme::Brand, Theme::PanelButtonRadius, Theme::PanelButtonPadding));
    // The focus ring uses the same radius as the style sheet's corners, so it follows the button's
    // rounded shape.
    TKeyboardNavigation::setRingRadius(b, Theme::PanelButtonRadius);
    return b;
}

QPushButton *Cria_Botao_Copia(const QString &nome, QWidget *parent)
{
    // Both panels build their copy button through this call, which gives them the same caption,
    // icon and style.
    return Cria_Botao_Painel(
        nome, QStringLiteral("Copia Prod."), QStringLiteral(":/assets/common/copiar.svg"), parent);
}

// The band on top: the copy button, the title and the invoice-type button.
QWidget *TPainelProduto::criaCabecalho()
{
    auto *cabecalho = new QWidget(this);
    cabecalho->setObjectName(QStringLiteral("Rct_cab_produto"));
    cabecalho->setFixedHeight(Theme::PanelHeaderHeight);
    cabecalho->setAutoFillBackground(true);
    QPalette pal = cabecalho->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::Band));
    cabecalho->setPalette(pal);
    auto *lc = new QHBoxLayout(cabecalho);
    lc->setContentsMargins(Theme::PanelHeaderSide, 0, Theme::PanelHeaderSide, 0);
    lc->setSpacing(4);
    Rct_copia1 = Cria_Botao_Copia(QStringLiteral("Rct_copia1"), cabecalho);
    // The title starts at 18 px and shrinks down to 12 px to fit the width its stretch leaves.
    Lbl_tit_nota = new TRotuloAjustado(18, 12, cabecalho);
    Lbl_tit_nota->setObjectName(QStringLiteral("Lbl_tit_nota"));
    Lbl_tit_nota->setText(QStringLiteral("Dados do Produto"));
    Lbl_tit_nota->setAlignment(Qt::AlignCenter);
    Lbl_tit_nota->setStyleSheet(Theme::inkStyle(Theme::BrandDark));
    Rct_nota
        = Cria_Botao_Painel(QStringLiteral("Rct_nota"), QStringLiteral("SAT / NFCe"), QString(), cabecalho);
    lc->addWidget(Rct_copia1);
    // Stretch 1 on the title lets both buttons keep their natural size, so only the title gives
    // way on a narrow panel.
    lc->addWidget(Lbl_tit_nota, 1);
    lc->addWidget(Rct_nota);
    return cabecalho;
}

TPainelProduto::TPainelProduto(int alturaFoto, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Lyt_central"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(0);
    col->addWidget(criaCabecalho());

    col->addSpacing(10);
    Img_produto = new TFoto(this);
    Img_produto->setObjectName(QStringLiteral("Img_produto"));
    // The picture is square, `alturaFoto` pixels on each side, and is centred horizontally below.
    Img_produto->setFixedSize(alturaFoto, alturaFoto);
    Img_produto->setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
    Img_produto->setAccessibleName(QStringLiteral("Foto do produto"));
    col->addWidget(Img_produto, 0, Qt::AlignHCenter);

    Lbl_produto = new TRotuloQuebrado(this);
    Lbl_produto->setObjectName(QStringLiteral("Lbl_produto"));
    Lbl_produto->setAlignment(Qt::AlignCenter);
    Lbl_produto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Lbl_produto->setContentsMargins(16, 8, 16, 8);
    QFont fp = Lbl_produto->font();
    fp.setPixelSize(Theme::FontPanelValue);
    Lbl_produto->setFont(fp);
    Lbl_produto->setStyleSheet(Theme::inkStyle(Theme::Value));
    col->addWidget(Lbl_produto);

    QList<TLinhaPainel *> linhas;
    // This is the same row-building lambda as on the invoice panel. It returns the value label
    // kept by the member.
    auto linha = [&](const QString &titulo, const QString &nome) {
        auto *l = new TLinhaPainel(titulo, nome, this);
        col->addWidget(l);
        linhas.append(l);
        return l->valor();
    };
    Lbl_barras = linha(QStringLiteral("Cód. Barras:"), QStringLiteral("Lbl_barras"));
    Lbl_ncm = linha(QStringLiteral("NCM:"), QStringLiteral("Lbl_ncm"));
    // Under the NCM it comes from, in sight at the counter without scrolling.
    Sbt_reforma = new TLinhaReforma(this);
    col->addWidget(Sbt_reforma);
    linhas.append(Sbt_reforma);
    // Lbl_reforma is the reform row's value label, so it is not a separate widget.
    Lbl_reforma = Sbt_reforma->valor();
    Lbl_cest = linha(QStringLiteral("CEST:"), QStringLiteral("Lbl_cest"));
    Lbl_icms = linha(QStringLiteral("ICMS:"), QStringLiteral("Lbl_icms"));
    Lbl_aliq_icms = linha(QStringLiteral("Aliq. ICMS:"), QStringLiteral("Lbl_aliq_icms"));
    Lbl_cst = linha(QStringLiteral("CST:"), QStringLiteral("Lbl_cst"));
    Lbl_reducao = linha(QStringLiteral("Redução ICMS:"), QStringLiteral("Lbl_reducao"));
    Lbl_pis = linha(QStringLiteral("Aliq. Pis / Cofins:"), QStringLiteral("Lbl_pis"));
    Lbl_cst_ent_sai = linha(QStringLiteral("CST Ent. / Sai.:"), QStringLiteral("Lbl_cst_ent_sai"));
    Lbl_receita = linha(QStringLiteral("Nat. Receita:"), QStringLiteral("Lbl_receita"));
    // Alignment runs before the footnote is added; the footnote is a plain label, not a row.
    TLinhaPainel::alinhaTitulos(linhas);

    // The footnote uses a smaller font and the faint ink, centred under the rows.
    Lbl_pis_cof = new TRotuloQuebrado(this);
    Lbl_pis_cof->setObjectName(QStringLiteral("Lbl_pis_cof"));
    Lbl_pis_cof->setAlignment(Qt::AlignCenter);
    Lbl_pis_cof->setContentsMargins(16, 8, 16, 4);
    QFont fn = Lbl_pis_cof->font();
    fn.setPixelSize(Theme::FontPanelFootnote);
    Lbl_pis_cof->setFont(fn);
    Lbl_pis_cof->setStyleSheet(Theme::inkStyle(Theme::ValueFaint));
    col->addWidget(Lbl_pis_cof);
}

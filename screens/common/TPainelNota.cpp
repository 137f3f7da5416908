/*
 * Builds the invoice-data panel and fills both panels from one answer record. The constructor
 * stacks a header band, the picture beside the description, four product rows, a title band and
 * four invoice rows. All eight rows are aligned in a single alinhaTitulos call, so the upper and
 * lower blocks share one title column. Preenche_Paineis sets the product panel's labels first,
 * then copies their texts here, then sets the invoice rows, the remaining product rows and the
 * invoice-type line. This panel's product rows therefore repeat exactly what the product panel
 * shows.
 */
#include "TPainelNota.h"

#include "TDadosProduto.h"
#include "TFoto.h"
#include "TLinhaPainel.h"
#include "TLinhaReforma.h"
#include "TPainelProduto.h"
#include "TRotuloQuebrado.h"
#include "TTipoNota.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The band keeps a fixed height. autoFillBackground is what makes the palette's Window colour get
// painted behind its children.
QWidget *faixa(QWidget *parent, int altura)
{
    auto *w = new QWidget(parent);
    w->setFixedHeight(altura);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::Band));
    w->setPalette(pal);
    return w;
}

} // namespace

TPainelNota::TPainelNota(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Lyt_nota"));
    auto *col = new QVBoxLayout(this);
    // Spacing 0 stacks the rows so their separators meet directly. The 8 px bottom margin is the
    // only gap at the end.
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(0);
    col->addWidget(buildCabecalho());
    col->addWidget(buildTopo());

    QList<TLinhaPainel *> linhas;
    // The lambda adds the row to the column and to `linhas` for the later alignment. It returns
    // only the value label, which the members keep; the row widget itself stays owned by this
    // panel.
    auto linha = [&](const QString &titulo, const QString &nome) {
        auto *l = new TLinhaPainel(titulo, nome, this);
        col->addWidget(l);
        linhas.append(l);
        return l->valor();
    };
    Lbl_barras_nota = linha(QStringLiteral("Cód. Barras:"), QStringLiteral("Lbl_barras_nota"));
    Lbl_ncm_nota = linha(QStringLiteral("NCM:"), QStringLiteral("Lbl_ncm_nota"));
    Lbl_cest_nota = linha(QStringLiteral("CEST:"), QStringLiteral("Lbl_cest_nota"));
    Lbl_icms_nota = linha(QStringLiteral("ICMS:"), QStringLiteral("Lbl_icms_nota"));

    // The 10 px gap and the title band separate the product rows from the invoice rows, but their
    // titles still share one width.
    col->addSpacing(10);
    col->addWidget(buildTituloNota());

    Lbl_cfop_nota = linha(QStringLiteral("CFOP Nota:"), QStringLiteral("Lbl_cfop_nota"));
    Lbl_aliq_icms_nota = linha(QStringLiteral("Aliq. ICMS Nota:"), QStringLiteral("Lbl_aliq_icms_nota"));
    Lbl_cst_nota = linha(QStringLiteral("CST Nota:"), QStringLiteral("Lbl_cst_nota"));
    Lbl_reducao_nota = linha(QStringLiteral("Red. ICMS Nota:"), QStringLiteral("Lbl_reducao_nota"));
    // One call covers both blocks, so a wider title in the lower block, such as "Aliq. ICMS
    // Nota:", also widens the titles in the upper block.
    TLinhaPainel::alinhaTitulos(linhas);
}

QWidget *TPainelNota::buildCabecalho()
{
    auto *cab = faixa(this, Theme::PanelHeaderHeight);
    cab->setObjectName(QStringLiteral("Rct_cab_produto_nota"));
    auto *lc = new QHBoxLayout(cab);
    lc->setContentsMargins(Theme::PanelHeaderSide, 0, Theme::PanelHeaderSide, 0);
    // The buttons are only created here; nothing in this file connects their clicks.
    Rct_copia2 = Cria_Botao_Copia(QStringLiteral("Rct_copia2"), cab);
    Rct_tipo_nota = Cria_Botao_Painel(QStringLiteral("Rct_tipo_nota"), QStringLiteral("Nota Ent/Sai"),
        QStringLiteral(":/assets/common/nota.svg"), cab);
    lc->addWidget(Rct_copia2);
    // The stretch between the two buttons pushes the invoice-type button to the right edge.
    lc->addStretch(1);
    lc->addWidget(Rct_tipo_nota);
    return cab;
}

QWidget *TPainelNota::buildTopo()
{
    // Picture beside the description keeps the invoice data in sight without scrolling.
    auto *topo = new QWidget(this);
    auto *lt = new QHBoxLayout(topo);
    lt->setContentsMargins(12, 8, 12, 4);
    lt->setSpacing(10);
    Img_produto_nota = new TFoto(topo);
    Img_produto_nota->setObjectName(QStringLiteral("Img_produto_nota"));
    Img_produto_nota->setFixedSize(96, 96);
    Img_produto_nota->setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
    // With stretch factor 1 at the addWidget below, the description takes all the width left
    // beside the fixed 96 × 96 picture.
    Lbl_produto_nota = new TRotuloQuebrado(topo);
    Lbl_produto_nota->setObjectName(QStringLiteral("Lbl_produto_nota"));
    Lbl_produto_nota->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lbl_produto_nota->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fp = Lbl_produto_nota->font();
    fp.setPixelSize(Theme::FontPanelValue);
    Lbl_produto_nota->setFont(fp);
    Lbl_produto_nota->setStyleSheet(Theme::inkStyle(Theme::Value));
    lt->addWidget(Img_produto_nota);
    lt->addWidget(Lbl_produto_nota, 1);
    return topo;
}

QWidget *TPainelNota::buildTituloNota()
{
    // The band naming the chosen invoice type, above the rows that depend on it.
    auto *tit = faixa(this, 58);
    tit->setObjectName(QStringLiteral("Rct_tit_produto_nota"));
    auto *ltit = new QVBoxLayout(tit);
    ltit->setContentsMargins(10, 4, 10, 4);
    ltit->setSpacing(0);
    // The first line starts with the title for "Saída". Preenche_Paineis never changes it, only
    // the second line.
    Lbl_tit_produto_nota1 = new QLabel(zn4::nota::tituloNota(QStringLiteral("Saída")), tit);
    Lbl_tit_produto_nota1->setObjectName(QStringLiteral("Lbl_tit_produto_nota1"));
    // PlainText keeps the title from being read as rich text.
    Lbl_tit_produto_nota1->setTextFormat(Qt::PlainText);
    Lbl_tit_produto_nota1->setAlignment(Qt::AlignCenter);
    QFont f1 = Lbl_tit_produto_nota1->font();
    f1.setPixelSize(Theme::FontInvoiceTitle);
    f1.setBold(true);
    Lbl_tit_produto_nota1->setFont(f1);
    Lbl_tit_produto_nota1->setStyleSheet(Theme::inkStyle(Theme::BrandDark));
    Lbl_tit_produto_nota2 = new TRotuloQuebrado(tit);
    Lbl_tit_produto_nota2->setObjectName(QStringLiteral("Lbl_tit_produto_nota2"));
    Lbl_tit_produto_nota2->setAlignment(Qt::AlignCenter);
    QFont f2 = Lbl_tit_produto_nota2->font();
    f2.setPixelSize(Theme::FontPanelValue);
    Lbl_tit_produto_nota2->setFont(f2);
    Lbl_tit_produto_nota2->setStyleSheet(Theme::inkStyle(Theme::Brand));
    ltit->addWidget(Lbl_tit_produto_nota1);
    ltit->addWidget(Lbl_tit_produto_nota2);
    return tit;
}

// Order matters for the copies: the product labels are set before this panel reads them back.
void Preenche_Paineis(TPainelProduto &p, TPainelNota &n, const TDadosProduto &d)
{
    p.Lbl_produto->setText(d.produto);
    p.Lbl_barras->setText(d.barras);
    p.Lbl_ncm->setText(d.ncm);
    // The reform row gets the raw NCM from the record and classifies it itself. It does not read
    // the NCM label.
    p.Sbt_reforma->mostra(d.ncm);
    p.Lbl_cest->setText(d.cest);
    p.Lbl_icms->setText(d.icms);

    // These copies read the labels just set, so they equal the record's fields at this point.
    n.Lbl_produto_nota->setText(p.Lbl_produto->text());
    n.Lbl_barras_nota->setText(p.Lbl_barras->text());
    n.Lbl_ncm_nota->setText(p.Lbl_ncm->text());
    n.Lbl_cest_nota->setText(p.Lbl_cest->text());
    n.Lbl_icms_nota->setText(p.Lbl_icms->text());

    // The invoice rows are filled straight from the record's invoice fields.
    n.Lbl_cfop_nota->setText(d.cfopNota);
    n.Lbl_cst_nota->setText(d.cstNota);
    n.Lbl_aliq_icms_nota->setText(d.aliqIcmsNota);
    n.Lbl_reducao_nota->setText(d.reducaoNota);

    p.Lbl_aliq_icms->setText(d.aliqIcms);
    p.Lbl_cst->setText(d.cst);
    p.Lbl_reducao->setText(d.reducao);
    p.Lbl_pis->setText(d.pisCofins);
    p.Lbl_cst_ent_sai->setText(d.cstEntSai);
    p.Lbl_receita->setText(d.natReceita);
    p.Lbl_pis_cof->setText(d.descPisCofins);

    // Only the second title line takes the record's invoice-type text.
    n.Lbl_tit_produto_nota2->setText(d.nota);
}

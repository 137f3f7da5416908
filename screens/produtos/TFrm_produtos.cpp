#include "TFrm_produtos.h"

#include "TDadosProduto.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TFocusKeeper.h"
#include "TLoading.h"
#include "TMemoriaLivre.h"
#include "TSlideStack.h"
#include "TTipoNota.h"
#include "Theme.h"
#include "common/TCopiaDescricao.h"
#include "common/TEscolhaNota.h"
#include "common/TFechaNaLeitura.h"
#include "common/TFoto.h"
#include "common/TImagemDownload.h"
#include "common/TLinhaReforma.h"
#include "common/TPainelNota.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"
#include "common/TRotuloAjustado.h"
#include "common/TTamanhoJanela.h"
#include "common/TToolbar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_produtos *Frm_produtos = nullptr;

namespace {

const char *const kTag = "TagString"; // a control's hidden text companion
const QString kChaveTamanho = QStringLiteral("TAMANHO PRODUTO"); // the window's size, kept

QScrollArea *scrollPara(QWidget *conteudo, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to what it holds; the area scrolls to it
    scroll->setWidget(conteudo);
    return scroll;
}

QWidget *pagina(const QString &nome, TToolbar *toolbar, QScrollArea *scroll, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(nome);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    page->setPalette(pal);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    toolbar->setParent(page);
    scroll->setParent(page);
    l->addWidget(toolbar);
    l->addWidget(scroll, 1);
    return page;
}

} // namespace

TFrm_produtos::TFrm_produtos(QWidget *parent)
    : QWidget(parent)
{
    // FormCreate
    setObjectName(QStringLiteral("Frm_produtos"));
    setWindowTitle(QStringLiteral("ZN4 Produto"));
    setAttribute(Qt::WA_DeleteOnClose);
    // It can grow, as the consultation window does, and opens at the size last given it.
    setMinimumSize(Theme::WindowWidth, Theme::WindowHeight);
    resize(Theme::WindowWidth, Theme::WindowHeight);
    if (!Frm_produtos)
        Frm_produtos = this;

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    TabControl = new TSlideStack(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    raiz->addWidget(TabControl);

    // Page 0: the product panel.
    m_toolbar0 = new TToolbar(QStringLiteral("Produto (SP)"));
    QToolButton *voltar1 = m_toolbar0->adicionaVoltar(QStringLiteral("Sbt_pro_voltar1"));
    voltar1->setAccessibleName(QStringLiteral("Fechar"));
    Lyt_central = new TPainelProduto(Theme::DetailPhotoSize);
    Lyt_central->setObjectName(QStringLiteral("Lyt_central"));
    auto *conteudo0 = new QWidget;
    auto *l0 = new QVBoxLayout(conteudo0);
    l0->setContentsMargins(0, 0, 0, 0);
    l0->addWidget(Lyt_central);
    l0->addStretch(1);
    m_scroll0 = scrollPara(conteudo0, nullptr);
    Tab_produtos = pagina(QStringLiteral("Tab_produtos"), m_toolbar0, m_scroll0, TabControl);
    TabControl->addPage(Tab_produtos);

    // Page 1: the invoice data.
    m_toolbar1 = new TToolbar(QStringLiteral("Produto (SP)"));
    QToolButton *voltar2 = m_toolbar1->adicionaVoltar(QStringLiteral("Sbt_pro_voltar2"));
    voltar2->setAccessibleName(QStringLiteral("Voltar"));
    m_painelNota = new TPainelNota;
    auto *conteudo1 = new QWidget;
    auto *l1 = new QVBoxLayout(conteudo1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(m_painelNota);
    l1->addStretch(1);
    m_scroll1 = scrollPara(conteudo1, nullptr);
    Tab_produto = pagina(QStringLiteral("Tab_produto"), m_toolbar1, m_scroll1, TabControl);
    TabControl->addPage(Tab_produto);
    TabControl->setCurrentIndex(0, false);

    Lyt_central->Img_produto->setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
    m_painelNota->Lbl_tit_produto_nota1->setText(zn4::nota::tituloNota(QStringLiteral("Saída")));
    Lyt_central->Rct_copia1->setVisible(true);
    m_painelNota->Rct_copia2->setVisible(true);

    connect(voltar1, &QToolButton::clicked, this, &TFrm_produtos::Sbt_pro_voltar1Click);
    connect(voltar2, &QToolButton::clicked, this, &TFrm_produtos::Img_nota_voltarClick);
    connect(Lyt_central->Rct_nota, &QPushButton::clicked, this, &TFrm_produtos::Img_notaClick);
    auto copia = [this] { Copia_Descricao(Lyt_central->Lbl_produto->text(), fancy); };
    connect(Lyt_central->Rct_copia1, &QPushButton::clicked, this, copia);
    connect(m_painelNota->Rct_copia2, &QPushButton::clicked, this, copia);

    // The overlay and the dialog go on top of the pages.
    m_propaganda = new TPropaganda(this);
    fancy = new TFancyDialog(this);
    // Every query of the choice chain looks up the barcode on display.
    m_escolha
        = std::make_unique<TEscolhaNota>(this, Lyt_central->Lbl_tit_nota, m_painelNota->Lbl_tit_produto_nota1,
            Lyt_central->Lbl_barras, [this](const QString &busca) { Listar_Produto(busca); });
    connect(m_painelNota->Rct_tipo_nota, &QPushButton::clicked, this,
        [this] { m_escolha->Img_tipo_notaClick(); });
    m_teclado = new TFocusKeeper(this, TabControl);
    Fecha_Na_Leitura(*m_teclado, this, fancy, m_propaganda);

    Restaura_Tamanho(*this, kChaveTamanho);
}

TFrm_produtos::~TFrm_produtos()
{
    // FormDestroy: the menus and choosers go first, while the controls they sit on exist.
    m_escolha.reset();
    delete fancy;
    fancy = nullptr;
    if (TLoading::host() == this)
        TLoading::Hide();
    Devolve_Memoria_Livre();
    if (Frm_produtos == this)
        Frm_produtos = nullptr;
}

TFrm_produtos *TFrm_produtos::Abre_Item(const TProdutoItem &item)
{
    if (!Frm_produtos)
        Frm_produtos = new TFrm_produtos;
    TFrm_produtos *janela = Frm_produtos;
    janela->Recebe_Item(item);
    if (janela->isVisible()) {
        // Already open for another item: showing it again starts no show event, so the
        // new item's lookup is started here.
        janela->raise();
        janela->activateWindow();
        janela->FormShow();
    } else {
        janela->show();
    }
    return janela;
}

void TFrm_produtos::Recebe_Item(const TProdutoItem &item)
{
    limpaLinhas();
    if (item.foto.isNull())
        Lyt_central->Img_produto->setPixmap(QPixmap());
    else
        Lyt_central->Img_produto->setPixmap(item.foto);
    // The list's picture shows at once; the photo itself, at its own size, replaces it when
    // it arrives (the list keeps only a small copy, blurred when stretched to this box).
    m_foto.cancel();
    if (!item.fotoUrl.isEmpty()) {
        const QString barras = item.barras;
        m_foto = Baixa_Imagem(this, item.fotoUrl, [this, barras](const QImage &imagem) {
            if (imagem.isNull() || Lyt_central->Lbl_barras->text() != barras)
                return; // no better picture, or another item is on display now
            Lyt_central->Img_produto->setPixmap(QPixmap::fromImage(imagem));
        });
    }
    Lyt_central->Lbl_produto->setText(item.produto);
    Lyt_central->Lbl_barras->setText(item.barras);
    Lyt_central->Lbl_ncm->setText(item.ncm);
    Lyt_central->Lbl_cest->setText(item.cest);
    Lyt_central->Lbl_icms->setText(item.icms);
    Lyt_central->Lbl_produto->setProperty(kTag, item.grupo);
    Lyt_central->setVisible(true);
}

void TFrm_produtos::limpaLinhas()
{
    for (QLabel *l : { Lyt_central->Lbl_aliq_icms, Lyt_central->Lbl_cst, Lyt_central->Lbl_reducao,
             Lyt_central->Lbl_pis, Lyt_central->Lbl_cst_ent_sai, Lyt_central->Lbl_receita,
             Lyt_central->Lbl_pis_cof, m_painelNota->Lbl_produto_nota, m_painelNota->Lbl_barras_nota,
             m_painelNota->Lbl_ncm_nota, m_painelNota->Lbl_cest_nota, m_painelNota->Lbl_icms_nota,
             m_painelNota->Lbl_tit_produto_nota2, m_painelNota->Lbl_cfop_nota,
             m_painelNota->Lbl_aliq_icms_nota, m_painelNota->Lbl_cst_nota, m_painelNota->Lbl_reducao_nota })
        l->clear();
    Lyt_central->Sbt_reforma->limpa();
}

QString TFrm_produtos::invoiceCode() const
{
    return m_escolha ? m_escolha->codigo() : zn4::nota::codigoPadrao();
}

QString TFrm_produtos::barras() const
{
    return Lyt_central->Lbl_barras->text();
}

void TFrm_produtos::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrm_produtos::FormShow()
{
    TabControl->setCurrentIndex(0, true);
    if (Lyt_central->Lbl_barras->property(kTag).toString() == QLatin1String("S")) {
        // A lookup for the item shown before still runs: its answer would fill the panel
        // with that product. Stop it, drop what it brings and look this item up then.
        m_temPendente = true;
        m_consulta.cancel();
        return;
    }
    Listar_Produto(zn4::nota::maiusculasAscii(barras()));
}

void TFrm_produtos::closeEvent(QCloseEvent *event)
{
    // FormClose: the window frees itself (WA_DeleteOnClose) and the next item click
    // creates a new one, even before the deferred deletion has run. Its lookup and picture
    // downloads stop now, their connections closed.
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        zn4::cancelTasks(this);
        Guarda_Tamanho(*this, kChaveTamanho);
        if (Frm_produtos == this)
            Frm_produtos = nullptr;
    }
}

void TFrm_produtos::keyReleaseEvent(QKeyEvent *event)
{
    // FormKeyUp: nothing to do.
    QWidget::keyReleaseEvent(event);
}

void TFrm_produtos::Sbt_pro_voltar1Click()
{
    close();
}

void TFrm_produtos::Img_notaClick()
{
    m_painelNota->Img_produto_nota->copiaDe(*Lyt_central->Img_produto);
    TabControl->setCurrentIndex(1, true);
}

void TFrm_produtos::Img_nota_voltarClick()
{
    TabControl->setCurrentIndex(0, true);
}

void TFrm_produtos::Listar_Produto(const QString &busca)
{
    QLabel *flag = Lyt_central->Lbl_barras;
    if (flag->property(kTag).toString() == QLatin1String("S"))
        return; // a lookup runs: this one is dropped
    flag->setProperty(kTag, QStringLiteral("S"));
    TLoading::Show(this, QStringLiteral("Consultando Produto"));

    // Read on the UI thread before the task starts.
    const QString nota = invoiceCode();
    const QString opcao = Lyt_central->Lbl_produto->property(kTag).toString();
    TFDM *fdm = FDM;
    m_consulta = zn4::runTask(
        this,
        [fdm, busca, nota, opcao]() -> std::optional<TMemTable> {
            if (!fdm)
                throw ZnError(zn4::msg::servidor());
            return fdm->WebConsultaProduto(busca, nota, opcao);
        },
        [this](zn4::TaskResult<std::optional<TMemTable>> r) { Termino_Listar_Produto(std::move(r)); });
}

void TFrm_produtos::Termino_Listar_Produto(zn4::TaskResult<std::optional<TMemTable>> r)
{
    // The overlay is one for the whole program: hide it only while it is on this window.
    if (TLoading::host() == this)
        TLoading::Hide();
    QLabel *flag = Lyt_central->Lbl_barras;

    if (m_temPendente) {
        // Another item was opened meanwhile: this answer is for the previous one.
        m_temPendente = false;
        flag->setProperty(kTag, QString());
        Listar_Produto(zn4::nota::maiusculasAscii(barras()));
        return;
    }

    // No table at all means the connectivity check refused the query: the server was
    // never asked, which is a failure, not an empty answer.
    if (r.ok && !r.value.has_value()) {
        r.ok = false;
        r.error = zn4::msg::internet();
    }
    if (!r.ok) {
        Lyt_central->setVisible(false);
        flag->setProperty(kTag, QString());
        fancy->Show(
            TIconDialog::Error, QStringLiteral("Erro Consulta Produtos"), r.error, QStringLiteral("OK"));
        return;
    }

    TMemTable &tabela = *r.value;
    tabela.First();
    if (tabela.IsEmpty()) {
        Lyt_central->setVisible(false);
    } else {
        const TDadosProduto dados = TDadosProduto::fromTable(tabela);
        m_propaganda->verifica_propaganda(dados.propagandaImg, dados.propagandaTempo);
        Lyt_central->setVisible(true);
        Preenche_Paineis(*Lyt_central, *m_painelNota, dados);
    }
    flag->setProperty(kTag, QString());
}

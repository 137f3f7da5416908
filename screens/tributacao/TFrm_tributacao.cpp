/*
 * The consultation window: a slide stack holds the product lookup page, three catalogue pages, the
 * "Mais" page and the invoice page, with a navigation bar under it. A barcode typed or scanned
 * into the product page's search field is trimmed, checked and passed to TConsultaProduto, whose
 * answer fills the product and invoice panels. A focus keeper routes keyboard input to each page's
 * search field. The constructor's order matters: the pages create the controls that the lookup
 * object, the invoice chooser and the focus keeper are given. The window's size is restored on
 * creation and saved on close.
 */
#include "TFrm_tributacao.h"

#include "TBarraNavegacao.h"
#include "TConsultaProduto.h"
#include "TMemoriaLivre.h"
#include "TPaginaMais.h"
#include "TPaginaNota.h"
#include "TResultadoProduto.h"
#include "TTipoNota.h"
#include "TTributacaoPecas.h"
#include "common/TBarraBusca.h"
#include "common/TCopiaDescricao.h"
#include "common/TEscolhaNota.h"
#include "common/TFechaNaLeitura.h"
#include "common/TFoto.h"
#include "common/TPainelNota.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"
#include "common/TRotuloAjustado.h"
#include "common/TTamanhoJanela.h"
#include "common/TToolbar.h"
#include "zn4_config.h"

#include <QWidget> // before the widget headers that keep QPointer<QWidget> members

#include "T99Permissions.h"
#include "TFancyDialog.h"
#include "TFocusKeeper.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "Theme.h"
#include "tUrlOpen.h"

#include "TCatalogPage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

// Cleared by closeEvent and the destructor only while it still points at this window, so a pointer
// to a newer window is left alone.
TFrm_tributacao *Frm_tributacao = nullptr;

namespace {

// Restaura_Tamanho and Guarda_Tamanho take the same key, so the size saved on close is the one
// read on the next creation.
const QString kChaveTamanho = QStringLiteral("TAMANHO CONSULTAS"); // the window's size, kept

// Leading and trailing blanks and control characters go; what is left is the search text.
QString aparaTexto(const QString &texto)
{
    // The first test covers ASCII controls and the space, isSpace adds Unicode blanks, and
    // Other_Control adds DEL and the C1 controls. Only the ends are trimmed: "\t 78912345\r\n"
    // becomes "78912345", while "7891 2345" keeps its inner space and later fails the digits
    // check.
    auto descartavel
        = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && descartavel(texto.at(inicio)))
        ++inicio;
    // The fim > inicio bound means an all-blank text yields mid(0, 0), an empty string.
    while (fim > inicio && descartavel(texto.at(fim - 1)))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// Only ASCII '0' to '9' are kept, so digits from other scripts make the filtered text differ from
// the original, and the caller refuses that text.
QString somenteDigitos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

} // namespace

using zn4::tributacao::criaRolagem;
using zn4::tributacao::montaPagina;

// ---------------------------------------------------------------------------------------
// Creation (FormCreate)

TFrm_tributacao::TFrm_tributacao(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Frm_tributacao"));
    setWindowTitle(QStringLiteral("ZN4 Consultas"));
    setAttribute(Qt::WA_DeleteOnClose);
    // It can grow (a taller window shows a whole product without scrolling); it opens at
    // the size the user last gave it.
    setMinimumSize(Theme::WindowWidth, Theme::WindowHeight);
    resize(Theme::WindowWidth, Theme::WindowHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    setPalette(pal);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The order of addPage fixes the indices used elsewhere: 0 product, 1 to 3 catalogues, 4
    // "Mais", 5 invoice. Img_notaClick, bringUpScanField and the focus-keeper homes rely on them,
    // and Lyt_menu_padariaClick uses an entry's Tag() as the index.
    TabControl = new TSlideStack(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addPage(buildPaginaProduto());
    TabControl->addPage(buildPaginaCatalogo(1));
    TabControl->addPage(buildPaginaCatalogo(2));
    TabControl->addPage(buildPaginaCatalogo(3));
    m_paginaMais = new TPaginaMais(this);
    TabControl->addPage(m_paginaMais);
    m_paginaNota = new TPaginaNota(this);
    TabControl->addPage(m_paginaNota);
    TabControl->setCurrentIndex(0, false);
    col->addWidget(TabControl, 1);
    m_menu = new TBarraNavegacao(this);
    connect(m_menu, &TBarraNavegacao::entradaClicada, this, &TFrm_tributacao::Lyt_menu_padariaClick);
    col->addWidget(m_menu);

    // This has to come after buildPaginaProduto, which sets Sbt_pro_buscar, m_resultado and
    // m_rolagem; before that they are null.
    m_consulta = new TConsultaProduto(this, Sbt_pro_buscar, m_resultado, m_rolagem);

    m_propaganda = new TPropaganda(this);

    // The dialog and the menus come last so that they lie above every control.
    fancy = new TFancyDialog(this);
    TPainelProduto *produto = painelProduto();
    // invoiceCode() reads this "hint" property, so the lookup uses the default invoice code until
    // the chooser changes it. The chooser's callback runs the lookup again with the text it is
    // given.
    produto->Lbl_tit_nota->setProperty("hint", zn4::nota::codigoPadrao());
    m_escolha
        = std::make_unique<TEscolhaNota>(this, produto->Lbl_tit_nota, painelNota()->Lbl_tit_produto_nota1,
            produto->Lbl_barras, [this](const QString &busca) { m_consulta->Listar_Produto(busca); });
    permissao = new T99Permissions(this);

    produto->Rct_copia1->setVisible(true);
    painelNota()->Rct_copia2->setVisible(true);

    // The search field of each page owns the keyboard (a barcode scanner types into it);
    // a scan typed on the "Mais" or invoice page goes to the product page.
    m_teclado = new TFocusKeeper(this, TabControl);
    m_teclado->setHome(0, Edt_pro_buscar);
    // Each catalogue page is found under its tab widget, and its search field is found by the
    // object name from its TCatalogNames. If either is not found, that index gets no home.
    for (int i = 1; i <= 3; ++i)
        if (auto *pagina = TabControl->page(i)->findChild<TCatalogPage *>())
            m_teclado->setHome(i, pagina->findChild<QLineEdit *>(pagina->names().searchEdit));
    m_teclado->addRegion(m_menu);
    m_teclado->setScanField(Edt_pro_buscar, [this]() { bringUpScanField(); });
    Fecha_Na_Leitura(*m_teclado, this, fancy, m_propaganda);

    Restaura_Tamanho(*this, kChaveTamanho);
}

TFrm_tributacao::~TFrm_tributacao()
{
    // The menus and the dialog reach into controls of this window: they go first.
    m_escolha.reset();
    delete fancy;
    fancy = nullptr;
    // Only hidden when this window owns the overlay; another window's overlay stays up.
    if (TLoading::host() == this)
        TLoading::Hide();
    Devolve_Memoria_Livre();
    if (Frm_tributacao == this)
        Frm_tributacao = nullptr;
}

QWidget *TFrm_tributacao::buildPaginaProduto()
{
    // The search bar, then the result area scrolling under it.
    auto *pagina = new QWidget;
    QVBoxLayout *col
        = montaPagina(pagina, QStringLiteral("Tab_produto"), new TToolbar(QStringLiteral("Produto (SP)")));
    col->addWidget(buildBarraBusca(pagina));
    m_resultado = new TResultadoProduto(this);
    m_rolagem = criaRolagem(pagina, m_resultado);
    m_rolagem->setObjectName(QStringLiteral("Vsb_produto"));
    col->addWidget(m_rolagem, 1);
    return pagina;
}

QWidget *TFrm_tributacao::buildBarraBusca(QWidget *pagina)
{
    // The search bar of every search page, with the camera beside the search icon.
    auto *barra = new TBarraBusca(
        { QStringLiteral("Rct_pro_busca"), QStringLiteral("Rct_pro_campo"), QStringLiteral("Img_pro_busca"),
            QStringLiteral("Edt_pro_buscar"), QStringLiteral("Sbt_pro_buscar") },
        QStringLiteral("Pesquisa Código de Barras"), QStringLiteral("Código de barras"), pagina);
    Img_pro_camera = new TFoto;
    Img_pro_camera->setObjectName(QStringLiteral("Img_pro_camera"));
    Img_pro_camera->setRecurso(QStringLiteral(":/assets/tributacao/camera.svg"));
    Img_pro_camera->setFixedSize(22, 22);
    Img_pro_camera->setClicavel(true);
    Img_pro_camera->setAccessibleName(QStringLiteral("Câmera"));
    connect(Img_pro_camera, &TFoto::clicked, this, &TFrm_tributacao::Img_pro_cameraClick);
    barra->adicionaAntesDoEdit(Img_pro_camera);
    Edt_pro_buscar = barra->edit();
    Edt_pro_buscar->setInputMethodHints(Qt::ImhDigitsOnly);
    // Enter (a barcode scanner ends with it) acts as "Buscar".
    connect(Edt_pro_buscar, &QLineEdit::returnPressed, this, &TFrm_tributacao::Sbt_pro_buscarClick);
    Sbt_pro_buscar = barra->botao();
    connect(Sbt_pro_buscar, &QPushButton::clicked, this, &TFrm_tributacao::Sbt_pro_buscarClick);
    return barra;
}

QWidget *TFrm_tributacao::buildPaginaCatalogo(int indice)
{
    // These tables are indexed by indice, which must be 1 to 3; the entries at index 0 only fill
    // the slot.
    static const char *const nomes[] = { "", "Tab_acougue", "Tab_horti", "Tab_padaria" };
    static const char *const titulos[] = { "", "Açougue (SP)", "Hortifrúti (SP)", "Padaria (SP)" };
    auto *pagina = new QWidget;
    QVBoxLayout *col = montaPagina(
        pagina, QString::fromLatin1(nomes[indice]), new TToolbar(QString::fromUtf8(titulos[indice])));
    static const TCatalogKind tipos[]
        = { TCatalogKind::Acougue, TCatalogKind::Acougue, TCatalogKind::Horti, TCatalogKind::Padaria };
    col->addWidget(new TCatalogPage(tipos[indice], this, pagina), 1);
    return pagina;
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TFrm_tributacao::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what it showed; show() starts afresh.
    if (!event->spontaneous())
        FormShow();
}

// Puts the window back to its starting state: camera hidden, result area at its start, the first
// menu entry selected, the product page shown and the search field focused.
void TFrm_tributacao::FormShow()
{
    Img_pro_camera->hide();
    m_paginaMais->Mostra_Config_Foto();
    m_resultado->mostraInicio();
    m_menu->seleciona(m_menu->entrada(0));
    TabControl->setCurrentIndex(0);
    Edt_pro_buscar->setFocus();
}

void TFrm_tributacao::closeEvent(QCloseEvent *event)
{
    // WA_DeleteOnClose frees the window; the next login creates a new one. Its lookups,
    // catalogue pages and photo downloads stop now, their connections closed.
    if (Frm_tributacao == this)
        Frm_tributacao = nullptr;
    zn4::cancelTasks(this);
    // The size is saved before the base handler runs, while the window still has its final
    // geometry.
    Guarda_Tamanho(*this, kChaveTamanho);
    QWidget::closeEvent(event);
}

void TFrm_tributacao::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------
// Product-photo option and the maker's site

bool TFrm_tributacao::photosEnabled() const
{
    // Returns false until the "Mais" page exists.
    return m_paginaMais && m_paginaMais->photosEnabled();
}

void TFrm_tributacao::Img_tab5_pro_simClick(QObject *Sender)
{
    m_paginaMais->Img_tab5_pro_simClick(Sender);
}

void TFrm_tributacao::openMakerSite()
{
    tUrlOpen::Open(QString::fromUtf8(zn4::config::siteUrl), this);
}

// ---------------------------------------------------------------------------------------
// Navigation

void TFrm_tributacao::Lyt_menu_padariaClick(TRectangle *entrada)
{
    m_menu->seleciona(entrada);
    TabControl->setCurrentIndex(entrada->Tag());
}

// The product page is reached through the menu handler so the menu's selection follows the page.
// An active window is left as it is; a minimized one is restored before it is raised and
// activated.
void TFrm_tributacao::bringUpScanField()
{
    if (TabControl->currentIndex() != 0)
        Lyt_menu_padariaClick(m_menu->entrada(0));
    if (isActiveWindow())
        return;
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// The code goes through the same trimming and digit checks as a typed search, so an invalid code
// shows the same error dialog.
void TFrm_tributacao::lookUpBarcode(const QString &codigo)
{
    bringUpScanField();
    Edt_pro_buscar->setText(codigo);
    Edt_pro_buscar->setFocus(Qt::OtherFocusReason);
    Sbt_pro_buscarClick();
}

void TFrm_tributacao::Img_notaClick()
{
    // The product's current photo is copied to the invoice panel before sliding to index 5, so
    // both pages show the same picture.
    painelNota()->Img_produto_nota->copiaDe(*painelProduto()->Img_produto);
    TabControl->setCurrentIndex(5);
}

void TFrm_tributacao::Img_nota_voltarClick()
{
    TabControl->setCurrentIndex(0);
}

void TFrm_tributacao::Img_tipo_notaClick()
{
    m_escolha->Img_tipo_notaClick();
}

TPainelProduto *TFrm_tributacao::painelProduto() const
{
    return m_resultado ? m_resultado->painel() : nullptr;
}

TPainelNota *TFrm_tributacao::painelNota() const
{
    return m_paginaNota ? m_paginaNota->painel() : nullptr;
}

QString TFrm_tributacao::invoiceCode() const
{
    const TPainelProduto *produto = painelProduto();
    // Before the product panel exists, the default code is used.
    return produto ? produto->Lbl_tit_nota->property("hint").toString() : zn4::nota::codigoPadrao();
}

void TFrm_tributacao::Img_copia1Click()
{
    Copia_Descricao(painelProduto()->Lbl_produto->text(), fancy);
}

// ---------------------------------------------------------------------------------------
// Barcode lookup

bool TFrm_tributacao::consultando() const
{
    return m_consulta && m_consulta->consultando();
}

void TFrm_tributacao::Sbt_pro_buscarClick()
{
    // The trimmed text is written back so the field shows exactly what was searched.
    const QString texto = aparaTexto(Edt_pro_buscar->text());
    Edt_pro_buscar->setText(texto);
    // The digits check runs first, then the length check. "7891a234" fails here; an empty text
    // passes this test and fails the next; "1234567" fails on length; "12345678" goes on to the
    // lookup.
    if (texto != somenteDigitos(texto)) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro Consulta Cód. Barras"),
            QStringLiteral("Consulta por código de barras, digite somente números."), QStringLiteral("OK"));
        return;
    }
    if (texto.size() < 8) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro Consulta Cód. Barras"),
            QStringLiteral("Código de barras com menos de 8 carácteres."), QStringLiteral("OK"));
        return;
    }
    // The invoice chooser is reset before each lookup starts; TConsultaProduto drops the request
    // if another lookup is still running.
    m_escolha->reinicia();
    m_consulta->Listar_Produto(zn4::nota::maiusculasAscii(texto));
}

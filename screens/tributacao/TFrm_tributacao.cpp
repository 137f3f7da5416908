#include "TFrm_tributacao.h"

#include "TDadosProduto.h"
#include "TFDM.h"
#include "TMemoriaLivre.h"
#include "common/TBarraBusca.h"
#include "common/TCopiaDescricao.h"
#include "common/TEscolhaNota.h"
#include "common/TFechaNaLeitura.h"
#include "common/TFolhaReforma.h"
#include "common/TFoto.h"
#include "common/TImagemDownload.h"
#include "common/TPainelNota.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"
#include "common/TRotuloAjustado.h"
#include "common/TTamanhoJanela.h"
#include "common/TTipoNota.h"
#include "common/TToolbar.h"
#include "zn4_config.h"

#include <QWidget> // before the widget headers that keep QPointer<QWidget> members

#include "T99Permissions.h"
#include "TFancyDialog.h"
#include "TFocusKeeper.h"
#include "TImage.h"
#include "TKeyboardNavigation.h"
#include "TLabel.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "TSlideStack.h"
#include "Theme.h"
#include "tUrlOpen.h"

#include "TCatalogPage.h"
#include "lote/TFrm_lote.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_tributacao *Frm_tributacao = nullptr;

namespace {

const QString kSemFoto = QStringLiteral(":/assets/common/sem_foto.svg");
const QString kChaveTamanho = QStringLiteral("TAMANHO CONSULTAS"); // the window's size, kept

// Leading and trailing blanks and control characters go; what is left is the search text.
QString aparaTexto(const QString &texto)
{
    auto descartavel
        = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && descartavel(texto.at(inicio)))
        ++inicio;
    while (fim > inicio && descartavel(texto.at(fim - 1)))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString somenteDigitos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

QScrollArea *criaRolagem(QWidget *parent, QWidget *conteudo)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus); // Tab goes to what it holds; the area scrolls to it
    area->setWidget(conteudo);
    area->viewport()->setAutoFillBackground(true);
    QPalette pal = area->viewport()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    area->viewport()->setPalette(pal);
    return area;
}

QWidget *criaPagina(const QString &nome, TToolbar *toolbar, QWidget *parent)
{
    auto *pagina = new QWidget(parent);
    pagina->setObjectName(nome);
    pagina->setAutoFillBackground(true);
    QPalette pal = pagina->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    pagina->setPalette(pal);
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(toolbar);
    return pagina;
}

// A one-pixel line between two rows of the "Mais" page.
void separadorMais(QWidget *conteudo, QVBoxLayout *col)
{
    auto *s = new QWidget(conteudo);
    s->setFixedHeight(1);
    s->setAutoFillBackground(true);
    QPalette p = s->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(Theme::PanelSeparator));
    s->setPalette(p);
    col->addWidget(s);
}

} // namespace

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

    TabControl = new TSlideStack(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addPage(buildPaginaProduto());
    TabControl->addPage(buildPaginaCatalogo(1));
    TabControl->addPage(buildPaginaCatalogo(2));
    TabControl->addPage(buildPaginaCatalogo(3));
    TabControl->addPage(buildPaginaMais());
    TabControl->addPage(buildPaginaNota());
    TabControl->setCurrentIndex(0, false);
    col->addWidget(TabControl, 1);
    col->addWidget(buildMenu());

    Img_fixa_semfoto = new TFoto(this);
    Img_fixa_semfoto->setObjectName(QStringLiteral("Img_fixa_semfoto"));
    Img_fixa_semfoto->setRecurso(kSemFoto);
    Img_fixa_semfoto->hide();

    m_propaganda = new TPropaganda(this);

    // The dialog and the menus come last so that they lie above every control.
    fancy = new TFancyDialog(this);
    Lyt_central->Lbl_tit_nota->setProperty("hint", zn4::nota::codigoPadrao());
    m_escolha
        = std::make_unique<TEscolhaNota>(this, Lyt_central->Lbl_tit_nota, m_painelNota->Lbl_tit_produto_nota1,
            Lyt_central->Lbl_barras, [this](const QString &busca) { Listar_Produto(busca); });
    permissao = new T99Permissions(this);

    Lyt_central->Rct_copia1->setVisible(true);
    m_painelNota->Rct_copia2->setVisible(true);

    // The search field of each page owns the keyboard (a barcode scanner types into it);
    // a scan typed on the "Mais" or invoice page goes to the product page.
    m_teclado = new TFocusKeeper(this, TabControl);
    m_teclado->setHome(0, Edt_pro_buscar);
    for (int i = 1; i <= 3; ++i)
        if (auto *pagina = TabControl->page(i)->findChild<TCatalogPage *>())
            m_teclado->setHome(i, pagina->findChild<QLineEdit *>(pagina->names().searchEdit));
    m_teclado->addRegion(findChild<QWidget *>(QStringLiteral("Rct_menu")));
    m_teclado->setScanField(Edt_pro_buscar, [this]() { bringUpScanField(); });
    Fecha_Na_Leitura(*m_teclado, fancy, m_propaganda);

    Restaura_Tamanho(*this, kChaveTamanho);
}

TFrm_tributacao::~TFrm_tributacao()
{
    // The menus and the dialog reach into controls of this window: they go first.
    m_escolha.reset();
    delete fancy;
    fancy = nullptr;
    if (TLoading::host() == this)
        TLoading::Hide();
    Devolve_Memoria_Livre();
    if (Frm_tributacao == this)
        Frm_tributacao = nullptr;
}

QWidget *TFrm_tributacao::buildPaginaProduto()
{
    auto *pagina
        = criaPagina(QStringLiteral("Tab_produto"), new TToolbar(QStringLiteral("Produto (SP)")), nullptr);
    auto *col = static_cast<QVBoxLayout *>(pagina->layout());
    col->addWidget(buildBarraBusca(pagina));
    m_resultado = criaRolagem(pagina, buildResultadoProduto());
    m_resultado->setObjectName(QStringLiteral("Vsb_produto"));
    col->addWidget(m_resultado, 1);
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
    Sbt_pro_buscar->setProperty("TagString", QString()); // the busy flag
    connect(Sbt_pro_buscar, &QPushButton::clicked, this, &TFrm_tributacao::Sbt_pro_buscarClick);
    return barra;
}

QWidget *TFrm_tributacao::buildResultadoProduto()
{
    // Result area: not-found picture, start pictures and the product panel.
    auto *conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("Lyt_pro_resultado"));
    auto *lr = new QVBoxLayout(conteudo);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(0);

    Img_SemProduto = new TFoto(conteudo);
    Img_SemProduto->setObjectName(QStringLiteral("Img_SemProduto"));
    Img_SemProduto->setRecurso(QStringLiteral(":/assets/tributacao/sem_produto.svg"));
    Img_SemProduto->setFixedHeight(240);
    Img_SemProduto->setContentsMargins(20, 20, 20, 0);
    Img_SemProduto->setAccessibleName(
        QStringLiteral("Produto não encontrado. Verifique se o código de barras foi digitado corretamente."));
    Img_SemProduto->hide();
    lr->addWidget(Img_SemProduto);

    Lyt_inicialPro_ajuda = new QWidget(conteudo);
    Lyt_inicialPro_ajuda->setObjectName(QStringLiteral("Lyt_inicialPro_ajuda"));
    auto *la = new QVBoxLayout(Lyt_inicialPro_ajuda);
    la->setContentsMargins(20, 20, 20, 10);
    auto *ajuda = new TFoto(Lyt_inicialPro_ajuda);
    ajuda->setObjectName(QStringLiteral("Img_inicialPro_ajuda"));
    ajuda->setRecurso(QStringLiteral(":/assets/tributacao/ajuda_produto.svg"));
    ajuda->setFixedHeight(190);
    ajuda->setAccessibleName(QStringLiteral("Digite o código de barras e toque em Buscar"));
    la->addWidget(ajuda);
    lr->addWidget(Lyt_inicialPro_ajuda);

    Lyt_inicialPro_zn4 = new QWidget(conteudo);
    Lyt_inicialPro_zn4->setObjectName(QStringLiteral("Lyt_inicialPro_zn4"));
    auto *lz = new QVBoxLayout(Lyt_inicialPro_zn4);
    lz->setContentsMargins(20, 10, 20, 10);
    auto *promo = new TFoto(Lyt_inicialPro_zn4);
    promo->setObjectName(QStringLiteral("Img_inicialPro_zn4"));
    promo->setRecurso(QStringLiteral(":/assets/common/zn4_promo.svg"));
    promo->setFixedHeight(120);
    promo->setClicavel(true);
    promo->setAccessibleName(QStringLiteral("Site da ZN4"));
    connect(promo, &TFoto::clicked, this, &TFrm_tributacao::openMakerSite);
    lz->addWidget(promo);
    lr->addWidget(Lyt_inicialPro_zn4);

    Lyt_central = new TPainelProduto(Theme::ProductPhotoSize, conteudo);
    Lyt_central->hide();
    connect(Lyt_central->Rct_copia1, &QPushButton::clicked, this, &TFrm_tributacao::Img_copia1Click);
    connect(Lyt_central->Rct_nota, &QPushButton::clicked, this, &TFrm_tributacao::Img_notaClick);
    lr->addWidget(Lyt_central);
    lr->addStretch(1);
    return conteudo;
}

QWidget *TFrm_tributacao::buildPaginaCatalogo(int indice)
{
    static const char *const nomes[] = { "", "Tab_acougue", "Tab_horti", "Tab_padaria" };
    static const char *const titulos[] = { "", "Açougue (SP)", "Hortifrúti (SP)", "Padaria (SP)" };
    auto *pagina = criaPagina(
        QString::fromLatin1(nomes[indice]), new TToolbar(QString::fromUtf8(titulos[indice])), nullptr);
    static const TCatalogKind tipos[]
        = { TCatalogKind::Acougue, TCatalogKind::Acougue, TCatalogKind::Horti, TCatalogKind::Padaria };
    auto *catalogo = new TCatalogPage(tipos[indice], this, pagina);
    static_cast<QVBoxLayout *>(pagina->layout())->addWidget(catalogo, 1);
    return pagina;
}

QWidget *TFrm_tributacao::buildLinhaMais(QWidget *parent, const QString &titulo, const QString &valor,
    const QString &nomeValor, const QString &nomeIcone, const QString &icone, TFoto **iconeCriado)
{
    auto *linha = new QWidget(parent);
    linha->setMinimumHeight(56);
    auto *l = new QHBoxLayout(linha);
    l->setContentsMargins(14, 4, 14, 4);
    l->setSpacing(8);
    auto *t = new QLabel(titulo, linha);
    t->setFixedWidth(112);
    t->setFont(Theme::font(Theme::FontMoreTitle, true));
    t->setStyleSheet(Theme::inkStyle(Theme::Brand));
    // Every value at the same size: a long one ("Não Mostrar Foto dos Produtos") takes a
    // second line rather than a smaller font.
    auto *v = new QLabel(valor, linha);
    v->setFont(Theme::font(Theme::FontMoreValue));
    v->setWordWrap(true);
    v->setObjectName(nomeValor);
    v->setStyleSheet(Theme::inkStyle(Theme::Value));
    l->addWidget(t);
    l->addWidget(v, 1);
    if (!nomeIcone.isEmpty()) {
        auto *i = new TFoto(linha);
        i->setObjectName(nomeIcone);
        i->setRecurso(icone);
        i->setFixedSize(34, 34);
        i->setClicavel(true);
        i->setAccessibleName(titulo);
        l->addWidget(i);
        if (iconeCriado)
            *iconeCriado = i;
    }
    return linha;
}

QWidget *TFrm_tributacao::buildPaginaMais()
{
    auto *pagina
        = criaPagina(QStringLiteral("Tab_mais"), new TToolbar(QStringLiteral("Mais Opções")), nullptr);
    auto *conteudo = new QWidget;
    auto *col = new QVBoxLayout(conteudo);
    col->setContentsMargins(0, 10, 0, 10);
    col->setSpacing(0);

    buildLinhasMais(conteudo, col);
    col->addWidget(buildLinhaFoto(conteudo));
    separadorMais(conteudo, col);

    auto *versao
        = new QLabel(QStringLiteral("Versão ") + QString::fromUtf8(zn4::config::programVersion), conteudo);
    versao->setObjectName(QStringLiteral("Lbl_tab5_versao"));
    versao->setAlignment(Qt::AlignCenter);
    versao->setFont(Theme::font(Theme::FontVersion));
    versao->setStyleSheet(Theme::inkStyle(Theme::BrandLight));
    col->addSpacing(16);
    col->addWidget(versao);
    col->addStretch(1);

    auto *rolagem = criaRolagem(pagina, conteudo);
    static_cast<QVBoxLayout *>(pagina->layout())->addWidget(rolagem, 1);
    return pagina;
}

void TFrm_tributacao::buildLinhasMais(QWidget *conteudo, QVBoxLayout *col)
{
    const auto separador = [conteudo, col] { separadorMais(conteudo, col); };
    TFoto *icone = nullptr;
    col->addWidget(
        buildLinhaMais(conteudo, QStringLiteral("Desenvolvido:"), QString::fromUtf8(zn4::config::companyName),
            QStringLiteral("Lbl_tab5_desenvolvido"), {}, {}, nullptr));
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Site:"), QString::fromUtf8(zn4::config::siteText),
        QStringLiteral("Lbl_tab5_site"), QStringLiteral("Img_tab5_site"),
        QStringLiteral(":/assets/tributacao/mais_site.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_siteClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QString::fromUtf8(zn4::config::socialName) + QStringLiteral(":"),
        QString::fromUtf8(zn4::config::socialHandle), QStringLiteral("Lbl_tab5_insta"),
        QStringLiteral("Img_tab5_insta"), QStringLiteral(":/assets/tributacao/mais_social.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_instaClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Estado:"), QStringLiteral("SP - São Paulo"),
        QStringLiteral("Lbl_tab5_estado"), QStringLiteral("Img_tab5_estado"),
        QStringLiteral(":/assets/tributacao/mais_estado.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_estadoClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Dúvida"), QStringLiteral("Envie sua dúvida ..."),
        QStringLiteral("Lbl_tab5_duvida"), QStringLiteral("Img_tab5_duvida"),
        QStringLiteral(":/assets/tributacao/mais_duvida.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_duvidaClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Enviar Prod.:"),
        QStringLiteral("Enviar produto para cadastro"), QStringLiteral("Lbl_tab5_produto"),
        QStringLiteral("Img_tab5_produto"), QStringLiteral(":/assets/tributacao/mais_enviar.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_produtoClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Lote:"), QStringLiteral("Consulta em Lote"),
        QStringLiteral("Lbl_tab5_lote"), QStringLiteral("Img_tab5_lote"),
        QStringLiteral(":/assets/tributacao/mais_lote.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_loteClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("IBS/CBS:"), QStringLiteral("Reforma tributária"),
        QStringLiteral("Lbl_tab5_reforma"), QStringLiteral("Img_tab5_reforma"),
        QStringLiteral(":/assets/tributacao/mais_reforma.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TFrm_tributacao::Img_tab5_reformaClick);
    separador();
}

QWidget *TFrm_tributacao::buildLinhaFoto(QWidget *conteudo)
{
    // The photo option: two pictures in the same place, exactly one of them shown.
    auto *linhaFoto = buildLinhaMais(conteudo, QStringLiteral("Prod. Foto:"),
        QStringLiteral("Mostrar Foto dos Produtos"), QStringLiteral("Lbl_tab5_foto1"), {}, {}, nullptr);
    Lbl_tab5_foto1 = linhaFoto->findChild<QLabel *>(QStringLiteral("Lbl_tab5_foto1"));
    auto *lugar = new QWidget(linhaFoto);
    lugar->setFixedSize(48, 28);
    Img_tab5_pro_sim = new TFoto(lugar);
    Img_tab5_pro_sim->setObjectName(QStringLiteral("Img_tab5_pro_sim"));
    Img_tab5_pro_sim->setRecurso(QStringLiteral(":/assets/tributacao/foto_sim.svg"));
    Img_tab5_pro_sim->setGeometry(0, 0, 48, 28);
    Img_tab5_pro_sim->setClicavel(true);
    Img_tab5_pro_sim->setAccessibleName(QStringLiteral("Não mostrar foto dos produtos"));
    Img_tab5_pro_nao = new TFoto(lugar);
    Img_tab5_pro_nao->setObjectName(QStringLiteral("Img_tab5_pro_nao"));
    Img_tab5_pro_nao->setRecurso(QStringLiteral(":/assets/tributacao/foto_nao.svg"));
    Img_tab5_pro_nao->setGeometry(0, 0, 48, 28);
    Img_tab5_pro_nao->setClicavel(true);
    Img_tab5_pro_nao->setAccessibleName(QStringLiteral("Mostrar foto dos produtos"));
    Img_tab5_pro_nao->hide();
    connect(Img_tab5_pro_sim, &TFoto::clicked, this, [this]() { Img_tab5_pro_simClick(Img_tab5_pro_sim); });
    connect(Img_tab5_pro_nao, &TFoto::clicked, this, [this]() { Img_tab5_pro_simClick(Img_tab5_pro_nao); });
    static_cast<QHBoxLayout *>(linhaFoto->layout())->addWidget(lugar);
    return linhaFoto;
}

QWidget *TFrm_tributacao::buildPaginaNota()
{
    auto *toolbar = new TToolbar(QStringLiteral("Produto (SP)"));
    auto *pagina = criaPagina(QStringLiteral("Tab_produto_nota"), toolbar, nullptr);
    QToolButton *voltar = toolbar->adicionaVoltar(QStringLiteral("Sbt_pro_voltar"));
    connect(voltar, &QToolButton::clicked, this, &TFrm_tributacao::Img_nota_voltarClick);
    m_painelNota = new TPainelNota;
    connect(m_painelNota->Rct_copia2, &QPushButton::clicked, this, &TFrm_tributacao::Img_copia1Click);
    connect(m_painelNota->Rct_tipo_nota, &QPushButton::clicked, this, &TFrm_tributacao::Img_tipo_notaClick);
    auto *conteudo = new QWidget;
    auto *l = new QVBoxLayout(conteudo);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_painelNota);
    l->addStretch(1);
    static_cast<QVBoxLayout *>(pagina->layout())->addWidget(criaRolagem(pagina, conteudo), 1);
    // Tab starts at the toolbar's back button, then goes down the page.
    TKeyboardNavigation::placeFirst(voltar, pagina);
    return pagina;
}

QWidget *TFrm_tributacao::buildMenu()
{
    auto *menu = new TRectangle(this);
    menu->setObjectName(QStringLiteral("Rct_menu"));
    menu->setFillColor(QColor::fromRgba(Theme::Band));
    menu->setFixedHeight(Theme::MenuBarHeight);
    auto *borda = new TRectangle(menu);
    borda->setObjectName(QStringLiteral("Lin_menu"));
    borda->setFillColor(QColor::fromRgba(Theme::BrandLight));
    borda->setHitTest(false);
    borda->setFixedHeight(1);

    // The top border, then the entries: both as wide as the window.
    auto *coluna = new QVBoxLayout(menu);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(borda);
    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    coluna->addLayout(linha, 1);
    struct Entrada
    {
        const char *nome;
        const char *texto;
        const char *icone;
    };
    static const Entrada entradas[] = {
        { "Lyt_menu_produto", "Produto", ":/assets/tributacao/menu_produto.svg" },
        { "Lyt_menu_acougue", "Açougue", ":/assets/tributacao/menu_acougue.svg" },
        { "Lyt_menu_horti", "Hortifrúti", ":/assets/tributacao/menu_horti.svg" },
        { "Lyt_menu_padaria", "Padaria", ":/assets/tributacao/menu_padaria.svg" },
        { "Lyt_menu_mais", "Mais", ":/assets/tributacao/menu_mais.svg" },
    };
    int indice = 0;
    for (const Entrada &e : entradas) {
        auto *entrada = new TRectangle(menu);
        entrada->setObjectName(QString::fromLatin1(e.nome));
        entrada->setFillColor(Qt::transparent);
        entrada->setTag(indice);
        entrada->setOpacity(indice == 0 ? Theme::MenuEntrySelectedOpacity : Theme::MenuEntryOtherOpacity);
        entrada->setKeyboardActivation(true);
        entrada->setAccessibleName(QString::fromUtf8(e.texto));
        entrada->setCursor(Qt::PointingHandCursor);
        auto *le = new QVBoxLayout(entrada);
        le->setContentsMargins(0, 6, 0, 6);
        le->setSpacing(2);
        auto *icone = new TImage(entrada);
        icone->setSource(QString::fromLatin1(e.icone));
        icone->setHitTest(false);
        icone->setFixedHeight(26);
        auto *texto = new TLabel(QString::fromUtf8(e.texto), entrada);
        texto->setFont(Theme::font(Theme::FontMenuEntry));
        texto->setTextColor(QColor::fromRgba(Theme::Brand));
        texto->setAlignment(Qt::AlignCenter);
        texto->setHitTest(false);
        le->addWidget(icone);
        le->addWidget(texto);
        connect(entrada, &TShape::clicked, this, [this, entrada]() { Lyt_menu_padariaClick(entrada); });
        linha->addWidget(entrada, 1);
        m_entradasMenu.append(entrada);
        ++indice;
    }
    return menu;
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

void TFrm_tributacao::FormShow()
{
    Img_pro_camera->hide();
    Mostra_Config_Foto();
    Lyt_central->hide();
    Lyt_inicialPro_ajuda->show();
    Lyt_inicialPro_zn4->show();
    Img_SemProduto->hide();
    for (TRectangle *e : std::as_const(m_entradasMenu))
        e->setOpacity(e->Tag() == 0 ? Theme::MenuEntrySelectedOpacity : Theme::MenuEntryOtherOpacity);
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
    Guarda_Tamanho(*this, kChaveTamanho);
    QWidget::closeEvent(event);
}

void TFrm_tributacao::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------
// Product-photo option and the "Mais" page

bool TFrm_tributacao::photosEnabled() const
{
    return Img_tab5_pro_sim && !Img_tab5_pro_sim->isHidden();
}

void TFrm_tributacao::Mostra_Config_Foto()
{
    bool ligado = false;
    if (FDM) {
        TMemTable usuario = FDM->tmpUsuario();
        usuario.First();
        if (!usuario.FieldByName(QStringLiteral("foto1")).toString().isEmpty()) {
            ligado = true;
        } else {
            try {
                ligado = FDM->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("NAO"))
                    == QLatin1String("SIM");
            } catch (const ZnError &) {
                ligado = false; // an unreadable settings file reads as the default
            }
        }
    }
    Img_tab5_pro_sim->setVisible(ligado);
    Lbl_tab5_foto1->setText(ligado ? QStringLiteral("Mostrar Foto dos Produtos")
                                   : QStringLiteral("Não Mostrar Foto dos Produtos"));
    Img_tab5_pro_nao->setVisible(Img_tab5_pro_sim->isHidden());
}

void TFrm_tributacao::Img_tab5_pro_simClick(QObject *Sender)
{
    QString valor;
    if (Sender == Img_tab5_pro_sim) {
        Img_tab5_pro_sim->hide();
        Lbl_tab5_foto1->setText(QStringLiteral("Não Mostrar Foto dos Produtos"));
        valor = QStringLiteral("NAO");
    } else {
        Img_tab5_pro_sim->show();
        Lbl_tab5_foto1->setText(QStringLiteral("Mostrar Foto dos Produtos"));
        valor = QStringLiteral("SIM");
    }
    Img_tab5_pro_nao->setVisible(Img_tab5_pro_sim->isHidden());
    (Img_tab5_pro_sim->isHidden() ? Img_tab5_pro_nao : Img_tab5_pro_sim)->setFocus();
    if (!FDM)
        return;
    try {
        FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), valor);
    } catch (const ZnError &e) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
    }
}

void TFrm_tributacao::openMakerSite()
{
    tUrlOpen::Open(QString::fromUtf8(zn4::config::siteUrl), this);
}

void TFrm_tributacao::Img_tab5_siteClick()
{
    openMakerSite();
}

void TFrm_tributacao::Img_tab5_instaClick()
{
    tUrlOpen::Open(QString::fromUtf8(zn4::config::socialUrl), this);
}

void TFrm_tributacao::Img_tab5_estadoClick()
{
    fancy->Show(TIconDialog::Info, QStringLiteral("Informação"),
        QStringLiteral("No momento a consulta só funciona no estado de \"SP\"."), QStringLiteral("OK"));
}

void TFrm_tributacao::Img_tab5_duvidaClick()
{
    fancy->Show(TIconDialog::Info, QStringLiteral("Informação"),
        QStringLiteral("Para dúvidas ou sugestões, por favor, envie um e-mail para ")
            + QString::fromUtf8(zn4::config::supportEmail) + QStringLiteral("."),
        QStringLiteral("OK"));
}

void TFrm_tributacao::Img_tab5_loteClick()
{
    TFrm_lote::abre(this);
}

void TFrm_tributacao::Img_tab5_reformaClick()
{
    QList<TReformDetailLine> linhas;
    try {
        linhas = TReformTexts::explanation();
    } catch (const ZnError &e) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
        return;
    }
    TFolhaReforma::daJanela(this)->abre(QStringLiteral("Reforma tributária: o que muda em 2027"), linhas);
}

void TFrm_tributacao::Img_tab5_produtoClick()
{
    Img_tab5_duvidaClick();
}

// ---------------------------------------------------------------------------------------
// Navigation

void TFrm_tributacao::Lyt_menu_padariaClick(TRectangle *entrada)
{
    for (TRectangle *e : std::as_const(m_entradasMenu))
        e->setOpacity(Theme::MenuEntryOtherOpacity);
    entrada->setOpacity(Theme::MenuEntrySelectedOpacity);
    TabControl->setCurrentIndex(entrada->Tag());
}

void TFrm_tributacao::bringUpScanField()
{
    if (TabControl->currentIndex() != 0)
        Lyt_menu_padariaClick(m_entradasMenu.value(0));
    if (isActiveWindow())
        return;
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TFrm_tributacao::lookUpBarcode(const QString &codigo)
{
    bringUpScanField();
    Edt_pro_buscar->setText(codigo);
    Edt_pro_buscar->setFocus(Qt::OtherFocusReason);
    Sbt_pro_buscarClick();
}

void TFrm_tributacao::Img_notaClick()
{
    m_painelNota->Img_produto_nota->copiaDe(*Lyt_central->Img_produto);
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

QString TFrm_tributacao::invoiceCode() const
{
    return Lyt_central ? Lyt_central->Lbl_tit_nota->property("hint").toString() : zn4::nota::codigoPadrao();
}

void TFrm_tributacao::Img_copia1Click()
{
    Copia_Descricao(Lyt_central->Lbl_produto->text(), fancy);
}

// ---------------------------------------------------------------------------------------
// Barcode lookup

bool TFrm_tributacao::consultando() const
{
    return Sbt_pro_buscar->property("TagString").toString() == QLatin1String("S");
}

void TFrm_tributacao::Sbt_pro_buscarClick()
{
    const QString texto = aparaTexto(Edt_pro_buscar->text());
    Edt_pro_buscar->setText(texto);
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
    m_escolha->reinicia();
    Listar_Produto(zn4::nota::maiusculasAscii(texto));
}

void TFrm_tributacao::Listar_Produto(const QString &busca)
{
    Img_SemProduto->hide();
    if (consultando())
        return; // one lookup at a time: the second request is dropped
    Sbt_pro_buscar->setProperty("TagString", QStringLiteral("S"));
    TLoading::Show(this, QStringLiteral("Consultando Produto"));

    TFDM *fdm = FDM;
    const QString nota = invoiceCode();
    zn4::runTask(
        this,
        [fdm, busca, nota]() -> std::optional<TMemTable> {
            if (!fdm)
                throw ZnError(zn4::msg::servidor());
            return fdm->WebConsultaProduto(busca, nota, QStringLiteral("B"));
        },
        [this](const zn4::TaskResult<std::optional<TMemTable>> &r) { Termino_Listar_Produto(r); });
}

void TFrm_tributacao::mostraFalha(const QString &mensagem)
{
    Sbt_pro_buscar->setProperty("TagString", QString());
    fancy->Show(TIconDialog::Error, QStringLiteral("Erro Consulta Produtos"), mensagem, QStringLiteral("OK"));
    Lyt_inicialPro_ajuda->hide();
    Lyt_inicialPro_zn4->hide();
    Lyt_central->hide();
    Img_SemProduto->show();
}

void TFrm_tributacao::Termino_Listar_Produto(const zn4::TaskResult<std::optional<TMemTable>> &r)
{
    // Only this window's overlay: another window may have put up its own meanwhile.
    if (TLoading::host() == this)
        TLoading::Hide();
    m_teclado->selectAll(Edt_pro_buscar);

    if (!r.ok) {
        // An empty answer fails without a text of its own: say the server did not answer.
        mostraFalha(r.error.isEmpty() ? zn4::msg::servidor() : r.error);
        return;
    }
    if (!r.value) {
        // The connectivity probe refused: nothing was asked, so say the Internet is out of reach.
        mostraFalha(zn4::msg::internet());
        return;
    }

    TMemTable tabela = *r.value;
    tabela.First();
    if (tabela.IsEmpty()) {
        Img_SemProduto->show();
        Lyt_central->hide();
    } else {
        const TDadosProduto dados = TDadosProduto::fromTable(tabela);
        m_propaganda->verifica_propaganda(dados.propagandaImg, dados.propagandaTempo);
        Img_SemProduto->hide();
        Lyt_central->show();
        Preenche_Paineis(*Lyt_central, *m_painelNota, dados);
        // Each product starts with the no-photo picture; its own photo replaces it on arrival.
        Lyt_central->Img_produto->copiaDe(*Img_fixa_semfoto);
    }
    Lyt_inicialPro_ajuda->hide();
    Lyt_inicialPro_zn4->hide();
    Sbt_pro_buscar->setProperty("TagString", QString());
    m_resultado->verticalScrollBar()->setValue(0);

    // Back to the search field (a click on "Buscar" took the focus): the next scan replaces the text.
    m_teclado->returnHome();

    if (Img_SemProduto->isHidden() && FDM && !FDM->dir_foto1.isEmpty() && photosEnabled())
        Download_Foto_Produto_Listview(
            QStringLiteral("PRODUTO"), Lyt_central->Lbl_barras->text(), Lyt_central->Img_produto);
}

void TFrm_tributacao::Download_Foto_Produto_Listview(const QString &tipo, const QString &barras, TFoto *img)
{
    const bool produto = tipo == QLatin1String("PRODUTO");
    const QString url = produto ? Url_Foto_Produto(barras) : Url_Propaganda(barras);
    QPointer<TFoto> alvo = img;
    // The photo of an earlier lookup would be dropped on arrival: stop fetching it.
    if (produto)
        m_fotoProduto.cancel();
    const zn4::CancelToken tarefa
        = Baixa_Imagem(this, url, [this, alvo, barras, produto](const QImage &imagem) {
              if (!alvo)
                  return;
              // A photo of an earlier lookup must not land on the product now on display.
              if (produto && Lyt_central->Lbl_barras->text() != barras)
                  return;
              if (imagem.isNull())
                  alvo->copiaDe(*Img_fixa_semfoto);
              else
                  alvo->setPixmap(QPixmap::fromImage(imagem));
          });
    if (produto)
        m_fotoProduto = tarefa;
}

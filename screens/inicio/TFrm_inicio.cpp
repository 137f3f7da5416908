#include "TFrm_inicio.h"

#include "TActionSheet.h"
#include "TAnimations.h"
#include "TAviso.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TInicioTema.h"
#include "TLoading.h"
#include "TPrimeiraPintura.h"
#include "TSlideStack.h"
#include "TValidacao.h"
#include "Tasks.h"
#include "edicao/TClickLabel.h"
#include "edicao/TFrm_edicao.h"
#include "tUrlOpen.h"
#include "zn4_config.h"

#include "tributacao/TFrm_tributacao.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

using namespace zn4::inicio;

TFrm_inicio *Frm_inicio = nullptr;

namespace {

const QString kAcessoLiberado = QStringLiteral("ACESSO LIBERADO");
const QString kSenhaInvalida = QStringLiteral("ERRO(404) Senha Inválida.");
const QString kTexto = QStringLiteral("TEXTO");

QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QFont fonte(int px, bool negrito = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

QLabel *rotulo(const QString &nome, const QString &texto, int px, const QColor &corTexto, QWidget *parent,
    Qt::Alignment alinhamento = Qt::AlignCenter, bool negrito = false)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setFont(fonte(px, negrito));
    l->setAlignment(alinhamento);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, corTexto);
    l->setPalette(pal);
    return l;
}

TClickLabel *icone(
    const QString &nome, const QString &svg, const QString &acessivel, int tamanho, QWidget *parent)
{
    auto *i = new TClickLabel(parent);
    i->setObjectName(nome);
    i->setSvg(svg);
    i->setAccessibleName(acessivel);
    i->setToolTip(acessivel);
    i->setFixedSize(tamanho, tamanho);
    i->setFocusPolicy(Qt::TabFocus);
    return i;
}

TClickLabel *link(const QString &nome, const QString &texto, int px, const QColor &c, QWidget *parent)
{
    auto *l = new TClickLabel(texto, parent);
    l->setObjectName(nome);
    l->setFont(fonte(px));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
    l->setAccessibleName(texto);
    l->setFocusPolicy(Qt::TabFocus);
    return l;
}

void pintarFundo(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

// A row's value: a long text ends in an ellipsis instead of running under the edit icon.
class TRotuloLinha : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TFrm_inicio::TFrm_inicio(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_pausaMs(pausaPrimeiroAcessoMs)
{
    setObjectName(QStringLiteral("Frm_inicio"));
    setWindowTitle(QStringLiteral("ZN4 Login"));
    setFixedSize(larguraJanela, alturaJanela);
    pintarFundo(this, Qt::white);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    Tab_principal = new TSlideStack(this);
    Tab_principal->setObjectName(QStringLiteral("Tab_principal"));
    raiz->addWidget(Tab_principal);

    // The first frame shows the welcome tab only; the rest is built by Completa_Construcao.
    buildInicio();

    versao_app = QString::fromLatin1(zn4::config::programVersion);
    versao_svr = QStringLiteral("0.0");

    if (FDM) {
        FDM->IpServidor2 = QString::fromLatin1(zn4::config::apiHost);
        FDM->Porta2 = zn4::config::apiPort;
    }
    android_id = QStringLiteral("ZN4");
    if (FDM)
        FDM->setDeviceIdentifier(android_id);
    m_codigoAparelho = FDM ? QString::number(FDM->deviceCode()) : QString();

    // Centred on the screen.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    m_pausa = new QTimer(this);
    m_pausa->setSingleShot(true);
    connect(m_pausa, &QTimer::timeout, this, [this] { Mover_Para_Login(); });

    if (QInputMethod *im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::visibleChanged, this, [this, im] {
            if (im->isVisible())
                FormVirtualKeyboardShown();
            else
                FormVirtualKeyboardHidden();
        });
    }
}

TFrm_inicio::~TFrm_inicio()
{
    delete menu_ram;
    delete menu_reg;
    delete menu_ori;
    delete fancy;
    if (Frm_inicio == this)
        Frm_inicio = nullptr;
}

void TFrm_inicio::Completa_Construcao()
{
    if (m_construida)
        return;
    m_construida = true;
    buildSenha();
    buildConfiguracoes();
    buildAvisos();
    // The dialog lies above the tabs and the panels; the menus and the loading overlay,
    // created later, above the dialog.
    fancy = new TFancyDialog(this);
    Lbl_tab2_versao->setText(QStringLiteral("Versão ") + versao_app);
    buildMenus();

    Sbt_tab2_configuracoes->hide();
    // The server reads this prefix as written; the system label says what really runs.
    Lbl_tab3_versao->setText(QStringLiteral("Versão(32): ") + versao_app);
}

void TFrm_inicio::buildInicio()
{
    Tab_inicio = new QWidget;
    Tab_inicio->setObjectName(QStringLiteral("Tab_inicio"));
    pintarFundo(Tab_inicio, corPrincipal);
    auto *v = new QVBoxLayout(Tab_inicio);
    v->addStretch(3);
    Img_tab1_logo = icone(QStringLiteral("Img_tab1_logo"), QStringLiteral(":/assets/inicio/logo_branco.svg"),
        QStringLiteral("Entrar"), 160, Tab_inicio);
    v->addWidget(Img_tab1_logo, 0, Qt::AlignHCenter);
    v->addSpacing(24);
    v->addWidget(rotulo(QStringLiteral("Lbl_tab1_bemvindo"), QStringLiteral("Seja bem-vindo(a)!"), 24,
        Qt::white, Tab_inicio, Qt::AlignCenter, true));
    v->addStretch(4);
    Tab_principal->addPage(Tab_inicio);
    connect(Img_tab1_logo, &TClickLabel::clicked, this, [this] { Img_tab1_logoClick(); });
}

void TFrm_inicio::buildSenha()
{
    Tab_senha = new QWidget;
    Tab_senha->setObjectName(QStringLiteral("Tab_senha"));
    pintarFundo(Tab_senha, Qt::white);
    auto *v = new QVBoxLayout(Tab_senha);
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(0);

    // The login block, centred in what lies above its bottom margin.
    auto *centro = new QWidget(Tab_senha);
    Lyt_tab2_margem = new QVBoxLayout(centro);
    Lyt_tab2_margem->setContentsMargins(40, 0, 40, margemLoginNormal);
    Lyt_tab2_margem->setSpacing(0);
    Lyt_tab2_margem->addStretch(1);

    auto *logo = new TClickLabel(centro);
    logo->setObjectName(QStringLiteral("Img_tab2_logo"));
    logo->setSvg(QStringLiteral(":/assets/inicio/logo.svg"));
    logo->setFixedSize(96, 96);
    logo->setCursor(Qt::ArrowCursor);
    Lyt_tab2_margem->addWidget(logo, 0, Qt::AlignHCenter);
    Lyt_tab2_margem->addSpacing(6);
    Lyt_tab2_margem->addWidget(rotulo(QStringLiteral("Lbl_tab2_zn4"), QStringLiteral("ZN4 VAVOZO"), 12,
        corMarca, centro, Qt::AlignCenter, true));
    Lyt_tab2_margem->addWidget(rotulo(QStringLiteral("Lbl_tab2_titulo"), QStringLiteral("Acesso ao Sistema"),
        24, corPrincipal, centro, Qt::AlignCenter, true));
    Lyt_tab2_margem->addSpacing(8);
    auto *aviso = rotulo(QStringLiteral("Lbl_tab2_aviso"),
        QStringLiteral("TRIBUTAÇÃO RESTRITA AO ESTADO DE \"SÃO PAULO\" DESTINADO AO SEGMENTO "
                       "ALIMENTÍCIO."),
        11, corTexto, centro);
    aviso->setWordWrap(true);
    Lyt_tab2_margem->addWidget(aviso);
    Lyt_tab2_margem->addSpacing(18);

    Lyt_tab2_acesso = new QWidget(centro);
    Lyt_tab2_acesso->setObjectName(QStringLiteral("Lyt_tab2_acesso"));
    auto *acesso = new QVBoxLayout(Lyt_tab2_acesso);
    acesso->setContentsMargins(0, 0, 0, 0);
    acesso->setSpacing(10);
    const QString caixa = QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #C8D6DC; border-radius: 6px; padding: 0 12px;"
        " color: #454545; font-size: 16px; }"
        "QLineEdit:focus { border: 2px solid %1; }")
                              .arg(hex(corPrincipal));
    Edt_tab2_usuario = new QLineEdit(Lyt_tab2_acesso);
    Edt_tab2_usuario->setObjectName(QStringLiteral("Edt_tab2_usuario"));
    Edt_tab2_usuario->setPlaceholderText(QStringLiteral("E-mail"));
    Edt_tab2_usuario->setAccessibleName(QStringLiteral("E-mail"));
    Edt_tab2_usuario->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhPreferLowercase);
    Edt_tab2_usuario->setFixedHeight(46);
    Edt_tab2_usuario->setStyleSheet(caixa);
    Edt_tab2_senha = new QLineEdit(Lyt_tab2_acesso);
    Edt_tab2_senha->setObjectName(QStringLiteral("Edt_tab2_senha"));
    Edt_tab2_senha->setPlaceholderText(QStringLiteral("Senha"));
    Edt_tab2_senha->setAccessibleName(QStringLiteral("Senha"));
    Edt_tab2_senha->setEchoMode(QLineEdit::Password);
    Edt_tab2_senha->setFixedHeight(46);
    Edt_tab2_senha->setStyleSheet(caixa);
    Sbt_tab2_acessar = new QPushButton(QStringLiteral("ACESSAR"), Lyt_tab2_acesso);
    Sbt_tab2_acessar->setObjectName(QStringLiteral("Sbt_tab2_acessar"));
    Sbt_tab2_acessar->setAccessibleName(QStringLiteral("Acessar"));
    Sbt_tab2_acessar->setFixedHeight(48);
    Sbt_tab2_acessar->setCursor(Qt::PointingHandCursor);
    Sbt_tab2_acessar->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " font-size: 17px; font-weight: bold; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 2px solid %3; }")
            .arg(hex(corEscura), hex(corPrincipal), hex(corMarca)));
    acesso->addWidget(Edt_tab2_usuario);
    acesso->addWidget(Edt_tab2_senha);
    acesso->addSpacing(4);
    acesso->addWidget(Sbt_tab2_acessar);
    Lyt_tab2_margem->addWidget(Lyt_tab2_acesso);
    Lyt_tab2_margem->addSpacing(14);

    // Stay-connected toggle: exactly one of the two boxes is visible.
    auto *conectado = new QHBoxLayout;
    conectado->setSpacing(8);
    Img_tab2_conectado_sim
        = icone(QStringLiteral("Img_tab2_conectado_sim"), QStringLiteral(":/assets/inicio/check_sim.svg"),
            QStringLiteral("Mantenha-me Conectado: ligado"), 24, centro);
    Img_tab2_conectado_nao
        = icone(QStringLiteral("Img_tab2_conectado_nao"), QStringLiteral(":/assets/inicio/check_nao.svg"),
            QStringLiteral("Mantenha-me Conectado: desligado"), 24, centro);
    Img_tab2_conectado_sim->hide();
    Lbl_tab2_conectado = link(
        QStringLiteral("Lbl_tab2_conectado"), QStringLiteral("Mantenha-me Conectado"), 14, corTexto, centro);
    Lbl_tab2_conectado->setFocusPolicy(Qt::NoFocus);
    conectado->addStretch(1);
    conectado->addWidget(Img_tab2_conectado_sim);
    conectado->addWidget(Img_tab2_conectado_nao);
    conectado->addWidget(Lbl_tab2_conectado);
    conectado->addStretch(1);
    Lyt_tab2_margem->addLayout(conectado);
    Lyt_tab2_margem->addStretch(1);
    v->addWidget(centro, 1);

    // Foot: version, account link, settings button.
    auto *rodape = new QHBoxLayout;
    rodape->setContentsMargins(16, 0, 12, 0);
    Lbl_tab2_versao = rotulo(QStringLiteral("Lbl_tab2_versao"), QString(), 12, corTexto, Tab_senha,
        Qt::AlignLeft | Qt::AlignVCenter);
    Lbl_tab2_criarconta = link(QStringLiteral("Lbl_tab2_criarconta"), QStringLiteral("Criar minha conta"), 15,
        corPrincipal, Tab_senha);
    QFont sub = Lbl_tab2_criarconta->font();
    sub.setUnderline(true);
    sub.setBold(true);
    Lbl_tab2_criarconta->setFont(sub);
    Lbl_tab2_criarconta->setAlignment(Qt::AlignCenter);
    Sbt_tab2_configuracoes = icone(QStringLiteral("Sbt_tab2_configuracoes"),
        QStringLiteral(":/assets/inicio/engrenagem.svg"), QStringLiteral("Configurações"), 40, Tab_senha);
    Sbt_tab2_configuracoes->setProperty("Tag", TabConfiguracoes);
    Sbt_tab2_configuracoes->setContentsMargins(6, 6, 6, 6);
    rodape->addWidget(Lbl_tab2_versao, 1);
    rodape->addWidget(Lbl_tab2_criarconta, 1);
    auto *direita = new QHBoxLayout;
    direita->addStretch(1);
    direita->addWidget(Sbt_tab2_configuracoes);
    rodape->addLayout(direita, 1);
    auto *rodapeW = new QWidget(Tab_senha);
    rodapeW->setFixedHeight(48);
    rodapeW->setLayout(rodape);
    v->addWidget(rodapeW);

    Tab_principal->addPage(Tab_senha);
    setTabOrder(Edt_tab2_usuario, Edt_tab2_senha);
    setTabOrder(Edt_tab2_senha, Sbt_tab2_acessar);

    connect(Sbt_tab2_acessar, &QPushButton::clicked, this, [this] { Sbt_tab2_acessarClick(); });
    // Enter in the e-mail box moves on to the password when it is empty; Enter in the
    // password box signs in.
    connect(Edt_tab2_usuario, &QLineEdit::returnPressed, this, [this] {
        if (Edt_tab2_senha->text().isEmpty())
            Edt_tab2_senha->setFocus();
        else
            Sbt_tab2_acessarClick();
    });
    connect(Edt_tab2_senha, &QLineEdit::returnPressed, this, [this] { Sbt_tab2_acessarClick(); });
    // Typed letters become lower case.
    connect(Edt_tab2_usuario, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString baixo = t.toLower();
        if (baixo != t) {
            const int pos = Edt_tab2_usuario->cursorPosition();
            Edt_tab2_usuario->setText(baixo);
            Edt_tab2_usuario->setCursorPosition(pos);
        }
    });
    for (TClickLabel *alvo : { Img_tab2_conectado_sim, Img_tab2_conectado_nao, Lbl_tab2_conectado })
        connect(alvo, &TClickLabel::clicked, this, [this] { Lbl_tab2_conectadoClick(); });
    connect(Lbl_tab2_criarconta, &TClickLabel::clicked, this, [this] { Lbl_tab2_criarcontaClick(); });
    connect(Sbt_tab2_configuracoes, &TClickLabel::clicked, this,
        [this] { Sbt_tab2_configuracoesClick(Sbt_tab2_configuracoes); });
}

void TFrm_inicio::buildConfiguracoes()
{
    Tab_configuracoes = new QWidget;
    Tab_configuracoes->setObjectName(QStringLiteral("Tab_configuracoes"));
    pintarFundo(Tab_configuracoes, Qt::white);
    auto *v = new QVBoxLayout(Tab_configuracoes);
    v->setContentsMargins(0, 0, 0, 4);
    v->setSpacing(0);

    // Header bar.
    auto *cabecalho = new QWidget(Tab_configuracoes);
    cabecalho->setObjectName(QStringLiteral("Rct_tab3_cabecalho"));
    cabecalho->setFixedHeight(alturaCabecalho);
    pintarFundo(cabecalho, corPrincipal);
    auto *h = new QHBoxLayout(cabecalho);
    h->setContentsMargins(6, 0, 6, 0);
    Sbt_tab3_voltar = icone(QStringLiteral("Sbt_tab3_voltar"), QStringLiteral(":/assets/inicio/voltar.svg"),
        QStringLiteral("Voltar"), 48, cabecalho);
    Sbt_tab3_voltar->setContentsMargins(10, 10, 10, 10);
    Sbt_tab3_voltar->setProperty("Tag", TabSenha);
    auto *meio = new QVBoxLayout;
    meio->setContentsMargins(0, 6, 0, 6);
    meio->setSpacing(0);
    Lbl_tab3_zn4 = rotulo(QStringLiteral("Lbl_tab3_zn4"), QStringLiteral("ZN4 VAVOZO"), 10, corMarca,
        cabecalho, Qt::AlignCenter, true);
    Lbl_tab3_titulo = rotulo(QStringLiteral("Lbl_tab3_titulo"), QString(), 20, Qt::white, cabecalho);
    meio->addWidget(Lbl_tab3_zn4);
    meio->addWidget(Lbl_tab3_titulo);
    Sbt_tab3_salvar = icone(QStringLiteral("Sbt_tab3_salvar"), QStringLiteral(":/assets/inicio/salvar.svg"),
        QStringLiteral("Salvar"), 48, cabecalho);
    Sbt_tab3_salvar->setContentsMargins(10, 10, 10, 10);
    Sbt_tab3_salvar->setVisible(false);
    auto *espaco = new QWidget(cabecalho);
    espaco->setFixedSize(48, 48);
    h->addWidget(Sbt_tab3_voltar);
    h->addLayout(meio, 1);
    h->addWidget(Sbt_tab3_salvar);
    h->addWidget(espaco);
    v->addWidget(cabecalho);

    // The form, in a vertical scroll box.
    Vsb_tab3 = new QScrollArea(Tab_configuracoes);
    Vsb_tab3->setObjectName(QStringLiteral("Vsb_tab3"));
    Vsb_tab3->setFrameShape(QFrame::NoFrame);
    Vsb_tab3->setWidgetResizable(true);
    Vsb_tab3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Vsb_tab3->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: #C8D6DC; border-radius: 2px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The form joins its scroll box when the tab is first shown (see eventFilter): placing
    // it lays the whole form out, which the start screen need not wait for.
    Lyt_tab3_cadastro = new QWidget(Tab_configuracoes);
    Lyt_tab3_cadastro->hide();
    Tab_configuracoes->installEventFilter(this);
    Lyt_tab3_cadastro->setObjectName(QStringLiteral("Lyt_tab3_cadastro"));
    pintarFundo(Lyt_tab3_cadastro, Qt::white);
    auto *form = new QVBoxLayout(Lyt_tab3_cadastro);
    form->setContentsMargins(20, 10, 20, 10);
    form->setSpacing(0);

    Lyt_tab3_config = new QWidget(Lyt_tab3_cadastro);
    Lyt_tab3_config->setObjectName(QStringLiteral("Lyt_tab3_config"));
    auto *lista = new QVBoxLayout(Lyt_tab3_config);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->setSpacing(4);
    buildLinhas(lista);
    lista->addStretch(1);
    form->addWidget(Lyt_tab3_config);

    buildContrato(form);

    Sbt_tab3_gravar = new QPushButton(Lyt_tab3_cadastro);
    Sbt_tab3_gravar->setObjectName(QStringLiteral("Sbt_tab3_gravar"));
    // Opening the form sets CADASTRAR or ATUALIZAR; until then it still says what it does.
    Sbt_tab3_gravar->setText(QStringLiteral("CADASTRAR"));
    Sbt_tab3_gravar->setFixedHeight(52);
    Sbt_tab3_gravar->setCursor(Qt::PointingHandCursor);
    Sbt_tab3_gravar->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " font-size: 18px; font-weight: bold; padding-left: 24px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 2px solid %3; }")
            .arg(hex(corEscura), hex(corPrincipal), hex(corMarca)));
    auto *iconesGravar = new QHBoxLayout(Sbt_tab3_gravar);
    iconesGravar->setContentsMargins(18, 0, 0, 0);
    for (const auto &[nome, svg] :
        { std::pair { QStringLiteral("Img_tab3_cadastrar"), QStringLiteral(":/assets/inicio/cadastrar.svg") },
            std::pair {
                QStringLiteral("Img_tab3_atualizar"), QStringLiteral(":/assets/inicio/atualizar.svg") } }) {
        auto *i = new QLabel(Sbt_tab3_gravar);
        i->setObjectName(nome);
        i->setPixmap(zn4SvgPixmap(svg, QSize(26, 26), 2.0));
        i->setFixedSize(26, 26);
        i->setAttribute(Qt::WA_TransparentForMouseEvents);
        iconesGravar->addWidget(i);
    }
    iconesGravar->addStretch(1);
    form->addSpacing(14);
    form->addWidget(Sbt_tab3_gravar);
    form->addSpacing(14);

    Lbl_tab3_desconectar = link(QStringLiteral("Lbl_tab3_desconectar"), QStringLiteral("Desconectar Usuário"),
        14, corErro, Lyt_tab3_cadastro);
    Lbl_tab3_desconectar->setAlignment(Qt::AlignCenter);
    Lbl_tab3_desconectar->setProperty("Tag", TabSenha);
    form->addWidget(Lbl_tab3_desconectar, 0, Qt::AlignHCenter);
    Lbl_tab3_erro = rotulo(QStringLiteral("Lbl_tab3_erro"), QString(), 12, corErro, Lyt_tab3_cadastro);
    Lbl_tab3_erro->setWordWrap(true);
    form->addSpacing(6);
    form->addWidget(Lbl_tab3_erro);
    form->addStretch(1);
    v->addWidget(Vsb_tab3, 1);

    // The version lines at the foot.
    Lbl_tab3_versao = rotulo(QStringLiteral("Lbl_tab3_versao"), QString(), 11, corTexto, Tab_configuracoes);
    Lbl_tab3_sistema = rotulo(QStringLiteral("Lbl_tab3_sistema"), QString(), 11, corTexto, Tab_configuracoes);
    v->addWidget(Lbl_tab3_versao);
    v->addWidget(Lbl_tab3_sistema);

    Tab_principal->addPage(Tab_configuracoes);

    connect(Sbt_tab3_voltar, &TClickLabel::clicked, this,
        [this] { Sbt_tab2_configuracoesClick(Sbt_tab3_voltar); });
    connect(Sbt_tab3_gravar, &QPushButton::clicked, this, [this] { Sbt_tab3_salvarClick(); });
    connect(Sbt_tab3_salvar, &TClickLabel::clicked, this, [this] { Sbt_tab3_salvarClick(); });
    connect(Lbl_tab3_desconectar, &TClickLabel::clicked, this, [this] { Lbl_tab3_desconectarClick(); });
}

void TFrm_inicio::buildLinhas(QVBoxLayout *lista)
{
    struct Linha
    {
        QString titulo, campo;
        QLabel **valor;
        TClickLabel **imagem;
        bool menu;
    };
    const Linha linhas[] = {
        { QStringLiteral("E-mail:"), QStringLiteral("email"), &Lbl_tab3_email, &Img_tab3_email, false },
        { QStringLiteral("Usuário:"), QStringLiteral("usuario"), &Lbl_tab3_usuario, &Img_tab3_usuario,
            false },
        { QStringLiteral("Senha:"), QStringLiteral("senha"), &Lbl_tab3_senha, &Img_tab3_senha, false },
        { QStringLiteral("Celular"), QStringLiteral("celular"), &Lbl_tab3_celular, &Img_tab3_celular, false },
        { QStringLiteral("Empresa:"), QStringLiteral("empresa"), &Lbl_tab3_empresa, &Img_tab3_empresa,
            false },
        { QStringLiteral("Segmento:"), QStringLiteral("ramo"), &Lbl_tab3_ramo, &Img_tab3_ramo, true },
        { QStringLiteral("Regime:"), QStringLiteral("regime"), &Lbl_tab3_regime, &Img_tab3_regime, true },
        { QStringLiteral("Origem:"), QStringLiteral("origem"), &Lbl_tab3_origem, &Img_tab3_origem, true },
        { QStringLiteral("CEP:"), QStringLiteral("cep"), &Lbl_tab3_cep, &Img_tab3_cep, false },
    };
    for (const Linha &l : linhas) {
        auto *linha = new QWidget(Lyt_tab3_config);
        linha->setObjectName(QStringLiteral("Lyt_tab3_linha_") + l.campo);
        linha->setFixedHeight(alturaLinha + 5);
        auto *g = new QHBoxLayout(linha);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(8);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(0);
        textos->setContentsMargins(0, 0, 0, 0);
        auto *titulo = rotulo(QStringLiteral("Lbl_tab3_titulo_") + l.campo, l.titulo, 12, corPrincipal, linha,
            Qt::AlignLeft | Qt::AlignBottom, true);
        auto *valor = new TRotuloLinha(linha);
        valor->setObjectName(QStringLiteral("Lbl_tab3_") + l.campo);
        valor->setFont(fonte(15));
        valor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette pv = valor->palette();
        pv.setColor(QPalette::WindowText, corTexto);
        valor->setPalette(pv);
        valor->setMinimumWidth(10);
        valor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        textos->addWidget(titulo);
        textos->addWidget(valor);
        auto *separador = new QWidget(linha);
        separador->setFixedHeight(1);
        pintarFundo(separador, QColor(0xDD, 0xE6, 0xEA));
        textos->addWidget(separador);
        g->addLayout(textos, 1);
        auto *img = icone(QStringLiteral("Img_tab3_") + l.campo,
            l.menu ? QStringLiteral(":/assets/inicio/lista.svg")
                   : QStringLiteral(":/assets/inicio/editar.svg"),
            QStringLiteral("Alterar ") + QString(l.titulo).remove(QLatin1Char(':')), 36, linha);
        img->setContentsMargins(6, 6, 6, 6);
        g->addWidget(img);
        lista->addWidget(linha);
        *l.valor = valor;
        *l.imagem = img;
        if (l.campo == QLatin1String("senha"))
            Lyt_tab3_linha_senha = linha;
    }
    // The permissions row stays hidden: it only keeps the account's permission text.
    Lbl_tab3_permissoes
        = rotulo(QStringLiteral("Lbl_tab3_permissoes"), QString(), 12, corTexto, Lyt_tab3_config);
    Lbl_tab3_permissoes->hide();

    connect(Img_tab3_usuario, &TClickLabel::clicked, this, [this] {
        Abrir_Editor(Lbl_tab3_usuario, int(TTipoCampo::Edit), QStringLiteral("Nome"),
            QStringLiteral("Informe o Nome"), QStringLiteral("M40"), nullptr);
    });
    connect(Img_tab3_email, &TClickLabel::clicked, this, [this] {
        Abrir_Editor(Lbl_tab3_email, int(TTipoCampo::Edit), QStringLiteral("E-mail"),
            QStringLiteral("Informe o E-mail"), QStringLiteral("m100"), nullptr);
    });
    connect(Img_tab3_senha, &TClickLabel::clicked, this, [this] {
        Abrir_Editor(Lbl_tab3_senha, int(TTipoCampo::Senha), QStringLiteral("Senha"),
            QStringLiteral("Informe a Senha"), QStringLiteral("20"), &TFrm_inicio::Mascara_Senha);
    });
    connect(Img_tab3_celular, &TClickLabel::clicked, this, [this] {
        Abrir_Editor(Lbl_tab3_celular, int(TTipoCampo::Edit), QStringLiteral("Celular"),
            QStringLiteral("Informe o Celular"), QStringLiteral("20"), &TFrm_inicio::Valida_Celular);
    });
    connect(Img_tab3_empresa, &TClickLabel::clicked, this, [this] {
        Abrir_Editor(Lbl_tab3_empresa, int(TTipoCampo::Edit), QStringLiteral("Empresa"),
            QStringLiteral("Informe o nome da Empresa"), QStringLiteral("M60"), nullptr);
    });
    connect(Img_tab3_cep, &TClickLabel::clicked, this, [this] {
        Abrir_Editor(Lbl_tab3_cep, int(TTipoCampo::Edit), QStringLiteral("CEP"),
            QStringLiteral("Informe o Cep"), QStringLiteral("10"), &TFrm_inicio::Valida_Cep);
    });
    connect(Img_tab3_ramo, &TClickLabel::clicked, this, [this] { menu_ram->ShowMenu(); });
    connect(Img_tab3_regime, &TClickLabel::clicked, this, [this] { menu_reg->ShowMenu(); });
    connect(Img_tab3_origem, &TClickLabel::clicked, this, [this] { menu_ori->ShowMenu(); });
}

void TFrm_inicio::buildContrato(QVBoxLayout *form)
{
    Lyt_contrato = new QWidget(Lyt_tab3_cadastro);
    Lyt_contrato->setObjectName(QStringLiteral("Lyt_contrato"));
    auto *v = new QVBoxLayout(Lyt_contrato);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(6);
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    Img_tab3_contrato_nao
        = icone(QStringLiteral("Img_tab3_contrato_nao"), QStringLiteral(":/assets/inicio/check_nao.svg"),
            QStringLiteral("Aceitar os termos"), 22, Lyt_contrato);
    Img_tab3_contrato_sim = icone(QStringLiteral("Img_tab3_contrato_sim"),
        QStringLiteral(":/assets/inicio/check_sim.svg"), QStringLiteral("Termos aceitos"), 22, Lyt_contrato);
    Img_tab3_contrato_sim->hide();
    Lbl_aceito = link(
        QStringLiteral("Lbl_aceito"), QStringLiteral("Eu li e concordo com os"), 11, corTexto, Lyt_contrato);
    Lbl_aceito->setFocusPolicy(Qt::NoFocus);
    Lbl_contrato = link(QStringLiteral("Lbl_contrato"), QStringLiteral("Termos e Política de Privacidade."),
        11, corPrincipal, Lyt_contrato);
    QFont f = Lbl_contrato->font();
    f.setUnderline(true);
    Lbl_contrato->setFont(f);
    h->addWidget(Img_tab3_contrato_nao);
    h->addWidget(Img_tab3_contrato_sim);
    h->addWidget(Lbl_aceito);
    h->addWidget(Lbl_contrato);
    h->addStretch(1);
    v->addLayout(h);
    Lbl_inf = rotulo(QStringLiteral("Lbl_inf"),
        QStringLiteral("Asseguramos, como empresa privada e sem vínculo governamental, a precisão das "
                       "informações fiscais em aproximadamente 90%."),
        10, corTomate, Lyt_contrato, Qt::AlignLeft | Qt::AlignTop);
    Lbl_inf->setWordWrap(true);
    v->addWidget(Lbl_inf);
    form->addWidget(Lyt_contrato);

    for (TClickLabel *alvo : { Img_tab3_contrato_nao, Img_tab3_contrato_sim, Lbl_aceito })
        connect(alvo, &TClickLabel::clicked, this, [this] { Lbl_aceitoClick(); });
    connect(Lbl_contrato, &TClickLabel::clicked, this,
        [] { tUrlOpen::Open(QString::fromLatin1(zn4::config::privacyUrl)); });
}

void TFrm_inicio::buildAvisos()
{
    TAviso::Config atualizacao;
    atualizacao.nome = QStringLiteral("Rct_atualizacao");
    atualizacao.seta = QStringLiteral("Img_atualizacao_seta");
    atualizacao.setaSvg = QStringLiteral(":/assets/inicio/seta_atualizacao.svg");
    atualizacao.titulo = QStringLiteral("Nova versão disponível");
    atualizacao.texto
        = QStringLiteral("Clique no botão abaixo para receber a nova atualização para seu aplicativo.");
    atualizacao.faixa = QStringLiteral("Rct_atualizacao_botao");
    atualizacao.faixaTexto = QStringLiteral("ATUALIZAR AGORA");
    atualizacao.faixaCor = corAtualizar;
    atualizacao.fechar = QStringLiteral("Img_cancelar");
    atualizacao.setaDestino = 50;
    Rct_atualizacao = new TAviso(atualizacao, this);

    TAviso::Config senha;
    senha.nome = QStringLiteral("Rct_senha");
    senha.seta = QStringLiteral("Img_senha_seta");
    senha.setaSvg = QStringLiteral(":/assets/inicio/seta_email.svg");
    senha.titulo = QStringLiteral("Novo e-mail enviado");
    senha.texto
        = QStringLiteral("Foi enviada uma senha para o seu endereço de e-mail. Por favor, verifique se o "
                         "e-mail foi direcionado para a pasta de spam.");
    senha.faixa = QStringLiteral("Rct_senha_enviar");
    senha.faixaTexto
        = QStringLiteral("Se você não recebeu a senha, por favor, entre em contato conosco pelo e-mail\n")
        + QString::fromLatin1(zn4::config::supportEmail);
    senha.faixaCor = corEscura;
    senha.faixaAltura = 90;
    senha.fechar = QStringLiteral("Img_senha_cancelar");
    Rct_senha = new TAviso(senha, this);

    TAviso::Config email;
    email.nome = QStringLiteral("Rct_email");
    email.seta = QStringLiteral("Img_email_seta");
    email.setaSvg = QStringLiteral(":/assets/inicio/seta_conta.svg");
    email.titulo = QStringLiteral("E-mail não cadastrado");
    email.texto
        = QStringLiteral("Verifique se o e-mail digitado está correto. Para criar uma nova conta, clique no "
                         "botão abaixo.");
    email.faixa = QStringLiteral("Rct_email_cadastrar");
    email.faixaTexto = QStringLiteral("Clique aqui para criar sua conta");
    email.faixaCor = corPrincipal;
    email.fechar = QStringLiteral("Img_email_cancelar");
    Rct_email = new TAviso(email, this);

    // Update panel: the band dims while pressed; a click opens the download page.
    TClickLabel *botao = Rct_atualizacao->faixa();
    connect(botao, &TClickLabel::pressed, botao, [botao] { botao->setOpacity(0.5); });
    connect(botao, &TClickLabel::released, botao, [botao] { botao->setOpacity(1.0); });
    connect(botao, &TClickLabel::clicked, this,
        [] { tUrlOpen::Open(QString::fromLatin1(zn4::config::updateUrl)); });
    connect(
        Rct_atualizacao->fechar(), &TClickLabel::clicked, this, [this] { Rct_atualizacao->Esconder(false); });

    // Password panel: the close picture and the band both close it.
    connect(Rct_senha->fechar(), &TClickLabel::clicked, this, [this] { Rct_senha->Esconder(true); });
    connect(Rct_senha->faixa(), &TClickLabel::clicked, this, [this] { Rct_senha->Esconder(true); });

    // E-mail panel: close, or go and create the account.
    TClickLabel *cadastrar = Rct_email->faixa();
    connect(Rct_email->fechar(), &TClickLabel::clicked, this, [this] { Rct_email->Esconder(true); });
    connect(cadastrar, &TClickLabel::pressed, cadastrar, [cadastrar] { cadastrar->setOpacity(0.5); });
    connect(cadastrar, &TClickLabel::released, cadastrar, [cadastrar] { cadastrar->setOpacity(1.0); });
    connect(cadastrar, &TClickLabel::clicked, this, [this] {
        Rct_email->Esconder(true);
        Lbl_tab2_criarcontaClick();
    });
}

void TFrm_inicio::buildMenus()
{
    auto montar
        = [this](const QString &titulo, const QList<std::pair<QString, QString>> &itens, QLabel *destino) {
              auto *menu = new TActionSheet(this);
              menu->setTitleMenuText(titulo);
              menu->setTitleFontSize(13);
              menu->setTitleFontColor(corTexto);
              menu->setCancelFontColor(corCancelarMenu);
              menu->setMenuColor(Qt::white);
              menu->setBackgroundOpacity(0.4f);
              for (const auto &[mostrado, gravado] : itens) {
                  const QString texto = gravado;
                  menu->AddItem(
                      QString(), mostrado,
                      [this, menu, destino, texto](QObject *) { Seleciona_Menu(menu, destino, texto); },
                      corPrincipal, 17);
              }
              return menu;
          };
    // Added in the reverse of the reading order: the sheet lists the last added on top.
    menu_ram = montar(QStringLiteral("Escolha o Segmento"),
        { { QStringLiteral("Outros"), QStringLiteral("OUTROS") },
            { QStringLiteral("Padaria"), QStringLiteral("PADARIA") },
            { QStringLiteral("Hortifrúti"), QStringLiteral("HORTIFRÚTI") },
            { QStringLiteral("Açougue"), QStringLiteral("AÇOUGUE") },
            { QStringLiteral("Mercado"), QStringLiteral("MERCADO") } },
        Lbl_tab3_ramo);
    menu_reg = montar(QStringLiteral("Escolha o Regime"),
        { { QStringLiteral("Lucro Real"), QStringLiteral("LUCRO REAL") },
            { QStringLiteral("Lucro Presumido"), QStringLiteral("LUCRO PRESUMIDO") },
            { QStringLiteral("Simples Nacional"), QStringLiteral("SIMPLES NACIONAL") } },
        Lbl_tab3_regime);
    menu_ori = montar(QStringLiteral("Escolha a Opção"),
        { { QStringLiteral("Fabricante"), QStringLiteral("FABRICANTE") },
            { QStringLiteral("Revendedor"), QStringLiteral("REVENDEDOR") } },
        Lbl_tab3_origem);
}

// ---------------------------------------------------------------------------------------
// Show, account refresh, version

void TFrm_inicio::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_aberturaPendente)
        return;
    if (m_construida) {
        FormShow();
        return;
    }
    // The first showing paints the welcome tab before building the rest of the window and
    // running the show handler, which then start a few milliseconds later, before any input
    // is handled. A window that gets no paint (shown minimised) does it after a short wait.
    m_aberturaPendente = true;
    Apos_Primeira_Pintura(this, [this] { Conclui_Abertura(); });
    QTimer::singleShot(esperaMaximaPrimeiraPinturaMs, this, [this] { Conclui_Abertura(); });
}

void TFrm_inicio::Conclui_Abertura()
{
    Completa_Construcao();
    if (!m_aberturaPendente)
        return;
    m_aberturaPendente = false;
    if (isVisible())
        FormShow();
}

void TFrm_inicio::FormShow()
{
    Mostrar_Tab(TabInicio, false);
    primeiro_acesso = true;

    bool conectado = false;
    try {
        Edt_tab2_usuario->setText(FDM->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()));
        Edt_tab2_usuario->setCursorPosition(0);
        conectado = FDM->Consulta_TabConfig(QStringLiteral("USUARIO CONECTADO"), QStringLiteral("NAO"))
            == QLatin1String("SIM");
        if (conectado)
            Edt_tab2_senha->setText(FDM->Consulta_TabConfig(QStringLiteral("USUARIO SENHA"), QString()));
    } catch (const ZnError &) {
        conectado = false;
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"),
            QStringLiteral(
                "Verifique se o Executável está em execução, pois somente um arquivo .exe aberto é "
                "autorizado."),
            QStringLiteral("OK"));
    }
    Img_tab2_conectado_sim->setVisible(conectado);
    Img_tab2_conectado_nao->setVisible(!conectado);

    Atualiza_Conta();
    Preenche_Sistema();

    // The version query reads the labels now, on this thread (the e-mail label is empty
    // while the refresh runs, so the query then sends an empty e-mail segment).
    const TVersaoInput entrada { Lbl_tab3_versao->text(), Lbl_tab3_sistema->text(), Lbl_tab3_email->text() };
    ++m_tarefas;
    zn4::runTask(
        this, [entrada] { return FDM->WebConsultaVersao(entrada); },
        [this](zn4::TaskResult<std::optional<QString>> r) {
            --m_tarefas;
            Fim_Consulta_Versao(
                r.ok, r.error, r.ok && r.value.has_value(), r.ok && r.value ? *r.value : QString());
        });
}

void TFrm_inicio::Atualiza_Conta()
{
    Conclui_Abertura();
    Preenche_Usuario();
    Lbl_tab3_email->clear();
    ++m_tarefas;
    zn4::runTask(
        this, [] { return FDM->WebConsultaUsuario().has_value(); },
        [this](zn4::TaskResult<bool> r) {
            --m_tarefas;
            Fim_Atualiza_Conta(r.ok, r.error);
        });
}

void TFrm_inicio::Fim_Atualiza_Conta(bool ok, const QString &erro)
{
    // The first refresh takes the screen to the login tab after a short pause; a timer
    // keeps the window painting meanwhile.
    if (primeiro_acesso && !m_pausa->isActive())
        m_pausa->start(m_pausaMs);

    Lbl_tab3_erro->clear();
    if (!ok) {
        Lbl_tab3_erro->setText(erro);
        Lbl_tab3_email->clear();
        Sbt_tab2_configuracoes->hide();
        return;
    }
    TMemTable usuario = FDM->tmpUsuario();
    if (!usuario.Active())
        return;
    if (!Aplica_Conta(usuario))
        Sbt_tab2_configuracoes->hide();
}

bool TFrm_inicio::Aplica_Conta(TMemTable usuario)
{
    usuario.First();
    if (usuario.IsEmpty())
        return false;
    Preenche_Usuario();
    Sbt_tab2_configuracoes->show();
    FDM->dir_foto1 = usuario.FieldByName(QStringLiteral("foto1")).toString();
    FDM->dir_foto2 = usuario.FieldByName(QStringLiteral("foto2")).toString();
    Lbl_tab3_permissoes->setText(usuario.FieldByName(QStringLiteral("permissoes")).toString());
    return true;
}

void TFrm_inicio::Atualiza_Conta_Apos_Login()
{
    ++m_tarefas;
    zn4::runTask(
        this, [] { return FDM->WebConsultaUsuario().has_value(); },
        [this](zn4::TaskResult<bool> r) {
            --m_tarefas;
            // A failure changes nothing: the sign-in stands, as before the refresh.
            if (r.ok && r.value)
                Aplica_Conta(FDM->tmpUsuario());
        });
}

void TFrm_inicio::Mover_Para_Login()
{
    if (!primeiro_acesso)
        return;
    primeiro_acesso = false;
    // A user who has already gone on to the account form stays there.
    if (Tab_principal->currentIndex() != TabConfiguracoes)
        Mostrar_Tab(TabSenha, false);
    if (isActiveWindow() && Tab_principal->currentIndex() == TabSenha && !fancy->isShown()) {
        if (Edt_tab2_usuario->text().isEmpty() || !Edt_tab2_senha->text().isEmpty())
            Edt_tab2_usuario->setFocus();
        else
            Edt_tab2_senha->setFocus();
    }
}

int TFrm_inicio::Compara_Versao(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? pa[i] : QString();
        const QString y = i < pb.size() ? pb[i] : QString();
        bool okx = false, oky = false;
        const qlonglong nx = x.isEmpty() && i >= pa.size() ? 0 : x.toLongLong(&okx);
        const qlonglong ny = y.isEmpty() && i >= pb.size() ? 0 : y.toLongLong(&oky);
        if (i >= pa.size())
            okx = true;
        if (i >= pb.size())
            oky = true;
        if (okx && oky) {
            if (nx != ny)
                return nx < ny ? -1 : 1;
            continue;
        }
        const int c = QString::compare(x, y, Qt::CaseSensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

void TFrm_inicio::Fim_Consulta_Versao(bool ok, const QString &erro, bool temVersao, const QString &versao)
{
    Q_UNUSED(erro)
    if (!ok)
        return;
    if (temVersao)
        versao_svr = versao;
    // An answer that does not start with a number (an error page, a message) names no
    // version and announces nothing.
    const QString svr = versao_svr.trimmed();
    if (!svr.isEmpty() && svr.at(0).isDigit() && Compara_Versao(versao_app, svr) < 0)
        Mostra_Atualizacao();
}

void TFrm_inicio::Mostra_Atualizacao()
{
    Rct_atualizacao->Mostrar();
}

QString TFrm_inicio::Texto_Sistema()
{
    QString nome = QSysInfo::productType();
    if (nome.isEmpty() || nome == QLatin1String("unknown"))
        nome = QSysInfo::kernelType();
    if (!nome.isEmpty())
        nome[0] = nome[0].toUpper();
    QVersionNumber versao = QVersionNumber::fromString(QSysInfo::productVersion());
    if (versao.isNull())
        versao = QVersionNumber::fromString(QSysInfo::kernelVersion());
    return QStringLiteral("%1(%2): %3.%4")
        .arg(nome)
        .arg(QSysInfo::WordSize)
        .arg(versao.majorVersion())
        .arg(versao.minorVersion());
}

void TFrm_inicio::Preenche_Sistema()
{
    Lbl_tab3_sistema->setText(Texto_Sistema());
}

// ---------------------------------------------------------------------------------------
// Tabs, keys, panels

int TFrm_inicio::tabAtual() const
{
    return Tab_principal->currentIndex();
}

void TFrm_inicio::Mostrar_Tab(int index, bool animado)
{
    Conclui_Abertura();
    Tab_principal->setCurrentIndex(index, animado);
    if (index == TabSenha && isActiveWindow() && !fancy->isShown() && !Edt_tab2_usuario->hasFocus()
        && !Edt_tab2_senha->hasFocus())
        Edt_tab2_usuario->setFocus();
}

void TFrm_inicio::Img_tab1_logoClick()
{
    Mostrar_Tab(TabSenha, true); // finishes the opening first when it is still pending
    try {
        Edt_tab2_usuario->setText(FDM->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()));
        Edt_tab2_usuario->setCursorPosition(0);
    } catch (const ZnError &e) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
    }
}

bool TFrm_inicio::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Tab_configuracoes && event->type() == QEvent::Show && !Vsb_tab3->widget()) {
        Tab_configuracoes->removeEventFilter(this);
        Vsb_tab3->setWidget(Lyt_tab3_cadastro);
    }
    return QWidget::eventFilter(watched, event);
}

void TFrm_inicio::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace && Tab_principal->currentIndex() == TabConfiguracoes)
        Mostrar_Tab(TabSenha, true);
    QWidget::keyPressEvent(event);
}

void TFrm_inicio::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit fechado();
}

void TFrm_inicio::FormVirtualKeyboardShown()
{
    Conclui_Abertura();
    QMargins m = Lyt_tab2_margem->contentsMargins();
    m.setBottom(margemLoginTeclado);
    Lyt_tab2_margem->setContentsMargins(m);
}

void TFrm_inicio::FormVirtualKeyboardHidden()
{
    Conclui_Abertura();
    QMargins m = Lyt_tab2_margem->contentsMargins();
    m.setBottom(margemLoginNormal);
    Lyt_tab2_margem->setContentsMargins(m);
}

// ---------------------------------------------------------------------------------------
// Login

bool TFrm_inicio::Usuario_Carregado() const
{
    const TMemTable t = FDM->tmpUsuario();
    return t.Active() && !t.IsEmpty();
}

void TFrm_inicio::Sbt_tab2_acessarClick()
{
    Conclui_Abertura();
    if (m_loginEmCurso)
        return; // a check is already running (Enter pressed twice)
    try {
        if (!Usuario_Carregado() && Lbl_tab3_email->text().isEmpty())
            FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, Edt_tab2_usuario->text());
    } catch (const ZnError &) {
        // The settings file only remembers the e-mail for next time: a file that cannot be
        // written must not keep the user out. A successful sign-in writes again and says so.
    }
    if (Edt_tab2_usuario->text().isEmpty() || Edt_tab2_senha->text().isEmpty())
        return;

    // Every attempt is judged on its own answer only.
    login_acesso.clear();
    m_loginEmCurso = true;
    TLoading::Show(this, QStringLiteral("Verificando E-mail e Senha"));
    const TLoginInput entrada { Edt_tab2_usuario->text(), Edt_tab2_senha->text() };
    ++m_tarefas;
    zn4::runTask(
        this, [entrada] { return FDM->Weblogin(entrada); },
        [this](zn4::TaskResult<std::optional<QString>> r) {
            --m_tarefas;
            m_loginEmCurso = false;
            if (r.ok && r.value)
                login_acesso = *r.value;
            Fim_Login(r.ok, r.error, r.ok && !r.value);
        });
}

void TFrm_inicio::Fim_Login(bool ok, const QString &erro, bool semRequisicao)
{
    TLoading::Hide();
    if (!ok || semRequisicao) {
        // No answer to judge: the connectivity check failed before the request was sent.
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro no Acesso ao Sistema"),
            ok ? zn4::msg::internet() : erro, QStringLiteral("OK"));
        return;
    }
    if (login_acesso != kAcessoLiberado) {
        zn4SetTagString(Lyt_tab2_acesso, login_acesso);
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), login_acesso, QStringLiteral("OK"),
            [this](QObject *) { Mostra_Aviso_Login(); });
        return;
    }
    Sbt_tab2_configuracoes->show();
    QString falhaConfig;
    try {
        FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, Edt_tab2_usuario->text());
        FDM->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, Edt_tab2_senha->text());
        if (FDM->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()).isEmpty())
            FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), kTexto, QStringLiteral("SIM"));
    } catch (const ZnError &e) {
        falhaConfig = e.message();
    }
    // The server has accepted the user: the consultation opens even when the settings file
    // could not remember the sign-in, and the user is told what was not kept.
    if (!Frm_tributacao)
        Frm_tributacao = new TFrm_tributacao();
    Frm_tributacao->show();
    Frm_tributacao->raise();
    Frm_tributacao->activateWindow();
    // The account record is read at start for the remembered e-mail. When none was loaded
    // (a first run) or it is another user's, it is read now for the one who signed in:
    // without it the photo addresses stay empty and no photo shows until the next start.
    if (falhaConfig.isEmpty()
        && Lbl_tab3_email->text().trimmed().compare(Edt_tab2_usuario->text().trimmed(), Qt::CaseInsensitive) != 0)
        Atualiza_Conta_Apos_Login();
    if (!falhaConfig.isEmpty() && Frm_tributacao->fancyDialog())
        Frm_tributacao->fancyDialog()->Show(
            TIconDialog::Error, QStringLiteral("Erro"),
            QStringLiteral("O acesso foi liberado, mas o e-mail e a senha não puderam ser gravados neste computador: ")
                + falhaConfig,
            QStringLiteral("OK"));
}

void TFrm_inicio::Mostra_Aviso_Login()
{
    if (zn4TagString(Lyt_tab2_acesso) == kSenhaInvalida)
        Rct_senha->Mostrar();
    else
        Rct_email->Mostrar();
}

void TFrm_inicio::Lbl_tab2_conectadoClick()
{
    Conclui_Abertura();
    QString estado;
    try {
        if (!Img_tab2_conectado_nao->isHidden()) {
            Img_tab2_conectado_sim->show();
            estado = QStringLiteral("SIM");
            FDM->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, Edt_tab2_senha->text());
        } else {
            Img_tab2_conectado_sim->hide();
            estado = QStringLiteral("NAO");
            FDM->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, QString());
        }
        Img_tab2_conectado_nao->setVisible(Img_tab2_conectado_sim->isHidden());
        // With no account shown the label is empty: the e-mail remembered before stays.
        if (!Lbl_tab3_email->text().isEmpty())
            FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, Lbl_tab3_email->text());
        FDM->Grava_TabConfig(QStringLiteral("USUARIO CONECTADO"), kTexto, estado);
    } catch (const ZnError &e) {
        Img_tab2_conectado_nao->setVisible(Img_tab2_conectado_sim->isHidden());
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
    }
}

// ---------------------------------------------------------------------------------------
// Account tab

void TFrm_inicio::Preenche_Usuario()
{
    m_codigoAparelho = QString::number(FDM->deviceCode());
    for (QLabel *l : { Lbl_tab3_email, Lbl_tab3_usuario, Lbl_tab3_senha, Lbl_tab3_celular, Lbl_tab3_empresa,
             Lbl_tab3_ramo, Lbl_tab3_regime, Lbl_tab3_origem, Lbl_tab3_cep })
        l->clear();
    zn4SetTagString(Lbl_tab3_senha, QString());
    TMemTable t = FDM->tmpUsuario();
    if (!t.Active() || t.IsEmpty())
        return;
    t.First();
    auto campo = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)).toString(); };
    Lbl_tab3_email->setText(campo("email"));
    Lbl_tab3_usuario->setText(campo("usuario_aparelho"));
    const QString senha = campo("codigo");
    zn4SetTagString(Lbl_tab3_senha, senha);
    Lbl_tab3_senha->setText(QString(senha.size(), QLatin1Char('*')));
    Lbl_tab3_celular->setText(campo("celular"));
    Lbl_tab3_empresa->setText(campo("empresa"));
    Lbl_tab3_ramo->setText(campo("ramo"));
    Lbl_tab3_regime->setText(campo("regime"));
    Lbl_tab3_origem->setText(campo("origem"));
    Lbl_tab3_cep->setText(campo("cep"));
}

void TFrm_inicio::Lbl_tab2_criarcontaClick()
{
    Conclui_Abertura();
    Lbl_tab3_titulo->setText(QStringLiteral("Criar Conta"));
    Lbl_tab3_desconectar->hide();
    Lyt_contrato->show();
    Lyt_tab3_config->setFixedHeight(alturaListaCriar);
    Lyt_tab3_cadastro->setMinimumHeight(alturaFormulario);
    Mostrar_Tab(TabConfiguracoes, true);
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_cadastrar"))->show();
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_atualizar"))->hide();
    Sbt_tab3_gravar->setText(QStringLiteral("CADASTRAR"));
    Img_tab3_email->show();
    Lyt_tab3_linha_senha->hide();
    for (QLabel *l : { Lbl_tab3_email, Lbl_tab3_usuario, Lbl_tab3_celular, Lbl_tab3_empresa, Lbl_tab3_ramo,
             Lbl_tab3_regime, Lbl_tab3_origem, Lbl_tab3_cep })
        l->clear();
    // The refresh's "e-mail not registered" means nothing to someone creating an account.
    Lbl_tab3_erro->clear();
    Vsb_tab3->verticalScrollBar()->setValue(0);
}

void TFrm_inicio::Sbt_tab2_configuracoesClick(QObject *Sender)
{
    Conclui_Abertura();
    const int destino = Sender ? Sender->property("Tag").toInt() : TabSenha;
    Lbl_tab3_titulo->setText(QStringLiteral("Configurações"));
    Lbl_tab3_desconectar->show();
    Lyt_contrato->hide();
    Lyt_tab3_config->setFixedHeight(alturaListaAtualizar);
    Lyt_tab3_cadastro->setMinimumHeight(alturaFormulario);
    Mostrar_Tab(destino, true);
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_cadastrar"))->hide();
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_atualizar"))->show();
    Sbt_tab3_gravar->setText(QStringLiteral("ATUALIZAR"));
    try {
        if (destino == TabSenha)
            Edt_tab2_usuario->setText(FDM->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()));
        if (destino == TabConfiguracoes) {
            Vsb_tab3->verticalScrollBar()->setValue(0);
            if (!Lbl_tab3_email->text().isEmpty()) {
                // The e-mail of an existing account cannot be changed.
                Img_tab3_email->hide();
                Lyt_tab3_linha_senha->show();
            } else {
                FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, Edt_tab2_usuario->text());
                Lyt_tab3_linha_senha->hide();
            }
        }
    } catch (const ZnError &e) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
    }
    Atualiza_Conta();
}

void TFrm_inicio::Abrir_Editor(QLabel *destino, int tipo, const QString &titulo, const QString &prompt,
    const QString &tam, void (TFrm_inicio::*callback)(QObject *))
{
    if (!Frm_edicao)
        Frm_edicao = new TFrm_edicao();
    // The password editor opens with the real password, not the asterisks of the row, so
    // that confirming it unchanged keeps it.
    const QString inicial = destino == Lbl_tab3_senha ? zn4TagString(Lbl_tab3_senha) : destino->text();
    TExecuteOnClose aoFechar;
    if (callback) {
        QPointer<TFrm_inicio> self(this);
        aoFechar = [self, callback](QObject *Sender) {
            if (self)
                (self.data()->*callback)(Sender);
        };
    }
    Frm_edicao->Editar(destino, TTipoCampo(tipo), titulo, prompt, inicial, false, tam, aoFechar);
}

void TFrm_inicio::Mascara_Senha(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l)
        return;
    const QString senha = l->text();
    zn4SetTagString(l, senha);
    l->setText(QString(senha.size(), QLatin1Char('*')));
}

void TFrm_inicio::Valida_Celular(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l)
        return;
    if (zn4::validacao::celularValido(l->text()))
        return;
    l->clear();
    fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), QStringLiteral("Campo \"Celular\" inválido."),
        QStringLiteral("OK"));
}

void TFrm_inicio::Valida_Cep(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l)
        return;
    if (zn4::validacao::cepValido(l->text()))
        return;
    l->clear();
    fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), QStringLiteral("Campo \"Cep\" inválido."),
        QStringLiteral("OK"));
}

void TFrm_inicio::Seleciona_Menu(TActionSheet *menu, QLabel *destino, const QString &texto)
{
    destino->setText(texto);
    menu->HideMenu();
}

void TFrm_inicio::Lbl_aceitoClick()
{
    if (!Img_tab3_contrato_nao->isHidden())
        Img_tab3_contrato_sim->show();
    else
        Img_tab3_contrato_sim->hide();
    Img_tab3_contrato_nao->setVisible(Img_tab3_contrato_sim->isHidden());
}

void TFrm_inicio::Sbt_tab3_salvarClick()
{
    if (m_gravacaoEmCurso)
        return;
    const QString pergunta = !Lyt_tab3_linha_senha->isHidden()
        ? QStringLiteral("Deseja atualizar as configurações feitas?")
        : QStringLiteral("Deseja salvar as configurações feitas?");
    fancy->Show(
        TIconDialog::Question, QStringLiteral("Confirmação"), pergunta, QStringLiteral("Sim"),
        [this](QObject *) { ClikSim_Atualiza_Config(); }, QStringLiteral("Não"));
}

void TFrm_inicio::ClikSim_Atualiza_Config()
{
    // The overlay keeps the mouse away while a save runs, not the keyboard: a second
    // "Sim" then sends nothing.
    if (m_gravacaoEmCurso)
        return;
    auto erro = [this](const QString &msg) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), msg, QStringLiteral("OK"));
    };
    if (Img_tab3_contrato_sim->isHidden() && Lbl_tab3_desconectar->isHidden())
        return erro(
            QStringLiteral("Concorda com os Termos e Política de Privacidade precisa estar selecionado."));
    const std::pair<QLabel *, const char *> obrigatorios[] = {
        { Lbl_tab3_email, "E-mail" },
        { Lbl_tab3_usuario, "Usuário" },
        { Lbl_tab3_celular, "Celular" },
        { Lbl_tab3_empresa, "Empresa" },
        { Lbl_tab3_ramo, "Segmento" },
        { Lbl_tab3_regime, "Regime" },
        { Lbl_tab3_origem, "Origem" },
        { Lbl_tab3_cep, "CEP" },
    };
    for (const auto &[label, nome] : obrigatorios) {
        if (label->text().isEmpty())
            return erro(QStringLiteral("Campo \"%1\" não foi preenchido.").arg(QString::fromUtf8(nome)));
    }

    TUsuario u;
    u.EMAIL = Lbl_tab3_email->text();
    u.USUARIO = Lbl_tab3_usuario->text();
    u.LICENCA = m_codigoAparelho;
    // A new account gets its password from the server; the tag may still hold the password
    // of the account shown before, which must not travel inside someone else's record.
    u.SENHA = Lyt_contrato->isHidden() ? zn4TagString(Lbl_tab3_senha) : QString();
    u.CELULAR = Lbl_tab3_celular->text();
    u.EMPRESA = Lbl_tab3_empresa->text();
    u.RAMO = Lbl_tab3_ramo->text();
    u.REGIME = Lbl_tab3_regime->text();
    u.ORIGEM = Lbl_tab3_origem->text();
    u.CEP = Lbl_tab3_cep->text();

    TLoading::Show(this, QStringLiteral("Gravando Usuário"));
    m_gravacaoEmCurso = true;
    ++m_tarefas;
    zn4::runTask(
        this, [u] { return FDM->WebNovoUsuario(u); },
        [this](zn4::TaskResult<bool> r) {
            --m_tarefas;
            m_gravacaoEmCurso = false;
            Fim_Grava_Usuario(r.ok, r.error, r.ok && r.value);
        });
}

void TFrm_inicio::Fim_Grava_Usuario(bool ok, const QString &erro, bool gravou)
{
    TLoading::Hide();
    if (!ok || !gravou) {
        // Not saved: either the request failed, or the connectivity check stopped it.
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro na Gravação do Usuário"),
            ok ? zn4::msg::internet() : erro, QStringLiteral("OK"));
        return;
    }
    try {
        if (FDM->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()).isEmpty()
            && !Lbl_tab3_email->text().isEmpty())
            FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, Lbl_tab3_email->text());
        FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), kTexto, QStringLiteral("SIM"));
    } catch (const ZnError &e) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
        return;
    }
    fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"),
        !Lyt_contrato->isHidden() ? QStringLiteral(
            "Configurações salvas com sucesso. Senha de acesso enviada no e-mail cadastrado. "
            "Verifique a caixa de Spam.")
                                  : QStringLiteral("Configurações salvas com sucesso."),
        QStringLiteral("OK"));
    Atualiza_Conta();
}

void TFrm_inicio::Lbl_tab3_desconectarClick()
{
    fancy->Show(
        TIconDialog::Question, QStringLiteral("Confirmação"), QStringLiteral("Deseja desconectar o usuário?"),
        QStringLiteral("Sim"), [this](QObject *) { ClikSim_Desconecta(); }, QStringLiteral("Não"));
}

void TFrm_inicio::ClikSim_Desconecta()
{
    try {
        FDM->Apaga_TabConfig();
    } catch (const ZnError &e) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
        return;
    }
    Edt_tab2_usuario->clear();
    Edt_tab2_senha->clear();
    Img_tab2_conectado_sim->hide();
    Img_tab2_conectado_nao->show();
    Sbt_tab2_configuracoesClick(Lbl_tab3_desconectar);
}

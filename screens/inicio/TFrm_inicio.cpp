#include "TFrm_inicio.h"

#include "TAbaBoasVindas.h"
#include "TAbaConta.h"
#include "TAbaLogin.h"
#include "TActionSheet.h"
#include "TAviso.h"
#include "TClickLabel.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TInicioPecas.h"
#include "TLoading.h"
#include "TPrimeiraPintura.h"
#include "TSlideStack.h"
#include "Theme.h"
#include "zn4_config.h"

#include "tributacao/TFrm_tributacao.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TFrm_inicio *Frm_inicio = nullptr;

namespace {
const QString kAcessoLiberado = QStringLiteral("ACESSO LIBERADO");
const QString kSenhaInvalida = QStringLiteral("ERRO(404) Senha Inválida.");
} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TFrm_inicio::TFrm_inicio(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_controle(new TControleInicio(this))
    , m_pausaMs(Theme::DurFirstAccessPause)
{
    setObjectName(QStringLiteral("Frm_inicio"));
    setWindowTitle(QStringLiteral("ZN4 Login"));
    setFixedSize(Theme::WindowWidth, Theme::WindowHeight);
    zn4::inicio::pintarFundo(this, QColor(Theme::White));

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    Tab_principal = new TSlideStack(this);
    Tab_principal->setObjectName(QStringLiteral("Tab_principal"));
    raiz->addWidget(Tab_principal);

    // The first frame shows the welcome tab only; the rest is built by Completa_Construcao.
    Tab_inicio = new TAbaBoasVindas;
    Tab_principal->addPage(Tab_inicio);
    connect(Tab_inicio, &TAbaBoasVindas::logoClicado, this, [this] { Img_tab1_logoClick(); });

    versao_app = QString::fromLatin1(zn4::config::programVersion);
    versao_svr = QStringLiteral("0.0");
    android_id = TFDM::platformDeviceIdentifier();
    TControleInicio::preparaDados(android_id);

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
    Tab_senha = new TAbaLogin;
    Tab_principal->addPage(Tab_senha);
    Tab_senha->ordenaFoco();
    Tab_senha->botaoConfiguracoes()->setProperty("Tag", TabConfiguracoes);
    connect(Tab_senha, &TAbaLogin::acessar, this, [this] { Sbt_tab2_acessarClick(); });
    connect(Tab_senha, &TAbaLogin::conectadoClicado, this, [this] { Lbl_tab2_conectadoClick(); });
    connect(Tab_senha, &TAbaLogin::criarConta, this, [this] { Lbl_tab2_criarcontaClick(); });
    connect(Tab_senha, &TAbaLogin::configuracoes, this,
        [this] { Sbt_tab2_configuracoesClick(Tab_senha->botaoConfiguracoes()); });

    Tab_configuracoes = new TAbaConta;
    Tab_principal->addPage(Tab_configuracoes);
    Tab_configuracoes->botaoVoltar()->setProperty("Tag", TabSenha);
    Tab_configuracoes->linkDesconectar()->setProperty("Tag", TabSenha);
    connect(Tab_configuracoes, &TAbaConta::voltar, this,
        [this] { Sbt_tab2_configuracoesClick(Tab_configuracoes->botaoVoltar()); });
    connect(Tab_configuracoes, &TAbaConta::desconectar, this, [this] { Lbl_tab3_desconectarClick(); });
    connect(Tab_configuracoes, &TAbaConta::gravado, this, [this] { Atualiza_Conta(); });

    buildAvisos();
    // The dialog lies above the tabs and the panels; the menus and the loading overlay,
    // created later, above the dialog.
    fancy = new TFancyDialog(this);
    Tab_configuracoes->liga(fancy, m_controle);
    Tab_senha->setVersao(QStringLiteral("Versão ") + versao_app);
    buildMenus();

    Tab_senha->setConfiguracoesVisivel(false);
    // The server reads this prefix as written; the system label says what really runs.
    Tab_configuracoes->setVersao(QStringLiteral("Versão(32): ") + versao_app);
}

void TFrm_inicio::buildAvisos()
{
    Rct_atualizacao = TAviso::Atualizacao(this);
    Rct_senha = TAviso::Senha(this);
    Rct_email = TAviso::Email(this);
    // The e-mail panel's band leads to a new account.
    connect(Rct_email->faixa(), &TClickLabel::clicked, this, [this] {
        Rct_email->Esconder(true);
        Lbl_tab2_criarcontaClick();
    });
}

void TFrm_inicio::buildMenus()
{
    menu_ram = Tab_configuracoes->criaMenu(this, TEscolhaConta::Ramo);
    menu_reg = Tab_configuracoes->criaMenu(this, TEscolhaConta::Regime);
    menu_ori = Tab_configuracoes->criaMenu(this, TEscolhaConta::Origem);
    connect(Tab_configuracoes, &TAbaConta::escolher, this, [this](TEscolhaConta qual) {
        (qual == TEscolhaConta::Ramo            ? menu_ram
                : qual == TEscolhaConta::Regime ? menu_reg
                                                : menu_ori)
            ->ShowMenu();
    });
}

void TFrm_inicio::Erro(const QString &mensagem)
{
    fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), mensagem, QStringLiteral("OK"));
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
    QTimer::singleShot(Theme::DurFirstPaintWait, this, [this] { Conclui_Abertura(); });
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
        Tab_senha->mostraEmailLembrado();
        conectado = TControleInicio::conectadoLembrado();
        if (conectado)
            Tab_senha->senha()->setText(TControleInicio::senhaLembrada());
    } catch (const ZnError &) {
        conectado = false;
        Erro(QStringLiteral(
            "Verifique se o Executável está em execução, pois somente um arquivo .exe aberto é "
            "autorizado."));
    }
    Tab_senha->setConectado(conectado);

    Atualiza_Conta();
    Preenche_Sistema();
    // The version query starts once the first refresh has shown the account (Mover_Para_Login).
}

void TFrm_inicio::Atualiza_Conta()
{
    Conclui_Abertura();
    Preenche_Usuario();
    Tab_configuracoes->limpaEmail();
    m_controle->consultaConta([this](bool ok, const QString &erro) { Fim_Atualiza_Conta(ok, erro); });
}

void TFrm_inicio::Fim_Atualiza_Conta(bool ok, const QString &erro)
{
    // The first refresh takes the screen to the login tab after a short pause; a timer
    // keeps the window painting meanwhile.
    if (primeiro_acesso && !m_pausa->isActive())
        m_pausa->start(m_pausaMs);

    Tab_configuracoes->setErro(QString());
    if (!ok) {
        Tab_configuracoes->setErro(erro);
        Tab_configuracoes->limpaEmail();
        Tab_senha->setConfiguracoesVisivel(false);
        return;
    }
    TMemTable usuario = FDM->tmpUsuario();
    if (!usuario.Active())
        return;
    if (!Aplica_Conta(usuario))
        Tab_senha->setConfiguracoesVisivel(false);
}

bool TFrm_inicio::Aplica_Conta(TMemTable usuario)
{
    usuario.First();
    if (usuario.IsEmpty())
        return false;
    Preenche_Usuario();
    Tab_senha->setConfiguracoesVisivel(true);
    FDM->setDirFoto1(usuario.FieldByName(QStringLiteral("foto1")).toString());
    FDM->setDirFoto2(usuario.FieldByName(QStringLiteral("foto2")).toString());
    Tab_configuracoes->setPermissoes(usuario.FieldByName(QStringLiteral("permissoes")).toString());
    return true;
}

void TFrm_inicio::Mover_Para_Login()
{
    if (!primeiro_acesso)
        return;
    primeiro_acesso = false;
    Consulta_Versao();
    // A user who has already gone on to the account form stays there.
    if (Tab_principal->currentIndex() != TabConfiguracoes)
        Mostrar_Tab(TabSenha, false);
    if (isActiveWindow() && Tab_principal->currentIndex() == TabSenha && !fancy->isShown())
        Tab_senha->focaPrimeiroVazio();
}

void TFrm_inicio::Consulta_Versao()
{
    // The labels are read here, on the UI thread, after the pause that follows the first
    // refresh: the e-mail segment is the account the tab shows, not the line the refresh
    // emptied while it ran.
    const TVersaoInput entrada { Tab_configuracoes->versao(), Tab_configuracoes->sistema(),
        Tab_configuracoes->email() };
    m_controle->consultaVersao(
        entrada, [this](bool ok, const QString &, const std::optional<QString> &versao) {
            Fim_Consulta_Versao(ok, versao.has_value(), versao.value_or(QString()));
        });
}

void TFrm_inicio::Fim_Consulta_Versao(bool ok, bool temVersao, const QString &versao)
{
    if (!ok)
        return;
    if (temVersao)
        versao_svr = versao;
    if (TControleInicio::versaoNova(versao_app, versao_svr))
        Mostra_Atualizacao();
}

void TFrm_inicio::Mostra_Atualizacao()
{
    Rct_atualizacao->Mostrar();
}

void TFrm_inicio::Preenche_Sistema()
{
    Tab_configuracoes->setSistema(Texto_Sistema());
}

void TFrm_inicio::Preenche_Usuario()
{
    Tab_configuracoes->preenche(FDM->tmpUsuario(), TControleInicio::codigoAparelho());
}

// ---------------------------------------------------------------------------------------
// Tabs, keys, panels

bool TFrm_inicio::ocupado() const
{
    return m_controle->ocupado() || m_aberturaPendente || (primeiro_acesso && m_pausa->isActive());
}

int TFrm_inicio::tabAtual() const
{
    return Tab_principal->currentIndex();
}

void TFrm_inicio::Mostrar_Tab(int index, bool animado)
{
    Conclui_Abertura();
    Tab_principal->setCurrentIndex(index, animado);
    if (index == TabSenha && isActiveWindow() && !fancy->isShown() && !Tab_senha->temFoco())
        Tab_senha->usuario()->setFocus();
}

void TFrm_inicio::Img_tab1_logoClick()
{
    Mostrar_Tab(TabSenha, true); // finishes the opening first when it is still pending
    try {
        Tab_senha->mostraEmailLembrado();
    } catch (const ZnError &e) {
        Erro(e.message());
    }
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
    Tab_senha->setMargemInferior(Theme::LoginBottomMarginKeyboard);
}

void TFrm_inicio::FormVirtualKeyboardHidden()
{
    Conclui_Abertura();
    Tab_senha->setMargemInferior(Theme::LoginBottomMargin);
}

// ---------------------------------------------------------------------------------------
// Login

void TFrm_inicio::Sbt_tab2_acessarClick()
{
    Conclui_Abertura();
    if (m_controle->loginEmCurso())
        return; // a check is already running (Enter pressed twice)
    const QString email = Tab_senha->usuario()->text();
    const QString senha = Tab_senha->senha()->text();
    try {
        if (!TControleInicio::usuarioCarregado() && Tab_configuracoes->email().isEmpty())
            TControleInicio::lembraEmail(email);
    } catch (const ZnError &) {
        // The settings file only remembers the e-mail for next time: a file that cannot be
        // written must not keep the user out. A successful sign-in writes again and says so.
    }
    if (email.isEmpty() || senha.isEmpty())
        return;

    // Every attempt is judged on its own answer only.
    login_acesso.clear();
    TLoading::Show(this, QStringLiteral("Verificando E-mail e Senha"));
    m_controle->entra(
        { email, senha }, [this](bool ok, const QString &erro, std::optional<QString> resposta) {
            if (resposta)
                login_acesso = *resposta;
            Fim_Login(ok, erro, ok && !resposta);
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
        Tab_senha->setRecusa(login_acesso);
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), login_acesso, QStringLiteral("OK"),
            [this](QObject *) { Mostra_Aviso_Login(); });
        return;
    }
    Tab_senha->setConfiguracoesVisivel(true);
    const QString email = Tab_senha->usuario()->text();
    const QString falhaConfig = TControleInicio::lembraAcesso(email, Tab_senha->senha()->text());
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
        && Tab_configuracoes->email().trimmed().compare(email.trimmed(), Qt::CaseInsensitive) != 0)
        m_controle->consultaContaAposLogin([this] { Aplica_Conta(FDM->tmpUsuario()); });
    if (!falhaConfig.isEmpty() && Frm_tributacao->fancyDialog())
        Frm_tributacao->fancyDialog()->Show(TIconDialog::Error, QStringLiteral("Erro"),
            QStringLiteral(
                "O acesso foi liberado, mas o e-mail e a senha não puderam ser gravados neste computador: ")
                + falhaConfig,
            QStringLiteral("OK"));
}

void TFrm_inicio::Mostra_Aviso_Login()
{
    if (Tab_senha->recusa() == kSenhaInvalida)
        Rct_senha->Mostrar();
    else
        Rct_email->Mostrar();
}

void TFrm_inicio::Lbl_tab2_conectadoClick()
{
    Conclui_Abertura();
    // The toggle turns even when the settings cannot be written; the failure is shown.
    const bool ligado = !Tab_senha->conectado();
    Tab_senha->setConectado(ligado);
    try {
        TControleInicio::lembraConectado(ligado, Tab_senha->senha()->text(), Tab_configuracoes->email());
    } catch (const ZnError &e) {
        Erro(e.message());
    }
}

// ---------------------------------------------------------------------------------------
// Account tab

void TFrm_inicio::Lbl_tab2_criarcontaClick()
{
    Conclui_Abertura();
    Tab_configuracoes->modoCriar();
    Mostrar_Tab(TabConfiguracoes, true);
}

void TFrm_inicio::Sbt_tab2_configuracoesClick(QObject *Sender)
{
    Conclui_Abertura();
    const int destino = Sender ? Sender->property("Tag").toInt() : TabSenha;
    Tab_configuracoes->modoAtualizar();
    Mostrar_Tab(destino, true);
    try {
        if (destino == TabSenha)
            Tab_senha->usuario()->setText(TControleInicio::emailLembrado());
        if (destino == TabConfiguracoes)
            Tab_configuracoes->abreParaEditar(Tab_senha->usuario()->text());
    } catch (const ZnError &e) {
        Erro(e.message());
    }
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
        return Erro(e.message());
    }
    Tab_senha->usuario()->clear();
    Tab_senha->senha()->clear();
    Tab_senha->setConectado(false);
    Sbt_tab2_configuracoesClick(Tab_configuracoes->linkDesconectar());
}

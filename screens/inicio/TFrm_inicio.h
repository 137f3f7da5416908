#pragma once

#include "TMemTable.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class TActionSheet;
class TAviso;
class TClickLabel;
class TFancyDialog;
class TSlideStack;

// The start screen and main window: welcome, login and the account form, the three notice
// panels, the background account refresh and version query. Closing it ends the program.
class TFrm_inicio : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_inicio(QWidget *parent = nullptr);
    ~TFrm_inicio() override;

    // Tabs, in order.
    enum { TabInicio = 0, TabSenha = 1, TabConfiguracoes = 2 };

    TFancyDialog *fancy = nullptr;
    TActionSheet *menu_ram = nullptr;
    TActionSheet *menu_reg = nullptr;
    TActionSheet *menu_ori = nullptr;
    bool primeiro_acesso = false;
    QString android_id;
    QString versao_app;
    QString versao_svr;
    QString login_acesso;

    // Compares two version texts part by part ("1.9" < "1.10" < "1.11"); a part that is not a
    // number is compared as text. Negative, zero or positive like QString::compare.
    static int Compara_Versao(const QString &a, const QString &b);
    // The system label: the running system's name, "(32)" or "(64)", ": ", major.minor.
    static QString Texto_Sistema();

    int tabAtual() const;
    // The pause between the end of the first account refresh and the move to the login tab.
    void setPausaPrimeiroAcessoMs(int ms) { m_pausaMs = ms; }
    // True while the screen finishes opening (see showEvent) or a background task of this
    // screen (refresh, version, login, save) runs.
    bool ocupado() const { return m_tarefas > 0 || m_aberturaPendente; }

    // Handlers that other code (and the keyboard) reach.
    void Atualiza_Conta();
    void Lbl_tab2_criarcontaClick();
    void Sbt_tab2_configuracoesClick(QObject *Sender);
    void Sbt_tab2_acessarClick();
    void Lbl_tab2_conectadoClick();
    void Img_tab1_logoClick();

    // The on-screen keyboard came up or went away: the login block moves above it.
    void FormVirtualKeyboardShown();
    void FormVirtualKeyboardHidden();

signals:
    // The window was closed: the program ends.
    void fechado();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildInicio();
    void buildSenha();
    void buildConfiguracoes();
    void buildLinhas(QVBoxLayout *lista);
    void buildContrato(QVBoxLayout *form);
    void buildAvisos();
    void buildMenus();
    // Builds what the first frame does not show: the login and account tabs, the notice
    // panels, the message dialog and the option menus. Once (see Conclui_Abertura).
    void Completa_Construcao();
    // Builds what is not built yet and runs the first showing's work when it is still pending
    // (it waits for the welcome tab to be on screen). Every entry point that needs the whole
    // window calls it first, so an action that comes before that work finds it done.
    void Conclui_Abertura();

    void FormShow();
    void Fim_Atualiza_Conta(bool ok, const QString &erro);
    void Atualiza_Conta_Apos_Login();
    // Shows a loaded account record (form, photo addresses, permissions); false when empty.
    bool Aplica_Conta(TMemTable usuario);
    void Mover_Para_Login();
    void Fim_Consulta_Versao(bool ok, const QString &erro, bool temVersao, const QString &versao);
    void Mostra_Atualizacao();
    void Fim_Login(bool ok, const QString &erro, bool semRequisicao);
    void Mostra_Aviso_Login();
    void Preenche_Usuario();
    void Preenche_Sistema();
    void Mascara_Senha(QObject *Sender);
    void Valida_Celular(QObject *Sender);
    void Valida_Cep(QObject *Sender);
    void Seleciona_Menu(TActionSheet *menu, QLabel *destino, const QString &texto);
    void Lbl_aceitoClick();
    void Sbt_tab3_salvarClick();
    void ClikSim_Atualiza_Config();
    void Fim_Grava_Usuario(bool ok, const QString &erro, bool gravou);
    void Lbl_tab3_desconectarClick();
    void ClikSim_Desconecta();
    void Abrir_Editor(QLabel *destino, int tipo, const QString &titulo, const QString &prompt,
        const QString &tam, void (TFrm_inicio::*callback)(QObject *));
    void Mostrar_Tab(int index, bool animado);
    bool Usuario_Carregado() const;

    int m_pausaMs;
    int m_tarefas = 0;
    bool m_construida = false;
    bool m_aberturaPendente = false;
    bool m_loginEmCurso = false;
    bool m_gravacaoEmCurso = false; // an account save runs: another press starts nothing
    QTimer *m_pausa = nullptr;
    QString m_codigoAparelho;

    TSlideStack *Tab_principal = nullptr;
    QWidget *Tab_inicio = nullptr, *Tab_senha = nullptr, *Tab_configuracoes = nullptr;

    // Welcome
    TClickLabel *Img_tab1_logo = nullptr;

    // Login
    QWidget *Lyt_tab2_acesso = nullptr;
    QVBoxLayout *Lyt_tab2_margem = nullptr;
    QLineEdit *Edt_tab2_usuario = nullptr, *Edt_tab2_senha = nullptr;
    QPushButton *Sbt_tab2_acessar = nullptr;
    TClickLabel *Img_tab2_conectado_sim = nullptr, *Img_tab2_conectado_nao = nullptr;
    TClickLabel *Lbl_tab2_conectado = nullptr;
    QLabel *Lbl_tab2_versao = nullptr;
    TClickLabel *Lbl_tab2_criarconta = nullptr;
    TClickLabel *Sbt_tab2_configuracoes = nullptr;

    // Account
    TClickLabel *Sbt_tab3_voltar = nullptr;
    QLabel *Lbl_tab3_zn4 = nullptr, *Lbl_tab3_titulo = nullptr;
    TClickLabel *Sbt_tab3_salvar = nullptr;
    QScrollArea *Vsb_tab3 = nullptr;
    QWidget *Lyt_tab3_cadastro = nullptr, *Lyt_tab3_config = nullptr;
    QWidget *Lyt_tab3_linha_senha = nullptr;
    QLabel *Lbl_tab3_email = nullptr, *Lbl_tab3_usuario = nullptr, *Lbl_tab3_senha = nullptr,
           *Lbl_tab3_celular = nullptr, *Lbl_tab3_empresa = nullptr, *Lbl_tab3_ramo = nullptr,
           *Lbl_tab3_regime = nullptr, *Lbl_tab3_origem = nullptr, *Lbl_tab3_cep = nullptr,
           *Lbl_tab3_permissoes = nullptr;
    TClickLabel *Img_tab3_email = nullptr, *Img_tab3_usuario = nullptr, *Img_tab3_senha = nullptr,
                *Img_tab3_celular = nullptr, *Img_tab3_empresa = nullptr, *Img_tab3_ramo = nullptr,
                *Img_tab3_regime = nullptr, *Img_tab3_origem = nullptr, *Img_tab3_cep = nullptr;
    QWidget *Lyt_contrato = nullptr;
    TClickLabel *Img_tab3_contrato_nao = nullptr, *Img_tab3_contrato_sim = nullptr;
    TClickLabel *Lbl_aceito = nullptr, *Lbl_contrato = nullptr;
    QLabel *Lbl_inf = nullptr;
    QPushButton *Sbt_tab3_gravar = nullptr;
    TClickLabel *Lbl_tab3_desconectar = nullptr;
    QLabel *Lbl_tab3_erro = nullptr;
    QLabel *Lbl_tab3_versao = nullptr, *Lbl_tab3_sistema = nullptr;

    // Notice panels
    TAviso *Rct_atualizacao = nullptr, *Rct_senha = nullptr, *Rct_email = nullptr;
};

extern TFrm_inicio *Frm_inicio;

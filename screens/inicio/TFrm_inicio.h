#pragma once

#include "TControleInicio.h"

#include <QString>
#include <QWidget>

class QTimer;
class TAbaBoasVindas;
class TAbaConta;
class TAbaLogin;
class TActionSheet;
class TAviso;
class TFancyDialog;
class TSlideStack;

// The start screen and main window: the welcome, login and account tabs (each a class of
// its own), the three notice panels, the message dialog and the option menus. It joins
// what the tabs report to the background work of TControleInicio. Closing it ends the
// program.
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
    static int Compara_Versao(const QString &a, const QString &b)
    {
        return TControleInicio::comparaVersao(a, b);
    }
    // The system label: the running system's name, "(32)" or "(64)", ": ", major.minor.
    static QString Texto_Sistema() { return TControleInicio::textoSistema(); }

    int tabAtual() const;
    // The pause between the end of the first account refresh and the move to the login tab.
    void setPausaPrimeiroAcessoMs(int ms) { m_pausaMs = ms; }
    // True while the screen finishes opening (see showEvent), waits out the pause before the
    // move to the login tab (the version query starts after it) or a background task of this
    // screen (refresh, version, login, save) runs.
    bool ocupado() const;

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

private:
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
    // Shows a loaded account record (form, photo addresses, permissions); false when empty.
    bool Aplica_Conta(TMemTable usuario);
    void Mover_Para_Login();
    void Consulta_Versao();
    void Fim_Consulta_Versao(bool ok, bool temVersao, const QString &versao);
    void Mostra_Atualizacao();
    void Fim_Login(bool ok, const QString &erro, bool semRequisicao);
    void Mostra_Aviso_Login();
    void Preenche_Usuario();
    void Preenche_Sistema();
    void Lbl_tab3_desconectarClick();
    void ClikSim_Desconecta();
    void Mostrar_Tab(int index, bool animado);
    void Erro(const QString &mensagem);

    TControleInicio *m_controle = nullptr;
    int m_pausaMs;
    bool m_construida = false;
    bool m_aberturaPendente = false;
    QTimer *m_pausa = nullptr;

    TSlideStack *Tab_principal = nullptr;
    TAbaBoasVindas *Tab_inicio = nullptr;
    TAbaLogin *Tab_senha = nullptr;
    TAbaConta *Tab_configuracoes = nullptr;
    TAviso *Rct_atualizacao = nullptr, *Rct_senha = nullptr, *Rct_email = nullptr;
};

extern TFrm_inicio *Frm_inicio;

#pragma once

#include "TFDM.h"
#include "TUsuario.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The start screen's background work: the account refresh, the version query, the login
// and the account save, each on a task of its own whose end is handed to the start screen
// on the UI thread. It counts the tasks that run and keeps a second login or save from
// starting while one runs. Its parent is the start screen: a completion that arrives after
// the screen has gone is dropped.
class TControleInicio : public QObject
{
    Q_OBJECT
public:
    explicit TControleInicio(QObject *parent);

    // A task of this screen runs.
    bool ocupado() const { return m_tarefas > 0; }
    bool loginEmCurso() const { return m_loginEmCurso; }
    bool gravacaoEmCurso() const { return m_gravacaoEmCurso; }

    // The account record of the remembered e-mail; `fim(ok, erro)`.
    void consultaConta(std::function<void(bool, const QString &)> fim);
    // The same, for the account that just signed in: `fim` runs only when a record came.
    void consultaContaAposLogin(std::function<void()> fim);
    // The newest version; `fim(ok, erro, versao)`, no version when the check stopped it.
    void consultaVersao(
        const TVersaoInput &entrada, std::function<void(bool, const QString &, std::optional<QString>)> fim);
    // The login answer; `fim(ok, erro, resposta)`, no answer when the check stopped it.
    void entra(
        const TLoginInput &entrada, std::function<void(bool, const QString &, std::optional<QString>)> fim);
    // The account save; `fim(ok, erro, gravou)`.
    void grava(const TUsuario &usuario, std::function<void(bool, const QString &, bool)> fim);

    // Tells the data module the API server's address and this installation's identifier.
    static void preparaDados(const QString &identificador);
    // This installation's device code as decimal text, for the account record.
    static QString codigoAparelho();
    // An account record is loaded: the table is open and holds a record.
    static bool usuarioCarregado();
    // The settings of the start screen; each throws ZnError when the settings file fails.
    static QString emailLembrado();
    static bool conectadoLembrado(); // stay connected
    static QString senhaLembrada();
    static void lembraEmail(const QString &email);
    // The stay-connected toggle turned: the password kept (or emptied), the e-mail of the
    // account shown (when one is) and the new state.
    static void lembraConectado(bool ligado, const QString &senha, const QString &emailConta);
    // After a save: the e-mail when none is remembered yet, and product photos on.
    static void lembraCadastro(const QString &email);
    // Remembers a sign-in the server accepted (e-mail, password, the photo setting when it
    // has none); the settings failure's message, or empty.
    static QString lembraAcesso(const QString &email, const QString &senha);

    // Compares two version texts part by part ("1.9" < "1.10" < "1.11"); a part that is not a
    // number is compared as text. Negative, zero or positive like QString::compare.
    static int comparaVersao(const QString &a, const QString &b);
    // The server names a newer version than `app`; an answer that does not start with a
    // number (an error page, a message) names none.
    static bool versaoNova(const QString &app, const QString &svr);
    // The running system's name, "(32)" or "(64)", ": ", major.minor.
    static QString textoSistema();

private:
    int m_tarefas = 0;
    bool m_loginEmCurso = false;
    bool m_gravacaoEmCurso = false;
};

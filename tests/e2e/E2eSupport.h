#pragma once
// What the end-to-end suites share: the development server run as its own process on a
// loopback port, a stand-in for the public Internet (the connectivity probe's target), the
// program's start-up as main() does it, and small helpers that act like a user (click a
// control by name, press a dialog button, pick a menu option) and read what the user can
// check afterwards (the settings file, the outbox).

#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TPrograma.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sqlite3.h>

#include <csignal>
#include <sys/prctl.h>

#include <memory>

namespace e2e {

// zn4-devserver as a child process. Its database and outbox live in `dir`. The first start
// takes a free port; later starts reuse it, so the program finds the server where it left it.
class DevServer
{
public:
    explicit DevServer(const QString &dir)
        : m_dir(dir)
    {
    }
    ~DevServer() { stop(); }

    bool start(const QStringList &extra = {})
    {
        stop();
        m_proc = std::make_unique<QProcess>();
        m_proc->setProcessChannelMode(QProcess::SeparateChannels);
        // A test that dies takes its server with it.
        m_proc->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // In a ThreadSanitizer build the server is only a fixture: its own reports (about
        // the HTTP library's uninstrumented threads) must not stop it mid-test.
        if (qEnvironmentVariableIsSet("TSAN_OPTIONS")) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(
                QStringLiteral("TSAN_OPTIONS"), QStringLiteral("report_bugs=0 halt_on_error=0 exitcode=0"));
            m_proc->setProcessEnvironment(env);
        }
        QObject::connect(m_proc.get(), &QProcess::readyReadStandardError, m_proc.get(),
            [this] { m_log += QString::fromUtf8(m_proc->readAllStandardError()); });
        QStringList args { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--db"),
            m_dir + QStringLiteral("/devserver.sqlite"), QStringLiteral("--outbox"), outbox() };
        args += extra;
        m_proc->start(QStringLiteral(ZN4_DEVSERVER_BIN), args);
        if (!m_proc->waitForStarted(10000))
            return false;
        static const QRegularExpression listening(
            QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        const qsizetype from = m_log.size();
        if (!QTest::qWaitFor(
                [&] {
                    return listening.match(m_log.mid(from)).hasMatch()
                        || m_proc->state() != QProcess::Running;
                },
                20000))
            return false;
        const auto m = listening.match(m_log.mid(from));
        if (!m.hasMatch())
            return false;
        m_port = m.captured(1).toInt();
        return true;
    }

    void stop()
    {
        if (!m_proc)
            return;
        if (m_proc->state() != QProcess::NotRunning) {
            m_proc->terminate();
            if (!m_proc->waitForFinished(10000)) {
                m_proc->kill();
                m_proc->waitForFinished(5000);
            }
        }
        m_log += QString::fromUtf8(m_proc->readAllStandardError());
        m_proc.reset();
    }

    bool running() const { return m_proc && m_proc->state() == QProcess::Running; }
    int port() const { return m_port; }
    QString outbox() const { return m_dir + QStringLiteral("/outbox"); }
    // Everything the server has logged so far (one line per request: method, path, status).
    QString log() const { return m_log; }
    bool logged(const QString &fragment) const { return m_log.contains(fragment); }
    int count(const QString &fragment) const { return int(m_log.count(fragment)); }

private:
    QString m_dir;
    int m_port = 0;
    QString m_log;
    std::unique_ptr<QProcess> m_proc;
};

// The settings file as any other program would read it.
inline QMap<QString, QString> settingsFile(const QString &path)
{
    QMap<QString, QString> out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "select campo, valor from configuracoes", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            out.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Mails in the outbox addressed to `email`, oldest first.
inline QStringList mailsTo(const QString &outbox, const QString &email)
{
    QStringList out;
    const QDir dir(outbox);
    for (const QFileInfo &fi : dir.entryInfoList({ QStringLiteral("*.eml") }, QDir::Files, QDir::Name)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        if (text.contains(QStringLiteral("To: <%1>").arg(email)))
            out << text;
    }
    return out;
}

// The password a mail gives ("Senha de acesso: X" or "... é: X").
inline QString passwordIn(const QString &mail)
{
    static const QRegularExpression re(
        QStringLiteral("(?:Senha de acesso|senha de acesso[^:\\n]*):\\s*(\\S+)"));
    const auto m = re.match(mail);
    return m.hasMatch() ? m.captured(1) : QString();
}

template <typename T = QWidget> T *find(QWidget *host, const QString &name)
{
    return host ? host->findChild<T *>(name) : nullptr;
}

inline bool click(QWidget *host, const QString &name)
{
    QWidget *w = find(host, name);
    if (!w || !w->isVisible())
        return false;
    QTest::mouseClick(w, Qt::LeftButton);
    return true;
}

inline QString text(QWidget *host, const QString &name)
{
    if (auto *l = find<QLabel>(host, name))
        return l->text();
    if (auto *e = find<QLineEdit>(host, name))
        return e->text();
    return QStringLiteral("<no control %1>").arg(name);
}

inline bool shown(QWidget *host, const QString &name)
{
    QWidget *w = find(host, name);
    return w && w->isVisible();
}

// An option of a bottom menu or a chooser, as the user sees it on `host`.
inline bool pickOption(QWidget *host, const QString &option)
{
    for (QLabel *l : host->findChildren<QLabel *>(QStringLiteral("lblItem")))
        if (l->isVisible() && l->text() == option) {
            QTest::mouseClick(l, Qt::LeftButton);
            return true;
        }
    return false;
}

inline bool optionShown(QWidget *host, const QString &option)
{
    for (QLabel *l : host->findChildren<QLabel *>(QStringLiteral("lblItem")))
        if (l->isVisible() && l->text() == option)
            return true;
    return false;
}

// The message dialog of a window: shown, and its title and message.
inline TFancyDialog *dialogOf(QWidget *host)
{
    if (host == Frm_inicio && Frm_inicio)
        return Frm_inicio->fancy;
    if (host == Frm_tributacao && Frm_tributacao)
        return Frm_tributacao->fancyDialog();
    if (host == Frm_produtos && Frm_produtos)
        return Frm_produtos->fancyDialog();
    if (host == Frm_edicao && Frm_edicao)
        return Frm_edicao->fancyDialog();
    return nullptr;
}

inline bool dialogShows(QWidget *host, const QString &titulo, const QString &mensagem = QString())
{
    TFancyDialog *d = dialogOf(host);
    return d && d->isShown() && !d->isAnimating() && d->titulo() == titulo
        && (mensagem.isNull() || d->mensagem() == mensagem);
}

inline QString dialogText(QWidget *host)
{
    TFancyDialog *d = dialogOf(host);
    if (!d || !d->isShown())
        return QStringLiteral("<no dialog>");
    return d->titulo() + QStringLiteral(" | ") + d->mensagem();
}

// Presses button 1 or 2 of the dialog on `host`.
inline bool pressDialog(QWidget *host, int button = 1)
{
    TFancyDialog *d = dialogOf(host);
    if (!d || !d->isShown())
        return false;
    QWidget *b = find(host, button == 1 ? QStringLiteral("RectBtn1") : QStringLiteral("RectBtn2"));
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// Types `texto` into `w` key by key; letters outside ASCII arrive as the text of a key
// event, as an input method delivers them.
inline void typeText(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Types into the field editor's text box and confirms with Enter, as a user does.
inline bool editField(QWidget *host, const QString &icon, const QString &value)
{
    if (!click(host, icon))
        return false;
    auto *edt = find<QLineEdit>(Frm_edicao, QStringLiteral("Edt_texto"));
    if (!edt || !QTest::qWaitFor([&] { return Frm_edicao->isVisible() && edt->isVisible(); }, 5000))
        return false;
    edt->selectAll();
    typeText(edt, value);
    QTest::keyClick(edt, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !Frm_edicao->isVisible(); }, 5000);
}

// The program as main() builds it (TPrograma: the data module, then the four windows in
// their order); the data module is pointed at the test's settings folder before the windows
// exist and at the test's servers after the start screen has set its fixed address.
struct Program
{
    void create(const QString &documents, int apiPort, const QString &probeBase)
    {
        TPrograma::Define_Icone();
        TPrograma::Instala_Traducoes();
        TPrograma::Cria_Dados();
        FDM->setDocumentsFolder(documents);
        TPrograma::Cria_Janela_Inicial();
        TPrograma::Cria_Janelas_Ocultas();
        pointAt(apiPort, probeBase);
        FDM->setWaitMs(0);
    }

    static void pointAt(int apiPort, const QString &probeBase)
    {
        FDM->setServidor(QStringLiteral("127.0.0.1"), apiPort);
        FDM->setProbeUrl(probeBase + QStringLiteral("/"));
        FDM->setImageBaseUrl(QStringLiteral("http://127.0.0.1:%1/imagens/").arg(apiPort));
    }

    void destroy() { TPrograma::Libera(); }
};

} // namespace e2e

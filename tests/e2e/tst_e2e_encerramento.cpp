// The real program ends within 2 s of its last window closing, whatever work is still
// running: zn4-tributacao on Xvfb, its start screen's account refresh held up (by a server
// that never answers, or by a settings file another program holds), its window closed
// through the window system as a user's click on the title bar's close button does.
//
// The program talks to 127.0.0.1:8787, fixed in the build: where the system allows it the
// suite runs in a network of its own (only the loopback), like xvfb-programa.sh.

#include "Avisos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <xcb/xcb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kLentidao = 3;
#else
constexpr int kLentidao = 1;
#endif

// The longest the program may take to end once its last window is closed.
constexpr int kEncerramentoMs = 2000;

// The API's port, as the program is built: takes connections and either answers every
// request at once with an empty 200 (the connectivity probe passes) or never answers.
class ServidorApi
{
public:
    explicit ServidorApi(bool responde)
        : m_responde(responde)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int um = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(8787);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_fd, 16) == 0;
        if (m_ok)
            m_thread = std::thread([this] { atende(); });
    }
    ~ServidorApi()
    {
        ::shutdown(m_fd, SHUT_RDWR); // ends the accept
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
        for (const int c : m_abertas)
            ::close(c);
    }
    ServidorApi(const ServidorApi &) = delete;
    ServidorApi &operator=(const ServidorApi &) = delete;

    bool ok() const { return m_ok; }
    int conexoes() const { return m_conexoes.load(); }

private:
    void atende()
    {
        for (;;) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            ++m_conexoes;
            if (!m_responde) {
                m_abertas.push_back(c); // held open, never answered
                continue;
            }
            QByteArray pedido;
            char buf[4096];
            while (!pedido.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                pedido.append(buf, n);
            }
            static const char resposta[]
                = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::send(c, resposta, sizeof resposta - 1, MSG_NOSIGNAL);
            ::close(c);
        }
    }

    bool m_responde;
    int m_fd = -1;
    bool m_ok = false;
    std::atomic<int> m_conexoes { 0 };
    std::vector<int> m_abertas;
    std::thread m_thread;
};

// Another program holding the settings file: its own connection in an exclusive transaction.
class Trava
{
public:
    explicit Trava(const QString &arquivo)
    {
        sqlite3_open_v2(arquivo.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_ok = m_db && sqlite3_exec(m_db, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Trava()
    {
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;
    bool ok() const { return m_ok; }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

// A settings file remembering a user, as a sign-in leaves it.
bool lembraUsuario(const QString &arquivo)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open_v2(arquivo.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db,
               "create table configuracoes (campo varchar(50) not null primary key, tipo varchar(50), "
               "valor varchar(500));"
               "insert into configuracoes values ('USUARIO EMAIL', 'TEXTO', 'demo@zn4.com.br');",
               nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A virtual X display (Xvfb) and a connection to it that finds a window by its title and asks
// it to close, as a window manager does for the close button (WM_DELETE_WINDOW).
class TelaX
{
public:
    ~TelaX()
    {
        if (m_x)
            xcb_disconnect(m_x);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }

    // Empty when the display is up, else why not.
    QString inicia()
    {
        m_xvfb.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        if (!m_xvfb.waitForStarted(10000))
            return QStringLiteral("Xvfb is not installed");
        QByteArray numero;
        if (!QTest::qWaitFor(
                [&] {
                    numero += m_xvfb.readAllStandardOutput();
                    return numero.endsWith('\n') || m_xvfb.state() != QProcess::Running;
                },
                20000)
            || !numero.endsWith('\n'))
            return QStringLiteral("Xvfb did not start: ")
                + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
        m_display = QStringLiteral(":") + QString::fromLatin1(numero.trimmed());
        m_x = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_x))
            return QStringLiteral("cannot connect to ") + m_display;
        m_raiz = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        m_nome = atomo("_NET_WM_NAME");
        m_utf8 = atomo("UTF8_STRING");
        m_protocolos = atomo("WM_PROTOCOLS");
        m_fechar = atomo("WM_DELETE_WINDOW");
        return QString();
    }

    QString display() const { return m_display; }

    // The top-level window titled `titulo`; 0 when there is none.
    xcb_window_t janela(const QString &titulo)
    {
        xcb_window_t achada = 0;
        xcb_query_tree_reply_t *arvore = xcb_query_tree_reply(m_x, xcb_query_tree(m_x, m_raiz), nullptr);
        if (!arvore)
            return 0;
        const xcb_window_t *filhas = xcb_query_tree_children(arvore);
        for (int i = 0; i < xcb_query_tree_children_length(arvore) && !achada; ++i) {
            xcb_get_property_reply_t *p = xcb_get_property_reply(
                m_x, xcb_get_property(m_x, 0, filhas[i], m_nome, m_utf8, 0, 256), nullptr);
            if (p
                && QString::fromUtf8(
                       static_cast<const char *>(xcb_get_property_value(p)), xcb_get_property_value_length(p))
                    == titulo)
                achada = filhas[i];
            std::free(p);
        }
        std::free(arvore);
        return achada;
    }

    void fecha(xcb_window_t janela)
    {
        xcb_client_message_event_t e {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = janela;
        e.type = m_protocolos;
        e.data.data32[0] = m_fechar;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_x, 0, janela, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
        xcb_flush(m_x);
    }

private:
    xcb_atom_t atomo(const char *nome)
    {
        xcb_intern_atom_reply_t *r
            = xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(std::strlen(nome)), nome), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    QProcess m_xvfb;
    QString m_display;
    xcb_connection_t *m_x = nullptr;
    xcb_window_t m_raiz = 0;
    xcb_atom_t m_nome = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_protocolos = XCB_ATOM_NONE;
    xcb_atom_t m_fechar = XCB_ATOM_NONE;
};

} // namespace

class TstE2eEncerramento : public QObject
{
    Q_OBJECT

    TelaX m_tela;

private slots:
    void initTestCase()
    {
        const QString falha = m_tela.inicia();
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
    }

    void init() { falhaEmAviso(); }

    void fechaComTrabalhoEmCurso_data()
    {
        QTest::addColumn<bool>("servidorResponde");
        QTest::addColumn<bool>("configuracoesPresas");
        // The probe of the account refresh waits on a server that never answers.
        QTest::newRow("servidor mudo") << false << false;
        // The probe passes, and the refresh then waits for the settings file (up to 5 s).
        QTest::newRow("configurações presas por outro programa") << true << true;
    }
    void fechaComTrabalhoEmCurso()
    {
        QFETCH(bool, servidorResponde);
        QFETCH(bool, configuracoesPresas);
        QTemporaryDir casa;
        QVERIFY(casa.isValid());
        const QDir pasta(casa.path());
        QVERIFY(pasta.mkpath(QStringLiteral("Documents")) && pasta.mkpath(QStringLiteral("run")));
        QVERIFY(QFile::setPermissions(pasta.filePath(QStringLiteral("run")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString configuracoes = pasta.filePath(QStringLiteral("Documents/AppZn4_Tributacao.sqlite"));
        QVERIFY(lembraUsuario(configuracoes));
        std::unique_ptr<Trava> trava;
        if (configuracoesPresas) {
            trava = std::make_unique<Trava>(configuracoes);
            QVERIFY(trava->ok());
        }
        ServidorApi servidor(servidorResponde);
        QVERIFY2(servidor.ok(), "port 8787 is taken: run the suite in a network of its own");

        QProcess programa;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), casa.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("DISPLAY"), m_tela.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        programa.setProcessEnvironment(env);
        programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programa.start(QStringLiteral(ZN4_PROGRAM_BIN), QStringList());
        QVERIFY(programa.waitForStarted(10000));
        const auto termina = qScopeGuard([&] {
            if (programa.state() != QProcess::NotRunning) {
                programa.kill();
                programa.waitForFinished(5000);
            }
        });

        xcb_window_t janela = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (janela = m_tela.janela(QStringLiteral("ZN4 Login"))) != 0, 20000 * kLentidao);
        // The refresh's probe has reached the server: the work is under way.
        QTRY_VERIFY_WITH_TIMEOUT(servidor.conexoes() >= 1, 20000 * kLentidao);
        QVERIFY(programa.state() == QProcess::Running);

        QElapsedTimer desdeOFechamento;
        m_tela.fecha(janela);
        desdeOFechamento.start();
        QVERIFY2(programa.waitForFinished(kEncerramentoMs * kLentidao + 3000),
            "the program is still running 5 s after its window closed");
        const qint64 ms = desdeOFechamento.elapsed();
        qInfo("ended %lld ms after its window closed", ms);
        QVERIFY2(ms <= kEncerramentoMs * kLentidao,
            qPrintable(QStringLiteral("the program took %1 ms to end").arg(ms)));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
    }
};

// Re-runs the suite in a network namespace of its own when the system allows it.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("ZN4_E2E_REDE_PROPRIA")
        && std::system("unshare -rn true >/dev/null 2>&1") == 0) {
        ::setenv("ZN4_E2E_REDE_PROPRIA", "1", 1);
        std::vector<char *> args { const_cast<char *>("unshare"), const_cast<char *>("-rn"),
            const_cast<char *>("sh"), const_cast<char *>("-c"),
            const_cast<char *>("ip link set lo up && exec \"$0\" \"$@\"") };
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
        std::perror("unshare");
        return 1;
    }
    QCoreApplication app(argc, argv);
    TstE2eEncerramento suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_e2e_encerramento.moc"

#include "TFDM.h"

#include "HttpClient.h"
#include "SqliteLibrary.h"
#include "SystemFailure.h"
#include "TResposta.h"
#include "zn4_config.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <limits>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

TFDM *FDM = nullptr;

namespace {

const QString kSettingsFile = QStringLiteral("AppZn4_Tributacao.sqlite");
constexpr qint64 kMaxImageBytes = 20 * 1024 * 1024;

// ---- Settings file --------------------------------------------------------------------------

// SQLite is loaded by the first use of the settings file.
const zn4::SqliteLibrary &sqlite()
{
    return zn4::SqliteLibrary::get();
}

// The settings store's failures as users read them: what went wrong, in Portuguese.
QString settingsFailureKind(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("O arquivo de configurações está em uso por outro programa.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Não foi possível abrir o arquivo de configurações.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("O arquivo de configurações não pode ser alterado.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("O arquivo de configurações está danificado.");
    case SQLITE_FULL:
        return QStringLiteral("Não há espaço em disco para o arquivo de configurações.");
    case SQLITE_IOERR:
        return QStringLiteral("Erro de leitura ou gravação no arquivo de configurações.");
    default:
        return QStringLiteral("Erro no arquivo de configurações.");
    }
}

QString settingsFailure(int rc, const char *detail)
{
    // The database's own words are English: only the log keeps them, for whoever helps the user.
    zn4::logSystemText(QString::fromUtf8(detail ? detail : sqlite().errstr(rc)));
    return settingsFailureKind(rc);
}

bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

#ifdef Q_OS_UNIX
// Opens what is at the settings file's place without following a link: the file itself, or a
// new one created here for the user only. O_EXCL never takes over a file (or a dangling link)
// that appeared meanwhile; that one is then opened as found, a link refused like any other.
int openSettingsPlace(const QByteArray &native)
{
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(native.constData(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(native.constData(), kFlags | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(native.constData(), kFlags);
    }
    return fd;
}
#endif

[[noreturn]] void refuseSettingsFile(const QString &path, const QString &what)
{
    throw ZnError(QStringLiteral("O arquivo de configurações (%1) %2 e não foi usado, para proteger a "
                                 "senha gravada nele.")
                      .arg(QDir::toNativeSeparators(path), what));
}

// The settings file holds the password: it is used only when it is plainly the user's own.
// A link at its place is refused, never followed (it could send the password into any file);
// so is a file of another user, whom the password would reach, and anything that is no plain
// file. The user's own file is made readable and writable by the user only, at every open (a
// file copied in, or left by an older program, may be wider). The checks read the open
// descriptor, not the path, so the file judged is the file opened. A place that cannot be
// opened at all (a folder the user cannot write) is left to SQLite's own open to report.
void claimSettingsFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = openSettingsPlace(QFile::encodeName(path));
    if (fd < 0) {
        if (errno == ELOOP || errno == EMLINK)
            refuseSettingsFile(path, QStringLiteral("é um link simbólico"));
        return;
    }
    struct stat st
    {
    };
    const bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600)
        (void)::fchmod(fd, 0600); // a file system without permissions keeps its own
    ::close(fd);
    if (!known || !S_ISREG(st.st_mode))
        throw ZnError(
            QStringLiteral("Não foi possível abrir o arquivo de configurações. (%1 não é um arquivo comum)")
                .arg(QDir::toNativeSeparators(path)));
    if (st.st_uid != ::geteuid())
        refuseSettingsFile(path, QStringLiteral("pertence a outro usuário deste computador"));
#else
    Q_UNUSED(path); // Windows keeps a user's documents folder to that user
#endif
}

// SQLite refuses a link anywhere in the path it opens with SQLITE_OPEN_NOFOLLOW, and a user's
// documents folder may well be one (a folder moved to another disk): the folders are resolved
// here, so only the file's own name is left to refuse.
QString withFolderResolved(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? path : QDir(folder).filePath(info.fileName());
}

// One open of the settings file: creates it (user-only permissions) and the table when
// missing, and closes it when it goes out of scope.
class SettingsDb
{
public:
    explicit SettingsDb(const QString &settingsPath)
    {
        const QString path = withFolderResolved(settingsPath);
        claimSettingsFile(path);
        sqlite3 *db = nullptr;
        const int rc = sqlite().open_v2(path.toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
        m_db.reset(db); // closed on every way out, a throwing constructor included
        if (rc != SQLITE_OK)
            throw ZnError(settingsFailure(rc, db ? sqlite().errmsg(db) : nullptr));
        sqlite().busy_timeout(db, busyWaitMs());
        ensureTable();
    }
    SettingsDb(const SettingsDb &) = delete;
    SettingsDb &operator=(const SettingsDb &) = delete;

    [[noreturn]] void fail() const
    {
        const int rc = sqlite().extended_errcode(m_db.get());
        if ((rc & 0xff) == SQLITE_BUSY && onUiThread())
            s_uiFoundBusyMs.store(QDateTime::currentMSecsSinceEpoch(), std::memory_order_relaxed);
        throw ZnError(settingsFailure(rc, sqlite().errmsg(m_db.get())));
    }
    sqlite3 *db() const { return m_db.get(); }

private:
    // Another program may hold the file for a moment. A worker can wait for it; the UI thread
    // waits briefly, and not at all again for a while once it found the file held, so a file
    // held for good turns into a message and one step of the window (which may read the file
    // two or three times) never stops painting for more than one short wait.
    static int busyWaitMs()
    {
        if (!onUiThread())
            return 5000;
        const qint64 sinceBusy
            = QDateTime::currentMSecsSinceEpoch() - s_uiFoundBusyMs.load(std::memory_order_relaxed);
        return sinceBusy >= 0 && sinceBusy < 2000 ? 0 : 20;
    }
    static inline std::atomic<qint64> s_uiFoundBusyMs { std::numeric_limits<qint64>::min() / 2 };

    void ensureTable()
    {
        bool found = false;
        {
            Statement st(*this, "select name from sqlite_master where type='table'");
            while (st.step()) {
                if (st.text(0).compare(QLatin1String("configuracoes"), Qt::CaseInsensitive) == 0)
                    found = true;
            }
        }
        if (!found) {
            Statement st(*this,
                "create table configuracoes (campo varchar(50) not null primary key, "
                "tipo varchar(50), valor varchar(500))");
            st.step();
        }
    }

public:
    class Statement
    {
    public:
        Statement(const SettingsDb &db, const char *sql)
            : m_owner(db)
        {
            if (sqlite().prepare_v2(db.db(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
                db.fail();
        }
        ~Statement() { sqlite().finalize(m_stmt); }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

        void bind(const char *name, const QString &value)
        {
            const int index = sqlite().bind_parameter_index(m_stmt, name);
            const QByteArray utf8 = value.toUtf8();
            // An empty value is stored as empty text, never as NULL.
            if (index <= 0
                || sqlite().bind_text(m_stmt, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                       SQLITE_TRANSIENT)
                    != SQLITE_OK)
                m_owner.fail();
        }
        bool step()
        {
            const int rc = sqlite().step(m_stmt);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            m_owner.fail();
        }
        QString text(int column) const
        {
            const auto *p = reinterpret_cast<const char *>(sqlite().column_text(m_stmt, column));
            return p ? QString::fromUtf8(p, sqlite().column_bytes(m_stmt, column)) : QString();
        }

    private:
        const SettingsDb &m_owner;
        sqlite3_stmt *m_stmt = nullptr;
    };

private:
    struct Closer
    {
        void operator()(sqlite3 *db) const { sqlite().close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

QString settingsPathFor(const QString &configured)
{
    QString folder = configured;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        return kSettingsFile; // resolves against the working directory
    QDir().mkpath(folder);
    return QDir(folder).filePath(kSettingsFile);
}

// ---- API requests ----------------------------------------------------------------------------

using zn4::http::Request;
using zn4::http::Response;

const QByteArray kAcceptJson = "Accept: application/json";

// No answer came: the server is not answering. A ZnError (libcurl missing: the installation
// is broken, not the server) goes through as it is, and so does anything else, a fault of the
// program that no network message should hide.
Response send(const Request &request)
{
    try {
        return zn4::http::perform(request);
    } catch (const zn4::http::TransportError &) {
        throw ZnError(zn4::msg::servidor());
    }
}

} // namespace

// ---- TFDM ------------------------------------------------------------------------------------

struct TFDM::Snapshot
{
    QString base;
    int receiveTimeoutMs = 20000;
    int deadlineMs = 0;
    int waitMs = 1000;
    QString device;
};

qint32 Codigo_Aparelho(const QString &id)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < id.size(); ++i)
        sum += quint32(i + 1) * quint32(id.at(i).unicode());
    return qint32(sum);
}

TFDM::TFDM(QObject *parent)
    : QObject(parent)
    , m_tmpUsuario(TMemTable::usuarioLayout())
    , m_tmpProdutosCons(TMemTable::produtosConsLayout())
    , m_tmpAcougueCons(TMemTable::catalogoLayout(u'A'))
    , m_tmpHortiCons(TMemTable::catalogoLayout(u'H'))
    , m_tmpPadariaCons(TMemTable::catalogoLayout(u'P'))
{
    m_conexao.update([](Conexao &c) {
        c.IpServidor2 = QString::fromUtf8(zn4::config::apiHost);
        c.Porta2 = zn4::config::apiPort;
        c.probeUrl = QString::fromUtf8(zn4::config::probeUrl);
        c.imageBaseUrl = QString::fromUtf8(zn4::config::imageBaseUrl);
        c.deadlines
            = { zn4::config::apiDeadlineMs, zn4::config::probeDeadlineMs, zn4::config::imageDeadlineMs };
    });
}

TFDM::~TFDM()
{
    if (FDM == this)
        FDM = nullptr;
}

// ---- Settings ----

QString TFDM::settingsFilePath() const
{
    return settingsPathFor(m_documentsFolder.get());
}

void TFDM::Grava_TabConfig(const QString &campo, const QString &tipo, const QString &valor)
{
    QMutexLocker lock(&m_settingsMutex);
    SettingsDb db(settingsFilePath());
    SettingsDb::Statement st(db, "INSERT OR REPLACE INTO configuracoes VALUES (:campo, :tipo, :valor)");
    st.bind(":campo", campo);
    st.bind(":tipo", tipo);
    st.bind(":valor", valor);
    st.step();
}

QString TFDM::Consulta_TabConfig(const QString &campo, const QString &retorno)
{
    QMutexLocker lock(&m_settingsMutex);
    SettingsDb db(settingsFilePath());
    SettingsDb::Statement st(db, "select valor from configuracoes where campo=:campo");
    st.bind(":campo", campo.toUpper());
    if (!st.step())
        return retorno;
    return st.text(0);
}

void TFDM::Apaga_TabConfig()
{
    QMutexLocker lock(&m_settingsMutex);
    SettingsDb db(settingsFilePath());
    SettingsDb::Statement st(db, "delete from configuracoes");
    st.step();
}

QString TFDM::pega_data_atualizacao(const QString &data)
{
    return data.mid(2, 2) + data.mid(5, 2) + data.mid(8, 2);
}

// ---- Configuration ----

void TFDM::setServidor(const QString &ipServidor2, int porta2)
{
    m_conexao.update([&](Conexao &c) {
        c.IpServidor2 = ipServidor2;
        c.Porta2 = porta2;
    });
}

qint32 TFDM::deviceCode() const
{
    return Codigo_Aparelho(deviceIdentifier());
}

TFDM::Snapshot TFDM::snapshot() const
{
    const Conexao c = m_conexao.get();
    Snapshot s;
    s.base
        = QStringLiteral("http://") + c.IpServidor2 + QLatin1Char(':') + QString::number(quint16(c.Porta2));
    s.receiveTimeoutMs = c.receiveTimeoutMs;
    s.deadlineMs = c.deadlines.apiMs;
    s.waitMs = c.waitMs;
    s.device = QString::number(Codigo_Aparelho(c.deviceId));
    return s;
}

// ---- Tables ----

TFDM::Slot *TFDM::slotFor(const QString &grupo)
{
    if (grupo == QLatin1String("A"))
        return &m_tmpAcougueCons;
    if (grupo == QLatin1String("H"))
        return &m_tmpHortiCons;
    if (grupo == QLatin1String("P"))
        return &m_tmpPadariaCons;
    return nullptr;
}

// ---- Probe ----

bool TFDM::Check_Internet() const
{
    Request request;
    request.method = Request::Head;
    request.url = probeUrl();
    request.totalTimeoutMs = deadlines().probeMs;
    request.connectTimeoutMs = qMin(5000, request.totalTimeoutMs);
    request.maxRedirects = 5;
    try {
        return zn4::http::perform(request).status < 400;
    } catch (const zn4::http::TransportError &) {
        throw ZnError(zn4::msg::internet()); // as in send(), nothing else is taken for the network
    }
}

// ---- Operations ----

namespace {

// The steps every API request takes, GET and POST alike: the idle time-out and the deadline.
void applyTimes(Request &request, int receiveTimeoutMs, int deadlineMs)
{
    request.receiveTimeoutMs = receiveTimeoutMs;
    request.totalTimeoutMs = deadlineMs;
    request.connectTimeoutMs = qMin(request.connectTimeoutMs, deadlineMs);
}

Request apiGet(
    const QString &base, const QString &path, const QStringList &params, int receiveTimeoutMs, int deadlineMs)
{
    Request request;
    request.method = Request::Get;
    request.url = zn4::http::buildUrl(base, path, params);
    request.headers = { kAcceptJson };
    request.basicAuth = true;
    request.user = zn4::config::apiUser;
    request.password = zn4::config::apiPassword;
    applyTimes(request, receiveTimeoutMs, deadlineMs);
    return request;
}

// The pause of the version, login and account-save calls; a cancelled task does not sit it out.
void pause(int ms)
{
    if (ms > 0 && !zn4::interruptibleSleep(ms))
        throw ZnError(zn4::msg::servidor());
}

} // namespace

std::optional<QString> TFDM::WebConsultaVersao(const TVersaoInput &in)
{
    if (!Check_Internet())
        return std::nullopt;
    const Snapshot s = snapshot();
    pause(s.waitMs);
    const Response answer = send(apiGet(s.base, QStringLiteral("/api/trib/versao"),
        { in.versao + QStringLiteral(" *** ") + in.sistema, in.email }, s.receiveTimeoutMs, s.deadlineMs));
    // Only a success answer names a version: an error status (a 401, 404 or 5xx page) says
    // nothing about it, so no version is known and none is kept.
    if (!answer.failed && (answer.status < 200 || answer.status > 299))
        return std::nullopt;
    return zn4::resposta::texto(answer, QStringLiteral("Erro API Versão: "), true);
}

std::optional<QString> TFDM::Weblogin(const TLoginInput &in)
{
    if (!Check_Internet())
        return std::nullopt;
    const Snapshot s = snapshot();
    pause(s.waitMs);
    const Response answer = send(apiGet(s.base, QStringLiteral("/api/trib/login"),
        { in.email, in.senha, s.device }, s.receiveTimeoutMs, s.deadlineMs));
    const QString body = zn4::resposta::texto(answer, QStringLiteral("Erro API Login: "), false);
    // Refusals come as texts under a 4xx status; a server that failed (5xx) or refused the
    // program's own credentials (401) said nothing about the user's e-mail or password.
    if (answer.status == 401 || answer.status >= 500)
        throw ZnError(QStringLiteral("Erro API Login: ") + zn4::resposta::situacao(answer.status));
    return body;
}

QString TEmailDaExecucao::le(TFDM &fdm)
{
    QMutexLocker lock(&m_mutex);
    if (!m_email) // a settings file that cannot be read says so in its own message
        m_email = fdm.Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString());
    return *m_email;
}

std::function<QString()> TFDM::emailLembrado(const QString &padrao)
{
    // A settings file that cannot be read says so in its own message.
    return [this, padrao] { return Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), padrao); };
}

TMemTable TFDM::queryTable(Slot *slot, TMemTable table, const QString &path,
    const std::function<QString()> &email, const QStringList &params, qsizetype maxLinhas)
{
    const auto keep = [slot](const TMemTable &kept) {
        if (slot)
            slot->set(kept);
    };
    // The kept table is empty from the start of the query: a failure leaves no old rows.
    table.Open();
    keep(table);

    const Snapshot s = snapshot();
    const Response answer = send(
        apiGet(s.base, path, QStringList { email(), s.device } + params, s.receiveTimeoutMs, s.deadlineMs));
    try {
        zn4::resposta::carrega(answer, table, maxLinhas);
    } catch (ZnError &e) {
        keep(table);
        e.setHttpStatus(answer.status);
        e.setRetryAfter(answer.retryAfter);
        throw;
    } catch (...) {
        keep(table);
        throw;
    }
    keep(table);
    return table;
}

std::optional<TMemTable> TFDM::WebConsultaUsuario()
{
    if (!Check_Internet())
        return std::nullopt;
    return queryTable(&m_tmpUsuario, TMemTable::usuarioLayout(), QStringLiteral("/api/trib/usuario"),
        emailLembrado(QStringLiteral("XYZ")), {}, 1);
}

std::optional<TMemTable> TFDM::WebConsultaProduto(
    const QString &busca, const QString &nota, const QString &opcao)
{
    if (!Check_Internet())
        return std::nullopt;
    return ConsultaProdutoSemSonda(busca, nota, opcao);
}

std::optional<TMemTable> TFDM::ConsultaProdutoSemSonda(
    const QString &busca, const QString &nota, const QString &opcao)
{
    return consultaProduto(emailLembrado(QString()), busca, nota, opcao);
}

std::optional<TMemTable> TFDM::ConsultaProdutoDoLote(
    TEmailDaExecucao &email, const QString &codigo, const QString &nota, bool sonda)
{
    if (sonda && !Check_Internet())
        return std::nullopt;
    return consultaProduto([&] { return email.le(*this); }, codigo, nota, QStringLiteral("B"));
}

TMemTable TFDM::consultaProduto(
    const std::function<QString()> &email, const QString &busca, const QString &nota, const QString &opcao)
{
    const QString search = opcao == QLatin1String("B") ? busca : opcao + busca;
    return queryTable(&m_tmpProdutosCons, TMemTable::produtosConsLayout(),
        QStringLiteral("/api/trib/v1/produto"), email, { nota, search }, 1);
}

std::optional<TMemTable> TFDM::WebConsultaProdutos(
    const QString &pagina, const QString &grupo, const QString &busca, const QString &nota)
{
    Q_UNUSED(nota) // the catalogue answer does not depend on the invoice type
    if (!Check_Internet())
        return std::nullopt;
    // Another letter touches no table: its answer is checked and loaded into a scratch one.
    return queryTable(slotFor(grupo), TMemTable::catalogoLayout(grupo.size() == 1 ? grupo.at(0) : QChar()),
        QStringLiteral("/api/trib/produtos"), emailLembrado(QString()), { pagina, grupo, busca },
        kMaxLinhasCatalogo);
}

bool TFDM::WebNovoUsuario(const TUsuario &usuario)
{
    if (!Check_Internet())
        return false;
    const Snapshot s = snapshot();
    pause(s.waitMs);

    Request request;
    request.method = Request::Post;
    request.url = s.base + QStringLiteral("/api/trib/usuario");
    request.headers = { kAcceptJson, "Content-Type: application/json; charset=utf-8" };
    request.body = usuario.AsJsonString().toUtf8();
    applyTimes(request, s.receiveTimeoutMs, s.deadlineMs);
    // The first attempt goes without credentials; they are sent when the server asks. Both
    // attempts together keep to one request's deadline.
    QElapsedTimer clock;
    clock.start();
    Response answer = send(request);
    if (!answer.failed && answer.status == 401) {
        const qint64 left = s.deadlineMs - clock.elapsed();
        if (left <= 0)
            throw ZnError(zn4::msg::servidor());
        applyTimes(request, s.receiveTimeoutMs, int(left));
        request.basicAuth = true;
        request.user = zn4::config::apiUser;
        request.password = zn4::config::apiPassword;
        answer = send(request);
    }
    zn4::resposta::texto(answer, QStringLiteral("Erro API Usuário: "), true);
    // An error status whose body is no refusal text (a server's error page, the client's
    // own credentials refused) did not save the account: never report it as saved.
    if (answer.status >= 400)
        throw ZnError(QStringLiteral("Erro API Usuário: ") + zn4::resposta::situacao(answer.status));
    return true;
}

// ---- Images ----

QByteArray TFDM::DownloadBytes(const QString &url) const
{
    const QString failure = QStringLiteral("Erro ao carregar a imagem.");
    if (url.trimmed().isEmpty())
        throw ZnError(failure);
    Request request;
    request.method = Request::Get;
    request.url = url;
    request.headers = { "Accept: */*" };
    request.totalTimeoutMs = deadlines().imageMs;
    request.connectTimeoutMs = qMin(10000, request.totalTimeoutMs);
    request.maxRedirects = 5;
    request.maxBodyBytes = kMaxImageBytes;
    Response answer;
    try {
        answer = zn4::http::perform(request);
    } catch (const zn4::http::TransportError &) {
        throw ZnError(failure);
    }
    if (answer.failed || answer.status >= 400)
        throw ZnError(failure);
    return answer.body;
}

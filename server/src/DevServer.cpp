#include "DevServer.h"

#include "GuardedHttpServer.h"
#include "InvoiceRules.h"
#include "Outbox.h"
#include "Pictures.h"
#include "Routes.h"
#include "Store.h"
#include "TextUtil.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace zn4dev {

namespace {

    // Largest request body the front accepts, 1 MiB; the 413 text in the error handler names this
    // size, so the two must change together.
    constexpr size_t kMaxBody = 1024 * 1024;
    // A connection is closed after this long without a request, and a request whose next
    // bytes take longer than kReadTimeout to come is dropped.
    constexpr std::chrono::seconds kKeepAlive { 2 };
    constexpr std::chrono::seconds kReadTimeout { 5 };
    // Workers answer complete requests only; this many answer at once at most.
    constexpr size_t kMaxWorkers = 512;
    // Catalogue page size; store->catalogue gets it with the page number. Search words past the
    // eighth are dropped before the store sees them.
    constexpr int kPageSize = 20;
    constexpr int kMaxSearchWords = 8;
    // Basic credentials every API route must send; refused builds the expected Authorization value
    // from these once and compares the header with it exactly.
    const char kApiUser[] = "admin";
    const char kApiPassword[] = "tulipwren";
    // Sent with status 200 when a product lookup or a catalogue page finds nothing, so a client
    // tells "no match" by this text, not by the status.
    const char kNoRecord[] = "Sem Registro";
    // Stored picture URLs keep this marker instead of a host and port; expand swaps it for
    // imageBase, so stored rows stay valid whichever port bind picks.
    const char kImagesPlaceholder[] = "{imagens}";

    using Clock = std::chrono::steady_clock;

    // The front's limits: head and body deadlines come from the options, the idle, gap, body size
    // and worker limits are fixed here.
    FrontLimits frontLimits(const ServerOptions &o)
    {
        FrontLimits limits;
        limits.idle = kKeepAlive;
        limits.gap = kReadTimeout;
        limits.head = o.headDeadline;
        limits.body = o.bodyDeadline;
        limits.maxBody = kMaxBody;
        limits.workers = kMaxWorkers;
        return limits;
    }

    // Set by the pre-routing handler and read by log on the same worker thread; when
    // t_requestTimed is false, log reports 0 ms instead of using a stale start time.
    thread_local Clock::time_point t_requestStart;
    thread_local bool t_requestTimed = false;

    // Answers a plain UTF-8 text body with the given status; every error answer in this file goes
    // through here.
    void sendText(httplib::Response &res, int status, const QString &text)
    {
        res.status = status;
        const QByteArray utf8 = text.toUtf8();
        res.set_content(utf8.constData(), size_t(utf8.size()), "text/plain; charset=utf-8");
    }

    // Every JSON answer is an array with status 200, even when it holds a single record, as in
    // getAccount and product.
    void sendJson(httplib::Response &res, const QJsonArray &array)
    {
        res.status = 200;
        const QByteArray utf8 = QJsonDocument(array).toJson(QJsonDocument::Compact);
        res.set_content(utf8.constData(), size_t(utf8.size()), "application/json; charset=utf-8");
    }

    // Eight characters drawn with the system generator from a 31-symbol alphabet (23 letters and 8
    // digits), so there are 31^8 possible passwords, about 8.5e11.
    QString generatePassword()
    {
        // no look-alike characters (0/O, 1/l/I), so the mailed password is easy to type
        static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
        QString out;
        for (int i = 0; i < 8; ++i)
            out.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
        return out;
    }

    // Takes an optional minus and 1 to 10 digits, then a signed 32-bit range check: "-5" passes;
    // "+5", " 5" and "4294967295" fail. *out is left untouched on failure.
    bool parseDevice(const QString &text, qint64 *out)
    {
        static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,10}$"));
        if (!re.match(text).hasMatch())
            return false;
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok || v < INT32_MIN || v > INT32_MAX)
            return false;
        *out = v;
        return true;
    }

    bool isEmailAddress(const QString &email)
    {
        static const QRegularExpression re(QStringLiteral("^[^@\\s/]+@[^@\\s/]+\\.[^@\\s/]+$"));
        return email.size() <= 100 && re.match(email).hasMatch();
    }

    QString rate(double value)
    {
        // Brazilian format with the grouping dots removed: 1234.5 becomes "1.234,50" and then
        // "1234,50"; 18 becomes "18,00".
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2).remove(QLatin1Char('.'));
    }

    QString limit(const QString &text, int size)
    {
        // Cuts to the first size UTF-16 units; shorter text comes back as it is.
        return text.size() <= size ? text : text.left(size);
    }

    // The media type of a Content-Type value, lower case, without its parameters.
    std::string mediaType(const std::string &contentType)
    {
        std::string type = contentType.substr(0, contentType.find(';'));
        const size_t first = type.find_first_not_of(" \t");
        const size_t last = type.find_last_not_of(" \t");
        // A value of blanks only gives an empty type. "Application/JSON; charset=utf-8" gives
        // "application/json".
        type = first == std::string::npos ? std::string() : type.substr(first, last - first + 1);
        for (char &c : type)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return type;
    }

} // namespace

// State shared by all worker threads; handlers reach it through the this captured in setupRoutes.
struct DevServer::Impl
{
    ServerOptions options;
    std::unique_ptr<Store> store;
    Outbox outbox;
    GuardedHttpServer http;
    // Stays 0 until DevServer::bind stores the real port; allowedHost and imageBase both read it.
    int port = 0;
    std::thread thread;
    // Serializes drawProductPhoto and drawAdvert, so only one picture is drawn at a time.
    std::mutex pictureMutex;
    std::mutex mailMutex;
    std::unordered_map<std::string, Clock::time_point> lastPasswordMail; // by account e-mail

    explicit Impl(const ServerOptions &o)
        : options(o)
        , outbox(o.outboxDir)
        , http(frontLimits(o))
    {
        // With no images directory given, pictures live in "imagens" beside the database file.
        if (options.imagesDir.isEmpty())
            options.imagesDir = QFileInfo(options.dbPath).absoluteDir().filePath(QStringLiteral("imagens"));
        // The store opens after the options are final. Routes are set last, so their handlers
        // capture a fully built Impl.
        store = std::make_unique<Store>(options.dbPath);
        setupRoutes();
    }

    QString imageBase() const { return QStringLiteral("http://127.0.0.1:%1/imagens/").arg(port); }
    QString expand(const QString &stored) const
    {
        return QString(stored).replace(QLatin1String(kImagesPlaceholder), imageBase());
    }

    void setupRoutes();
    bool refused(const httplib::Request &req, httplib::Response &res) const;
    bool allowedHost(const std::string &host) const;
    void dispatch(const httplib::Request &req, httplib::Response &res);
    bool mayMailPassword(const QString &email);
    void writeLog(const std::string &line) const;
    void version(const QStringList &args, httplib::Response &res);
    void login(const QStringList &args, httplib::Response &res);
    void getAccount(const QStringList &args, httplib::Response &res);
    void saveAccount(const std::string &body, httplib::Response &res);
    void createAccount(Account a, httplib::Response &res);
    void product(const QStringList &args, httplib::Response &res);
    void catalogue(const QStringList &args, httplib::Response &res);
    void image(const QStringList &seg, httplib::Response &res);
    QJsonObject taxRecord(
        const Product &p, const Account &account, const InvoiceCode &code, bool shortCfop) const;
    void log(const httplib::Request &req, const httplib::Response &res) const;
};

// Per request, handling runs through the pre-routing check, then the route handler, then the error
// handler for empty error bodies, then the optional logger; routing by path is done by readTarget,
// not by httplib patterns.
void DevServer::Impl::setupRoutes()
{
    http.set_tcp_nodelay(true);
    http.set_write_timeout(kReadTimeout);

    // Starts the request's clock, waits answerDelay when one is set, and returns Handled when
    // refused has already written the answer, so no route handler runs.
    http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        t_requestStart = Clock::now();
        t_requestTimed = true;
        if (options.answerDelay.count() > 0)
            std::this_thread::sleep_for(options.answerDelay);
        return refused(req, res) ? httplib::Server::HandlerResponse::Handled
                                 : httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { dispatch(req, res); };
    // Every GET and POST path matches; dispatch chooses the route from the parsed target.
    http.Get(".*", handler);
    http.Post(".*", handler);
    auto notAllowed = [](const httplib::Request &, httplib::Response &res) {
        sendText(res, 405, QStringLiteral("ERRO(405) Método não permitido."));
    };
    http.Put(".*", notAllowed);
    http.Patch(".*", notAllowed);
    http.Delete(".*", notAllowed);
    // Only fills answers whose body is still empty, so the texts written by refused or the
    // handlers are kept. Status 413 comes from a body over kMaxBody; other statuses get a generic
    // text that includes the code.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            QString text;
            switch (res.status) {
            case 413:
                text = QStringLiteral("ERRO(413) Requisição maior que 1 MiB.");
                break;
            case 404:
                text = QStringLiteral("ERRO(404) Recurso não encontrado.");
                break;
            default:
                text = QStringLiteral("ERRO(%1) Requisição recusada.").arg(res.status);
            }
            sendText(res, res.status, text);
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Logs the exception's message, or a fixed text for anything that is not a std::exception, and
    // answers 500 without revealing that message.
    http.set_exception_handler(
        [this](const httplib::Request &, httplib::Response &res, const std::exception_ptr &ep) {
            QString what = QStringLiteral("erro desconhecido");
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception &e) {
                what = QString::fromUtf8(e.what());
            } catch (...) {
            }
            writeLog("zn4-devserver: internal error: " + what.toStdString());
            sendText(res, 500, QStringLiteral("ERRO(500) Erro interno do servidor."));
        });
    // Without logRequests no logger is set, and the thread-local start times are never read.
    if (options.logRequests)
        http.set_logger([this](const httplib::Request &req, const httplib::Response &res) { log(req, res); });
}

// Everything a request must pass before its route answers, in this order: a target in
// origin form that names a route, a Host and an Origin of this machine, the credentials for
// the API, a method of the route, and JSON for a body (its Range header is dropped on the
// way). A web page the user visits can reach 127.0.0.1 too: the Host check stops a page
// whose name was pointed at this address, the Origin check a page that posts here.
bool DevServer::Impl::refused(const httplib::Request &req, httplib::Response &res) const
{
    // A target not in origin form is refused before anything else, and an unknown route gets 404
    // before any header is checked.
    const Target target = readTarget(QByteArray::fromStdString(req.target));
    if (!target.originForm) {
        sendText(res, 400, QStringLiteral("ERRO(400) Requisição inválida."));
        return true;
    }
    if (target.route == Route::Unknown) {
        sendText(res, 404, QStringLiteral("ERRO(404) Recurso não encontrado."));
        return true;
    }
    // Exactly one Host header is allowed; two headers are refused even when both name this
    // machine.
    if (req.get_header_value_count("Host") != 1 || !allowedHost(req.get_header_value("Host"))) {
        sendText(
            res, 403, QStringLiteral("ERRO(403) Servidor de desenvolvimento: só atende a este computador."));
        return true;
    }
    for (size_t i = 0; i < req.get_header_value_count("Origin"); ++i) {
        const std::string origin = req.get_header_value("Origin", i);
        if (origin.rfind("http://", 0) != 0 || !allowedHost(origin.substr(7))) {
            sendText(res, 403, QStringLiteral("ERRO(403) Origem não permitida."));
            return true;
        }
    }
    if (target.api()) {
        // Built once, on the first API request. Only a single Authorization header equal to it
        // byte for byte is accepted.
        static const std::string expected
            = "Basic " + QByteArray(QByteArray(kApiUser) + ':' + kApiPassword).toBase64().toStdString();
        if (req.get_header_value_count("Authorization") != 1
            || req.get_header_value("Authorization") != expected) {
            res.set_header("WWW-Authenticate", "Basic realm=\"ZN4 Tributacao\"");
            sendText(res, 401, QStringLiteral("ERRO(401) Acesso não autorizado."));
            return true;
        }
    }
    // HEAD counts as a read. A save is only a POST to the account route with no path parameters.
    const bool read = req.method == "GET" || req.method == "HEAD";
    const bool save = req.method == "POST" && target.route == Route::Account && target.params.isEmpty();
    if (!read && !save) {
        // The Allow header lists the methods the route takes, so a client can see what is
        // accepted.
        res.set_header("Allow", target.route == Route::Account ? "GET, HEAD, POST" : "GET, HEAD");
        sendText(res, 405, QStringLiteral("ERRO(405) Método não permitido."));
        return true;
    }
    // No partial answers: a Range header is ignored and the whole answer comes back once.
    // (Overlapping ranges would answer a short request with many copies of the same bytes.)
    const_cast<httplib::Request &>(req).ranges.clear();
    // Only saves are checked. A missing Content-Type reads as empty and gets 415 like any other
    // type.
    if (save && mediaType(req.get_header_value("Content-Type")) != "application/json") {
        sendText(
            res, 415, QStringLiteral("ERRO(415) O corpo deve ser JSON (Content-Type: application/json)."));
        return true;
    }
    return false;
}

bool DevServer::Impl::allowedHost(const std::string &host) const
{
    QByteArray h = QByteArray::fromStdString(host).toLower();
    const QByteArray suffix = ':' + QByteArray::number(port);
    if (!h.endsWith(suffix))
        return false;
    h.chop(suffix.size());
    return h == "127.0.0.1" || h == "localhost" || h == "[::1]";
}

void DevServer::Impl::writeLog(const std::string &line) const
{
    // Log lines go to the caller's sink when one is set, otherwise one line each to stderr.
    if (options.logSink)
        options.logSink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void DevServer::Impl::log(const httplib::Request &req, const httplib::Response &res) const
{
    // Time since the pre-routing handler ran. The flag is cleared so a later request on this
    // thread that skips pre-routing logs 0 ms instead of an old interval.
    double ms = 0;
    if (t_requestTimed)
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t_requestStart).count();
    t_requestTimed = false;
    const QByteArray raw = QByteArray::fromStdString(req.target);
    const QByteArray path = logPath(readTarget(raw), raw);
    char tail[64];
    // The tail holds status and time, giving for example "GET <path> 200 3.41 ms", with the path
    // as logPath renders it.
    std::snprintf(tail, sizeof tail, " %d %.2f ms", res.status, ms);
    writeLog(req.method + ' ' + path.toStdString() + tail);
}

void DevServer::Impl::dispatch(const httplib::Request &req, httplib::Response &res)
{
    // refused() has let through only routes with a method they take
    const Target target = readTarget(QByteArray::fromStdString(req.target));
    const QStringList &args = target.params;
    switch (target.route) {
    case Route::Probe:
        sendText(res, 200, QStringLiteral("ZN4 Tributação - servidor de desenvolvimento"));
        return;
    case Route::Images:
        image(args, res);
        return;
    case Route::Version:
        version(args, res);
        return;
    case Route::Login:
        login(args, res);
        return;
    case Route::Account:
        // The account route is the only one with two methods: POST saves the body, GET and HEAD
        // read the account.
        if (req.method == "POST")
            saveAccount(req.body, res);
        else
            getAccount(args, res);
        return;
    case Route::Product:
        product(args, res);
        return;
    case Route::Catalogue:
        catalogue(args, res);
        return;
    case Route::Unknown:
        break;
    }
    // Reached only for Route::Unknown, which refused has already answered with 404.
    sendText(res, 404, QStringLiteral("ERRO(404) Recurso não encontrado."));
}

// Allows at most one mail per account address per wrongPasswordMailInterval. A refusal does not
// move the stored time, so with a 60 s interval, tries at 0 s, 30 s and 61 s mail at 0 s and 61 s,
// and the next window starts at 61 s.
bool DevServer::Impl::mayMailPassword(const QString &email)
{
    const auto now = Clock::now();
    std::lock_guard lock(mailMutex);
    const auto [it, first] = lastPasswordMail.try_emplace(email.toStdString(), now);
    if (first)
        return true;
    if (now - it->second < options.wrongPasswordMailInterval)
        return false;
    it->second = now;
    return true;
}

// {version text}/{e-mail}
void DevServer::Impl::version(const QStringList &args, httplib::Response &res)
{
    // Both parameters must be present, but neither is read; the answer is always
    // options.versionAnswer.
    if (args.size() != 2) {
        sendText(res, 400, QStringLiteral("ERRO(400) Parâmetros insuficientes."));
        return;
    }
    sendText(res, 200, options.versionAnswer);
}

// {e-mail}/{password}/{device}; the password is any text, "/" and "%" included
void DevServer::Impl::login(const QStringList &args, httplib::Response &res)
{
    // The device is parsed only to validate the request here; it is recorded only once the
    // password matches.
    qint64 device = 0;
    if (args.size() != 3 || !parseDevice(args.at(2), &device)) {
        sendText(res, 400, QStringLiteral("ERRO(400) Parâmetros inválidos."));
        return;
    }
    // The e-mail is trimmed and lower-cased before the lookup, while the password is compared
    // exactly as sent.
    const QString email = args.first().trimmed().toLower();
    const QString &password = args.at(1);
    const auto account = store->account(email);
    if (!account) {
        sendText(res, 404, QStringLiteral("ERRO(404) E-mail não cadastrado."));
        return;
    }
    // A wrong password mails the stored password to the account's own address, subject to
    // mayMailPassword; a failed send is only logged, and the client gets the same 404 either way.
    if (account->codigo != password) {
        if (!mayMailPassword(account->email)) {
            writeLog("zn4-devserver: wrong-password mail to " + account->email.toStdString()
                + " suppressed (one a minute at most)");
        } else {
            try {
                outbox.send(account->email, QStringLiteral("ZN4 Tributação - sua senha de acesso"),
                    QStringLiteral("Olá, %1.\n\nRecebemos uma tentativa de acesso com uma senha incorreta.\n"
                                   "Sua senha de acesso ao ZN4 Tributação é: %2\n\n"
                                   "Se não foi você, ignore esta mensagem.\n")
                        .arg(account->usuario, account->codigo));
            } catch (const std::exception &e) {
                writeLog(std::string("zn4-devserver: ") + e.what());
            }
        }
        sendText(res, 404, QStringLiteral("ERRO(404) Senha Inválida."));
        return;
    }
    // Recorded under the lower-cased e-mail that was used for the lookup.
    store->recordDevice(email, device);
    sendText(res, 200, QStringLiteral("ACESSO LIBERADO"));
}

// {e-mail}/{device}
void DevServer::Impl::getAccount(const QStringList &args, httplib::Response &res)
{
    qint64 device = 0;
    if (args.size() != 2 || !parseDevice(args.at(1), &device)) {
        sendText(res, 400, QStringLiteral("ERRO(400) Parâmetros inválidos."));
        return;
    }
    const auto a = store->account(args.at(0));
    if (!a) {
        sendText(res, 404, QStringLiteral("ERRO(404) E-mail não cadastrado."));
        return;
    }
    // The JSON key for usuario is "usuario_aparelho", and both picture fields go out with the
    // image base expanded for the bound port.
    QJsonObject o;
    o.insert(QLatin1String("programa"), a->programa);
    o.insert(QLatin1String("usuario_aparelho"), a->usuario);
    o.insert(QLatin1String("aparelho"), a->aparelho);
    o.insert(QLatin1String("email"), a->email);
    o.insert(QLatin1String("codigo"), a->codigo);
    o.insert(QLatin1String("empresa"), a->empresa);
    o.insert(QLatin1String("ramo"), a->ramo);
    o.insert(QLatin1String("regime"), a->regime);
    o.insert(QLatin1String("origem"), a->origem);
    o.insert(QLatin1String("celular"), a->celular);
    o.insert(QLatin1String("cep"), a->cep);
    o.insert(QLatin1String("propaganda"), a->propaganda);
    o.insert(QLatin1String("permissoes"), a->permissoes);
    o.insert(QLatin1String("foto1"), expand(a->foto1));
    o.insert(QLatin1String("foto2"), expand(a->foto2));
    sendJson(res, QJsonArray { o });
}

namespace {

    // The account form's fields from a request body, each trimmed and within its size, the
    // e-mail lower case and well formed; on a fault, the answer's text (status 400).
    QString readAccountFields(const std::string &body, QHash<QString, QString> &fields)
    {
        // A parse fault is answered with Qt's error text and the byte offset where parsing
        // stopped.
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
        if (error.error != QJsonParseError::NoError)
            return QStringLiteral("ERRO(400) JSON inválido: %1 (posição %2).")
                .arg(error.errorString())
                .arg(error.offset);
        if (!doc.isObject())
            return QStringLiteral("ERRO(400) JSON inválido: esperado um objeto com os dados do usuário.");
        const QJsonObject o = doc.object();
        struct Limit
        {
            const char *key;
            int size;
        };
        // Every listed key ends up in fields, so later value() lookups always find it. A missing
        // or null key becomes empty text, any other non-string value is refused, and sizes are
        // counted after trimming, in UTF-16 units.
        static const Limit limits[]
            = { { "email", 100 }, { "usuario", 40 }, { "licenca", 11 }, { "senha", 20 }, { "celular", 20 },
                  { "empresa", 60 }, { "ramo", 30 }, { "regime", 20 }, { "origem", 20 }, { "cep", 10 } };
        for (const Limit &l : limits) {
            const QJsonValue value = o.value(QLatin1String(l.key));
            if (!value.isUndefined() && !value.isNull() && !value.isString())
                return QStringLiteral("ERRO(400) Campo \"%1\" deve ser texto.").arg(QLatin1String(l.key));
            const QString text = value.toString().trimmed();
            if (text.size() > l.size)
                return QStringLiteral("ERRO(400) Campo \"%1\" com mais de %2 caracteres.")
                    .arg(QLatin1String(l.key))
                    .arg(l.size);
            fields.insert(QLatin1String(l.key), text);
        }
        const QString email = fields.value(QStringLiteral("email")).toLower();
        if (email.isEmpty())
            return QStringLiteral("ERRO(400) E-mail não informado.");
        if (!isEmailAddress(email))
            return QStringLiteral("ERRO(400) E-mail inválido.");
        fields.insert(QStringLiteral("email"), email);
        return {};
    }

    // The account the form describes (no password, no device code yet).
    Account accountFrom(const QHash<QString, QString> &v)
    {
        // licenca and senha are not copied here; saveAccount and createAccount deal with them.
        Account a;
        a.email = v.value(QStringLiteral("email"));
        a.usuario = v.value(QStringLiteral("usuario"));
        a.empresa = v.value(QStringLiteral("empresa"));
        a.ramo = v.value(QStringLiteral("ramo"));
        a.regime = v.value(QStringLiteral("regime"));
        a.origem = v.value(QStringLiteral("origem"));
        a.celular = v.value(QStringLiteral("celular"));
        a.cep = v.value(QStringLiteral("cep"));
        return a;
    }

} // namespace

void DevServer::Impl::saveAccount(const std::string &body, httplib::Response &res)
{
    QHash<QString, QString> v;
    if (const QString fault = readAccountFields(body, v); !fault.isEmpty()) {
        sendText(res, 400, fault);
        return;
    }
    Account a = accountFrom(v);
    qint64 device = 0;
    // A licenca that is empty or not a valid device number counts as not sent; it is not refused.
    const bool deviceSent = parseDevice(v.value(QStringLiteral("licenca")), &device);
    if (deviceSent)
        a.aparelho = device;
    const QString password = v.value(QStringLiteral("senha"));

    // For a known e-mail, the account is updated. An empty senha keeps the current password, and
    // updateAccount is told whether a new one was sent.
    if (const auto existing = store->account(a.email)) {
        if (!deviceSent)
            a.aparelho = existing->aparelho; // no device code sent: keep the one on record
        const bool changePassword = !password.isEmpty();
        if (changePassword)
            a.codigo = password;
        store->updateAccount(a, changePassword);
        sendText(res, 200, QStringLiteral("Usuário atualizado com sucesso."));
        return;
    }
    // For an unknown e-mail, a new account is created; senha from the form is not used there.
    createAccount(a, res);
}

// A new account always gets a password of the server's, sent by e-mail; the form has no
// password row when it creates an account.
void DevServer::Impl::createAccount(Account a, httplib::Response &res)
{
    // New accounts get a generated password, ads turned on and fixed permissions.
    a.codigo = generatePassword();
    a.programa = QStringLiteral("ZN4 Tributação");
    a.propaganda = 1;
    a.permissoes = QStringLiteral("01=N");
    a.foto1 = QLatin1String(kImagesPlaceholder) + QStringLiteral("JPG/");
    a.foto2 = QLatin1String(kImagesPlaceholder) + QStringLiteral("CATALOGO/");
    bool created = false;
    try {
        // insertAccount runs the mail callback; a throw from the send lands in the catch below.
        created = store->insertAccount(a, [&] {
            outbox.send(a.email, QStringLiteral("ZN4 Tributação - bem-vindo(a)"),
                QStringLiteral("Olá, %1.\n\nSua conta no ZN4 Tributação foi criada.\n"
                               "E-mail: %2\nSenha de acesso: %3\n\n"
                               "Você pode trocar a senha em Configurações, no próprio programa.\n")
                    .arg(a.usuario, a.email, a.codigo));
        });
    } catch (const std::exception &e) {
        // no mail means the user would never learn the password: the account is not kept
        writeLog(std::string("zn4-devserver: ") + e.what());
        sendText(res, 500,
            QStringLiteral("ERRO(500) Não foi possível enviar o e-mail com a senha. Tente novamente."));
        return;
    }
    if (!created) { // created by a concurrent request in the meantime
        // Passes false for the password, as saveAccount does when no password was sent, so this
        // request's unmailed generated password is not offered as a change.
        store->updateAccount(a, false);
        sendText(res, 200, QStringLiteral("Usuário atualizado com sucesso."));
        return;
    }
    sendText(res, 200,
        QStringLiteral("Usuário cadastrado com sucesso. A senha foi enviada para %1.").arg(a.email));
}

// One tax record for a product: the profile's own values plus the invoice values taken from the
// rule for this invoice code and the product's class.
QJsonObject DevServer::Impl::taxRecord(
    const Product &p, const Account &account, const InvoiceCode &code, bool shortCfop) const
{
    const Profile &f = p.profile;
    const InvoiceRules &rules = store->invoiceRules();
    // With no invoice type, "nota" is empty; with no rule, every invoice value is empty, apart
    // from the CSOSN lookup below.
    const InvoiceType *type = rules.typeFor(code);
    const InvoiceRule *rule = rules.ruleFor(code, f.classe);

    QString cfop, cst, aliq, reducao, icmsNota;
    if (rule) {
        // The product's own CFOP is used only when the product is marked propria and the rule has
        // one.
        cfop = (p.propria && !rule->cfopPropria.isEmpty()) ? rule->cfopPropria : rule->cfop;
        // A rule value of "P" means the product profile's value: for example, an aliqIcms of 18
        // gives "18,00".
        cst = rule->cst == QLatin1String("P") ? f.cst : rule->cst;
        aliq = rule->aliq == QLatin1String("P") ? rate(f.aliqIcms) : rule->aliq;
        reducao = rule->reducao == QLatin1String("P") ? f.reducao : rule->reducao;
        icmsNota = rule->icmsNota;
    }
    // A shop under the Simples Nacional writes CSOSN codes and highlights no ICMS on its invoices
    if (foldForSearch(account.regime).contains(QLatin1String("SIMPLES"))
        && code.direcao == QLatin1String("S")) {
        // The CSOSN replaces the CST only when the store maps one; otherwise the CST stays.
        const QString csosn = store->csosnFor(cst);
        if (!csosn.isEmpty())
            cst = csosn;
        aliq.clear();
        reducao.clear();
    }
    // Catalogue rows (shortCfop) carry the bare CFOP; product lookups carry "CFOP - description",
    // cut to 100 characters.
    QString cfopText = cfop;
    if (!shortCfop && !cfop.isEmpty())
        cfopText = limit(cfop + QStringLiteral(" - ") + store->cfopDescription(cfop), 100);

    QJsonObject o;
    // Text fields are cut to fixed sizes; the profile's own ICMS values go out next to the
    // invoice's "_nota" values.
    o.insert(QLatin1String("nota"), limit(type ? type->nome : QString(), 30));
    o.insert(QLatin1String("produto"), limit(p.produto, 70));
    o.insert(QLatin1String("barras"), p.barras);
    o.insert(QLatin1String("ncm"), p.ncm);
    o.insert(QLatin1String("cest"), p.cest);
    o.insert(QLatin1String("icms"), f.icms);
    o.insert(QLatin1String("aliq_icms"), f.aliqIcms);
    o.insert(QLatin1String("cst"), f.cst);
    o.insert(QLatin1String("reducao"), f.reducao);
    o.insert(QLatin1String("icms_nota"), limit(icmsNota, 10));
    o.insert(QLatin1String("cfop_nota"), cfopText);
    o.insert(QLatin1String("aliq_icms_nota"), aliq);
    o.insert(QLatin1String("cst_nota"), cst);
    o.insert(QLatin1String("reducao_nota"), reducao);
    o.insert(QLatin1String("aliq_pis"), f.aliqPis);
    o.insert(QLatin1String("aliq_cofins"), f.aliqCofins);
    o.insert(QLatin1String("cst_sai"), f.cstSai);
    o.insert(QLatin1String("cst_ent"), f.cstEnt);
    o.insert(QLatin1String("nat_rec"), f.natRec);
    o.insert(QLatin1String("desc_pis_cof"), limit(f.descPisCof, 70));
    return o;
}

// {e-mail}/{device}/{invoice type}/{search}: the search is a barcode, or a catalogue letter
// followed by a barcode (the detail window asks for the product of that catalogue)
void DevServer::Impl::product(const QStringList &args, httplib::Response &res)
{
    qint64 device = 0;
    if (args.size() != 4 || !parseDevice(args.at(1), &device)) {
        sendText(res, 400, QStringLiteral("ERRO(400) Parâmetros inválidos."));
        return;
    }
    const auto account = store->account(args.at(0));
    if (!account) {
        sendText(res, 404, QStringLiteral("ERRO(404) E-mail não cadastrado."));
        return;
    }
    // An unreadable invoice code is answered with at most 20 characters of it echoed back.
    const auto code = parseInvoiceCode(args.at(2));
    if (!code) {
        sendText(res, 400, QStringLiteral("ERRO(400) Tipo de nota inválido: %1").arg(limit(args.at(2), 20)));
        return;
    }
    // A leading letter picks the catalogue: "h7891234567890" searches barcode "7891234567890" in
    // catalogue "H", while an all-digit search leaves the catalogue empty.
    QString search = args.at(3).trimmed().toUpper();
    QString grupo;
    if (!search.isEmpty() && search.at(0) >= QLatin1Char('A') && search.at(0) <= QLatin1Char('Z')) {
        grupo = search.left(1);
        search = search.mid(1);
    }
    const auto p = store->productByBarcode(search, grupo);
    if (!p) {
        sendText(res, 200, QLatin1String(kNoRecord));
        return;
    }
    // Product lookups get the full CFOP text.
    QJsonObject o = taxRecord(*p, *account, *code, false);
    QString adName;
    int adTime = 0;
    // An advert is looked up only when the account accepts ads and the product names one;
    // otherwise the name is empty and the time 0, but both fields are always sent.
    if (account->propaganda != 0 && !p->propaganda.isEmpty()) {
        if (const auto ad = store->advert(p->propaganda)) {
            adName = ad->nome;
            adTime = ad->tempo;
        }
    }
    o.insert(QLatin1String("propaganda_img"), adName);
    o.insert(QLatin1String("propaganda_tempo"), adTime);
    sendJson(res, QJsonArray { o });
}

// {e-mail}/{device}/{page}/{catalogue letter}/{search}; the search may be empty
void DevServer::Impl::catalogue(const QStringList &args, httplib::Response &res)
{
    qint64 device = 0;
    if (args.size() != 5 || !parseDevice(args.at(1), &device)) {
        sendText(res, 400, QStringLiteral("ERRO(400) Parâmetros inválidos."));
        return;
    }
    const auto account = store->account(args.at(0));
    if (!account) {
        sendText(res, 404, QStringLiteral("ERRO(404) E-mail não cadastrado."));
        return;
    }
    // The page must be 1 to 6 digits and at least 1: "0", "abc" and "1234567" all get 400.
    static const QRegularExpression pageRe(QStringLiteral("^[0-9]{1,6}$"));
    const int page = pageRe.match(args.at(2)).hasMatch() ? args.at(2).toInt() : 0;
    if (page < 1) {
        sendText(res, 400, QStringLiteral("ERRO(400) Página inválida: %1").arg(limit(args.at(2), 20)));
        return;
    }
    // Only catalogues A, H and P are taken, after trimming and upper-casing.
    const QString grupo = args.at(3).trimmed().toUpper();
    if (grupo != QLatin1String("A") && grupo != QLatin1String("H") && grupo != QLatin1String("P")) {
        sendText(res, 400, QStringLiteral("ERRO(400) Catálogo inválido: %1").arg(limit(args.at(3), 20)));
        return;
    }
    // The search is folded, split on spaces with empty parts skipped, and cut to kMaxSearchWords
    // words; an empty search gives an empty word list.
    const QString folded = foldForSearch(args.at(4));
    QStringList words = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words = words.mid(0, kMaxSearchWords);
    const QList<Product> items = store->catalogue(grupo, words, page, kPageSize);
    if (items.isEmpty()) {
        sendText(res, 200, QLatin1String(kNoRecord));
        return;
    }
    // catalogue items carry the data of a counter sale (the column reads "ICMS Saída")
    const InvoiceCode sale { QStringLiteral("S"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("0000") };
    QJsonArray array;
    for (const Product &p : items)
        array.append(taxRecord(p, *account, sale, true));
    sendJson(res, array);
}

void DevServer::Impl::image(const QStringList &seg, httplib::Response &res)
{
    // refuse anything that could leave the store: empty, "." or ".." parts (an absolute path
    // arrives as an empty first part), backslashes, drive letters and control characters
    if (seg.isEmpty()) {
        sendText(res, 404, QStringLiteral("ERRO(404) Imagem não encontrada."));
        return;
    }
    // Each path part is checked on its own before the parts are joined.
    for (const QString &part : seg) {
        bool bad = part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.contains(QLatin1Char('\\')) || part.contains(QLatin1Char(':'))
            || part.contains(QLatin1Char('/'));
        for (const QChar c : part)
            bad = bad || c.unicode() < 32;
        if (bad) {
            sendText(res, 400, QStringLiteral("ERRO(400) Caminho de imagem inválido."));
            return;
        }
    }
    const QString rel = seg.join(QLatin1Char('/'));
    const QString lower = rel.toLower();
    // The content type comes from the extension in any case, such as ".PNG" or ".jpeg"; any other
    // extension goes out as application/octet-stream.
    const char *type = lower.endsWith(QLatin1String(".png"))                                ? "image/png"
        : (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))) ? "image/jpeg"
        : lower.endsWith(QLatin1String(".svg"))                                             ? "image/svg+xml"
                                                : "application/octet-stream";
    const QDir root(options.imagesDir);
    const QString path = root.filePath(rel);

    auto serveFile = [&](const QString &file) {
        const QFileInfo info(file);
        // The canonical root is empty when the directory does not exist. The file must resolve
        // below root plus "/", so a symbolic link leading out, or a sibling such as "imagens2",
        // does not match.
        const QString canonicalRoot = QFileInfo(options.imagesDir).canonicalFilePath();
        if (!info.isFile() || canonicalRoot.isEmpty()
            || !info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/')))
            return false;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = f.readAll();
        res.status = 200;
        res.set_content(data.constData(), size_t(data.size()), type);
        return true;
    };
    // A file already on disk is sent as it is, without redrawing.
    if (serveFile(path))
        return;

    // not drawn yet: draw the pictures the store knows about and keep them on disk
    QByteArray data;
    // Drawn only for JPG/ or CATALOGO/<barcode>.jpg, at width 320 or 160. The product must have a
    // photo and exactly this barcode.
    if (seg.size() == 2 && (seg.at(0) == QLatin1String("JPG") || seg.at(0) == QLatin1String("CATALOGO"))
        && seg.at(1).endsWith(QLatin1String(".jpg"))) {
        const QString barcode = seg.at(1).chopped(4);
        const auto p = store->productByBarcode(barcode, QString());
        if (p && p->foto && p->barras == barcode) {
            std::lock_guard lock(pictureMutex);
            data = drawProductPhoto(*p, seg.at(0) == QLatin1String("JPG") ? 320 : 160);
        }
    } else if (seg.size() == 2 && seg.at(0) == QLatin1String("ZN4_PROPAGANDA_REZOVA")
        && seg.at(1).endsWith(QLatin1String(".png"))) {
        if (const auto ad = store->advert(seg.at(1).chopped(4))) {
            std::lock_guard lock(pictureMutex);
            data = drawAdvert(*ad);
        }
    }
    if (data.isEmpty()) {
        sendText(res, 404, QStringLiteral("ERRO(404) Imagem não encontrada."));
        return;
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves no partial picture. The
    // drawn data is sent even when saving fails, and a later request reads the saved copy.
    if (QDir().mkpath(QFileInfo(path).absolutePath())) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
            file.commit();
    }
    res.status = 200;
    res.set_content(data.constData(), size_t(data.size()), type);
}

DevServer::DevServer(const ServerOptions &options)
    : d(std::make_unique<Impl>(options))
{
}

// Stopping here joins any listen thread before the Impl is destroyed.
DevServer::~DevServer()
{
    stop();
}

// Port 0 asks for any free port. A failure or a result of 0 or less throws; the bound port is
// stored because allowedHost and imageBase depend on it, so bind must come before listen or run.
int DevServer::bind(int port)
{
    const int bound = port == 0 ? d->http.bind_to_any_port("127.0.0.1")
                                : (d->http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    d->http.raiseBacklog();
    d->port = bound;
    return bound;
}

void DevServer::listen()
{
    // Serves on a background thread and polls every millisecond, for up to 5 seconds, until the
    // server runs; on a timeout it stops the server, joining the thread, and throws.
    d->thread = std::thread([this] { d->http.listen_after_bind(); });
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!d->http.is_running()) {
        if (Clock::now() > deadline) {
            stop();
            throw std::runtime_error("the server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Serves on the calling thread and returns only once the server stops.
void DevServer::run()
{
    d->http.listen_after_bind();
}

void DevServer::stop()
{
    // Stops the server first, so that the listen thread can end and be joined.
    d->http.stop();
    if (d->thread.joinable())
        d->thread.join();
    d->http.halt();
}

int DevServer::port() const
{
    return d->port;
}

QString DevServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

// The reference is valid for as long as this DevServer lives.
Store &DevServer::store()
{
    return *d->store;
}

} // namespace zn4dev

/*
 * Wraps a cpp-httplib server that runs on its own thread behind a script of routes. Each request
 * passes through Private::answer. Under the mutex it converts and records the request and picks
 * the matching route, then it runs the handler outside the lock and writes the Reply back. on and
 * setReply edit the routes from the test's thread, and requests, requestsTo and clearRequests read
 * or empty the record under the same mutex. The destructor calls stop, which joins the server
 * thread before Private goes away.
 */
#include "ScriptedServer.h"

#include "TFDM.h"

#include <QMutex>
#include <QMutexLocker>

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

struct Route
{
    QString method;
    QString prefix;
    ScriptedServer::Handler handler;
};

QString decodeSegment(const QByteArray &raw)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

QByteArray pathOf(const QByteArray &target)
{
    // Only the first '?' splits; without one, the whole target is the path.
    const int q = target.indexOf('?');
    return q >= 0 ? target.left(q) : target;
}

} // namespace

QStringList ScriptedServer::Request::segmentsAfter(const QString &pathPrefix) const
{
    // Skipping empty parts makes "/api/trib/login" count as 3, so the result starts at the fourth
    // segment. The prefix's text is never compared with the segments themselves.
    const QStringList prefix = pathPrefix.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.mid(prefix.size());
}

QByteArray ScriptedServer::Request::rawAfter(const QString &pathPrefix) const
{
    const QByteArray prefix = pathPrefix.toUtf8();
    const QByteArray raw = pathOf(rawTarget);
    // The prefix is compared against the still-encoded path, so a prefix holding characters that
    // arrived percent-encoded does not match, and the result is empty.
    return raw.startsWith(prefix) ? raw.mid(prefix.size()) : QByteArray();
}

struct ScriptedServer::Private
{
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable QMutex mutex;
    QList<Route> routes;
    QList<Request> requests;
    int probeStatus = 200;
    bool stopped = false;

    void answer(const httplib::Request &raw, httplib::Response &res)
    {
        Request req;
        req.method = QString::fromStdString(raw.method);
        req.rawTarget = QByteArray::fromStdString(raw.target);
        const QByteArray rawPath = pathOf(req.rawTarget);
        req.path = decodeSegment(rawPath);
        // The raw path is split before decoding, so "%2F" stays inside one segment. Part 0, the
        // empty text before the leading slash, is skipped.
        const QList<QByteArray> parts = rawPath.split('/');
        for (qsizetype i = 1; i < parts.size(); ++i)
            req.segments.append(decodeSegment(parts.at(i)));
        for (const auto &[name, value] : raw.headers)
            req.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
        req.body = QByteArray::fromStdString(raw.body);
        req.clientPort = raw.remote_port;

        Handler handler;
        int probe = 200;
        {
            QMutexLocker lock(&mutex);
            // Each request is recorded before matching, unscripted ones included.
            requests.append(req);
            qsizetype best = -1;
            bool bestExact = false;
            for (const Route &route : std::as_const(routes)) {
                const bool exact = route.method.compare(req.method, Qt::CaseInsensitive) == 0;
                if (!exact && route.method != QLatin1String("*"))
                    continue;
                if (!req.path.startsWith(route.prefix))
                    continue;
                // The longest prefix wins, and at equal length an exact method beats "*". For GET
                // /api/trib/x, the routes "* /api" and "GET /api/trib" give 4 against 9, so the
                // second wins. best starts at -1, so an empty prefix still matches.
                if (route.prefix.size() > best || (route.prefix.size() == best && exact && !bestExact)) {
                    best = route.prefix.size();
                    bestExact = exact;
                    handler = route.handler;
                }
            }
            // The probe status is copied under the lock, so answering, delay included, holds no
            // lock.
            probe = probeStatus;
        }

        Reply reply;
        // The handler runs after the lock is released, so it can call requests() or setReply on
        // this server.
        if (handler) {
            reply = handler(req);
        } else if (req.method == QLatin1String("HEAD") && req.path == QLatin1String("/")) {
            reply.status = probe;
        } else {
            reply.status = 404;
            reply.body = "not scripted";
        }
        if (reply.delayMs > 0) // the script's slow server: the suite times its client
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));

        res.status = reply.status;
        for (const auto &[name, value] : std::as_const(reply.headers))
            res.set_header(name.toStdString(), value.toStdString());
        // When both body and content type are empty, no content is set, so a status-only reply
        // carries no Content-Type.
        if (!reply.body.isEmpty() || !reply.contentType.isEmpty())
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
};

ScriptedServer::ScriptedServer(Connections connections)
    : d(std::make_unique<Private>())
{
    auto handle = [this](const httplib::Request &req, httplib::Response &res) {
        d->answer(req, res);
        // The server compresses text answers on its own when the client offers gzip; the
        // script decides the encoding, so the offer is dropped here.
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
    };
    d->server.set_tcp_nodelay(true);
    d->server.set_keep_alive_timeout(1);
    // CloseEach allows one request per connection, so no idle keep-alive connection holds up
    // stop().
    d->server.set_keep_alive_max_count(connections == Connections::KeepAlive ? 20 : 1);
    d->server.Get(".*", handle);
    d->server.Post(".*", handle);
    d->server.Put(".*", handle);
    d->server.Delete(".*", handle);
    d->server.Patch(".*", handle);
    d->server.Options(".*", handle);
    // bind_to_any_port picks a free port and returns it, so port() is known before the thread
    // starts listening.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running()) // the library tells no other way that it listens
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer()
{
    stop();
}

void ScriptedServer::stop()
{
    // A second call, such as the destructor's after an explicit stop, returns at once.
    if (d->stopped)
        return;
    d->stopped = true;
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

int ScriptedServer::port() const
{
    return d->port;
}

QString ScriptedServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void ScriptedServer::on(const QString &method, const QString &pathPrefix, Handler handler)
{
    QMutexLocker lock(&d->mutex);
    // A new script for the same method and prefix replaces the old one.
    for (Route &route : d->routes) {
        // Methods compare without regard to case and are stored upper-cased; the prefix must match
        // exactly.
        if (route.method.compare(method, Qt::CaseInsensitive) == 0 && route.prefix == pathPrefix) {
            route.handler = std::move(handler);
            return;
        }
    }
    d->routes.append({ method.toUpper(), pathPrefix, std::move(handler) });
}

void ScriptedServer::setReply(const QString &method, const QString &pathPrefix, const Reply &reply)
{
    // The reply is copied into the lambda, so every matching request gets the same fixed Reply.
    on(method, pathPrefix, [reply](const Request &) { return reply; });
}

void ScriptedServer::setProbeStatus(int status)
{
    QMutexLocker lock(&d->mutex);
    d->probeStatus = status;
}

QList<ScriptedServer::Request> ScriptedServer::requests() const
{
    // A list of its own, copied under the lock: a shared one would be detached on the test's
    // thread while the server's thread appends to it.
    return requestsTo(QString());
}

QList<ScriptedServer::Request> ScriptedServer::requestsTo(const QString &pathPrefix) const
{
    QMutexLocker lock(&d->mutex);
    QList<Request> out;
    for (const Request &r : std::as_const(d->requests)) {
        // An empty prefix matches every path, which is how requests() returns the whole record.
        if (r.path.startsWith(pathPrefix))
            out.append(r);
    }
    return out;
}

void ScriptedServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
}

void pointFdmAt(TFDM *fdm, const ScriptedServer &server)
{
    fdm->setServidor(QStringLiteral("127.0.0.1"), server.port());
    fdm->setProbeUrl(server.baseUrl() + QLatin1Char('/'));
    fdm->setImageBaseUrl(server.baseUrl() + QStringLiteral("/imagens/"));
    fdm->setWaitMs(0);
}

// The development server run on a user's own computer, attacked from that computer: route
// spellings that would skip the credentials, requests a web page could make (foreign Host or
// Origin, text bodies), ambiguous framing, idle and slow connections, overlapping ranges,
// what the log and the files on disk reveal, and how often a wrong password sends mail.
#include "Avisos.h"
#include "DevServer.h"
#include "Routes.h"
#include "Store.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace zn4dev;

namespace {

const QByteArray kAuth = "Authorization: Basic " + QByteArray("admin:tulipwren").toBase64() + "\r\n";
const QString kDemo = QStringLiteral("demo@zn4.com.br");
const QString kDemoPassword = QStringLiteral("zn4demo");
const QByteArray kTakeOver = R"({"email":"demo@zn4.com.br","senha":"tomada"})";

struct RawAnswer
{
    int status = 0; // 0: no answer
    QByteArray head;
    QByteArray body;
    bool hasHeader(const QByteArray &prefix) const
    {
        return head.toLower().contains("\r\n" + prefix.toLower());
    }
};

// Connects to the server, from another loopback address when `from` is given (every
// 127.x.y.z is this computer): a peer of its own as far as the server can tell.
int connectTo(int port, const char *from = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in source {};
    source.sin_family = AF_INET;
    if (from
        && (::inet_pton(AF_INET, from, &source.sin_addr) != 1
            || ::bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0)) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Waits up to `ms` for the peer to close `fd` (reading whatever it sent first).
bool closedWithin(int fd, int ms)
{
    QElapsedTimer t;
    t.start();
    char buf[4096];
    while (t.elapsed() < ms) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, int(ms - t.elapsed())) <= 0)
            return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

// Sends `request` as it is and reads the answer until the server closes the connection.
RawAnswer exchange(int port, const QByteArray &request)
{
    RawAnswer a;
    const int fd = connectTo(port);
    if (fd < 0)
        return a;
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QByteArray all;
    char buf[16384];
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 500) < 0)
            break;
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        all.append(buf, n);
    }
    ::close(fd);
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || end < 0)
        return a;
    a.status = all.mid(9, 3).toInt();
    a.head = all.left(end + 2);
    a.body = all.mid(end + 4);
    return a;
}

} // namespace

class TestDevServerSafety : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    mutable std::mutex m_logMutex;
    QStringList m_log;

    int port() const { return m_server->port(); }
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port()); }
    QString outboxDir() const { return m_dir.filePath(QStringLiteral("outbox")); }
    QStringList mailsTo(const QString &email) const
    {
        return QDir(outboxDir())
            .entryList({ QLatin1Char('*') + email + QStringLiteral("_*.eml") }, QDir::Files);
    }
    QStringList log() const
    {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }
    void clearLog()
    {
        std::lock_guard lock(m_logMutex);
        m_log.clear();
    }

    // A request as a browser or a script could write it; `host` empty sends no Host header.
    static QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &host,
        const QByteArray &headers = {}, const QByteArray &body = {})
    {
        QByteArray r = method + ' ' + target + " HTTP/1.1\r\n";
        if (!host.isEmpty())
            r += "Host: " + host + "\r\n";
        r += headers;
        if (!body.isEmpty() || method == "POST")
            r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return r + "Connection: close\r\n\r\n" + body;
    }

    QString photoTarget() const
    {
        for (const Product &p : m_server->store().allProducts())
            if (p.foto)
                return QStringLiteral("/imagens/JPG/%1.jpg").arg(p.barras);
        return QString();
    }

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The slow clients and the server's side of them share this process's descriptors.
        rlimit files {};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 4096) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        ServerOptions o;
        o.dbPath = m_dir.filePath(QStringLiteral("db/dev.sqlite"));
        o.outboxDir = outboxDir();
        o.logSink = [this](const std::string &line) {
            std::lock_guard lock(m_logMutex);
            m_log.append(QString::fromStdString(line));
        };
        m_server = std::make_unique<DevServer>(o);
        QVERIFY(m_server->bind(0) > 0);
        m_server->listen();
    }

    void cleanupTestCase() { m_server.reset(); }

    // Each attack is refused with its status; none reads or changes the account, and no
    // answer invites a web page to read it (no CORS header).
    void attacks_data()
    {
        QTest::addColumn<QByteArray>("raw"); // "{host}" and "{port}" are filled in
        QTest::addColumn<int>("status");

        const QByteArray read = "/api/trib/usuario/demo@zn4.com.br/402";
        const QByteArray json = "Content-Type: application/json\r\n";
        auto get = [](const QByteArray &target, const QByteArray &headers = kAuth) {
            return request("GET", target, "{host}", headers);
        };
        auto post
            = [](const QByteArray &target, const QByteArray &headers, const QByteArray &host = "{host}") {
                  return request("POST", target, host, headers, kTakeOver);
              };
        // spellings of the API that must not skip the credentials
        QTest::newRow("%61pi read, no credentials")
            << get("/%61pi/trib/usuario/demo@zn4.com.br/402", {}) << 401;
        QTest::newRow("%61pi save, no credentials") << post("/%61pi/trib/usuario", json) << 401;
        QTest::newRow("encoded route name") << get("/api/trib/%75suario/demo@zn4.com.br/402", {}) << 401;
        QTest::newRow("/./api") << get("/./api/trib/usuario/demo@zn4.com.br/402", {}) << 401;
        QTest::newRow("dot-dot into the api")
            << get("/imagens/../api/trib/usuario/demo@zn4.com.br/402", {}) << 401;
        QTest::newRow("dot-dot above the root") << post("/../api/trib/usuario", json) << 401;
        QTest::newRow("query after the route") << get("/api/trib/usuario/demo@zn4.com.br/402?x=/", {}) << 401;
        // spellings that are no route at all, with or without credentials
        QTest::newRow("%2F inside the prefix") << get("/api%2Ftrib/usuario/demo@zn4.com.br/402") << 404;
        QTest::newRow("%2F for every slash") << get("%2Fapi%2Ftrib%2Fusuario%2Fdemo@zn4.com.br%2F402") << 400;
        QTest::newRow("//api") << get("//api/trib/usuario/demo@zn4.com.br/402") << 404;
        QTest::newRow("//api save") << post("//api/trib/usuario", json) << 404;
        QTest::newRow("/api//trib") << get("/api//trib/usuario/demo@zn4.com.br/402") << 404;
        QTest::newRow("encoded dot segment") << get("/%2E/api/trib/usuario/demo@zn4.com.br/402") << 404;
        QTest::newRow("upper case API") << get("/API/trib/usuario/demo@zn4.com.br/402") << 404;
        QTest::newRow("upper case route") << get("/api/trib/USUARIO/demo@zn4.com.br/402") << 404;
        QTest::newRow("upper case save") << post("/Api/trib/usuario", json) << 404;
        QTest::newRow("unknown route under the api") << get("/api/trib/nada") << 404;
        // targets that are not a path
        QTest::newRow("absolute-form") << get("http://{host}/api/trib/usuario/demo@zn4.com.br/402") << 400;
        QTest::newRow("absolute-form save") << post("http://{host}/api/trib/usuario", kAuth + json) << 400;
        QTest::newRow("asterisk OPTIONS") << request("OPTIONS", "*", "{host}") << 400;
        QTest::newRow("asterisk GET") << get("*") << 400;
        QTest::newRow("authority-form CONNECT") << request("CONNECT", "{host}", "{host}") << 400;
        // a name pointed at 127.0.0.1 (DNS rebinding) or another port
        QTest::newRow("foreign Host reads") << request("GET", read, "evil.example:{port}", kAuth) << 403;
        QTest::newRow("foreign Host saves")
            << post("/api/trib/usuario", kAuth + json, "evil.example:{port}") << 403;
        QTest::newRow("Host without port") << request("GET", read, "127.0.0.1", kAuth) << 403;
        QTest::newRow("Host of another port") << request("GET", read, "127.0.0.1:1", kAuth) << 403;
        QTest::newRow("Host that ends like ours") << request("GET", read, "x127.0.0.1:{port}", kAuth) << 403;
        QTest::newRow("Host as subdomain")
            << request("GET", read, "localhost.evil.example:{port}", kAuth) << 403;
        QTest::newRow("no Host") << request("GET", read, {}, kAuth) << 403;
        QTest::newRow("two Hosts") << request("GET", read, "{host}", "Host: evil.example\r\n" + kAuth) << 403;
        QTest::newRow("foreign Host, probe") << request("GET", "/", "evil.example") << 403;
        // a page that posts here
        QTest::newRow("foreign Origin saves")
            << post("/api/trib/usuario", kAuth + json + "Origin: http://evil.example\r\n") << 403;
        QTest::newRow("null Origin") << post("/api/trib/usuario", kAuth + json + "Origin: null\r\n") << 403;
        QTest::newRow("our host over https")
            << post("/api/trib/usuario", kAuth + json + "Origin: https://{host}\r\n") << 403;
        QTest::newRow("Origin on another port")
            << post("/api/trib/usuario", kAuth + json + "Origin: http://localhost:1\r\n") << 403;
        QTest::newRow("Origin that begins like ours")
            << post("/api/trib/usuario", kAuth + json + "Origin: http://{host}.evil.example\r\n") << 403;
        QTest::newRow("foreign Origin reads") << get(read, kAuth + "Origin: http://evil.example\r\n") << 403;
        QTest::newRow("all of a web page at once") << post("/%61pi/trib/usuario",
            "Content-Type: text/plain\r\nOrigin: http://evil.example\r\n", "evil.example:{port}")
                                                   << 403;
        // bodies a form or a plain fetch can send without a preflight
        QTest::newRow("text/plain body")
            << post("/api/trib/usuario", kAuth + "Content-Type: text/plain\r\n") << 415;
        QTest::newRow("form body") << post(
            "/api/trib/usuario", kAuth + "Content-Type: application/x-www-form-urlencoded\r\n")
                                   << 415;
        QTest::newRow("multipart body")
            << post("/api/trib/usuario", kAuth + "Content-Type: multipart/form-data; boundary=x\r\n") << 415;
        QTest::newRow("no Content-Type") << post("/api/trib/usuario", kAuth) << 415;
        QTest::newRow("json only as a parameter")
            << post("/api/trib/usuario", kAuth + "Content-Type: text/plain; x=application/json\r\n") << 415;
        // methods
        QTest::newRow("preflight") << request("OPTIONS", "/api/trib/usuario", "{host}",
            "Origin: http://{host}\r\nAccess-Control-Request-Method: POST\r\n")
                                   << 401;
        QTest::newRow("OPTIONS with credentials")
            << request("OPTIONS", "/api/trib/usuario", "{host}", kAuth) << 405;
        QTest::newRow("PUT") << request("PUT", "/api/trib/usuario", "{host}", kAuth + json, kTakeOver) << 405;
        QTest::newRow("POST to a read route") << post(read, kAuth + json) << 405;
        QTest::newRow("wrong credentials")
            << get(read, "Authorization: Basic " + QByteArray("admin:x").toBase64() + "\r\n") << 401;
        QTest::newRow("credentials twice")
            << get(read, kAuth + "Authorization: Basic " + QByteArray("admin:x").toBase64() + "\r\n") << 401;
        // framing that two readers could read two ways (request smuggling), and bodies refused
        // before they are sent
        const QByteArray save = "POST /api/trib/usuario HTTP/1.1\r\nHost: {host}\r\n" + kAuth + json;
        QTest::newRow("two different Content-Length")
            << save + "Content-Length: 45\r\nContent-Length: 4\r\n\r\n" + kTakeOver << 400;
        QTest::newRow("Content-Length with chunked")
            << save + "Content-Length: 45\r\nTransfer-Encoding: chunked\r\n\r\n" + kTakeOver << 400;
        QTest::newRow("chunked, no length") << save + "Transfer-Encoding: chunked\r\n\r\n2d\r\n" + kTakeOver
                + "\r\n0\r\n\r\n" << 411;
        QTest::newRow("Content-Length not a number")
            << save + "Content-Length: +45\r\n\r\n" + kTakeOver << 400;
        QTest::newRow("header line ending in LF alone")
            << save + "Content-Length: 45\nX: y\r\n\r\n" + kTakeOver << 400;
        QTest::newRow("folded header line") << save + "Content-Length: 45\r\n x\r\n\r\n" + kTakeOver << 400;
        QTest::newRow("2 MiB body announced, waiting for 100 Continue")
            << save + "Content-Length: 2097152\r\nExpect: 100-continue\r\n\r\n"
            << 413;
        QTest::newRow("head over 64 KiB")
            << get(read, kAuth + "X: " + QByteArray(70000, 'a') + "\r\n") << 431;
    }
    void attacks()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        raw.replace("{host}", host()).replace("{port}", QByteArray::number(port()));
        const RawAnswer a = exchange(port(), raw);
        QCOMPARE(a.status, status);
        QVERIFY2(a.body.startsWith("ERRO("), a.body.constData());
        QVERIFY(!a.body.contains(kDemoPassword.toUtf8()));
        QVERIFY2(!a.hasHeader("access-control-"), a.head.constData());
        QCOMPARE(m_server->store().account(kDemo)->codigo, kDemoPassword);
    }

    // The same routes reached the ways the program and a developer's tools reach them.
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        const QByteArray read = "/api/trib/usuario/demo@zn4.com.br/402";
        QTest::newRow("plain") << request("GET", read, "{host}", kAuth) << 200;
        QTest::newRow("%61pi with credentials")
            << request("GET", "/%61pi/trib/usuario/demo@zn4.com.br/402", "{host}", kAuth) << 200;
        QTest::newRow("localhost") << request("GET", read, "localhost:{port}", kAuth) << 200;
        QTest::newRow("LOCALHOST") << request("GET", read, "LOCALHOST:{port}", kAuth) << 200;
        QTest::newRow("[::1]") << request("GET", read, "[::1]:{port}", kAuth) << 200;
        QTest::newRow("own Origin") << request(
            "GET", read, "{host}", kAuth + "Origin: http://localhost:{port}\r\n")
                                    << 200;
        const QByteArray same = R"({"email":"demo@zn4.com.br"})";
        QTest::newRow("save, json with charset") << request("POST", "/api/trib/usuario", "{host}",
            kAuth + "Content-Type: application/json; charset=utf-8\r\nOrigin: http://{host}\r\n", same)
                                                 << 200;
        QTest::newRow("save, JSON in capitals") << request(
            "POST", "/api/trib/usuario", "{host}", kAuth + "Content-Type: Application/JSON\r\n", same)
                                                << 200;
        QTest::newRow("probe HEAD") << request("HEAD", "/", "{host}") << 200;
        QTest::newRow("save, body sent with Expect: 100-continue") << request("POST", "/api/trib/usuario",
            "{host}", kAuth + "Content-Type: application/json\r\nExpect: 100-continue\r\n", same)
                                                                   << 200;
    }
    void accepted()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        raw.replace("{host}", host()).replace("{port}", QByteArray::number(port()));
        const RawAnswer a = exchange(port(), raw);
        QCOMPARE(a.status, status);
        QVERIFY(!a.hasHeader("access-control-"));
    }

    // Answers are never partial: whatever the Range header asks, the whole picture comes
    // back once.
    void ranges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QByteArray hundred = "bytes=0-";
        for (int i = 1; i < 100; ++i)
            hundred += ",0-";
        QTest::newRow("100 overlapping ranges") << hundred;
        QTest::newRow("two ranges") << QByteArray("bytes=0-9,10-19");
        QTest::newRow("one range") << QByteArray("bytes=0-9");
        QTest::newRow("past the end") << QByteArray("bytes=0-99999999");
        QTest::newRow("suffix") << QByteArray("bytes=-5");
    }
    void ranges()
    {
        QFETCH(QByteArray, range);
        const QString target = photoTarget();
        QVERIFY(!target.isEmpty());
        const RawAnswer whole = exchange(port(), request("GET", target.toUtf8(), host()));
        QCOMPARE(whole.status, 200);
        const RawAnswer a
            = exchange(port(), request("GET", target.toUtf8(), host(), "Range: " + range + "\r\n"));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, whole.body);
        QVERIFY(!a.hasHeader("content-range"));
    }

    // Idle connections, silent or stuck half way through their request line, neither keep a
    // request waiting nor stay open for long.
    void idleConnections()
    {
        std::vector<int> idle;
        for (int i = 0; i < 200; ++i) {
            const int fd = connectTo(port());
            QVERIFY(fd >= 0);
            if (i % 2)
                ::send(fd, "GET /api/trib/versao/", 21, MSG_NOSIGNAL);
            idle.push_back(fd);
        }
        // The server takes them on its own thread and shows no count of them: a short pause
        // lets it take them all before the timed requests below.
        QTest::qWait(300);

        httplib::Client cli("127.0.0.1", port());
        cli.set_basic_auth("admin", "tulipwren");
        double worst = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            auto r = cli.Get("/api/trib/versao/x/demo@zn4.com.br");
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            QVERIFY(r && r->status == 200);
        }
        qInfo("with 200 idle connections open, the slowest of 5 requests took %.1f ms", worst);
        QVERIFY(worst < 100);

        // the server closes them itself: the silent ones after the keep-alive time-out, the
        // stuck ones after the read time-out
        QElapsedTimer t;
        t.start();
        int closed = 0;
        for (int fd : idle) {
            closed += closedWithin(fd, int(std::max<qint64>(0, 9000 - t.elapsed())));
            ::close(fd);
        }
        qInfo("the server closed %d of 200 idle connections within %lld ms", closed, t.elapsed());
        QCOMPARE(closed, 200);
    }

    // A thousand clients that drip their requests a byte at a time hold no worker: a normal
    // request still answers at once.
    void slowClientsStarveNothing()
    {
        constexpr int kSlow = 1000;
        std::vector<int> slow;
        std::atomic<int> connected { 0 };
        std::atomic<bool> dripping { true };
        // Each client sends a byte of its head every 250 ms, from its first moment on.
        std::thread drip([&] {
            const QByteArray head = "GET /api/trib/versao/x/y HTTP/1.1\r\nHost: " + host() + "\r\n";
            for (qsizetype at = 0; dripping; at = (at + 1) % head.size()) {
                for (int i = 0; i < 100 && slow.size() < size_t(kSlow); ++i) {
                    // spread over addresses, each under the cap of connections per address
                    const QByteArray from = "127.0.0." + QByteArray::number(2 + slow.size() % 8);
                    const int fd = connectTo(port(), from.constData());
                    if (fd >= 0)
                        slow.push_back(fd);
                }
                connected = int(slow.size());
                for (int fd : slow)
                    ::send(fd, head.constData() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
        struct Ends // however the test ends
        {
            std::atomic<bool> &dripping;
            std::thread &drip;
            std::vector<int> &slow;
            ~Ends()
            {
                dripping = false;
                drip.join();
                for (int fd : slow)
                    ::close(fd);
            }
        } ends { dripping, drip, slow };
        QTRY_VERIFY_WITH_TIMEOUT(connected == kSlow, 60000);
        QTest::qWait(500); // the last of them have dripped too

        httplib::Client cli("127.0.0.1", port());
        cli.set_basic_auth("admin", "tulipwren");
        cli.set_connection_timeout(5);
        cli.set_read_timeout(2);
        double worst = 0;
        bool allAnswered = true;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer t;
            t.start();
            auto r = cli.Get("/api/trib/versao/x/demo@zn4.com.br");
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            allAnswered = allAnswered && r && r->status == 200;
            QTest::qWait(100); // the requests spread over the drip's rounds, not all inside one
        }
        qInfo("with %d clients dripping, the slowest of 10 requests took %.1f ms", kSlow, worst);
        QVERIFY(allAnswered);
        QVERIFY(worst < 100);
    }

    // A request head and a body each have a whole deadline: bytes that keep coming, each well
    // within the time allowed between two, do not keep the connection open past it.
    void wholeDeadlines_data()
    {
        QTest::addColumn<QByteArray>("start"); // sent at once
        QTest::addColumn<int>("deadlineMs");
        const QByteArray head = "POST /api/trib/usuario HTTP/1.1\r\nHost: {host}\r\n" + kAuth
            + "Content-Type: application/json\r\nContent-Length: 100000\r\n";
        QTest::newRow("head dripping") << head << 800;
        QTest::newRow("body dripping") << head + "\r\n" << 1200;
    }
    void wholeDeadlines()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, deadlineMs);
        QTemporaryDir dir;
        ServerOptions o;
        o.dbPath = dir.filePath(QStringLiteral("s.sqlite"));
        o.outboxDir = dir.filePath(QStringLiteral("out"));
        o.logRequests = false;
        o.headDeadline = std::chrono::milliseconds(800);
        o.bodyDeadline = std::chrono::milliseconds(1200);
        DevServer server(o);
        server.bind(0);
        server.listen();
        const int fd = connectTo(server.port());
        QVERIFY(fd >= 0);
        start.replace("{host}", "127.0.0.1:" + QByteArray::number(server.port()));
        QElapsedTimer t;
        t.start();
        ::send(fd, start.constData(), size_t(start.size()), MSG_NOSIGNAL);
        // one more byte every 100 ms (the server allows 5 s between two) until it hangs up
        bool closed = false;
        while (!closed && t.elapsed() < 10000) {
            ::send(fd, "X", 1, MSG_NOSIGNAL);
            closed = closedWithin(fd, 100);
        }
        ::close(fd);
        qInfo("closed after %lld ms", t.elapsed());
        QVERIFY(closed);
        QVERIFY(t.elapsed() >= deadlineMs - 50);
        QVERIFY(t.elapsed() < deadlineMs + 1000);
    }

    // One address cannot take every connection: past its cap it is refused at once, and
    // other addresses are served.
    void connectionsPerAddressAreCapped()
    {
        std::vector<int> held;
        for (int i = 0; i < 256; ++i) {
            const int fd = connectTo(port(), "127.0.0.20");
            QVERIFY(fd >= 0);
            held.push_back(fd);
        }
        QTest::qWait(300); // the server takes them on its own thread
        const int extra = connectTo(port(), "127.0.0.20");
        QVERIFY(extra >= 0);
        QByteArray answer;
        char buf[512];
        pollfd p { extra, POLLIN, 0 };
        if (::poll(&p, 1, 2000) > 0)
            answer = QByteArray(buf, int(std::max<ssize_t>(0, ::recv(extra, buf, sizeof buf, 0))));
        ::close(extra);
        QVERIFY2(answer.startsWith("HTTP/1.1 503 "), answer.constData());
        QVERIFY(answer.contains("ERRO(503)"));
        httplib::Client cli("127.0.0.1", port());
        cli.set_basic_auth("admin", "tulipwren");
        auto r = cli.Get("/api/trib/versao/x/demo@zn4.com.br");
        QVERIFY(r && r->status == 200);
        for (int fd : held)
            ::close(fd);
    }

    // Whatever spelling reaches (or misses) the login route, its log line holds no password.
    void logHoldsNoPassword()
    {
        const QString email = QStringLiteral("segredo@exemplo.com.br");
        Account a;
        a.email = email;
        a.codigo = QStringLiteral("Cofre-Azul-77");
        QVERIFY(m_server->store().insertAccount(a, [] {}));
        const QByteArray pw = "Cofre-Azul-77";
        const QByteArray enc = "%43%6F%66%72%65-Azul-77";
        const QList<QByteArray> targets {
            "/api/trib/login/segredo@exemplo.com.br/" + pw + "/402",
            "/api/trib/login/segredo@exemplo.com.br/" + enc + "/402",
            "/%61pi/trib/login/segredo@exemplo.com.br/" + pw + "/402",
            "/api/trib/%6Cogin/segredo@exemplo.com.br/" + pw + "/402",
            "/./api/trib/login/segredo@exemplo.com.br/" + pw + "/402",
            "//api/trib/login/segredo@exemplo.com.br/" + pw + "/402",
            "/api%2Ftrib/login/segredo@exemplo.com.br/" + pw + "/402",
            "/API/trib/login/segredo@exemplo.com.br/" + pw + "/402",
            "/api/trib/login/segredo@exemplo.com.br/" + pw,
            "/api/trib/login/segredo@exemplo.com.br/" + pw + "/x/402",
            "/api/trib/login/" + pw,
            "/api/trib/login/segredo@exemplo.com.br/" + pw + "?" + pw,
            "http://" + host() + "/api/trib/login/segredo@exemplo.com.br/" + pw + "/402",
        };
        clearLog();
        int accepted = 0;
        for (const QByteArray &target : targets) {
            accepted += exchange(port(), request("GET", target, host(), kAuth)).status == 200;
            exchange(port(), request("GET", target, host())); // without credentials
            exchange(port(), request("GET", target, "evil.example")); // foreign Host
        }
        QCOMPARE(accepted, 5); // the spellings of the route itself, the password plain or encoded
        QTRY_COMPARE(log().size(), targets.size() * 3);
        for (const QString &line : log()) {
            const QByteArray once = QByteArray::fromPercentEncoding(line.toUtf8());
            QVERIFY2(!line.contains(QLatin1String(pw)) && !once.contains(pw) && !once.contains("Cofre"),
                qPrintable(line));
        }
        QVERIFY(
            log().first().contains(QLatin1String("GET /api/trib/login/segredo@exemplo.com.br/***/402 200 ")));
    }

    void filesAreTheOwnersOnly()
    {
        // a wrong password writes a mail
        QVERIFY(exchange(
            port(), request("GET", "/api/trib/login/acougue@exemplo.com.br/errada/402", host(), kAuth))
                    .body.contains("Senha"));
        const QStringList mails = mailsTo(QStringLiteral("acougue@exemplo.com.br"));
        QVERIFY(!mails.isEmpty());
        auto mode = [](const QString &path) {
            struct stat st
            {
            };
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QCOMPARE(mode(m_dir.filePath(QStringLiteral("db/dev.sqlite"))), 0600);
        QCOMPARE(mode(outboxDir()), 0700);
        for (const QString &m : mails)
            QCOMPARE(mode(QDir(outboxDir()).filePath(m)), 0600);

        // a database left readable by an older server is closed to others at the next start
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("old.sqlite"));
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("db/dev.sqlite")), db));
        QVERIFY(::chmod(QFile::encodeName(db).constData(), 0644) == 0);
        ServerOptions o;
        o.dbPath = db;
        o.outboxDir = dir.filePath(QStringLiteral("out"));
        o.logRequests = false;
        DevServer again(o);
        QCOMPARE(mode(db), 0600);
    }

    // A script that tries passwords does not flood the account's mailbox.
    void wrongPasswordMailsAreRateLimited()
    {
        const QString email = QStringLiteral("padaria@exemplo.com.br");
        const qsizetype before = mailsTo(email).size();
        const qsizetype otherBefore = mailsTo(kDemo).size();
        clearLog();
        httplib::Client cli("127.0.0.1", port());
        cli.set_basic_auth("admin", "tulipwren");
        cli.set_keep_alive(true);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 300; ++i) {
            auto r = cli.Get(
                QStringLiteral("/api/trib/login/%1/tentativa%2/402").arg(email).arg(i).toStdString());
            QVERIFY(r && r->body == "ERRO(404) Senha Inválida.");
        }
        qInfo("300 wrong passwords in %lld ms", t.elapsed());
        QCOMPARE(mailsTo(email).size(), before + 1);
        QCOMPARE(log().filter(QStringLiteral("wrong-password mail to %1 suppressed").arg(email)).size(), 299);
        // another account has its own allowance
        QVERIFY(cli.Get("/api/trib/login/demo@zn4.com.br/errada/402"));
        QCOMPARE(mailsTo(kDemo).size(), otherBefore + 1);
        // the right password still opens the account
        QCOMPARE(cli.Get("/api/trib/login/padaria@exemplo.com.br/pao2026/402")->body,
            std::string("ACESSO LIBERADO"));
    }

    void mailAllowanceComesBackAfterTheInterval()
    {
        QTemporaryDir dir;
        ServerOptions o;
        o.dbPath = dir.filePath(QStringLiteral("s.sqlite"));
        o.outboxDir = dir.filePath(QStringLiteral("out"));
        o.logRequests = false;
        o.logSink = [](const std::string &) {};
        o.wrongPasswordMailInterval = std::chrono::milliseconds(400);
        DevServer server(o);
        server.bind(0);
        server.listen();
        httplib::Client cli("127.0.0.1", server.port());
        cli.set_basic_auth("admin", "tulipwren");
        auto mails = [&] { return QDir(o.outboxDir).entryList(QDir::Files).size(); };
        QVERIFY(cli.Get("/api/trib/login/demo@zn4.com.br/a/402"));
        QVERIFY(cli.Get("/api/trib/login/demo@zn4.com.br/b/402"));
        QCOMPARE(mails(), 1);
        QTest::qWait(500); // time is what is tested: past the interval, the next one mails again
        QVERIFY(cli.Get("/api/trib/login/demo@zn4.com.br/c/402"));
        QCOMPARE(mails(), 2);
    }
};

QTEST_MAIN(TestDevServerSafety)
#include "tst_devserver_safety.moc"

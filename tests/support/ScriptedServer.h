#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFDM;

// An in-process HTTP server on a free loopback port for tests. It records every request
// with the raw target as it came on the wire (so "%2F" inside a segment stays visible) and
// answers from a script: a reply per method and path prefix, the longest prefix winning.
// Unscripted requests get 404 "not scripted", except "HEAD /" (the connectivity probe),
// which gets the probe status (200 unless changed). Thread-safe.
class ScriptedServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0; // wait before answering
    };

    struct Request
    {
        QString method;
        QByteArray rawTarget; // exactly as sent, e.g. "/api/trib/login/a%20b/c"
        QString path; // the target without its query, percent-decoded
        QStringList segments; // every path segment of the raw target, decoded
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        int clientPort = 0; // the client's end of the connection: one port, one connection

        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        // The decoded segments that follow `pathPrefix` ("/api/trib/login" -> the parameters).
        QStringList segmentsAfter(const QString &pathPrefix) const;
        // The raw (still encoded) part of the target after `pathPrefix`.
        QByteArray rawAfter(const QString &pathPrefix) const;
    };

    using Handler = std::function<Reply(const Request &)>;

    enum class Connections {
        // Each connection closed after its answer: the server stops at once (it waits for an
        // idle connection to time out before it can stop, and a client keeps its connection).
        CloseEach,
        // A connection serves up to 20 requests and is closed after 1 s without one.
        KeepAlive,
    };

    explicit ScriptedServer(Connections connections = Connections::CloseEach);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // `method` is "GET", "POST", "HEAD"... or "*" for any (an exact method wins a tie).
    void on(const QString &method, const QString &pathPrefix, Handler handler);
    void setReply(const QString &method, const QString &pathPrefix, const Reply &reply);
    void setProbeStatus(int status);

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString &pathPrefix) const;
    void clearRequests();

    void stop(); // also done by the destructor

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using Reply = ScriptedServer::Reply;
using Request = ScriptedServer::Request;

// Points the data module at `server`: API host and port, probe URL (<base>/), image base
// (<base>/imagens/), and no pauses between probe and request.
void pointFdmAt(TFDM *fdm, const ScriptedServer &server);

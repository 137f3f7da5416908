#pragma once

#include <QByteArray>

#include <memory>

// A loopback HTTP answerer that sends its answer slowly: after reading the request head it
// sends the head (status line and headers), then the body, each either at once or
// `bytesPerTick` bytes every `tickMs` (`dripHead`, `dripBody`); with `endless` the body is
// sent over and over and the answer never ends. Each connection is served on its own thread and
// watched while it drips, so the server knows when the client closed it, and how soon.
class DripServer
{
public:
    struct Script
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
        QByteArray body = "  ";
        bool dripHead = false;
        bool dripBody = true;
        bool endless = true;
        int bytesPerTick = 2;
        int tickMs = 1000;
    };

    explicit DripServer(Script script);
    ~DripServer();
    DripServer(const DripServer &) = delete;
    DripServer &operator=(const DripServer &) = delete;

    int port() const;
    int connections() const; // accepted so far
    int closedByClient() const; // connections the client closed while the answer was under way
    qint64 bytesSent() const; // over all connections
    // Milliseconds from `sinceMs` (a QDateTime::currentMSecsSinceEpoch() value) to the moment
    // the last client close was seen; -1 when none was.
    qint64 lastCloseAfter(qint64 sinceMs) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

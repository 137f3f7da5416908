#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A loopback TCP server that answers every connection with fixed bytes and closes it: for
// answers no well-behaved HTTP server sends (truncated bodies, garbage status lines).
// It reads the request head (and a body announced by Content-Length) before answering.
class RawServer
{
public:
    explicit RawServer(QByteArray reply);
    ~RawServer();
    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    int port() const;
    int connections() const; // how many were answered

private:
    struct Private;
    std::unique_ptr<Private> d;
};

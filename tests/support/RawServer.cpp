/*
 * Runs a loopback TCP listener whose single background thread serves connections one at a time.
 * Each accepted socket is read until the whole request has arrived, sent the fixed reply bytes,
 * counted, and shut down. The destructor sets the stop flag, which the accept loop checks at least
 * every 50 ms, joins the thread, then closes the listening socket.
 */
#include "RawServer.h"

#include "PedidoHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

struct RawServer::Private
{
    QByteArray reply;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stop { false };
    std::atomic<int> answered { 0 };
    std::thread thread;

    void serve(int fd)
    {
        QByteArray in;
        char buf[4096];
        while (true) {
            pollfd p { fd, POLLIN, 0 };
            // Two seconds without data, or a poll error, ends the reading, and the reply is sent
            // anyway.
            if (::poll(&p, 1, 2000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, n);
            const qsizetype need = tamanhoPedido(in);
            // tamanhoPedido gives -1 until the blank line ending the head arrives; with that line
            // at offset 60 and Content-Length: 10, need is 60 + 4 + 10 = 74 bytes.
            if (need >= 0 && in.size() >= need)
                break;
        }
        qsizetype sent = 0;
        while (sent < reply.size()) {
            // MSG_NOSIGNAL keeps a client that already closed from raising SIGPIPE; a failed send
            // stops the loop, but the connection is still counted.
            const ssize_t n = ::send(fd, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ++answered;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
};

RawServer::RawServer(QByteArray reply)
    : d(std::make_unique<Private>())
{
    d->reply = std::move(reply);
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (d->listenFd < 0 || ::bind(d->listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(d->listenFd, 8) != 0
        || ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("RawServer: cannot listen");
    d->port = ntohs(addr.sin_port);
    // The thread holds the raw Private pointer; the destructor joins the thread before d is
    // released.
    d->thread = std::thread([p = d.get()] {
        while (!p->stop) {
            pollfd pfd { p->listenFd, POLLIN, 0 };
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(p->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                p->serve(fd);
        }
    });
}

RawServer::~RawServer()
{
    d->stop = true;
    if (d->thread.joinable())
        d->thread.join();
    ::close(d->listenFd);
}

int RawServer::port() const
{
    return d->port;
}

int RawServer::connections() const
{
    return d->answered;
}

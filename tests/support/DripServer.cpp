/*
 * A loopback TCP server on its own threads that answers each connection with a scripted head and
 * body, either sent at once or a few bytes per tick, so a client sees a slow or endless answer. It
 * counts accepted connections, bytes sent and closes made by the client, with the time of the last
 * close. The constructor binds a kernel-chosen port and starts an acceptor thread that polls every
 * 50 ms and starts one worker per socket running serve(). The destructor raises stop, which every
 * poll loop sees within about 50 ms, then joins the threads.
 */
#include "DripServer.h"

#include "PedidoHttp.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// State shared by the owning thread, the acceptor and the workers; the counters are atomic because
// workers update them while the test reads them.
struct DripServer::Private
{
    Script script;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stop { false };
    std::atomic<int> accepted { 0 };
    std::atomic<int> closed { 0 };
    std::atomic<qint64> sent { 0 };
    // Stays -1 until a client closes; after that it holds milliseconds since the epoch.
    std::atomic<qint64> lastCloseAt { -1 };
    std::thread acceptor;
    QMutex mutex;
    std::vector<std::thread> workers;

    // Waits up to `ms` for the client; false when it closed the connection (or it broke).
    bool clientStays(int fd, int ms)
    {
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + ms;
        char buf[4096];
        while (!stop) {
            const qint64 left = until - QDateTime::currentMSecsSinceEpoch();
            if (left <= 0)
                return true;
            pollfd p { fd, POLLIN | POLLRDHUP, 0 };
            // Slices of at most 50 ms keep stop noticed; for example, ms 120 polls 50, 50 and then
            // 20 before returning true.
            const int n = ::poll(&p, 1, int(qMin<qint64>(left, 50)));
            if (n <= 0)
                continue;
            if (p.revents & (POLLHUP | POLLERR | POLLRDHUP))
                return false;
            // Whatever the client sends is read and dropped; EAGAIN only means nothing had arrived
            // yet.
            const ssize_t got = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
        }
        return true;
    }

    // Collects bytes until tamanhoPedido gives a size (negative while still unknown) that the
    // buffer reaches; false on a poll error, peer close or stop.
    bool readRequest(int fd)
    {
        QByteArray in;
        char buf[4096];
        while (!stop) {
            pollfd p { fd, POLLIN, 0 };
            const int n = ::poll(&p, 1, 50);
            if (n < 0)
                return false;
            if (n == 0)
                continue;
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0)
                return false;
            in.append(buf, got);
            const qsizetype need = tamanhoPedido(in);
            if (need >= 0 && in.size() >= need)
                return true;
        }
        return false;
    }

    bool sendAll(int fd, const char *data, qsizetype size)
    {
        qsizetype done = 0;
        while (done < size) {
            // MSG_NOSIGNAL makes writing to a closed peer fail here instead of raising SIGPIPE; a
            // partial send loops, and every piece adds to sent.
            const ssize_t n = ::send(fd, data + done, size_t(size - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
            sent += n;
        }
        return true;
    }

    // Sends `data` a few bytes at a time; false when the client went away meanwhile.
    bool drip(int fd, const QByteArray &data)
    {
        // For example, 10 bytes at bytesPerTick 4 go out as 4, 4 and 2, with a tickMs wait after
        // each, and a client close during a wait ends the drip.
        for (qsizetype at = 0; at < data.size() && !stop; at += script.bytesPerTick) {
            if (!sendAll(fd, data.constData() + at, qMin<qsizetype>(script.bytesPerTick, data.size() - at)))
                return false;
            if (!clientStays(fd, script.tickMs))
                return false;
        }
        return true;
    }

    void serve(int fd)
    {
        auto put = [&](const QByteArray &part, bool slowly) {
            return slowly ? drip(fd, part) : sendAll(fd, part.constData(), part.size());
        };
        // Short-circuits, so no head is sent when the request never completes.
        bool gone = !readRequest(fd) || !put(script.head, script.dripHead);
        if (!gone) {
            // An endless script repeats the body until the client leaves or stop is raised.
            do {
                gone = !put(script.body, script.dripBody);
            } while (!gone && script.endless && !stop);
        }
        // A finished answer: wait for the client to read it and close.
        if (!gone && !stop)
            clientStays(fd, 2000);
        // Only closes seen before stop count, so shutting the server down does not add to
        // closedByClient.
        if (gone && !stop) {
            lastCloseAt = QDateTime::currentMSecsSinceEpoch();
            ++closed;
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
};

DripServer::DripServer(Script script)
    : d(std::make_unique<Private>())
{
    // At least one byte per tick, otherwise drip would never advance.
    if (script.bytesPerTick < 1)
        script.bytesPerTick = 1;
    d->script = std::move(script);
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    // The zeroed port lets the kernel pick one, which getsockname then reads back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (d->listenFd < 0 || ::bind(d->listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(d->listenFd, 8) != 0
        || ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("DripServer: cannot listen");
    d->port = ntohs(addr.sin_port);
    d->acceptor = std::thread([p = d.get()] {
        while (!p->stop) {
            pollfd pfd { p->listenFd, POLLIN, 0 };
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(p->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++p->accepted;
            QMutexLocker lock(&p->mutex);
            // Workers are kept until the destructor joins them; the mutex guards the vector
            // against concurrent use.
            p->workers.emplace_back([p, fd] { p->serve(fd); });
        }
    });
}

DripServer::~DripServer()
{
    // The acceptor is joined first, so the workers vector stops growing before it is walked.
    d->stop = true;
    if (d->acceptor.joinable())
        d->acceptor.join();
    for (std::thread &t : d->workers)
        t.join();
    ::close(d->listenFd);
}

int DripServer::port() const
{
    return d->port;
}

int DripServer::connections() const
{
    return d->accepted;
}

int DripServer::closedByClient() const
{
    return d->closed;
}

qint64 DripServer::bytesSent() const
{
    return d->sent;
}

qint64 DripServer::lastCloseAfter(qint64 sinceMs) const
{
    const qint64 at = d->lastCloseAt;
    // For example, a close at 5300 with sinceMs 5000 gives 300.
    return at < 0 ? -1 : at - sinceMs;
}

/*
 * Puts one poll-driven front thread between httplib's accept loop and its request handling. Each
 * accepted socket goes through admit(), which counts it against its peer address and passes it to
 * the front thread through the incoming list and the wake pipe. That thread reads every open
 * connection, applies the deadlines from deadline(), judges the head with judgeRequestHead and
 * sends refusals itself. A complete request is split off by handOff() and queued on the worker
 * pool, where serve() feeds it to httplib's process_request through a ReadRequest; afterwards the
 * connection comes back through give() or is closed. One mutex guards incoming, peers and
 * stopping.
 */
#include "GuardedHttpServer.h"

#include "RequestFraming.h"
#include "WorkerPool.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zn4dev {

namespace {

    using Clock = std::chrono::steady_clock;

    // A refused request gets this long to read its answer before the connection is closed.
    constexpr std::chrono::milliseconds kLinger { 1000 };

    // httplib's accepting thread hands each connection to the front at once, on that thread.
    class HandOver final : public httplib::TaskQueue
    {
    public:
        // Running the task inline keeps process_and_close_socket on the accepting thread, where it
        // only admits the socket and returns, so no httplib thread ever waits on a slow client.
        void enqueue(std::function<void()> fn) override { fn(); }
        void shutdown() override { }
    };

    // Builds a complete answer that closes the connection. An unlisted status keeps the 400 reason
    // and text while the status line still carries the number given, so 500 yields "HTTP/1.1 500
    // Bad Request". Content-Length counts UTF-8 bytes, since std::string size is in bytes.
    std::string refusalAnswer(int status)
    {
        const char *reason = "Bad Request";
        std::string text = "ERRO(400) Requisição inválida.";
        switch (status) {
        case 411:
            reason = "Length Required";
            text = "ERRO(411) Corpo sem tamanho declarado (Content-Length).";
            break;
        case 413:
            reason = "Payload Too Large";
            text = "ERRO(413) Requisição maior que 1 MiB.";
            break;
        case 417:
            reason = "Expectation Failed";
            text = "ERRO(417) Expectativa não atendida.";
            break;
        case 431:
            reason = "Request Header Fields Too Large";
            text = "ERRO(431) Cabeçalho grande demais.";
            break;
        case 503:
            reason = "Service Unavailable";
            text = "ERRO(503) Conexões demais deste endereço.";
            break;
        default:
            break;
        }
        return "HTTP/1.1 " + std::to_string(status) + ' ' + reason
            + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size())
            + "\r\nConnection: close\r\n\r\n" + text;
    }

    // Makes one non-blocking attempt and ignores the result, so the caller never waits on a peer
    // that reads nothing; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. Bytes the socket
    // cannot take at once are not retried.
    void sendNow(int fd, const std::string &bytes)
    {
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    // Any family other than AF_INET6 is read as IPv4. If inet_ntop fails, ip becomes the empty
    // string.
    void addressOf(const sockaddr_storage &addr, std::string &ip, int &port)
    {
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET6) {
            const auto &a6 = reinterpret_cast<const sockaddr_in6 &>(addr);
            ::inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
            port = ntohs(a6.sin6_port);
        } else {
            const auto &a4 = reinterpret_cast<const sockaddr_in &>(addr);
            ::inet_ntop(AF_INET, &a4.sin_addr, text, sizeof text);
            port = ntohs(a4.sin_port);
        }
        ip = text;
    }

    // A connection as httplib reads it: the request the front has read, then its end; the
    // answer goes to the socket, each write waiting for room at most the write time-out.
    class ReadRequest final : public httplib::Stream
    {
    public:
        ReadRequest(int fd, const std::string &request, std::string peer, int peerPort,
            std::chrono::milliseconds writeTimeout)
            : m_fd(fd)
            , m_request(request)
            , m_peer(std::move(peer))
            , m_peerPort(peerPort)
            , m_writeTimeoutMs(int(writeTimeout.count()))
        {
        }
        // Input comes only from the buffered request and never from the socket, so a slow peer
        // cannot stall a worker while httplib parses.
        bool is_readable() const override { return m_read < m_request.size(); }
        bool is_writable() const override
        {
            // Waits up to the write time-out for send-buffer room. A time-out, an error or a
            // hang-up gives false, and write() then returns -1.
            pollfd p { m_fd, POLLOUT, 0 };
            return ::poll(&p, 1, m_writeTimeoutMs) > 0 && !(p.revents & (POLLERR | POLLHUP));
        }
        ssize_t read(char *ptr, size_t size) override
        {
            // Copies from the buffered request and returns 0 once it is used up.
            const size_t n = std::min(size, m_request.size() - m_read);
            std::memcpy(ptr, m_request.data() + m_read, n);
            m_read += n;
            return ssize_t(n);
        }
        ssize_t write(const char *ptr, size_t size) override
        {
            if (!is_writable())
                return -1;
            // May send fewer bytes than asked; the count is returned unchanged for httplib.
            return ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        }
        void get_remote_ip_and_port(std::string &ip, int &port) const override
        {
            ip = m_peer;
            port = m_peerPort;
        }
        // If getsockname fails, ip and port are left as they came.
        void get_local_ip_and_port(std::string &ip, int &port) const override
        {
            sockaddr_storage addr {};
            socklen_t len = sizeof addr;
            if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
                addressOf(addr, ip, port);
        }
        socket_t socket() const override { return m_fd; }

    private:
        int m_fd;
        // A reference, so the request string must outlive the stream; the stream exists only
        // inside serve(), whose caller holds the string.
        const std::string &m_request;
        size_t m_read = 0;
        std::string m_peer;
        int m_peerPort;
        int m_writeTimeoutMs;
    };

} // namespace

struct GuardedHttpServer::Front
{
    // Head means waiting for or reading a head; Body means the head is accepted and the body is
    // still coming; Closing means a refusal was sent and input is drained until the linger ends.
    enum class Phase { Head, Body, Closing };

    struct Connection
    {
        int fd = -1;
        std::string peer;
        int peerPort = 0;
        std::string data; // what has come of the request (and any pipelined after it)
        Phase phase = Phase::Head;
        bool started = false; // a byte of the request has come
        Clock::time_point since; // start of the wait for a request, of its head, its body, the linger
        Clock::time_point lastByte;
        RequestFraming framing;
        // Counts the requests already handed to workers, compared with requestsPerConnection.
        size_t served = 0;
    };

    Front(GuardedHttpServer &server, const FrontLimits &limits)
        : limits(limits)
        , server(server)
        , workers(limits.workers)
    {
        // The pipe is non-blocking, so a waker never blocks on a full pipe (its pending bytes
        // already wake poll) and the drain loop stops once the pipe is empty.
        if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("cannot create the front's wake-up pipe");
        // The thread is started last, once the pipe exists, because run() polls wake[0] at once.
        thread = std::thread([this] { run(); });
    }
    ~Front()
    {
        // halt() joins the front thread before the pipe ends are closed, so run() never polls a
        // closed descriptor.
        halt();
        ::close(wake[0]);
        ::close(wake[1]);
    }
    Front(const Front &) = delete;
    Front &operator=(const Front &) = delete;

    // A new connection from httplib's accepting thread; false when its peer has too many.
    bool admit(int fd)
    {
        Connection c;
        c.fd = fd;
        sockaddr_storage addr {};
        socklen_t len = sizeof addr;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            addressOf(addr, c.peer, c.peerPort);
        {
            std::lock_guard lock(mutex);
            // Counting under the mutex pairs with close(), which decrements the same entry. On
            // refusal the fd stays open for the caller to answer 503 and close. A peer that
            // getpeername could not read counts under the empty string.
            size_t &count = peers[c.peer];
            if (count >= limits.connectionsPerPeer)
                return false;
            ++count;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Non-blocking mode is required because readMore reads until EAGAIN. TCP_NODELAY sends
        // small answers without delay, and CLOEXEC keeps the socket out of child processes.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        give(std::move(c));
        return true;
    }

    // Hands a connection to the front's thread (a new one, or one back from a worker).
    void give(Connection c)
    {
        // Restarting both clocks gives a connection that comes back from a worker a fresh idle
        // wait, counted from the end of its answer.
        c.since = c.lastByte = Clock::now();
        {
            std::unique_lock lock(mutex);
            // Once halt() sets stopping, the front thread no longer takes from incoming, so a
            // connection a worker returns late is closed here instead. The wake byte after the
            // push lets run() take the connection without sleeping out its poll.
            if (stopping) {
                lock.unlock(); // close() takes the lock itself
                close(c); // nobody will read it
                return;
            }
            incoming.push_back(std::move(c));
        }
        (void)!::write(wake[1], "x", 1);
    }

    void close(const Connection &c)
    {
        ::close(c.fd);
        std::lock_guard lock(mutex);
        // Every close decrements the count and erases the entry at zero, so peers holds only
        // addresses that have open connections.
        if (const auto it = peers.find(c.peer); it != peers.end() && --it->second == 0)
            peers.erase(it);
    }

    void halt()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        (void)!::write(wake[1], "x", 1);
        // The front thread is joined before the workers shut down. A worker still answering then
        // calls give(), which sees stopping and closes the connection.
        if (thread.joinable())
            thread.join();
        workers.shutdown();
    }

    Clock::time_point deadline(const Connection &c) const
    {
        switch (c.phase) {
        case Phase::Head:
            // With the defaults, a first byte at t=0 and a last byte at t=8 s give min(10 s, 13 s)
            // = 10 s. Before any byte arrives, the wait is idle, counted from when give() took the
            // connection.
            return c.started ? std::min(c.since + limits.head, c.lastByte + limits.gap)
                             : c.since + limits.idle;
        case Phase::Body:
            // Here since marks the end of the head, as set in advance().
            return std::min(c.since + limits.body, c.lastByte + limits.gap);
        case Phase::Closing:
            break;
        }
        // Closing falls through to the linger, counted from the refusal.
        return c.since + kLinger;
    }

    // Reads what has come; false when the peer closed or the connection broke.
    bool readMore(Connection &c)
    {
        char buf[16384];
        for (;;) {
            // Reads everything the socket holds in one pass. recv returning 0 means the peer
            // closed.
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n == 0)
                return false;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            if (c.phase == Phase::Closing)
                continue; // a refused request's rest is read and dropped
            const auto now = Clock::now();
            // The first byte of a request starts its head deadline in place of the idle wait.
            if (!c.started) {
                c.started = true;
                c.since = now;
            }
            c.lastByte = now;
            c.data.append(buf, size_t(n));
            // Reading stops past maxHead + maxBody (1 MiB + 64 KiB with the defaults) so the
            // buffer stays bounded. poll reports the socket again once advance() has judged what
            // is already held.
            if (c.data.size() > limits.maxHead + limits.maxBody)
                return true; // enough to judge; the rest waits in the socket
        }
    }

    void refuse(Connection &c, int status)
    {
        // Write is shut down so the peer sees the end of the answer, but the socket stays open. In
        // Closing, further input is read and dropped until the linger ends, so nothing is left
        // pending when the socket closes.
        sendNow(c.fd, refusalAnswer(status));
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Phase::Closing;
        c.since = Clock::now();
        c.data.clear();
    }

    // Moves the connection on with what has come; true when it left the front's hands.
    bool advance(Connection &c)
    {
        if (c.phase == Phase::Head) {
            const size_t end = headEnd(c.data);
            // headEnd gives 0 while no full head has come. A head longer than maxHead, or maxHead
            // bytes with no end yet, gets 431; otherwise the front waits for more input.
            if (end == 0 || end > limits.maxHead) {
                if (end > limits.maxHead || c.data.size() > limits.maxHead)
                    refuse(c, 431);
                return false;
            }
            c.framing = judgeRequestHead(c.data.substr(0, end), limits.maxBody);
            if (c.framing.refusal != 0) {
                refuse(c, c.framing.refusal);
                return false;
            }
            // The raw head is replaced by the head judgeRequestHead returned, so headSize must be
            // taken from that text and not from end.
            c.data.replace(0, end, c.framing.head);
            c.framing.headSize = c.framing.head.size();
            c.phase = Phase::Body;
            c.since = Clock::now();
            // 100 Continue is sent only while body bytes are still missing; a client that has
            // already sent its body needs none.
            if (c.framing.expectsContinue && c.data.size() < c.framing.headSize + c.framing.bodySize)
                sendNow(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        // A bodySize of 0 passes at once, so a request without a body is handed off in this same
        // call. After handOff, c has been moved from and the caller must drop its entry.
        if (c.phase != Phase::Body || c.data.size() < c.framing.headSize + c.framing.bodySize)
            return false;
        handOff(std::move(c));
        return true;
    }

    // A worker answers the request; the connection comes back for the next one, or is closed.
    void handOff(Connection c)
    {
        // Bytes after the request are a pipelined next request. They stay in c and mark it as
        // started, so they count toward the next head deadline once give() resets since.
        const size_t size = c.framing.headSize + c.framing.bodySize;
        std::string request = c.data.substr(0, size);
        c.data.erase(0, size);
        c.phase = Phase::Head;
        c.started = !c.data.empty();
        c.framing = {};
        ++c.served;
        // With the default of 100, the hundredth request gets last = true, and serve() then
        // reports the connection for closing.
        const bool last = c.served >= limits.requestsPerConnection;
        // The lambda is mutable so the captured connection can be moved on into give().
        workers.enqueue([this, c = std::move(c), request = std::move(request), last]() mutable {
            if (server.serve(c.fd, request, last, c.peer, c.peerPort))
                give(std::move(c));
            else
                close(c);
        });
    }

    void run()
    {
        // Only this thread touches open; other threads reach it only through incoming.
        std::unordered_map<int, Connection> open;
        std::vector<pollfd> fds;
        for (;;) {
            std::vector<Connection> arrived;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    break;
                arrived.swap(incoming);
            }
            for (Connection &c : arrived) {
                // fd is read before the move because the order in which emplace's arguments are
                // evaluated is unspecified.
                const int fd = c.fd;
                // A connection back from a worker may hold the next request already.
                if (c.data.empty() || !advance(c))
                    open.emplace(fd, std::move(c));
            }
            const auto now = Clock::now();
            // The sleep is capped at one second and shortened to the nearest deadline.
            auto next = now + std::chrono::seconds(1);
            for (auto it = open.begin(); it != open.end();) {
                const auto due = deadline(it->second);
                if (due <= now) {
                    close(it->second);
                    it = open.erase(it);
                } else {
                    next = std::min(next, due);
                    ++it;
                }
            }
            fds.clear();
            fds.push_back({ wake[0], POLLIN, 0 });
            for (const auto &entry : open)
                fds.push_back({ entry.first, POLLIN, 0 });
            // Rounding up keeps poll from waking just before a deadline and spinning. waitMs is at
            // least 1, since every due date still kept lies after now.
            const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            // Any poll failure other than EINTR ends the loop, and every connection is then
            // closed.
            if (::poll(fds.data(), fds.size(), int(waitMs)) < 0 && errno != EINTR)
                break;
            if (fds.front().revents != 0) {
                // The wake bytes carry no data; draining them stops the pipe from reporting
                // readable on every pass.
                char drain[256];
                while (::read(wake[0], drain, sizeof drain) > 0) { }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents == 0)
                    continue;
                const auto it = open.find(fds[i].fd);
                // A hang-up or error also sets revents; recv then returns 0 or fails, and the
                // connection is closed.
                if (!readMore(it->second)) {
                    close(it->second);
                    open.erase(it);
                } else if (it->second.phase != Phase::Closing && advance(it->second)) {
                    open.erase(it);
                }
            }
        }
        for (auto &entry : open)
            close(entry.second);
        std::lock_guard lock(mutex);
        // Connections queued but never taken are closed directly, without the peer-count update
        // that close() makes.
        for (const Connection &c : incoming)
            ::close(c.fd);
        incoming.clear();
    }

    // This copy is read by the front thread, the workers and raiseBacklog().
    const FrontLimits limits;
    GuardedHttpServer &server;
    WorkerPool workers;
    std::mutex mutex; // guards incoming, peers and stopping
    std::vector<Connection> incoming;
    std::unordered_map<std::string, size_t> peers; // open connections by peer address
    bool stopping = false;
    int wake[2] = { -1, -1 };
    std::thread thread;
};

GuardedHttpServer::GuardedHttpServer(const FrontLimits &limits)
    : m_front(std::make_unique<Front>(*this, limits))
{
    // Each accepted socket is handled inline (see HandOver), so httplib's own thread pool never
    // runs.
    new_task_queue = [] { return new HandOver; };
    // httplib's own body limit is set to the same maxBody the front enforces.
    set_payload_max_length(limits.maxBody);
}

GuardedHttpServer::~GuardedHttpServer()
{
    halt();
}

void GuardedHttpServer::raiseBacklog()
{
    // Calling listen() again on a listening socket only changes its backlog. Before a bind there
    // is no socket to change.
    if (svr_sock_ != INVALID_SOCKET)
        ::listen(svr_sock_, m_front->limits.backlog);
}

void GuardedHttpServer::halt()
{
    m_front->halt();
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    // admit() takes over the socket when it returns true; otherwise this call still owns it and
    // answers 503 before closing it.
    if (!m_front->admit(sock)) {
        sendNow(sock, refusalAnswer(503));
        ::close(sock);
    }
    return true;
}

bool GuardedHttpServer::serve(
    socket_t sock, const std::string &request, bool last, const std::string &peer, int peerPort)
{
    // write_timeout_sec_ is used in whole seconds; its microsecond part is ignored.
    ReadRequest stream(sock, request, peer, peerPort, std::chrono::seconds(write_timeout_sec_));
    bool closed = false;
    const bool answered = process_request(stream, last, closed, nullptr);
    // The connection goes back to the front only when httplib answered, did not mark it closed,
    // and it has not reached its request limit.
    return answered && !closed && !last;
}

} // namespace zn4dev

// cpp-httplib's server behind a front that reads every request whole before a worker sees it.
// httplib gives a connection a worker for as long as it is open and times only the gaps
// between bytes, so clients that drip their requests a byte at a time hold every worker and
// a real request waits for minutes. Here one thread reads all connections at once: a request
// head and its body each have a whole deadline, a peer address a number of connections, and
// the head's framing is judged (RequestFraming) before the body is asked for. A worker gets
// only a complete request, answers it through httplib and gives the connection back.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace zn4dev {

struct FrontLimits
{
    std::chrono::milliseconds idle { 2000 }; // from a connection's last answer to its next request
    std::chrono::milliseconds gap { 5000 }; // between two bytes of a request
    std::chrono::milliseconds head { 10000 }; // a whole request head, from its first byte
    std::chrono::milliseconds body { 30000 }; // a whole body, from the end of its head
    std::size_t maxHead = 64 * 1024;
    std::size_t maxBody = 1024 * 1024;
    std::size_t connectionsPerPeer = 256;
    std::size_t requestsPerConnection = 100;
    int backlog = 1024;
    std::size_t workers = 512;
};

class GuardedHttpServer final : public httplib::Server
{
public:
    explicit GuardedHttpServer(const FrontLimits &limits = {});
    ~GuardedHttpServer() override;
    GuardedHttpServer(const GuardedHttpServer &) = delete;
    GuardedHttpServer &operator=(const GuardedHttpServer &) = delete;

    // After a bind: httplib listens with a backlog of 5, so a burst of connections waits.
    void raiseBacklog();
    // Closes every connection and waits for the workers; call after stop().
    void halt();

    struct Front;

private:
    bool process_and_close_socket(socket_t sock) override;
    // Answers one complete request on a worker; false when the connection is to be closed.
    bool serve(socket_t sock, const std::string &request, bool last, const std::string &peer, int peerPort);

    std::unique_ptr<Front> m_front;
};

} // namespace zn4dev

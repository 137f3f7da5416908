// The development API server: answers the client's API on 127.0.0.1 and serves the image
// store. Construct it (opens or creates the database), then listen() to serve on a thread
// or run() to serve on the calling thread until stop().
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zn4dev {

class Store;

struct ServerOptions
{
    QString dbPath;
    QString outboxDir;
    QString imagesDir; // empty: "imagens" beside the database
    QString versionAnswer = QStringLiteral("1.10");
    bool logRequests = true; // one line per request
    // Where log lines go (without their line end); stderr when empty. Called from the
    // server's worker threads.
    std::function<void(const std::string &line)> logSink;
    // A login with a wrong password mails the account's password at most this often per
    // account; the attempts in between are logged as suppressed.
    std::chrono::milliseconds wrongPasswordMailInterval { std::chrono::minutes(1) };
    // Every request waits this long before it is handled: stands in for the network between
    // the program and a remote server (measurements). Zero answers at once.
    std::chrono::milliseconds answerDelay { 0 };
    // Whole deadlines for a request's head (from its first byte) and for its body (from the
    // end of its head), however steadily their bytes come.
    std::chrono::milliseconds headDeadline { std::chrono::seconds(10) };
    std::chrono::milliseconds bodyDeadline { std::chrono::seconds(30) };
};

class DevServer
{
public:
    explicit DevServer(const ServerOptions &options); // throws std::exception on a bad database
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and returns the port; throws when it cannot.
    int bind(int port);
    // Serves on a background thread until stop(); returns once the server accepts requests.
    void listen();
    // Serves on the calling thread until stop() is called from another thread.
    void run();
    void stop();

    int port() const;
    QString baseUrl() const; // http://127.0.0.1:<port>
    Store &store();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace zn4dev

// zn4-devserver: the development API server of ZN4 Tributação (sample data, not tax advice).
#include "DevServer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform complains about a missing XDG_RUNTIME_DIR, which a server without a
// desktop session never has; keep that line out of the request log.
void messageFilter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    g_defaultHandler(type, context, message);
}

// The command line's options, read into the server's; false (with a message) on a bad value.
bool readOptions(const QGuiApplication &app, zn4dev::ServerOptions &options, int &port)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Development API server of ZN4 Tributação: answers the program's API and serves the image store\n"
        "on 127.0.0.1, from sample data (for development and tests, not tax advice)."));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"),
        QStringLiteral("TCP port on 127.0.0.1 (default 8787)."), QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption dbOpt(QStringLiteral("db"),
        QStringLiteral("SQLite database; created from the seed data when missing "
                       "(default ./zn4-devserver.sqlite)."),
        QStringLiteral("FILE"), QStringLiteral("zn4-devserver.sqlite"));
    const QCommandLineOption outboxOpt(QStringLiteral("outbox"),
        QStringLiteral("Folder where e-mails are written, one file each (default ./outbox)."),
        QStringLiteral("DIR"), QStringLiteral("outbox"));
    const QCommandLineOption imagesOpt(QStringLiteral("images"),
        QStringLiteral("Image store folder (default: 'imagens' beside the database)."),
        QStringLiteral("DIR"));
    const QCommandLineOption versionOpt(QStringLiteral("version-answer"),
        QStringLiteral("Version reported to the program (default 1.10; 1.11 shows "
                       "the update notice)."),
        QStringLiteral("TEXT"), QStringLiteral("1.10"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Do not log each request."));
    const QCommandLineOption delayOpt(QStringLiteral("answer-delay"),
        QStringLiteral("Wait MS milliseconds before handling each request, as a remote server "
                       "across a network would (measurements; default 0)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({ portOpt, dbOpt, outboxOpt, imagesOpt, versionOpt, quietOpt, delayOpt });
    parser.process(app);

    bool ok = false;
    port = parser.value(portOpt).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "zn4-devserver: invalid port '%s'\n", qPrintable(parser.value(portOpt)));
        return false;
    }
    const int delayMs = parser.value(delayOpt).toInt(&ok);
    if (!ok || delayMs < 0 || delayMs > 60000) {
        std::fprintf(
            stderr, "zn4-devserver: invalid answer delay '%s'\n", qPrintable(parser.value(delayOpt)));
        return false;
    }
    options.answerDelay = std::chrono::milliseconds(delayMs);
    options.dbPath = QDir::current().absoluteFilePath(parser.value(dbOpt));
    options.outboxDir = QDir::current().absoluteFilePath(parser.value(outboxOpt));
    if (parser.isSet(imagesOpt))
        options.imagesDir = QDir::current().absoluteFilePath(parser.value(imagesOpt));
    options.versionAnswer = parser.value(versionOpt);
    options.logRequests = !parser.isSet(quietOpt);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Stop cleanly on Ctrl+C / kill: the signals are taken by one thread that stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The pictures are drawn with QtGui, which needs an application object but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(messageFilter);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zn4-devserver"));

    zn4dev::ServerOptions options;
    int port = 0;
    if (!readOptions(app, options, port))
        return 2;

    try {
        zn4dev::DevServer server(options);
        const int bound = server.bind(port);
        std::fprintf(stderr, "zn4-devserver: listening on http://127.0.0.1:%d (db %s, e-mails in %s)\n",
            bound, qPrintable(options.dbPath), qPrintable(options.outboxDir));
        std::thread stopper([&server, &stopSignals] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.stop();
        });
        server.run();
        // Wakes the waiting thread if run() ended by itself. SIGTERM is blocked in every thread
        // and taken by that thread's sigwait, so nothing is terminated.
        pthread_kill(stopper.native_handle(), SIGTERM); // NOLINT(bugprone-bad-signal-to-kill-thread)
        stopper.join();
        std::fprintf(stderr, "zn4-devserver: stopped\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zn4-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}

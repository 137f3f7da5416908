#pragma once

// Starts the development server on a free loopback port with its own database, outbox
// and image store in a temporary folder, and stops it when destroyed.

#include "TFDM.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace zn4bench {

class DevServer
{
public:
    // `extra`: further options of the server (say, its answer delay).
    explicit DevServer(const QString &program, const QStringList &extra = {})
    {
        m_process.setProgram(program);
        m_process.setArguments(
            QStringList { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                m_dir.filePath(QStringLiteral("dev.sqlite")), QStringLiteral("--outbox"),
                m_dir.filePath(QStringLiteral("outbox")), QStringLiteral("--quiet") }
            + extra);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start();
        static const QRegularExpression listening(
            QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        QByteArray seen;
        QDeadlineTimer deadline(20000);
        while (m_port == 0 && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            seen += m_process.readAllStandardError();
            const auto m = listening.match(QString::fromUtf8(seen));
            if (m.hasMatch())
                m_port = m.captured(1).toInt();
        }
        if (m_port == 0)
            std::fprintf(stderr, "development server did not start: %s\n", seen.constData());
    }

    ~DevServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // A data module that talks to this server only (its probe and image store too), keeps its
    // settings in `documents` and makes none of its deliberate pauses.
    TFDM *newDataModule(const QString &documents) const
    {
        auto *fdm = new TFDM;
        fdm->setDocumentsFolder(documents);
        fdm->setDeviceIdentifier(QStringLiteral("ZN4"));
        fdm->setServidor(QStringLiteral("127.0.0.1"), m_port);
        fdm->setProbeUrl(baseUrl() + QStringLiteral("/"));
        fdm->setImageBaseUrl(baseUrl() + QStringLiteral("/imagens/"));
        fdm->setWaitMs(0);
        return fdm;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace zn4bench

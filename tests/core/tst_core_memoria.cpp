// The allocator set-up the program makes at start: a block only an outsized answer needs goes
// back to the system as soon as it is freed, also after another such block has been freed.

#include "Avisos.h"
#include "TMemoriaLivre.h"

#include <QFile>
#include <QtTest>

namespace {

// Resident memory of this process, in bytes.
qint64 residente()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    qFatal("no VmRSS in /proc/self/status");
}

constexpr qint64 MiB = 1024 * 1024;

} // namespace

class TstCoreMemoria : public QObject
{
    Q_OBJECT
private slots:
    void init() { falhaEmAviso(); }

    void blocosGrandesVoltamAoSistema()
    {
#if !defined(__GLIBC__) || !defined(Q_OS_LINUX) || defined(__SANITIZE_ADDRESS__)                             \
    || defined(__SANITIZE_THREAD__)
        QSKIP("the C library's own allocator on Linux only");
#endif
        Ajusta_Alocador_De_Memoria();
        const qint64 antes = residente();
        // Two outsized answers one after the other, the second smaller: left to itself the
        // C library keeps the second in its heap after use.
        for (const qint64 tamanho : { 16 * MiB, 12 * MiB }) {
            QByteArray bloco(tamanho, 'x'); // every page written, so resident
            QVERIFY2(residente() - antes >= tamanho - MiB, "the block is not resident");
        }
        const qint64 resta = residente() - antes;
        QVERIFY2(resta < 4 * MiB, qPrintable(QStringLiteral("%1 MiB still resident").arg(resta / MiB)));
    }
};

QTEST_GUILESS_MAIN(TstCoreMemoria)
#include "tst_core_memoria.moc"

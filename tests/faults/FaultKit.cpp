/*
 * Builds the tools the fault suites share: loopback sockets that either accept and stay silent or
 * refuse at once, hostile payloads (a gzip of a long run of zeros, long JSON arrays, a PNG whose
 * header claims a huge image), the program's setup and windows, a UI-thread heartbeat and Linux
 * memory readings. The payload builders all go through gzipOf, which streams one chunk through
 * zlib a set number of times. hugePng frames its chunks with appendBE and appendChunk.
 * preparaPrograma creates the global FDM that abreInicio then points at the server, so it must run
 * first.
 */
#include "FaultKit.h"

#include <ctime>

#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TPrograma.h"
#include "Tarefas.h"
#include "inicio/TFrm_inicio.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QLocale>
#include <QTest>

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

#if defined(__linux__)
#include <QFile>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The address keeps port zero, so bind lets the kernel pick a free port, and getsockname reads
// that port back into `port`. Any failure throws.
int boundLoopbackSocket(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("cannot bind a loopback socket");
    *port = ntohs(addr.sin_port);
    return fd;
}

// Feeds `chunk` to deflate `repeat` times and then finishes the stream. windowBits 15 gives a zlib
// wrapper and 15 + 16 gives a gzip one.
QByteArray gzipOf(const QByteArray &chunk, qint64 repeat, int windowBits)
{
    z_stream zs {};
    if (deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    QByteArray out;
    char buf[65536];
    // The loop runs repeat + 1 times. The last pass gives no input and only flushes with Z_FINISH.
    for (qint64 i = 0; i <= repeat; ++i) {
        const bool last = i == repeat;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        zs.avail_in = last ? 0 : uInt(chunk.size());
        // Output is drained until deflate leaves room in `buf`, because a full buffer means more
        // output may be pending.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buf);
            zs.avail_out = sizeof buf;
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, qsizetype(sizeof buf - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

quint32 crc(const QByteArray &typeAndData)
{
    return quint32(
        crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size())));
}

void appendBE(QByteArray &out, quint32 v)
{
    // Appends the four bytes most significant first, the byte order PNG uses.
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// Writes one PNG chunk: the data length, the type and data, then a CRC over the type and data
// only.
void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    appendBE(png, quint32(data.size()));
    const QByteArray td = QByteArray(type) + data;
    png.append(td);
    appendBE(png, crc(td));
}

} // namespace

SilentListener::SilentListener()
{
    m_fd = boundLoopbackSocket(&m_port);
    if (::listen(m_fd, 64) != 0)
        throw std::runtime_error("cannot listen");
}

SilentListener::~SilentListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int closedPort()
{
    int port = 0;
    const int fd = boundLoopbackSocket(&port);
    ::close(fd); // bound, never listened: the port is free and refuses connections
    return port;
}

QByteArray gzipBomb(qint64 decodedBytes)
{
    const QByteArray zeros(1 << 20, '\0');
    // The integer division drops any remainder. For example, 1 GiB gives 1024 repeats of 1 MiB,
    // and 1.5 MiB gives only 1.
    return gzipOf(zeros, decodedBytes / zeros.size(), 15 + 16);
}

QByteArray registrosCurtos(int n)
{
    QByteArray out;
    out.reserve(qsizetype(n) * 48 + 2);
    out.append('[');
    for (int i = 0; i < n; ++i) {
        if (i)
            out.append(',');
        // For i = 5 this writes {"barras":"7891000000005","produto":"P000005"}, a little under 48
        // bytes, which is where the reserve estimate comes from.
        out.append(R"({"barras":")")
            .append(QByteArray::number(7891000000000LL + i))
            .append(R"(","produto":"P)");
        out.append(QByteArray::number(i).rightJustified(6, '0')).append(R"("})");
    }
    out.append(']');
    return out;
}

QByteArray gzip(const QByteArray &data)
{
    // A repeat of 1 compresses `data` exactly once.
    return gzipOf(data, 1, 15 + 16);
}

QByteArray bigJsonArray(qint64 bytes)
{
    const QByteArray item
        = R"({"nota":"CUPOM","produto":"PRODUTO DE TESTE COM NOME LONGO","barras":"7891000100103",)"
          R"("ncm":"10063021","cest":"1702100","icms":"T18","aliq_icms":18,"cst":"000","reducao":"0"})";
    QByteArray out;
    out.reserve(bytes + item.size() + 2);
    out.append('[');
    // The loop stops after the first item that crosses `bytes`, so the result runs up to one item
    // plus two brackets over. The reserve covers that.
    while (out.size() < bytes) {
        // The size is above 1 only once an item follows the '[', so the first item gets no comma.
        if (out.size() > 1)
            out.append(',');
        out.append(item);
    }
    out.append(']');
    return out;
}

QByteArray hugePng(int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    appendBE(ihdr, quint32(width));
    appendBE(ihdr, quint32(height));
    // The five bytes are bit depth 1, colour type 0 (grey), then compression, filter and interlace
    // all set to 0.
    ihdr.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0)); // 1-bit grey
    appendChunk(png, "IHDR", ihdr);
    // Sixteen rows of zeros (filter byte + packed pixels), then the file ends early.
    const QByteArray row(1 + (width + 7) / 8, '\0');
    // IDAT takes a zlib stream, not a gzip one, hence windowBits 15.
    appendChunk(png, "IDAT", gzipOf(row, 16, 15));
    appendChunk(png, "IEND", QByteArray());
    return png;
}

namespace {
// Processor time of the calling thread, in microseconds.
qint64 cpuDaThreadUs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
} // namespace

Heartbeat::Heartbeat()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    // Each tick records the wall-clock gap and the thread's CPU time since the previous tick, and
    // keeps the largest of each.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
        const qint64 cpu = cpuDaThreadUs();
        m_longestBusyUs = qMax(m_longestBusyUs, cpu - m_lastCpuUs);
        m_lastCpuUs = cpu;
        ++m_ticks;
    });
    restart();
    m_timer.start();
}

qint64 Heartbeat::longestGapMs() const
{
    // Includes the stretch since the last tick, so a stall that is still under way is counted.
    return qMax(m_longest, m_clock.elapsed() - m_last);
}

qint64 Heartbeat::longestBusyMs() const
{
    return m_longestBusyUs / 1000;
}

void Heartbeat::restart()
{
    m_clock.restart();
    m_last = 0;
    m_longest = 0;
    // Resets the CPU baseline so that the first tick measures from the restart.
    m_lastCpuUs = cpuDaThreadUs();
    m_longestBusyUs = 0;
    m_ticks = 0;
}

void preparaPrograma(const QString &pasta)
{
    TPrograma::Prepara_Processo(); // as main does: memory figures are the program's
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);
    FDM = new TFDM;
    FDM->setDocumentsFolder(pasta);
    FDM->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("ana@loja.com.br"));
}

void abreInicio(const ScriptedServer &server, TFrm_inicio *&janela)
{
    janela = new TFrm_inicio;
    Frm_inicio = janela;
    janela->setPausaPrimeiroAcessoMs(0);
    pointFdmAt(FDM, server);
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela));
    // Waits up to 20 s until start-up work and the first-access step are done.
    QTRY_VERIFY_WITH_TIMEOUT(!janela->ocupado() && !janela->primeiro_acesso, 20000);
}

TFrm_tributacao *abreTributacao()
{
    Frm_tributacao = new TFrm_tributacao;
    Frm_tributacao->show();
    if (!QTest::qWaitForWindowExposed(Frm_tributacao))
        qWarning("window not exposed");
    return Frm_tributacao;
}

TCatalogPage *acougue(TFrm_tributacao *w)
{
    for (TCatalogPage *p : w->findChildren<TCatalogPage *>())
        if (p->kind() == TCatalogKind::Acougue)
            return p;
    return nullptr;
}

bool esperaTudo()
{
    // Each round waits up to 20 s for the tasks, and any round that times out returns false.
    for (int i = 0; i < 3; ++i) {
        if (!esperaTarefas(20000))
            return false;
        QTest::qWait(20); // lets short timers (a photo walk's next step) come due and start their task
    }
    return true;
}

namespace {

// A "Vm...:   1234 kB" line of /proc/self/status.
qint64 statusKb([[maybe_unused]] const char *campo)
{
#if defined(__linux__)
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray nome = QByteArray(campo) + ':';
    for (const QByteArray &linha : f.readAll().split('\n')) {
        if (linha.startsWith(nome)) {
            bool ok = false;
            // For example, "VmRSS:\t  1234 kB" becomes "1234 kB" once the name is cut and the text
            // trimmed, and the first field gives 1234.
            const qint64 kb = linha.mid(nome.size()).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb : -1;
        }
    }
#endif
    return -1;
}

} // namespace

qint64 memoriaResidenteKb()
{
    return statusKb("VmRSS");
}

qint64 memoriaPicoKb()
{
    return statusKb("VmHWM");
}

bool zeraPicoMemoria()
{
#if defined(__linux__)
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the peak resident size (VmHWM) to the current
    // one.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
#else
    return false;
#endif
}

void devolveMemoriaLivre()
{
#if defined(__GLIBC__)
    // With 0, malloc_trim keeps no padding at the top of the heap and returns as much free memory
    // to the system as it can.
    malloc_trim(0);
#endif
}

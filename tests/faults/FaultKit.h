#pragma once
// Small tools for the fault suites: sockets that misbehave, hostile bodies, and a
// heartbeat that tells whether the UI thread kept running while a fault was under way.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How much slower the sanitizer builds run: time limits of the suites are multiplied by it.
#if defined(__SANITIZE_THREAD__)
constexpr int kLentidao = 10;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kLentidao = 4;
#else
constexpr int kLentidao = 1;
#endif

// A loopback port where a listening socket takes connections (the kernel completes them)
// and never reads or answers: requests hang until the client gives up.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port nobody listens on: connecting is refused at once.
int closedPort();

// gzip of `decodedBytes` zero bytes (a few KiB on the wire).
QByteArray gzipBomb(qint64 decodedBytes);
// gzip of `data`.
QByteArray gzip(const QByteArray &data);
// `n` short catalogue records, "P000000", "P000001"... with barcodes 7891000000000 + i
// (350,000 of them are the hostile 15 MiB answer).
QByteArray registrosCurtos(int n);
// A JSON array of about `bytes` bytes of well-formed product objects.
QByteArray bigJsonArray(qint64 bytes);
// A valid PNG header claiming `width` x `height` pixels, with a tiny compressed body
// (the first rows of a 1-bit picture): a decoder that trusts the size allocates a lot.
QByteArray hugePng(int width, int height);

class ScriptedServer;
class TFrm_inicio;

// What every suite starts from: the process set up as the program's main sets it up (its
// memory allocator), Brazilian number settings, animations that jump to their end, and the
// data module with its settings file in `pasta`, remembering the tests' user.
void preparaPrograma(const QString &pasta);

// The start screen as the program creates it, pointed at `server` (it sets the production
// address when created), shown, its start-up work ended; also in Frm_inicio.
void abreInicio(const ScriptedServer &server, TFrm_inicio *&janela);

class TFrm_tributacao;
class TCatalogPage;

// The consultation window, created, shown and exposed; also in Frm_tributacao.
TFrm_tributacao *abreTributacao();
// The butcher catalogue page of `w`.
TCatalogPage *acougue(TFrm_tributacao *w);
// Lets every task end and every late completion arrive, then the deferred deletes, three
// times over (a completion may start the next step of a photo walk). False when a task
// outlives the wait; call it as QVERIFY(esperaTudo()).
[[nodiscard]] bool esperaTudo();

// The longest the UI thread may go without turning its event loop while a fault runs its
// course: the window must keep painting and answering.
constexpr int kPausaMaximaUiMs = 100 * kLentidao;

// The UI thread's watchdog: a precise 10 ms timer on the UI thread whose ticks are timed;
// the longest gap between two ticks (or since the start) is the longest stretch in which
// the UI thread did not get back to its event loop. Made on the UI thread.
class Heartbeat : public QObject
{
    Q_OBJECT
public:
    Heartbeat();
    // Also counts the stretch from the last tick until now.
    qint64 longestGapMs() const;
    // The most processor time the UI thread used between two ticks: the part of a gap that
    // its own work took, without the time it waited for a processor that other programs held.
    qint64 longestBusyMs() const;
    int ticks() const { return m_ticks; }
    void restart();

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpuUs = 0;
    qint64 m_longestBusyUs = 0;
    int m_ticks = 0;
};

// This process's resident memory, in KiB (Linux, /proc/self/status); -1 where it cannot be
// read. `memoriaPicoKb` is the highest it has been since the last `zeraPicoMemoria`.
qint64 memoriaResidenteKb();
qint64 memoriaPicoKb();
// Makes the peak start again from the present resident size; false where that is impossible.
bool zeraPicoMemoria();
// Hands the heap memory freed so far back to the system (where the C library can).
void devolveMemoriaLivre();

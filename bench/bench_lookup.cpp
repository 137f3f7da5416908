// Product lookup against the development server, in one process, the way a clerk scans:
//  - the request path: the program's HTTP layer performing the product GET, against a
//    plain libcurl GET of the same URL, the two in alternating order (A B, B A, ...);
//  - the whole operation (probe HEAD, settings read, GET, answer loaded into the table),
//    against a plain libcurl HEAD + GET;
//  - scans into a shown consultation window: products changing from scan to scan (the
//    barcodes of the given file in turn), a pause between scans (a person picks up the
//    next item), and each scan typed as a USB scanner types it: the digits as real key
//    presses and releases delivered to the window (through the window system interface, as
//    the platform plug-in delivers them: shortcut override, the focused control, the
//    program's event filters), a few milliseconds apart, then Return. Two stretches are
//    counted on the UI thread's own CPU clock: the digits (first press to Return), and the
//    lookup (Return to the panel's last repaint: the completion has run and the event loop
//    has nothing left to do). The wall time of the lookup and its own work beyond the two
//    round trips of the same round (a plain HEAD and GET) are reported beside;
//  - the keys' floors: the same digits typed by the same driver at the same pace, each after
//    the same pause, into a plain line edit in a window of its own, and into a window that
//    takes no key (the driver and Qt's delivery alone), before the program's digits on every
//    other scan and after its lookup on the rest.
// The program runs as it runs for a clerk: animations on (the loading overlay comes on
// screen one frame into its fade, so an answer within a frame never shows it).
// Photos are off, so the panel is complete when the lookup's completion has run.
// Under valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes, each counted
// stretch is collected alone and dumped with its name ("keys" or "lookup"): the UI thread's
// instructions per scan are the sums of its dumps divided by the scans.
// Usage: bench_lookup <zn4-devserver> <barcodes file> [scans] [pause ms] [key gap ms]

#include "BenchUtil.h"
#include "DevServer.h"
#include "PlainCurl.h"
#include "Tasks.h"

#include "HttpClient.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TPrograma.h"
#include "TTipoNota.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <curl/curl.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(x)
#endif

using namespace zn4bench;

namespace {

// Counts the events delivered to any object, and the paint events and layout requests
// among them, while switched on.
class EventCounter : public QObject
{
public:
    bool on = false;
    int events = 0;
    int paints = 0;
    int layouts = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        ++events;
        if (on) {
            paints += e->type() == QEvent::Paint;
            layouts += e->type() == QEvent::LayoutRequest;
        }
        return false;
    }
};

// Lets the event loop run for `ms` (sleeping while nothing comes), as it runs between the
// keys of a scan and between scans.
void turnFor(int ms)
{
    bool done = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&done] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until one pass finds nothing to do: whatever the lookup left queued
// (the repaint, a relayout, a focus handed back) has run.
void settle(const EventCounter &counter)
{
    for (int i = 0; i < 50; ++i) {
        const int before = counter.events;
        QCoreApplication::processEvents();
        if (counter.events == before)
            return;
    }
}

QStringList readBarcodes(const QString &path)
{
    QFile f(path);
    QStringList codes;
    if (!f.open(QIODevice::ReadOnly))
        return codes;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.isEmpty())
            codes.append(line);
    }
    return codes;
}

} // namespace

int main(int argc, char **argv)
{
    TPrograma::Prepara_Processo(); // as main does
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: %s <zn4-devserver> <barcodes file> [scans] [pause ms] [key gap ms]\n", argv[0]);
        return 2;
    }
    const QStringList codes = readBarcodes(QString::fromLocal8Bit(argv[2]));
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
    const int pauseMs = argc > 4 ? std::atoi(argv[4]) : 300;
    const int keyGapMs = argc > 5 ? std::atoi(argv[5]) : 4;
    if (codes.size() < 2) {
        std::fprintf(stderr, "%s: fewer than two barcodes\n", argv[2]);
        return 2;
    }

    DevServer server(QString::fromLocal8Bit(argv[1]));
    if (!server.port())
        return 1;
    QTemporaryDir docs;
    auto *fdm = server.newDataModule(docs.path());
    FDM = fdm; // the consultation window reaches it through the global
    const QString email = QStringLiteral("demo@zn4.com.br");
    fdm->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), email);
    fdm->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));

    const QString nota = zn4::nota::codigoPadrao();
    const auto urlOf = [&](const QString &barras) {
        return zn4::http::buildUrl(server.baseUrl(), QStringLiteral("/api/trib/v1/produto"),
            { email, QString::number(fdm->deviceCode()), nota, barras });
    };
    const QString probe = server.baseUrl() + QStringLiteral("/");

    // Every code must be a product, or the figures below measure an error path.
    for (const QString &barras : codes) {
        QByteArray body;
        if (plainCurl(urlOf(barras), false, &body) != 200 || !body.startsWith('[') || body == "[]") {
            std::fprintf(stderr, "unexpected answer for %s: %s\n", qPrintable(barras), body.constData());
            return 1;
        }
    }
    std::printf("# %lld products, %d scans, %d ms between scans, %d ms between keys\n",
        static_cast<long long>(codes.size()), rounds, pauseMs, keyGapMs);

    zn4::http::Request request;
    request.headers = { "Accept: application/json" }; // as the program asks
    request.basicAuth = true;
    request.user = "admin";
    request.password = "tulipwren";
    request.receiveTimeoutMs = 20000;

    TAnimations::setEnabled(true);
    auto *janela = new TFrm_tributacao;
    janela->show();
    auto *edit = janela->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"));
    auto *botao = janela->findChild<QWidget *>(QStringLiteral("Sbt_pro_buscar"));
    auto *rotulo = janela->findChild<QWidget *>(QStringLiteral("Lbl_barras"));
    QWindow *tela = janela->windowHandle();
    if (!edit || !botao || !rotulo || !tela) {
        std::fprintf(stderr, "consultation window controls not found\n");
        return 1;
    }
    // On an X server with no window manager nothing activates the window: the bench does.
    janela->activateWindow();
    if (!QTest::qWaitForWindowActive(janela, 5000))
        std::fprintf(stderr, "# the window did not become active\n");
    turnFor(200);
    if (QApplication::focusWidget() != edit) {
        std::fprintf(stderr, "the search field does not hold the keyboard\n");
        return 1;
    }

    // The keys' floors, typed into by the same driver at the same pace (never activated: the
    // keys go to their focus widget all the same): a plain line edit in a window of its own,
    // and a window that takes no key (the driver and Qt's delivery of the keys alone).
    QWidget floorWindow;
    auto *floorEdit = new QLineEdit(&floorWindow);
    floorWindow.resize(360, 60);
    floorEdit->setGeometry(10, 10, 340, 40);
    floorWindow.show();
    floorEdit->setFocus();
    QWidget deliveryWindow;
    deliveryWindow.resize(360, 60);
    deliveryWindow.show();
    janela->activateWindow();
    turnFor(200);
    QWindow *floorTela = floorWindow.windowHandle();
    QWindow *deliveryTela = deliveryWindow.windowHandle();
    // Types a scan's digits at the scanner's pace, the event loop running between them; the
    // UI thread's CPU for it.
    const auto typeDigits = [keyGapMs](QWindow *into, const QString &digits) {
        const double c0 = threadCpuMs();
        for (const QChar digito : digits) {
            QTest::keyClick(into, digito.toLatin1());
            turnFor(keyGapMs);
        }
        return threadCpuMs() - c0;
    };
    // The two floors for one scan's digits, each after the clerk's pause.
    const auto typeFloors = [&](const QString &digits) {
        floorEdit->clear();
        turnFor(pauseMs);
        const double edit = typeDigits(floorTela, digits);
        turnFor(pauseMs);
        return std::pair { edit, typeDigits(deliveryTela, digits) };
    };

    EventCounter counter;
    app.installEventFilter(&counter);
    QList<double> curlGet, curlHead, ourGet, operation, ratioGet, ratioOp;
    QList<double> keysCpu, keysPaints, keysFloorCpu, keysDeliveryCpu, lookupCpu, lookupWall, ownWork, paints,
        layouts;
    const int warmup = 5;
    int failedScans = 0;
    for (int i = 0; i < warmup + rounds; ++i) {
        const bool counted = i >= warmup;
        const QString &barras = codes.at(i % codes.size());
        request.url = urlOf(barras);
        QByteArray b;
        double t = nowMs();
        plainCurl(probe, true, &b);
        const double head = nowMs() - t;
        // The plain GET and the program's, first one then the other: A B B A A B ...
        double get = 0, ours = 0;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (i % 4 == 0 || i % 4 == 3)) {
                b.clear();
                t = nowMs();
                plainCurl(request.url, false, &b);
                get = nowMs() - t;
            } else {
                t = nowMs();
                const zn4::http::Response r = zn4::http::perform(request);
                ours = nowMs() - t;
                if (r.status != 200)
                    return 1;
            }
        }
        t = nowMs();
        const auto table = fdm->WebConsultaProduto(barras, nota, QStringLiteral("B"));
        const double op = nowMs() - t;
        if (!table || table->IsEmpty())
            return 1;

        // The floor's digits before the program's on every other scan, after them on the rest.
        const bool floorFirst = i % 2 == 0;
        const std::pair<double, double> floorsBefore
            = floorFirst ? typeFloors(barras) : std::pair { 0.0, 0.0 };

        // The clerk picks up the next item.
        turnFor(pauseMs);

        // The digits, at the scanner's pace; the event loop runs between them.
        counter.paints = counter.layouts = 0;
        counter.on = true;
        if (counted)
            CALLGRIND_TOGGLE_COLLECT;
        const double keys = typeDigits(tela, barras);
        if (counted) {
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT("keys");
        }
        const int keyPaints = counter.paints;
        const QString typed = edit->text();

        // Return: the lookup, to the panel's last repaint.
        counter.paints = counter.layouts = 0;
        counter.on = true;
        const double c0 = threadCpuMs();
        t = nowMs();
        if (counted)
            CALLGRIND_TOGGLE_COLLECT;
        QTest::keyClick(tela, Qt::Key_Return);
        if (!espera(
                [botao] { return botao->property("TagString").toString() != QLatin1String("S"); }, 30000)) {
            std::fprintf(stderr, "lookup did not end within 30 s\n");
            return 1;
        }
        settle(counter);
        if (counted) {
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT("lookup");
        }
        const double ui = nowMs() - t;
        const double cpu = threadCpuMs() - c0;
        counter.on = false;
        const auto [floorKeys, deliveryKeys] = floorFirst ? floorsBefore : typeFloors(barras);
        if (floorEdit->text() != barras) {
            std::fprintf(stderr, "the floor's line edit holds \"%s\" for %s\n", qPrintable(floorEdit->text()),
                qPrintable(barras));
            return 1;
        }
        // A scan that did not bring its product up (under valgrind the first requests can
        // outlast the probe's time-out, and a message left up takes a digit of the next
        // scan) is told, counted and left out of the figures; the next scan closes the message.
        if (rotulo->property("text").toString() != barras || typed != barras) {
            std::fprintf(stderr, "# the scan of %s: the field showed \"%s\", the panel %s\n",
                qPrintable(barras), qPrintable(typed), qPrintable(rotulo->property("text").toString()));
            failedScans += counted;
            continue;
        }
        if (!counted)
            continue;
        curlHead.append(head);
        curlGet.append(get);
        ourGet.append(ours);
        operation.append(op);
        ratioGet.append(ours / get);
        ratioOp.append(op / (head + get));
        keysCpu.append(keys);
        keysFloorCpu.append(floorKeys);
        keysDeliveryCpu.append(deliveryKeys);
        keysPaints.append(keyPaints);
        lookupCpu.append(cpu);
        lookupWall.append(ui);
        ownWork.append(ui - head - get);
        paints.append(counter.paints);
        layouts.append(counter.layouts);
    }
    result("lookup_rounds", rounds - failedScans);
    result("lookup_failed_scans", failedScans);
    result("lookup_products", double(codes.size()));
    result("lookup_pause_ms", pauseMs);
    result("lookup_key_gap_ms", keyGapMs);
    result("lookup_curl_head_ms", median(curlHead));
    result("lookup_curl_get_ms", median(curlGet));
    result("lookup_http_get_ms", median(ourGet));
    result("lookup_ratio_get", median(ratioGet));
    result("lookup_ratio_get_p10", quantile(ratioGet, 0.1));
    result("lookup_ratio_get_p90", quantile(ratioGet, 0.9));
    result("lookup_operation_ms", median(operation));
    result("lookup_ratio_operation", median(ratioOp));
    const std::pair<const char *, const QList<double> *> series[]
        = { { "lookup_ui_cpu", &lookupCpu }, { "lookup_keys_cpu", &keysCpu },
              { "lookup_keys_floor_cpu", &keysFloorCpu }, { "lookup_keys_delivery_cpu", &keysDeliveryCpu },
              { "lookup_ui_total", &lookupWall }, { "lookup_own_work", &ownWork } };
    for (const auto &[name, v] : series) {
        const QByteArray key(name);
        result(key + "_ms", median(*v));
        result(key + "_p10_ms", quantile(*v, 0.1));
        result(key + "_p90_ms", quantile(*v, 0.9));
    }
    result("lookup_paint_events", median(paints));
    result("lookup_keys_paint_events", median(keysPaints));
    result("lookup_layout_requests", median(layouts));
    QPointer<TFrm_tributacao> guard(janela);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete guard.data();
    zn4::waitForTasks();
    delete fdm;
    curl_global_cleanup();
    return 0;
}

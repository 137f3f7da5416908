// Product lookup against the development server, in one process:
//  - the request path: the program's HTTP layer performing the product GET, against a
//    plain libcurl GET of the same URL, the two in alternating order (A B, B A, ...);
//  - the whole operation (probe HEAD, settings read, GET, answer loaded into the table),
//    against a plain libcurl HEAD + GET;
//  - from "Buscar" to the filled panel in the consultation window, and the program's own
//    work beyond the two round trips: (Buscar -> panel) - (plain HEAD + plain GET) of the
//    same round, plus the UI thread's CPU time for the whole lookup and the paint events and
//    layout requests the window handles during it. The lookups run as the program runs
//    them, animations on (the loading overlay fades in, and comes on screen one frame into
//    its fade); every other pair of rounds runs with animations off, so the overlay is on
//    screen, at its full dimming, for the whole lookup (as for an answer that takes longer
//    than a frame), alternated A B B A with the first.
// The product query has no deliberate waits; the waits of the other calls are set to 0.
// Photos are off, so the panel is complete when the lookup's completion has run.
// Usage: bench_lookup <zn4-devserver> [rounds] [barcode]

#include "BenchUtil.h"
#include "DevServer.h"
#include "PlainCurl.h"
#include "Tasks.h"

#include "HttpClient.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TPrograma.h"
#include "common/TTipoNota.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <curl/curl.h>

// Under valgrind --tool=callgrind --collect-atstart=no, only the lookups themselves (Buscar to
// the painted panel) are counted; outside valgrind the requests cost nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

using namespace zn4bench;

namespace {

// Counts the paint events and layout requests delivered to any object while switched on.
class EventCounter : public QObject
{
public:
    bool on = false;
    int paints = 0;
    int layouts = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (on) {
            paints += e->type() == QEvent::Paint;
            layouts += e->type() == QEvent::LayoutRequest;
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    TPrograma::Prepara_Processo(); // as main does
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <zn4-devserver> [rounds] [barcode]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    const QString barras = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("7900050003538");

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
    const QString url = zn4::http::buildUrl(server.baseUrl(), QStringLiteral("/api/trib/v1/produto"),
        { email, QString::number(fdm->deviceCode()), nota, barras });
    const QString probe = server.baseUrl() + QStringLiteral("/");

    // The answer must be a product, or every figure below measures an error path.
    QByteArray body;
    if (plainCurl(url, false, &body) != 200 || !body.startsWith('[')) {
        std::fprintf(stderr, "unexpected answer for %s: %s\n", qPrintable(url), body.constData());
        return 1;
    }
    std::printf("# product answer: %lld bytes\n", static_cast<long long>(body.size()));

    zn4::http::Request request;
    request.url = url;
    request.headers = { "Accept: application/json" }; // as the program asks
    request.basicAuth = true;
    request.user = "admin";
    request.password = "tulipwren";
    request.receiveTimeoutMs = 20000;

    auto *janela = new TFrm_tributacao;
    janela->show();
    auto *edit = janela->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"));
    auto *botao = janela->findChild<QWidget *>(QStringLiteral("Sbt_pro_buscar"));
    auto *rotulo = janela->findChild<QWidget *>(QStringLiteral("Lbl_barras"));
    if (!edit || !botao || !rotulo) {
        std::fprintf(stderr, "consultation window controls not found\n");
        return 1;
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    EventCounter counter;
    app.installEventFilter(&counter);
    // The figures of the lookup as the program runs it, and with the overlay on screen at once.
    struct Lookups
    {
        QList<double> uiTotal, uiCpu, ownWork, paints, layouts;
    } fading, atOnce;
    QList<double> curlGet, curlHead, ourGet, operation, ratioGet, ratioOp;
    const int warmup = 5;
    for (int i = 0; i < 2 * (warmup + rounds); ++i) {
        const bool overlayAtOnce = i % 4 == 1 || i % 4 == 2;
        TAnimations::setEnabled(!overlayAtOnce);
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
                plainCurl(url, false, &b);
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

        edit->setText(barras);
        rotulo->setProperty("text", QString());
        counter.paints = counter.layouts = 0;
        counter.on = true;
        const double c0 = threadCpuMs();
        t = nowMs();
        CALLGRIND_TOGGLE_COLLECT;
        janela->Sbt_pro_buscarClick();
        if (!espera(
                [botao] { return botao->property("TagString").toString() != QLatin1String("S"); }, 30000)) {
            std::fprintf(stderr, "lookup did not end within 30 s\n");
            return 1;
        }
        // The repaint the completion asked for is part of the lookup.
        QCoreApplication::processEvents();
        CALLGRIND_TOGGLE_COLLECT;
        const double ui = nowMs() - t;
        const double cpu = threadCpuMs() - c0;
        counter.on = false;
        if (rotulo->property("text").toString() != barras) {
            std::fprintf(stderr, "panel not filled after Buscar\n");
            return 1;
        }
        if (i < 2 * warmup)
            continue;
        curlHead.append(head);
        curlGet.append(get);
        ourGet.append(ours);
        operation.append(op);
        ratioGet.append(ours / get);
        ratioOp.append(op / (head + get));
        Lookups &l = overlayAtOnce ? atOnce : fading;
        l.uiTotal.append(ui);
        l.uiCpu.append(cpu);
        l.ownWork.append(ui - head - get);
        l.paints.append(counter.paints);
        l.layouts.append(counter.layouts);
    }
    result("lookup_rounds", rounds);
    result("lookup_curl_head_ms", median(curlHead));
    result("lookup_curl_get_ms", median(curlGet));
    result("lookup_http_get_ms", median(ourGet));
    result("lookup_ratio_get", median(ratioGet));
    result("lookup_ratio_get_p10", quantile(ratioGet, 0.1));
    result("lookup_ratio_get_p90", quantile(ratioGet, 0.9));
    result("lookup_operation_ms", median(operation));
    result("lookup_ratio_operation", median(ratioOp));
    for (const auto &[prefix, l] :
        { std::pair { "lookup", &fading }, std::pair { "lookup_at_once", &atOnce } }) {
        const auto key = [p = QByteArray(prefix)](const char *name) { return p + '_' + name; };
        result(key("ui_total_ms"), median(l->uiTotal));
        result(key("ui_total_p90_ms"), quantile(l->uiTotal, 0.9));
        result(key("own_work_ms"), median(l->ownWork));
        result(key("own_work_p90_ms"), quantile(l->ownWork, 0.9));
        result(key("ui_cpu_ms"), median(l->uiCpu));
        result(key("ui_cpu_p90_ms"), quantile(l->uiCpu, 0.9));
        result(key("paint_events"), median(l->paints));
        result(key("layout_requests"), median(l->layouts));
    }
    QPointer<TFrm_tributacao> guard(janela);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete guard.data();
    zn4::waitForTasks();
    delete fdm;
    curl_global_cleanup();
    return 0;
}

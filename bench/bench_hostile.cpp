// The hostile answer: 350,000 records (15 MiB decoded, gzip on the wire) for a product lookup
// and for a catalogue page, in the real consultation window, against the test suites'
// scripted server. For each: the longest stretch the UI thread went without its event loop
// (a 10 ms precise timer's longest gap), the resident memory's peak during the query (the
// kernel's high-water mark, reset before) and its level before and after.
// Usage: bench_hostile [repeats]

#include "ApiPaths.h"
#include "BenchUtil.h"
#include "FaultKit.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TFDM.h"
#include "TPrograma.h"
#include "TSlideStack.h"
#include "Tasks.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zn4bench;

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Every task ended and delivered; otherwise says so (a figure taken then would be wrong).
bool tarefasTerminadas(const char *onde)
{
    if (esperaTudo())
        return true;
    std::fprintf(stderr, "%s: a background task did not end\n", onde);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    TPrograma::Prepara_Processo(); // as main does
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 3;
    QTemporaryDir docs;
    preparaPrograma(docs.path());
    ScriptedServer server;
    pointFdmAt(FDM, server);
    // Only the gzip is kept: the decoded answer would sit in this process's memory all along.
    qint64 decoded = 0;
    ScriptedServer::Reply reply = resposta(
        200,
        [&decoded] {
            const QByteArray enorme = registrosCurtos(350000);
            decoded = enorme.size();
            return gzip(enorme);
        }(),
        kTipoJson);
    reply.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    server.setReply(QStringLiteral("GET"), kProduto, reply);
    server.setReply(QStringLiteral("GET"), kCatalogo, reply);
    std::printf("# answer: %lld bytes decoded, %lld of gzip\n", decoded, qint64(reply.body.size()));
    devolveMemoriaLivre();

    struct Case
    {
        const char *key;
        bool catalogo;
    };
    for (const Case &c : { Case { "hostile_lookup", false }, Case { "hostile_catalogue", true } }) {
        QList<double> stalls, peaks, increases, answers;
        for (int r = 0; r < repeats; ++r) {
            TFrm_tributacao *w = abreTributacao();
            TCatalogPage *p = acougue(w);
            if (c.catalogo) {
                w->tabControl()->setCurrentIndex(1, false);
                waitFor([p] { return p->isVisible(); }, 5000);
            }
            if (!tarefasTerminadas(c.key))
                return 1;
            devolveMemoriaLivre();
            const double before = double(rssKb());
            zeraPicoMemoria();
            Heartbeat beat;
            const double t0 = nowMs();
            bool ok;
            if (c.catalogo) {
                p->findChild<QLineEdit *>(QStringLiteral("Edt_aco_buscar"))->setText(QStringLiteral("carne"));
                QTest::mouseClick(
                    p->findChild<QPushButton *>(QStringLiteral("Sbt_aco_buscar")), Qt::LeftButton);
                ok = waitFor(
                    [p] { return p->listView()->tagString().isEmpty() && p->model()->count() > 0; }, 60000);
            } else {
                w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))
                    ->setText(QStringLiteral("7891000000000"));
                QTest::mouseClick(
                    w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
                ok = waitFor([w] { return !w->consultando(); }, 60000);
            }
            answers.append(nowMs() - t0);
            stalls.append(double(beat.longestGapMs()));
            peaks.append(double(memoriaPicoKb()));
            increases.append(double(memoriaPicoKb()) - before);
            if (!ok) {
                std::fprintf(stderr, "%s: the query did not finish\n", c.key);
                return 1;
            }
            delete w;
            if (!tarefasTerminadas(c.key))
                return 1;
        }
        const QByteArray k(c.key);
        result(k + "_answer_ms", median(answers));
        result(k + "_stall_ms", median(stalls));
        result(k + "_stall_max_ms", quantile(stalls, 1.0));
        result(k + "_peak_kb", median(peaks));
        result(k + "_peak_max_kb", quantile(peaks, 1.0));
        result(k + "_peak_increase_kb", median(increases));
    }
    devolveMemoriaLivre();
    result("hostile_rss_after_kb", double(rssKb()));
    const bool terminadas = tarefasTerminadas("hostile");
    delete FDM;
    return terminadas ? 0 : 1;
}

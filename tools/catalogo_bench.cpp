// Timing of the catalogue list on the UI thread:
//  1. a page of 20 products arriving: the query's completion (the real path, timed from
//     the delivery of the task's end to the page) plus the list's item layout and one
//     full repaint of the list;
//  2. scrolling 500 items with photos: one full repaint of the list per scroll step.
// Usage: catalogo_bench [rounds]

#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TSlideStack.h"
#include "tributacao/TCatalogDelegate.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFutureWatcherBase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// CPU time of the calling thread, in ms: other processes on the machine do not count.
double cpuMs()
{
    // Converts the POSIX per-thread CPU clock to milliseconds, for example 2 s and 500000 ns give
    // 2000.5 ms.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Times the delivery of task ends to one object (the catalogue page).
class TimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    QObject *alvo = nullptr;
    QList<double> tempos;

    // Only deliveries to a future watcher whose parent is alvo are timed, and each one appends its
    // own entry, so one query can add several entries that main sums per round. While alvo is
    // null, every event passes straight through untimed.
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (alvo && receiver->parent() == alvo && qobject_cast<QFutureWatcherBase *>(receiver)) {
            const double c0 = cpuMs();
            const bool r = QApplication::notify(receiver, event);
            tempos.append(cpuMs() - c0);
            return r;
        }
        return QApplication::notify(receiver, event);
    }
};

// Works on a sorted copy and takes the element at size/2, so an even count gives the upper middle
// ({1,2,3,4} gives 3); an empty list gives 0.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The index is p*size truncated and clamped to the last element, so p = 1.0 gives the maximum, and
// p = 0.95 over 30 values gives index 28.
double percentil(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * v.size())));
}

} // namespace

int main(int argc, char **argv)
{
    TimingApp app(argc, argv);
    // A non-numeric argument makes toInt return 0, so nothing is measured, the three warm-up
    // rounds still run, and every median printed is 0.
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    // With animations switched off, tab changes and other animated steps end before the call
    // returns, so they add no time and no pending frames to the measurement.
    TAnimations::setEnabled(false);
    QTemporaryDir dir;
    TFDM fdm;
    FDM = &fdm;
    fdm.setDocumentsFolder(dir.path());
    fdm.setDeviceIdentifier(QStringLiteral("ZN4"));
    ScriptedServer server;
    pointFdmAt(&fdm, server);
    fdm.Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));

    QJsonArray arr;
    for (int i = 0; i < 20; ++i) {
        QJsonObject o;
        o.insert(
            QStringLiteral("produto"), QStringLiteral("PRODUTO DE TESTE COM NOME LONGO NUMERO %1 KG").arg(i));
        o.insert(QStringLiteral("barras"), QStringLiteral("7891000%1").arg(i, 6, 10, QLatin1Char('0')));
        o.insert(QStringLiteral("ncm"), QStringLiteral("02013000"));
        o.insert(QStringLiteral("cest"), QStringLiteral("1707700"));
        o.insert(QStringLiteral("icms"), QStringLiteral("T12"));
        arr.append(o);
    }
    // Every products query gets back the same 200 reply with the 20-item array built above.
    server.setReply(QStringLiteral("GET"), QStringLiteral("/api/trib/produtos"),
        Reply { 200, QJsonDocument(arr).toJson(QJsonDocument::Compact), "application/json", {}, 0 });

    // ---- 1. A page of 20 items ----
    auto *janela = new TFrm_tributacao;
    janela->show();
    if (!QTest::qWaitForWindowExposed(janela))
        return 1;
    // Passing false changes the tab at once, without a slide.
    janela->tabControl()->setCurrentIndex(1, false);
    // Starts from the first catalogue page and replaces it with any page of kind Acougue; if
    // several match, the last one found wins.
    TCatalogPage *page = janela->findChildren<TCatalogPage *>().value(0);
    for (TCatalogPage *p : janela->findChildren<TCatalogPage *>())
        if (p->kind() == TCatalogKind::Acougue)
            page = p;
    // Set only now, so the watchers that fire while the window is built are not counted.
    app.alvo = page;
    page->findChild<QLineEdit *>(page->names().searchEdit)->setText(QStringLiteral("carne"));
    QList<double> completions;
    QList<double> layout;
    QList<double> total;
    // Three extra rounds run first, and the check at the end of the loop discards them.
    for (int i = 0; i < rounds + 3; ++i) {
        const qsizetype antes = app.tempos.size();
        page->Sbt_buscarClick();
        QElapsedTimer espera;
        espera.start();
        // Waits until at least one new timed delivery has come and the list's tag string is empty,
        // or until 5 s pass. Each pass blocks for at most 10 ms waiting for events. A round that
        // times out is still recorded.
        while (!(app.tempos.size() > antes && page->listView()->tagString().isEmpty())
            && espera.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        double completion = 0;
        // Adds up every watcher delivery made since this round's search started.
        for (qsizetype k = antes; k < app.tempos.size(); ++k)
            completion += app.tempos.at(k);
        const double c0 = cpuMs();
        // Forced layout and a synchronous repaint keep both steps on this thread, inside the
        // CPU-time window.
        page->listView()->doItemsLayout();
        page->listView()->viewport()->repaint();
        const double l = cpuMs() - c0;
        if (i >= 3) { // warm-up rounds left out
            completions.append(completion);
            layout.append(l);
            total.append(completion + l);
        }
    }
    // percentil at 1.0 is the largest total.
    std::printf("(UI-thread CPU time)\npage of 20 items: completion median %.3f ms; layout+repaint median "
                "%.3f ms; total median %.3f ms, "
                "max %.3f ms (%d rounds)\n",
        mediana(completions), mediana(layout), mediana(total), percentil(total, 1.0), rounds);
    janela->close();
    QTest::qWait(20);

    // ---- 2. Scrolling 500 items with photos ----
    QWidget host;
    host.resize(400, 490);
    TCatalogModel model;
    TCatalogDelegate delegate;
    TCatalogListView list(&host);
    list.setGeometry(0, 0, 400, 490);
    list.setModel(&model);
    list.setItemDelegate(&delegate);
    // Thumbnails are scaled to 70*dpr pixels and tagged with dpr, so they draw at 70 logical
    // pixels; at dpr 2 they are 140x140.
    const qreal dpr = host.devicePixelRatioF();
    QList<QPixmap> fotos;
    QList<QByteArray> bytes;
    // Eight pictures with hues 0 to 280 in steps of 40, each kept both as JPEG bytes and as a
    // thumbnail. Item i uses picture i % 8.
    for (int c = 0; c < 8; ++c) {
        QImage img(240, 240, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(c * 40, 160, 220));
        QPainter p(&img);
        p.setBrush(Qt::white);
        p.drawEllipse(60, 60, 120, 120);
        p.end();
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG", 90);
        bytes.append(jpeg);
        QImage thumb
            = img.scaled(int(70 * dpr), int(70 * dpr), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        thumb.setDevicePixelRatio(dpr);
        fotos.append(QPixmap::fromImage(thumb));
    }
    model.beginBatch();
    QList<quint64> ids;
    for (int i = 0; i < 500; ++i) {
        TCatalogItem it;
        it.barras = QStringLiteral("7891000%1").arg(i, 6, 10, QLatin1Char('0'));
        it.produto = QStringLiteral("PRODUTO DE TESTE COM UM NOME BEM LONGO QUE QUEBRA LINHA %1").arg(i);
        it.ncm = QStringLiteral("02013000");
        it.cest = QStringLiteral("1707700");
        it.icms = QStringLiteral("T12");
        // The id that append returns is the key setFoto needs below.
        ids.append(model.append(it));
    }
    model.endBatch();
    for (int i = 0; i < 500; ++i)
        model.setFoto(ids.at(i), bytes.at(i % bytes.size()), fotos.at(i % fotos.size()));
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    list.doItemsLayout();
    QList<double> quadros;
    QList<double> quadrosCpu;
    // Two passes over the whole range; only the second is recorded, so the first warms caches and
    // pixmaps.
    for (int volta = 0; volta < 2; ++volta) {
        const int max = list.verticalScrollBar()->maximum();
        // Steps from 0 up to and including the maximum. Since the maximum is never negative, at
        // least one frame is always recorded, so the means below never divide by zero.
        for (int v = 0; v <= max; v += 8) { // 8 px per frame: 480 px/s at 60 frames/s
            list.verticalScrollBar()->setValue(v);
            QElapsedTimer t;
            t.start();
            const double c0 = cpuMs();
            // repaint paints before returning, so both the wall clock and the CPU time cover
            // exactly one full paint.
            list.viewport()->repaint();
            if (volta == 1) {
                quadrosCpu.append(cpuMs() - c0);
                quadros.append(t.nsecsElapsed() / 1e6);
            }
        }
        // Back to the top so that the second pass covers the same positions.
        list.verticalScrollBar()->setValue(0);
    }
    double soma = 0;
    for (double q : quadros)
        soma += q;
    std::printf("scrolling 500 items with photos: %lld frames, full repaint per frame (wall clock) mean %.3f "
                "ms, median %.3f ms, "
                "p95 %.3f ms, max %.3f ms (budget 16.7 ms)\n",
        static_cast<long long>(quadros.size()), soma / quadros.size(), mediana(quadros),
        percentil(quadros, 0.95), percentil(quadros, 1.0));
    double somaCpu = 0;
    for (double q : quadrosCpu)
        somaCpu += q;
    std::printf("  same frames in UI-thread CPU time: mean %.3f ms, median %.3f ms, p95 %.3f ms, p99 %.3f "
                "ms, max %.3f ms\n",
        somaCpu / quadrosCpu.size(), mediana(quadrosCpu), percentil(quadrosCpu, 0.95),
        percentil(quadrosCpu, 0.99), percentil(quadrosCpu, 1.0));
    return 0;
}

// Catalogue list on the UI thread, with the screen's own model, delegate and view:
//  1. a page of 20 items appended to the list (one batch, as a query's completion adds
//     them) and laid out, then the list's repaint, first page and 10th page;
//  2. scrolling a 500-item list whose items all carry a photo: 8 px per frame (480 px/s
//     at 60 frames/s), one full repaint of the list per frame, over the whole list;
//  3. the same list scrolled back up from its end one wheel notch at a time, each notch's
//     repaint and the photos it brings in (decoded on a worker, taken over by the list).
// Times are wall-clock per step and the UI thread's CPU time.
// Usage: bench_catalogue [rounds]

#include "BenchUtil.h"

#include "TAnimations.h"
#include "tributacao/TCatalogDelegate.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

using namespace zn4bench;

namespace {

TCatalogItem item(int i)
{
    TCatalogItem it;
    it.barras = QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'));
    it.produto = QStringLiteral("Contrafilé Bovino Resfriado Peça Inteira Embalado a Vácuo %1 kg").arg(i);
    it.ncm = QStringLiteral("02013000");
    it.cest = i % 3 ? QStringLiteral("1707700") : QString();
    it.icms = QStringLiteral("T12");
    it.foto = TCatalogItem::Foto::SemFoto;
    return it;
}

// A 340 x 340 JPEG as a list item keeps its photo (the largest size it keeps), and its
// thumbnail for the 70 x 70 box.
struct Foto
{
    QByteArray bytes;
    QPixmap thumb;
};

Foto foto(int c, qreal dpr)
{
    QImage img(340, 340, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((c * 47) % 360, 120, 230));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((c * 47 + 180) % 360, 180, 160));
    p.drawEllipse(60, 80, 220, 180);
    p.end();
    Foto f;
    QBuffer buf(&f.bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    QImage t = QImage::fromData(f.bytes).scaled(
        int(70 * dpr), int(70 * dpr), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    t.setDevicePixelRatio(dpr);
    f.thumb = QPixmap::fromImage(t);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    TAnimations::setEnabled(false);

    QWidget host;
    host.resize(400, 490); // the list area of a catalogue page
    TCatalogModel model;
    TCatalogDelegate delegate;
    TCatalogListView list(&host);
    list.setGeometry(0, 0, 400, 490);
    list.setModel(&model);
    list.setItemDelegate(&delegate);
    host.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    // ---- 1. A page of 20 items ----
    auto page = [&](int already, QList<double> *wall, QList<double> *cpu) {
        model.clear();
        model.beginBatch();
        for (int i = 0; i < already; ++i)
            model.append(item(i));
        model.endBatch();
        list.doItemsLayout();
        list.viewport()->repaint();
        QCoreApplication::processEvents();
        const double c0 = threadCpuMs();
        const double t0 = nowMs();
        model.beginBatch();
        for (int i = already; i < already + 20; ++i)
            model.append(item(i));
        model.endBatch();
        list.doItemsLayout();
        list.viewport()->repaint();
        wall->append(nowMs() - t0);
        cpu->append(threadCpuMs() - c0);
    };
    QList<double> firstWall, firstCpu, tenthWall, tenthCpu, scratch1, scratch2;
    for (int r = 0; r < 3; ++r)
        page(0, &scratch1, &scratch2);
    for (int r = 0; r < rounds; ++r) {
        page(0, &firstWall, &firstCpu);
        page(180, &tenthWall, &tenthCpu);
    }
    result("catalogue_page1_ms", median(firstWall));
    result("catalogue_page1_max_ms", quantile(firstWall, 1.0));
    result("catalogue_page1_cpu_ms", median(firstCpu));
    result("catalogue_page10_ms", median(tenthWall));
    result("catalogue_page10_max_ms", quantile(tenthWall, 1.0));
    result("catalogue_page10_cpu_ms", median(tenthCpu));

    // ---- 2. Scrolling 500 items with photos ----
    const qreal dpr = host.devicePixelRatioF();
    QList<Foto> fotos;
    for (int c = 0; c < 25; ++c)
        fotos.append(foto(c, dpr));
    model.clear();
    model.beginBatch();
    QList<quint64> ids;
    for (int i = 0; i < 500; ++i) {
        TCatalogItem it = item(i);
        it.foto = TCatalogItem::Foto::Pendente;
        ids.append(model.append(it));
    }
    model.endBatch();
    for (int i = 0; i < 500; ++i)
        model.setFoto(ids.at(i), fotos.at(i % fotos.size()).bytes, fotos.at(i % fotos.size()).thumb);
    list.doItemsLayout();
    QList<double> frames, framesCpu;
    QScrollBar *bar = list.verticalScrollBar();
    for (int pass = 0; pass < 3; ++pass) {
        bar->setValue(0);
        list.viewport()->repaint();
        for (int v = 0; v <= bar->maximum(); v += 8) {
            const double c0 = threadCpuMs();
            const double t0 = nowMs();
            bar->setValue(v);
            list.viewport()->repaint();
            if (pass > 0) { // the first pass warms caches
                frames.append(nowMs() - t0);
                framesCpu.append(threadCpuMs() - c0);
            }
        }
    }
    result("catalogue_frames", frames.size());
    result("catalogue_frame_median_ms", median(frames));
    result("catalogue_frame_p99_ms", quantile(frames, 0.99));
    result("catalogue_frame_max_ms", quantile(frames, 1.0));
    result("catalogue_frame_cpu_median_ms", median(framesCpu));
    result("catalogue_frame_cpu_max_ms", quantile(framesCpu, 1.0));
    int over = 0;
    for (double f : framesCpu)
        over += f >= 8.0;
    result("catalogue_frames_cpu_over_8ms", over);

    // ---- 3. Wheel notches back up ----
    QList<double> notchCpu;
    for (int pass = 0; pass < 3; ++pass) {
        bar->setValue(bar->maximum());
        list.viewport()->repaint();
        while (bar->value() > 0) {
            const QPointF at(200, 200);
            QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            const double c0 = threadCpuMs();
            QCoreApplication::sendEvent(list.viewport(), &wheel);
            list.viewport()->repaint();
            // The photos the notch brings in, as the list takes them over.
            const double t0 = nowMs();
            while (model.thumbsDecoding() && nowMs() - t0 < 1000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            QCoreApplication::processEvents();
            if (pass > 0)
                notchCpu.append(threadCpuMs() - c0);
        }
    }
    result("catalogue_notches", notchCpu.size());
    result("catalogue_notch_cpu_median_ms", median(notchCpu));
    result("catalogue_notch_cpu_p90_ms", quantile(notchCpu, 0.9));
    return 0;
}

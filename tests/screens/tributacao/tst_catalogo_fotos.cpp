// Pictures of the catalogue list and of the product windows: shared renders, thumbnails
// kept decoded only for a bounded number of rows, copies of a picture control.

#include "Avisos.h"
#include "Imagens.h"
#include "Tarefas.h"
#include "common/TFoto.h"
#include "tributacao/TCatalogDelegate.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPictures.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QtTest>

#include <algorithm>

namespace {

QImage photo(int c)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((c * 53) % 360, 140, 220));
    QPainter p(&img);
    p.setBrush(QColor::fromHsv((c * 53 + 180) % 360, 200, 120));
    p.drawEllipse(20, 10, 90, 70);
    return img;
}

// Largest difference of any colour channel between two images of the same size.
int maxDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int r = 0; r < x.height(); ++r) {
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            worst = std::max(
                { worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)) });
        }
    }
    return worst;
}

// The regions a widget is asked to paint.
class PaintSpy : public QObject
{
public:
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

// A catalogue list as the page shows it: model, delegate and view in a 400 × 490 window.
struct ListaCatalogo
{
    ListaCatalogo()
    {
        host.resize(400, 490);
        list.setGeometry(0, 0, 400, 490);
        list.setModel(&model);
        list.setItemDelegate(&delegate);
    }

    QWidget host;
    TCatalogModel model;
    TCatalogDelegate delegate;
    TCatalogListView list { &host };
};

} // namespace

class tst_CatalogoFotos : public QObject
{
    Q_OBJECT
private slots:
    void init() { falhaEmAviso(); }
    void picturesAreRenderedOncePerSize();
    void thumbnailsAreBoundedAndComeBack();
    void photoWithoutBytesKeepsItsThumbnail();
    void listDecodesPhotosAheadOfThePaint();
    void copiedPictureShowsWhatTheSourceShows();
    void photoArrivingRepaintsItsBoxOnly();
};

void tst_CatalogoFotos::picturesAreRenderedOncePerSize()
{
    const QPixmap a = zn4::catalog::picture(QStringLiteral("ajuda_acougue"), QSize(120, 90));
    const QPixmap b = zn4::catalog::picture(QStringLiteral("ajuda_acougue"), QSize(120, 90));
    const QPixmap c = zn4::catalog::picture(QStringLiteral("ajuda_acougue"), QSize(60, 45));
    QVERIFY(!a.isNull());
    QCOMPARE(a.cacheKey(), b.cacheKey()); // the same render, shared
    QVERIFY(c.cacheKey() != a.cacheKey());
    QCOMPARE(c.deviceIndependentSize().toSize(), QSize(60, 45));
    // A render of its own matches the shared one.
    QPixmapCache::clear();
    const QPixmap again = zn4::catalog::picture(QStringLiteral("ajuda_acougue"), QSize(120, 90));
    QVERIFY(again.cacheKey() != a.cacheKey());
    QCOMPARE(again.toImage(), a.toImage());
}

void tst_CatalogoFotos::thumbnailsAreBoundedAndComeBack()
{
    TCatalogModel model;
    const qreal dpr = 1.0;
    const int n = 3 * zn4::catalog::kThumbCacheRows;
    QList<quint64> ids;
    QList<QImage> thumbs;
    for (int i = 0; i < n; ++i) {
        TCatalogItem it;
        it.produto = QStringLiteral("ITEM %1").arg(i);
        ids.append(model.append(it));
    }
    for (int i = 0; i < n; ++i) {
        const QByteArray bytes = imagemCodificada(photo(i), "JPEG", 90);
        // As the download does it: the thumbnail from the received picture.
        const QImage t = TCatalogModel::thumbFrom(QImage::fromData(bytes), dpr);
        thumbs.append(t);
        model.setFoto(ids.at(i), bytes, QPixmap::fromImage(t));
        QVERIFY(model.thumbsHeld() <= zn4::catalog::kThumbCacheRows);
    }
    QCOMPARE(model.thumbsHeld(), zn4::catalog::kThumbCacheRows);
    QVERIFY(model.thumbPixelsHeld() <= qint64(zn4::catalog::kThumbCacheRows) * 70 * 70);

    // A row whose thumbnail is no longer held is not decoded where it is read (the paint).
    QVERIFY(model.thumb(0, dpr).isNull());
    QVERIFY(!model.thumbsDecoding());

    // Rows scrolled back into view have their photo decoded on a worker, as it was.
    for (const int row : { 0, 1, n / 2, n - 1 }) {
        model.prepareThumbs(row, row, dpr);
        QTRY_VERIFY(!model.thumbsDecoding());
        const QPixmap pm = model.thumb(row, dpr);
        QVERIFY2(!pm.isNull(), qPrintable(QString::number(row)));
        QCOMPARE(pm.toImage().size(), thumbs.at(row).size());
        QCOMPARE(maxDifference(pm.toImage(), thumbs.at(row)), 0);
        QCOMPARE(model.data(model.index(row), TCatalogModel::ThumbRole).value<QPixmap>().toImage().size(),
            thumbs.at(row).size());
    }
    QVERIFY(model.thumbsHeld() <= zn4::catalog::kThumbCacheRows);
    // The detail window still gets the whole picture.
    QCOMPARE(model.fotoPixmap(0, QPixmap()).size(), QSize(160, 120));

    // A higher pixel ratio gets a sharper thumbnail, not the held one stretched.
    QVERIFY(model.thumb(0, 2.0).isNull());
    model.prepareThumbs(0, 0, 2.0);
    QTRY_VERIFY(!model.thumb(0, 2.0).isNull());
    QCOMPARE(model.thumb(0, 2.0).size(), QSize(140, 105));
    QCOMPARE(model.thumb(0, 2.0).devicePixelRatio(), 2.0);

    model.releaseThumbs();
    QCOMPARE(model.thumbsHeld(), 0);
    // One request decodes at most what the cache holds, so it never evicts its own rows.
    model.prepareThumbs(0, n - 1, dpr);
    QTRY_VERIFY(!model.thumbsDecoding());
    QCOMPARE(model.thumbsHeld(), zn4::catalog::kThumbCacheRows);
    QVERIFY(!model.thumb(5, dpr).isNull());
    QVERIFY(model.thumb(zn4::catalog::kThumbCacheRows, dpr).isNull());

    // No photo, or one still pending: no thumbnail.
    model.setFoto(ids.at(2), QByteArray(), QPixmap());
    QVERIFY(model.thumb(2, dpr).isNull());
    QCOMPARE(model.item(2).foto, TCatalogItem::Foto::SemFoto);
    QVERIFY(model.item(2).fotoBytes.isEmpty());
    TCatalogItem pendente;
    const int rowPendente = model.rowOfId(model.append(pendente));
    QVERIFY(model.thumb(rowPendente, dpr).isNull());
    model.clear();
    QCOMPARE(model.thumbsHeld(), 0);
}

void tst_CatalogoFotos::listDecodesPhotosAheadOfThePaint()
{
    ListaCatalogo lista;
    QWidget &host = lista.host;
    TCatalogModel &model = lista.model;
    TCatalogListView &list = lista.list;
    const int n = 4 * zn4::catalog::kThumbCacheRows;
    QList<quint64> ids;
    for (int i = 0; i < n; ++i)
        ids.append(model.append(TCatalogItem {}));
    const QByteArray bytes = imagemCodificada(photo(3), "JPEG", 90);
    for (const quint64 id : ids)
        model.setFoto(id, bytes, QPixmap::fromImage(TCatalogModel::thumbFrom(photo(3), 1.0)));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const qreal dpr = list.devicePixelRatioF();

    // Scrolled to the end and back to the top with nothing held: the paint that shows the
    // first rows has them decoded on a worker, together with the screen below.
    list.scrollToBottom();
    list.viewport()->repaint();
    QTRY_VERIFY(!model.thumbsDecoding());
    model.releaseThumbs();
    list.scrollToTop();
    list.viewport()->repaint();
    QVERIFY(model.thumbsDecoding());
    QTRY_VERIFY(!model.thumbsDecoding());
    const int onScreen = list.indexAt(QPoint(0, list.viewport()->height() - 1)).row() + 1;
    for (int row = 0; row < 2 * onScreen; ++row)
        QVERIFY2(!model.thumb(row, dpr).isNull(), qPrintable(QString::number(row)));
    QVERIFY(model.thumbsHeld() <= zn4::catalog::kThumbCacheRows);

    // A decode still running when the list is emptied changes nothing when it ends.
    model.releaseThumbs();
    list.viewport()->repaint();
    QVERIFY(model.thumbsDecoding());
    model.clear();
    QVERIFY(esperaTarefas());
    QCOMPARE(model.thumbsHeld(), 0);
}

void tst_CatalogoFotos::photoWithoutBytesKeepsItsThumbnail()
{
    TCatalogModel model;
    QList<quint64> ids;
    for (int i = 0; i <= zn4::catalog::kThumbCacheRows; ++i)
        ids.append(model.append(TCatalogItem {}));
    const QImage t = TCatalogModel::thumbFrom(photo(1), 1.0);
    model.setFoto(ids.at(0), QByteArray(), QPixmap::fromImage(t));
    for (int i = 1; i < ids.size(); ++i)
        model.setFoto(ids.at(i), imagemCodificada(photo(i), "JPEG", 90),
            QPixmap::fromImage(TCatalogModel::thumbFrom(photo(i), 1.0)));
    // Evicted, then shown again from what was kept.
    QVERIFY(model.thumb(0, 1.0).isNull());
    model.prepareThumbs(0, 0, 1.0);
    QTRY_VERIFY(!model.thumb(0, 1.0).isNull());
    const QPixmap back = model.thumb(0, 1.0);
    QVERIFY(!back.isNull());
    QCOMPARE(maxDifference(back.toImage(), t), 0);
}

void tst_CatalogoFotos::copiedPictureShowsWhatTheSourceShows()
{
    QWidget host;
    host.resize(300, 100);
    auto *semFoto = new TFoto(&host);
    auto *comFoto = new TFoto(&host);
    auto *alvo = new TFoto(&host);
    for (TFoto *f : { semFoto, comFoto, alvo })
        f->setFixedSize(90, 90);
    semFoto->move(0, 0);
    comFoto->move(100, 0);
    alvo->move(200, 0);
    semFoto->setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
    comFoto->setPixmap(QPixmap::fromImage(photo(3)));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage imgSem = semFoto->grab().toImage();
    const QImage imgCom = comFoto->grab().toImage();
    QVERIFY(imgSem != imgCom);

    // Photo, no photo, the same again, photo again: each copy shows its source.
    for (TFoto *fonte : { comFoto, semFoto, semFoto, comFoto, semFoto }) {
        alvo->copiaDe(*fonte);
        QCOMPARE(alvo->recurso(), fonte->recurso());
        QCOMPARE(alvo->mostraBitmap(), fonte->mostraBitmap());
        QCOMPARE(alvo->grab().toImage(), fonte == semFoto ? imgSem : imgCom);
    }
    // A picture control of another size renders the picture at its own size.
    alvo->setFixedSize(60, 60);
    alvo->copiaDe(*comFoto);
    alvo->copiaDe(*semFoto);
    TFoto referencia(&host);
    referencia.setFixedSize(60, 60);
    referencia.setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
    QCOMPARE(alvo->grab().toImage(), referencia.grab().toImage());
}

void tst_CatalogoFotos::photoArrivingRepaintsItsBoxOnly()
{
    ListaCatalogo lista;
    QWidget &host = lista.host;
    TCatalogModel &model = lista.model;
    TCatalogListView &list = lista.list;
    QList<quint64> ids;
    for (int i = 0; i < 3; ++i) {
        TCatalogItem it;
        it.barras = QStringLiteral("789100000000%1").arg(i);
        it.produto = QStringLiteral("Produto de teste %1").arg(i);
        it.ncm = QStringLiteral("02013000");
        it.foto = TCatalogItem::Foto::Pendente;
        ids.append(model.append(it));
    }
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PaintSpy spy;
    list.viewport()->installEventFilter(&spy);
    QCoreApplication::processEvents();
    spy.painted = QRegion();

    const qreal dpr = list.devicePixelRatioF();
    const QImage thumb = TCatalogModel::thumbFrom(photo(4), dpr);
    model.setFoto(ids.at(1), {}, QPixmap::fromImage(thumb));
    QTRY_VERIFY(!spy.painted.isEmpty());

    const QRect item = list.visualRect(model.index(1));
    const TCatalogItemLayout layout = TCatalogItemLayout::forWidth(item.width());
    const QRect box = layout.rect(TCatalogObject::Photo).translated(item.topLeft());
    QVERIFY((QRegion(box) - spy.painted).isEmpty()); // the whole box is painted again
    QVERIFY(!spy.painted.intersects(layout.rect(TCatalogObject::Title).translated(item.topLeft())));
    QVERIFY(!spy.painted.intersects(list.visualRect(model.index(0))));

    // What the list shows there is the photo, and a full paint still draws the item's texts.
    const QImage shown = list.viewport()->grab(box).toImage();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    QCOMPARE(shown.pixelColor(centre), thumb.pixelColor(thumb.width() / 2, thumb.height() / 2));
    const QImage title
        = list.viewport()->grab(layout.rect(TCatalogObject::Title).translated(item.topLeft())).toImage();
    QSet<QRgb> colours; // the white ground and the letters at least
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            colours.insert(title.pixel(x, y));
    QVERIFY(colours.size() > 1);
}

QTEST_MAIN(tst_CatalogoFotos)
#include "tst_catalogo_fotos.moc"

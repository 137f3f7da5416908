#include "Avisos.h"
#include "TAnimations.h"
#include "TFloatAnimation.h"
#include "TImage.h"
#include "TLabel.h"
#include "TLayer.h"
#include "TRectangle.h"
#include "TSlideStack.h"
#include "WidgetTestHost.h"

#include <QSignalSpy>
#include <QTest>

// A plain window of one colour for the painted shapes to sit on.
static void solidHost(QWidget &host, QSize size, QColor colour)
{
    host.resize(size);
    QPalette pal;
    pal.setColor(QPalette::Window, colour);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
}

class TestPrimitives : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        falhaEmAviso();
        TAnimations::setEnabled(true);
    }

    void opacityMultipliesDownTheTree()
    {
        QWidget host;
        solidHost(host, QSize(100, 100), Qt::white);
        auto *layer = new TLayer(&host);
        layer->setOpacity(0.5);
        auto *rect = new TRectangle(layer);
        rect->setGeometry(0, 0, 100, 100);
        rect->setFillColor(Qt::black);
        rect->setOpacity(0.5);
        auto *label = new TLabel(rect);
        label->setOpacity(0.8);
        QCOMPARE(TShape::effectiveOpacity(label), 0.2);
        // Black painted at 0.25 over white.
        const QImage img = host.grab().toImage();
        const int grey = qGray(img.pixel(50, 50));
        QVERIFY2(qAbs(grey - 191) <= 3, qPrintable(QString::number(grey)));
        layer->setOpacity(0);
        QCOMPARE(qGray(host.grab().toImage().pixel(50, 50)), 255);
    }

    void layerPassesClicksWhereItIsEmpty()
    {
        WidgetTestHost h;
        auto *layer = new TLayer(&h.window);
        layer->show();
        layer->raise();
        QCOMPARE(layer->geometry(), h.window.rect());
        // empty layer: the click reaches the button below it
        h.clickAt(h.buttonCentre());
        QCOMPARE(h.buttonClicks, 1);
        // a child over the button takes the click ...
        auto *child = new TRectangle(layer);
        child->setGeometry(h.button->geometry().adjusted(-5, -5, 5, 5));
        child->show();
        QSignalSpy childClicks(child, &TShape::clicked);
        h.clickAt(h.buttonCentre());
        QCOMPARE(childClicks.size(), 1);
        QCOMPARE(h.buttonClicks, 1);
        // ... but the rest of the layer still lets clicks through
        QSignalSpy editFocus(qApp, &QApplication::focusChanged);
        h.clickAt(h.edit->geometry().center());
        QVERIFY(h.edit->hasFocus());
        // moved away or hidden, the child no longer covers the button
        child->move(0, 300);
        h.clickAt(h.buttonCentre());
        QCOMPARE(h.buttonClicks, 2);
        child->move(h.button->pos());
        child->hide();
        h.clickAt(h.buttonCentre());
        QCOMPARE(h.buttonClicks, 3);
        // the layer follows the screen's size
        h.window.resize(500, 700);
        QCOMPARE(layer->geometry(), QRect(0, 0, 500, 700));
    }

    void delayedAnimation_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("in the delay") << 100 << 0.0;
        QTest::newRow("end of delay") << 200 << 0.0;
        QTest::newRow("half way") << 350 << 5.0;
        QTest::newRow("end") << 500 << 10.0;
    }
    void delayedAnimation()
    {
        QFETCH(int, time);
        QFETCH(qreal, expected);
        TRectangle r;
        r.setOpacity(1);
        TFloatAnimation a(&r, "shapeWidth");
        a.setup(0, 10, 300, 200);
        QCOMPARE(a.totalDuration(), 500);
        a.start();
        a.pause();
        a.setCurrentTime(time);
        QCOMPARE(r.shapeWidth(), expected);
    }

    void switchOffJumpsToTheEnd()
    {
        TRectangle r;
        TFloatAnimation a(&r, "opacity");
        a.setup(1, 0.25, 10000, 5000, QEasingCurve(QEasingCurve::InCirc));
        QSignalSpy finished(&a, &QAbstractAnimation::finished);
        TAnimations::start(&a);
        QVERIFY(r.opacity() > 0.9);
        // turning the switch off finishes what runs ...
        TAnimations::setEnabled(false);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(r.opacity(), 0.25);
        // ... and later starts end before start() returns
        TFloatAnimation b(&r, "opacity");
        b.setup(0.25, 0.75, 10000);
        QSignalSpy bFinished(&b, &QAbstractAnimation::finished);
        b.play();
        QCOMPARE(bFinished.size(), 1);
        QCOMPARE(r.opacity(), 0.75);
        QCOMPARE(b.state(), QAbstractAnimation::Stopped);
    }

    void slideStack()
    {
        QWidget host;
        host.resize(400, 600);
        auto *stack = new TSlideStack(&host);
        stack->setGeometry(host.rect());
        QWidget *pages[3] = { new QWidget, new QWidget, new QWidget };
        for (QWidget *p : pages)
            stack->addPage(p);
        host.show();
        QCOMPARE(stack->currentIndex(), 0);
        QVERIFY(pages[0]->isVisible() && !pages[1]->isVisible());
        QSignalSpy changed(stack, &TSlideStack::currentChanged);

        // animated: the index changes at once, both pages show while sliding,
        // the new one coming in from the right
        stack->setCurrentIndex(2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QCOMPARE(stack->currentIndex(), 2);
        QCOMPARE(stack->currentPage(), pages[2]);
        QVERIFY(stack->isAnimating());
        QVERIFY(pages[0]->isVisible() && pages[2]->isVisible());
        QVERIFY(pages[2]->x() > 0);
        QTRY_VERIFY(!stack->isAnimating());
        QCOMPARE(pages[2]->geometry(), stack->rect());
        QVERIFY(!pages[0]->isVisible());

        // back to a lower index: comes in from the left
        stack->setCurrentIndex(1);
        QVERIFY(pages[1]->x() < 0);
        // a change during a slide lands on the last one asked for
        stack->setCurrentIndex(0, false);
        QVERIFY(!stack->isAnimating());
        QCOMPARE(stack->currentIndex(), 0);
        QVERIFY(pages[0]->isVisible() && !pages[1]->isVisible() && !pages[2]->isVisible());
        QCOMPARE(pages[0]->geometry(), stack->rect());

        // out of range and same index change nothing
        changed.clear();
        stack->setCurrentIndex(7);
        stack->setCurrentIndex(0);
        QCOMPARE(changed.size(), 0);
    }

    void wrappedLabelElides_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("Produto não encontrado.") << false;
        QTest::newRow("long") << QStringLiteral("palavra ").repeated(80).trimmed() << true;
        QTest::newRow("many paragraphs") << QStringLiteral("linha\n").repeated(20).trimmed() << true;
    }
    void wrappedLabelElides()
    {
        QFETCH(QString, text);
        QFETCH(bool, elided);
        TLabel l;
        l.setWordWrap(true);
        l.setElide(true);
        l.resize(240, 100);
        l.setText(text);
        QCOMPARE(l.isElided(), elided);
        const QStringList lines = l.visibleLines();
        const QFontMetricsF fm(l.font());
        QVERIFY(lines.size() * fm.lineSpacing() <= 100 + 0.5);
        for (const QString &s : lines)
            QVERIFY(fm.horizontalAdvance(s) <= 240 + 0.5);
        QCOMPARE(lines.last().endsWith(QChar(0x2026)), elided);
    }

    // An SVG picture is rendered once and kept: what shows must still follow the size, the
    // source and the opacity.
    void svgPictureFollowsSizeSourceAndOpacity()
    {
        const auto svg = [](const char *cor) {
            return QByteArray(
                       "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                       "<rect width='10' height='5' fill='#ffffff'/><rect y='5' width='10' height='5' fill='")
                + cor + "'/></svg>";
        };
        QWidget host;
        solidHost(host, QSize(200, 200), Qt::black);
        auto *img = new TImage(&host);
        img->setGeometry(0, 0, 40, 40);
        QVERIFY(img->loadSvg(svg("#ff0000")));
        const auto cor = [&](int x, int y) { return host.grab().toImage().pixelColor(x, y); };
        QCOMPARE(cor(20, 10), QColor(Qt::white));
        QCOMPARE(cor(20, 30), QColor(Qt::red));

        img->setGeometry(0, 0, 120, 120); // a new render, not the old one stretched (its edge blurs)
        QCOMPARE(cor(60, 59), QColor(Qt::white));
        QCOMPARE(cor(60, 60), QColor(Qt::red));
        QCOMPARE(cor(60, 90), QColor(Qt::red));
        QCOMPARE(cor(60, 150), QColor(Qt::black));

        QVERIFY(img->loadSvg(svg("#0000ff")));
        QCOMPARE(cor(60, 90), QColor(Qt::blue));

        img->setOpacity(0.5);
        const QColor meio = cor(60, 90);
        QVERIFY2(qAbs(meio.blue() - 128) <= 2 && meio.red() == 0, qPrintable(meio.name()));
    }
};

QTEST_MAIN(TestPrimitives)
#include "tst_widgets_primitives.moc"

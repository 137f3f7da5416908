#include "TAnimations.h"
#include "TArc.h"
#include "TLabel.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "WidgetTestHost.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

namespace {

// A block of one colour that counts its paints.
class Bloco : public QWidget
{
public:
    using QWidget::QWidget;
    QColor cor = Qt::red;
    int pinturas = 0;
    void pinta(const QColor &c)
    {
        cor = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++pinturas;
        QPainter(this).fillRect(rect(), cor);
    }
};

// The colour a block shows on screen (the veil at its full dimming over it).
QRgb corNaTela(QWidget &janela, QWidget *bloco)
{
    return janela.grab().toImage().pixel(bloco->geometry().center());
}

QRgb escurecida(QColor c)
{
    const auto f = [](int v) { return qRound(v * (1 - 0.7)); };
    return qRgb(f(c.red()), f(c.green()), f(c.blue()));
}

bool parecida(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

class TestLoading : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // an unexpected Qt warning (a painter misuse, a bad connection) is a failure
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        TAnimations::setEnabled(false);
    }
    void cleanup() { TLoading::Hide(); }

    void hideAndChangeTextWithoutOverlayDoNothing()
    {
        WidgetTestHost h;
        const int before = int(h.window.children().size());
        TLoading::Hide();
        TLoading::ChangeText(QStringLiteral("Gravando Usuário"));
        TLoading::Hide();
        QVERIFY(!TLoading::isShown());
        QVERIFY(TLoading::text().isEmpty());
        QCOMPARE(int(h.window.children().size()), before);
        // and an overlay shown after that carries its own text
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        QCOMPARE(TLoading::text(), QStringLiteral("Consultando Produto"));
    }

    void showBuildsHideReleases()
    {
        WidgetTestHost h;
        const int before = int(h.window.children().size());
        TLoading::Show(&h.window, QStringLiteral("Consultando Produtos"));
        QVERIFY(TLoading::isShown());
        QCOMPARE(TLoading::host(), &h.window);
        auto *veil = h.window.findChild<TRectangle *>(QStringLiteral("LoadingVeil"));
        auto *ring = h.window.findChild<TArc *>(QStringLiteral("LoadingRing"));
        auto *text = h.window.findChild<TLabel *>(QStringLiteral("LoadingText"));
        QVERIFY(veil && ring && text);
        QCOMPARE(veil->geometry(), h.window.rect());
        QCOMPARE(veil->opacity(), 0.7);
        // ring 25 x 25 just above the middle, text under it, 300 wide
        QCOMPARE(ring->geometry(), QRect(187, 295, 25, 25));
        QCOMPARE(ring->endAngle(), 280.0);
        QCOMPARE(text->geometry(), QRect(50, 330, 300, 70));
        QVERIFY(text->hasFocus());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        TLoading::ChangeText(QStringLiteral("Gravando Usuário"));
        QCOMPARE(text->text(), QStringLiteral("Gravando Usuário"));
        TLoading::Hide();
        QVERIFY(!TLoading::isShown());
        QCOMPARE(int(h.window.children().size()), before);
    }

    void veilDimsTheScreenWithoutPaintingItAgain()
    {
        WidgetTestHost h;
        auto *bloco = new Bloco(&h.window);
        bloco->setGeometry(20, 100, 360, 200);
        bloco->show();
        QTRY_VERIFY(bloco->pinturas > 0);
        QTest::qWait(50);

        // A change asked just before the overlay is on screen under it.
        bloco->pinta(Qt::green);
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        const int pinturas = bloco->pinturas;
        QTest::qWait(100);
        QCOMPARE(bloco->pinturas, pinturas); // the overlay coming up painted nothing below it again
        QVERIFY(parecida(corNaTela(h.window, bloco), escurecida(Qt::green)));

        // The screen changing size: the live controls show through the veil at once.
        h.window.resize(400, 700);
        bloco->pinta(Qt::blue);
        QTRY_VERIFY_WITH_TIMEOUT(parecida(corNaTela(h.window, bloco), escurecida(Qt::blue)), 150);
        TLoading::Hide();

        // A key typed under the overlay (a scan goes on): the same.
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        bloco->pinta(Qt::yellow);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        QTRY_VERIFY_WITH_TIMEOUT(parecida(corNaTela(h.window, bloco), escurecida(Qt::yellow)), 150);
        TLoading::Hide();

        // An overlay that lasts: what changes below it shows within a moment.
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        QVERIFY(parecida(corNaTela(h.window, bloco), escurecida(Qt::yellow)));
        bloco->pinta(Qt::white);
        QTRY_VERIFY_WITH_TIMEOUT(parecida(corNaTela(h.window, bloco), escurecida(Qt::white)), 2000);
        TLoading::Hide();
        QCOMPARE(corNaTela(h.window, bloco), QColor(Qt::white).rgb());
    }

    void secondShowReplacesTheText()
    {
        WidgetTestHost h;
        TLoading::Show(&h.window, QStringLiteral("Consultando Produtos"));
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        QCOMPARE(h.window.findChildren<TRectangle *>(QStringLiteral("LoadingVeil")).size(), 1);
        QCOMPARE(TLoading::text(), QStringLiteral("Consultando Produto"));
        TLoading::Hide();
        QVERIFY(h.window.findChildren<TRectangle *>(QStringLiteral("LoadingVeil")).isEmpty());
    }

    void movesToAnotherScreen()
    {
        WidgetTestHost a;
        WidgetTestHost b;
        TLoading::Show(&a.window, QStringLiteral("A"));
        TLoading::Hide();
        TLoading::Show(&b.window, QStringLiteral("B"));
        QCOMPARE(TLoading::host(), &b.window);
        QVERIFY(b.window.findChild<TLabel *>(QStringLiteral("LoadingText")));
        // shown on another screen without a Hide: the first one is released
        TLoading::Show(&a.window, QStringLiteral("A2"));
        QCOMPARE(TLoading::host(), &a.window);
        QVERIFY(!b.window.findChild<TRectangle *>(QStringLiteral("LoadingVeil")));
        QCOMPARE(TLoading::text(), QStringLiteral("A2"));
    }

    void screenBelowTakesNoClicksOrKeys()
    {
        WidgetTestHost h;
        h.edit->setFocus();
        TLoading::Show(&h.window, QStringLiteral("Verificando E-mail e Senha"));
        const QPoint spots[]
            = { h.buttonCentre(), h.edit->geometry().center(), QPoint(200, 320), QPoint(200, 360) };
        for (const QPoint &p : spots)
            h.clickAt(p);
        QCOMPARE(h.buttonClicks, 0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7891234"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(h.edit->text().isEmpty());
        QVERIFY(!h.edit->hasFocus());
        TLoading::Hide();
        // the screen is usable again, keyboard where it was
        QVERIFY(h.edit->hasFocus());
        h.clickAt(h.buttonCentre());
        QCOMPARE(h.buttonClicks, 1);
    }

    void ringTurnsWhileShown()
    {
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TLoading::Show(&h.window, QStringLiteral("Consultando Produtos"));
        auto *ring = h.window.findChild<TArc *>(QStringLiteral("LoadingRing"));
        const auto *rotation = ring->findChild<QAbstractAnimation *>();
        QVERIFY(rotation);
        QCOMPARE(rotation->loopCount(), -1);
        QCOMPARE(rotation->duration(), 800);
        QTRY_VERIFY(ring->rotationAngle() > 10);
        const qreal a = ring->rotationAngle();
        QTRY_VERIFY(ring->rotationAngle() != a);
        QCOMPARE(TLoading::host(), &h.window);
        // it stops while the screen is hidden, and goes on when shown again
        h.window.hide();
        QCOMPARE(rotation->state(), QAbstractAnimation::Paused);
        h.window.show();
        QCOMPARE(rotation->state(), QAbstractAnimation::Running);
    }

    void screenDestroyedWhileShown()
    {
        auto *h = new WidgetTestHost;
        TLoading::Show(&h->window, QStringLiteral("Consultando Produtos"));
        delete h;
        QVERIFY(!TLoading::isShown());
        TLoading::ChangeText(QStringLiteral("x"));
        TLoading::Hide();
        WidgetTestHost other;
        TLoading::Show(&other.window, QStringLiteral("B"));
        QVERIFY(TLoading::isShown());
    }
};

QTEST_MAIN(TestLoading)
#include "tst_widgets_loading.moc"

#include "Avisos.h"
#include "TAnimations.h"
#include "TArc.h"
#include "TLabel.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "Theme.h"
#include "WidgetTestHost.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <memory>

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

// Moves every animation by hand: time passes only when the test says so.
class RelogioManual : public QAnimationDriver
{
public:
    RelogioManual() { install(); }
    ~RelogioManual() override { uninstall(); }
    qint64 elapsed() const override { return m_ms; }
    // Qt counts the first tick from 0 whenever the animations start again.
    void start() override
    {
        m_ms = 0;
        QAnimationDriver::start();
    }
    // Lets the milliseconds pass one by one until the animation has run for ms (the events
    // that start the animation timers are handled on the way).
    void ate(const QAbstractAnimation *a, int ms)
    {
        for (int i = 0; a->currentTime() < ms && i < 10 * ms; ++i) {
            QCoreApplication::processEvents();
            ++m_ms;
            advance();
        }
    }

private:
    qint64 m_ms = 0;
};

// The overlay's fade-in (the veil's opacity).
const QAbstractAnimation *fadeOf(const QWidget &janela)
{
    return janela.findChild<TRectangle *>(QStringLiteral("LoadingVeil"))->findChild<QAbstractAnimation *>();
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
        falhaEmAviso();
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
        // Holding the keyboard builds no text document behind the label (it shows no caret).
        for (const QObject *parte : text->findChildren<QObject *>())
            QVERIFY2(qstrcmp(parte->metaObject()->className(), "QWidgetTextControl") != 0,
                "the overlay's text built a text control on taking the focus");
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
        QTest::qWait(50); // the repaints that follow a show are over before the count below

        // A change asked just before the overlay is on screen under it.
        bloco->pinta(Qt::green);
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        const int pinturas = bloco->pinturas;
        QTest::qWait(100); // an absence can only be waited out: a few frames of the overlay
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

    void fadingOverlayComesOnScreenAtItsFirstFrame()
    {
        TAnimations::setEnabled(true);
        RelogioManual relogio;
        WidgetTestHost h;
        auto *bloco = new Bloco(&h.window);
        bloco->setGeometry(20, 100, 360, 200);
        bloco->show();
        h.edit->setFocus();
        QTRY_VERIFY(bloco->pinturas > 0);

        // A query answered within the first frame: nothing on screen, nothing painted again,
        // neither when the overlay comes nor when it goes.
        int pinturas = bloco->pinturas;
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        QVERIFY(TLoading::isShown());
        auto *veil = h.window.findChild<TRectangle *>(QStringLiteral("LoadingVeil"));
        auto *text = h.window.findChild<TLabel *>(QStringLiteral("LoadingText"));
        QVERIFY(veil && text && text->hasFocus());
        relogio.ate(fadeOf(h.window), Theme::LoadingFirstFrame - 1);
        QVERIFY(veil->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        TLoading::Hide();
        QTest::qWait(50); // an absence can only be waited out: no repaint after the overlay went
        QCOMPARE(bloco->pinturas, pinturas);
        QVERIFY(h.edit->hasFocus()); // the keyboard back where it was

        // A query that lasts: the overlay is on screen from the first frame, dimming a copy of
        // the screen, and fades on to its full dimming.
        TLoading::Show(&h.window, QStringLiteral("Consultando Produto"));
        veil = h.window.findChild<TRectangle *>(QStringLiteral("LoadingVeil"));
        auto *layer = h.window.findChild<QWidget *>(QStringLiteral("LoadingLayer"));
        relogio.ate(fadeOf(h.window), Theme::LoadingFirstFrame - 1);
        QVERIFY(veil->isHidden() && layer->isHidden());
        relogio.ate(fadeOf(h.window), Theme::LoadingFirstFrame);
        QVERIFY(veil->isVisible() && layer->isVisible());
        QVERIFY(veil->opacity() > 0 && veil->opacity() < 0.1);
        QVERIFY(h.window.findChild<TLabel *>(QStringLiteral("LoadingText"))->hasFocus());
        pinturas = bloco->pinturas;
        relogio.ate(fadeOf(h.window), Theme::DurLoadingFade);
        QCOMPARE(veil->opacity(), 0.7);
        QVERIFY(!TLoading::isAnimating());
        QCOMPARE(bloco->pinturas, pinturas);
        QVERIFY(parecida(corNaTela(h.window, bloco), escurecida(Qt::red)));
        TLoading::Hide();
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

    void screenBelowTakesNoClicksOrKeys_data()
    {
        QTest::addColumn<bool>("antesDoPrimeiroQuadro");
        QTest::newRow("overlay on screen") << false;
        // Fading in, the overlay comes on screen one frame in; it blocks from the start.
        QTest::newRow("before the first frame") << true;
    }

    void screenBelowTakesNoClicksOrKeys()
    {
        QFETCH(bool, antesDoPrimeiroQuadro);
        std::unique_ptr<RelogioManual> relogio;
        if (antesDoPrimeiroQuadro) {
            TAnimations::setEnabled(true);
            relogio = std::make_unique<RelogioManual>();
        }
        WidgetTestHost h;
        h.edit->setFocus();
        TLoading::Show(&h.window, QStringLiteral("Verificando E-mail e Senha"));
        auto *veil = h.window.findChild<TRectangle *>(QStringLiteral("LoadingVeil"));
        if (relogio)
            relogio->ate(fadeOf(h.window), Theme::LoadingFirstFrame - 1);
        QCOMPARE(veil->isVisible(), !antesDoPrimeiroQuadro);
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
        QCOMPARE(veil->isVisible(), !antesDoPrimeiroQuadro);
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

#include "TAnimations.h"
#include "TArc.h"
#include "TLabel.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "WidgetTestHost.h"

#include <QAbstractAnimation>
#include <QRegularExpression>
#include <QTest>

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

/*
 * Drives TFancyDialog inside a WidgetTestHost window and checks what a user sees and gets: button
 * layout, box size and position, the veil over the screen, the icon drawn in the ring, keyboard
 * focus, and which callback runs. Each test builds a fresh host and dialog, finds the dialog's
 * parts by object name through the child helper, and acts on them with clicks and key presses.
 * init switches animations off before every test, so Show and a button click take effect at once.
 * Tests about fades and the ring turn animations back on and wait with QTRY_VERIFY for isAnimating
 * to go false. Several tests call Show again while a message is opening, closing or running its
 * callback, and expect the newest message to win.
 */
#include "Avisos.h"
#include "TAnimations.h"
#include "TArc.h"
#include "TFancyDialog.h"
#include "TLabel.h"
#include "TLayer.h"
#include "TRectangle.h"
#include "WidgetTestHost.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Registers TIconDialog with the meta-type system so it can be used as a QTest data column and
// read back with QFETCH in markDrawnOnlyAfterTheRingCloses.
Q_DECLARE_METATYPE(TIconDialog)

namespace {
// Finds a descendant of host by object name with a recursive findChild, cast to T (QWidget by
// default). It returns null when no child has that name, so a renamed part makes the calling test
// crash rather than fail cleanly.
template <typename T = QWidget> T *child(QWidget &host, const char *name)
{
    return host.findChild<T *>(QLatin1String(name));
}
} // namespace

class TestFancyDialog : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so each one starts with animations off unless
    // it turns them on itself.
    void init()
    {
        falhaEmAviso();
        TAnimations::setEnabled(false);
    }

    void buttonsLayout_data()
    {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QRect>("btn1"); // empty: hidden
        QTest::addColumn<QRect>("btn2");
        QTest::addColumn<QString>("caption1");
        // Two buttons of 124 with a 12 gap span 260 (124 + 12 + 124). A single button is 230 wide
        // at x 15, centred in the same 260 (15 + 230 + 15).
        QTest::newRow("two side by side") << "Sim"
                                          << "Não" << QRect(0, 0, 124, 50) << QRect(136, 0, 124, 50) << "Sim";
        QTest::newRow("one centred") << "OK"
                                     << "" << QRect(15, 0, 230, 50) << QRect() << "OK";
        QTest::newRow("only the second, centred") << ""
                                                  << "Fechar" << QRect() << QRect(15, 0, 230, 50) << "";
        // Even with both captions empty, the first button still shows, captioned OK.
        QTest::newRow("none: an OK button anyway") << ""
                                                   << "" << QRect(15, 0, 230, 50) << QRect() << "OK";
    }
    void buttonsLayout()
    {
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(QRect, btn1);
        QFETCH(QRect, btn2);
        QFETCH(QString, caption1);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        // a layout left by an earlier message must not leak into this one
        dlg.Show(TIconDialog::Question, "Confirmação", "?", "Sim", {}, "Não");
        child(h.window, "RectBtn1")->setFocus();
        QTest::keyClick(child(h.window, "RectBtn1"), Qt::Key_Return);
        dlg.Show(TIconDialog::Info, "Informação", "Texto", text1, {}, text2);
        auto *b1 = child(h.window, "RectBtn1");
        auto *b2 = child(h.window, "RectBtn2");
        QCOMPARE(b1->isVisible(), !btn1.isNull());
        QCOMPARE(b2->isVisible(), !btn2.isNull());
        if (!btn1.isNull())
            QCOMPARE(b1->geometry(), btn1);
        if (!btn2.isNull())
            QCOMPARE(b2->geometry(), btn2);
        QCOMPARE(child<TLabel>(h.window, "LabelBtn1")->text(), caption1);
        // The caption covers its button exactly, starting at the button's own origin.
        QCOMPARE(child<TLabel>(h.window, "LabelBtn1")->geometry(), b1->rect());
        // the box: 280 x 400 in the middle of the screen
        auto *box = child(h.window, "RectMsg");
        QCOMPARE(box->size(), QSize(280, 400));
        // Centring in a 400 x 670 host gives (400 - 280) / 2 = 60 and (670 - 400) / 2 = 135.
        QCOMPARE(box->mapTo(&h.window, QPoint(0, 0)), QPoint(60, 135));
    }

    void eachButtonRunsOnlyItsCallbackAfterTheFade_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("button 1") << 1;
        QTest::newRow("button 2") << 2;
    }
    void eachButtonRunsOnlyItsCallbackAfterTheFade()
    {
        QFETCH(int, button);
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        QList<int> ran;
        QObject *sender = nullptr;
        bool veilUpDuringCallback = true;
        auto cb = [&](int n) {
            // n is captured by value because the outer lambda's parameter is gone once cb returns.
            // Everything else is captured by reference to test locals, which outlive the dialog.
            return [&, n](QObject *s) {
                ran.append(n);
                sender = s;
                // Records whether the veil or the message layer was still visible at the moment
                // the callback ran; the test expects both already hidden.
                veilUpDuringCallback
                    = child(h.window, "Fundo")->isVisible() || child(h.window, "Layout")->isVisible();
            };
        };
        dlg.Show(TIconDialog::Question, "Confirmação", "Gravar?", "Sim", cb(1), "Não", cb(2));
        QVERIFY(dlg.isShown());
        QTRY_VERIFY(!dlg.isAnimating());
        // Clicks only after the opening fade ends, so the click starts the closing fade rather
        // than landing mid-open.
        h.click(child(h.window, button == 1 ? "RectBtn1" : "RectBtn2"));
        // fading out: nothing has run yet
        QVERIFY(ran.isEmpty());
        QVERIFY(dlg.isShown());
        QTRY_VERIFY(!dlg.isShown());
        QCOMPARE(ran, QList<int> { button });
        // The callback receives the dialog itself as its sender.
        QCOMPARE(sender, &dlg);
        QVERIFY(!veilUpDuringCallback);
        // The dialog leaves the number of the pressed button in RectMsg's Tag.
        QCOMPARE(child<TRectangle>(h.window, "RectMsg")->Tag(), button);
    }

    void emptyCallbackJustCloses()
    {
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        QSignalSpy closed(&dlg, &TFancyDialog::closed);
        dlg.Show(TIconDialog::Error, "Erro", "Falhou");
        h.click(child(h.window, "RectBtn1"));
        QVERIFY(!dlg.isShown());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!child(h.window, "Fundo")->isVisible());
    }

    void secondShowDuringOpeningReplacesEverything()
    {
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        QStringList ran;
        dlg.Show(TIconDialog::Error, "Primeira", "um", "OK", [&](QObject *) { ran << "first"; });
        // With animations on, the first message is still opening when the second Show arrives.
        QVERIFY(dlg.isAnimating());
        dlg.Show(TIconDialog::Success, "Segunda", "dois", "OK", [&](QObject *) { ran << "second"; });
        QCOMPARE(dlg.titulo(), QStringLiteral("Segunda"));
        QCOMPARE(dlg.mensagem(), QStringLiteral("dois"));
        QCOMPARE(dlg.icon(), TIconDialog::Success);
        QTRY_VERIFY(!dlg.isAnimating());
        // The ring takes the colour of the second message's icon; the same value is listed for
        // Success in markDrawnOnlyAfterTheRingCloses.
        QCOMPARE(child<TArc>(h.window, "Arco")->strokeColor(), QColor(0x35, 0xBD, 0x27));
        h.click(child(h.window, "RectBtn1"));
        QTRY_VERIFY(!dlg.isShown());
        // Only the callback of the message that replaced the first one runs.
        QCOMPARE(ran, QStringList { "second" });
    }

    void showDuringClosingFadeKeepsTheNewMessage()
    {
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        QStringList ran;
        dlg.Show(TIconDialog::Question, "Confirmação", "Gravar?", "Sim", [&](QObject *) { ran << "old"; });
        QTRY_VERIFY(!dlg.isAnimating());
        h.click(child(h.window, "RectBtn1"));
        // The closing fade has started but has not yet run the old callback. A Show now must
        // cancel that close.
        QVERIFY(dlg.isAnimating()); // closing fade
        dlg.Show(
            TIconDialog::Error, "Erro", "Servidor não respondendo", "OK", [&](QObject *) { ran << "new"; });
        QTRY_VERIFY(!dlg.isAnimating());
        QVERIFY(dlg.isShown());
        QVERIFY(child(h.window, "Fundo")->isVisible());
        // The message layer ends fully opaque instead of staying at the level where the
        // interrupted fade left it.
        QCOMPARE(child<TLayer>(h.window, "Layout")->opacity(), 1.0);
        // The old callback never ran, even though its button was clicked.
        QVERIFY(ran.isEmpty());
        h.click(child(h.window, "RectBtn1"));
        QTRY_VERIFY(!dlg.isShown());
        QCOMPARE(ran, QStringList { "new" });
    }

    void secondClickDuringFadeIsIgnored()
    {
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        QStringList ran;
        dlg.Show(
            TIconDialog::Question, "Confirmação", "?", "Sim", [&](QObject *) { ran << "1"; }, "Não",
            [&](QObject *) { ran << "2"; });
        QTRY_VERIFY(!dlg.isAnimating());
        // Clicks after the first one land during the closing fade and must change nothing,
        // including a press on the other button.
        h.click(child(h.window, "RectBtn1"));
        h.click(child(h.window, "RectBtn1"));
        h.click(child(h.window, "RectBtn2"));
        QTRY_VERIFY(!dlg.isShown());
        QCOMPARE(ran, QStringList { "1" });
    }

    void veilStopsAtBackgroundOpacity_data()
    {
        QTest::addColumn<float>("set");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("default") << -1.0f << 0.7;
        QTest::newRow("0.4") << 0.4f << 0.4;
    }
    void veilStopsAtBackgroundOpacity()
    {
        QFETCH(float, set);
        QFETCH(qreal, expected);
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        QCOMPARE(dlg.BackgroundOpacity, 0.7f);
        if (set >= 0)
            dlg.BackgroundOpacity = set;
        auto *veil = child<TRectangle>(h.window, "Fundo");
        qreal highest = 0;
        // Keeps the peak opacity reached during the fade, to catch a veil that overshoots its
        // target before settling.
        connect(veil, &TShape::opacityChanged, this, [&](qreal o) { highest = qMax(highest, o); });
        dlg.Show(TIconDialog::Info, "Informação", "texto");
        QTRY_VERIFY(!dlg.isAnimating());
        // Compares in thousandths because BackgroundOpacity is a float: 0.7f widened to qreal is
        // not exactly 0.7.
        QCOMPARE(qRound(veil->opacity() * 1000), qRound(expected * 1000));
        QCOMPARE(qRound(highest * 1000), qRound(expected * 1000));
        // The veil covers the whole host window.
        QCOMPARE(veil->geometry(), h.window.rect());
    }

    void markDrawnOnlyAfterTheRingCloses_data()
    {
        QTest::addColumn<TIconDialog>("kind");
        QTest::addColumn<qreal>("bar1");
        QTest::addColumn<qreal>("bar2");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("success: check mark")
            << TIconDialog::Success << 30.0 << 60.0 << "" << QColor(0x35, 0xBD, 0x27);
        QTest::newRow("error: cross") << TIconDialog::Error << 60.0 << 60.0 << "" << QColor(0xE6, 0x4D, 0x4D);
        QTest::newRow("warning") << TIconDialog::Warning << 0.0 << 0.0 << "!" << QColor(0xF3, 0xA8, 0x67);
        QTest::newRow("info") << TIconDialog::Info << 0.0 << 0.0 << "i" << QColor(0x30, 0x85, 0xD6);
        QTest::newRow("question") << TIconDialog::Question << 0.0 << 0.0 << "?" << QColor(0xAA, 0xAA, 0xAA);
    }
    void markDrawnOnlyAfterTheRingCloses()
    {
        QFETCH(TIconDialog, kind);
        QFETCH(qreal, bar1);
        QFETCH(qreal, bar2);
        QFETCH(QString, mark);
        QFETCH(QColor, colour);
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        // an earlier message's mark must be gone when the next opens
        dlg.Show(TIconDialog::Success, "a", "b");
        TAnimations::setEnabled(false);
        TAnimations::setEnabled(true);
        auto *ring = child<TArc>(h.window, "Arco");
        auto *b1 = child<TRectangle>(h.window, "RectIcon1");
        auto *b2 = child<TRectangle>(h.window, "RectIcon2");
        auto *label = child<TLabel>(h.window, "LabelIcon");
        bool markBeforeRing = false;
        int steps = 0;
        // Counts each step of the ring's sweep and flags any mark (bar width or label text) that
        // appears while the angle is still below 360.
        connect(ring, &TArc::endAngleChanged, this, [&](qreal a) {
            ++steps;
            if (a < 360 && (b1->shapeWidth() > 0 || b2->shapeWidth() > 0 || !label->text().isEmpty()))
                markBeforeRing = true;
        });
        dlg.Show(kind, "Título", "Mensagem");
        // Right after Show the ring is empty and the previous mark is gone, before any animation
        // step.
        QCOMPARE(ring->endAngle(), 0.0);
        QCOMPARE(b1->shapeWidth(), 0.0);
        QVERIFY(label->text().isEmpty());
        QTRY_VERIFY(!dlg.isAnimating());
        QVERIFY(steps > 2); // the ring was drawn in steps
        QVERIFY(!markBeforeRing);
        QCOMPARE(ring->endAngle(), 360.0);
        QCOMPARE(ring->strokeColor(), colour);
        QCOMPARE(b1->shapeWidth(), bar1);
        QCOMPARE(b2->shapeWidth(), bar2);
        QCOMPARE(label->text(), mark);
        if (!mark.isEmpty())
            QCOMPARE(label->textColor(), colour);
        if (bar1 > 0) {
            QCOMPARE(b1->fillColor(), colour);
            // The two bars are crossed at 45 and 135 degrees. For Success, bar1 is half as long
            // (30 against 60).
            QCOMPARE(b1->rotation(), 45.0);
            QCOMPARE(b2->rotation(), 135.0);
        }
    }

    void veilBlocksTheScreenUntilClosed()
    {
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        dlg.Show(TIconDialog::Error, "Erro", "Falhou");
        // Neither the host's button nor a point near the bottom of the window gets a click while
        // the veil is up.
        h.clickAt(h.buttonCentre());
        h.clickAt(QPoint(200, 650));
        QCOMPARE(h.buttonClicks, 0);
        QVERIFY(dlg.isShown());
        h.click(child(h.window, "RectBtn1"));
        // After closing, the same click reaches the host button again.
        h.clickAt(h.buttonCentre());
        QCOMPARE(h.buttonClicks, 1);
    }

    void keyboardDrivesTheButtons_data()
    {
        QTest::addColumn<QString>("text2");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter: button 1") << "Não" << int(Qt::Key_Return) << "1";
        QTest::newRow("Escape: button 2") << "Não" << int(Qt::Key_Escape) << "2";
        // With no second button, Escape answers with button 1.
        QTest::newRow("Escape: the only button") << "" << int(Qt::Key_Escape) << "1";
        QTest::newRow("Tab then Enter: button 2") << "Não" << int(Qt::Key_Tab) << "2";
    }
    void keyboardDrivesTheButtons()
    {
        QFETCH(QString, text2);
        QFETCH(int, key);
        QFETCH(QString, expected);
        WidgetTestHost h;
        h.edit->setFocus();
        QVERIFY(h.edit->hasFocus());
        TFancyDialog dlg(&h.window);
        QString ran;
        dlg.Show(
            TIconDialog::Question, "Confirmação", "?", "Sim", [&](QObject *) { ran += "1"; }, text2,
            [&](QObject *) { ran += "2"; });
        // Show moves keyboard focus to the first button, away from the edit that held it.
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused, child(h.window, "RectBtn1"));
        QTest::keyClick(focused, Qt::Key(key));
        if (key == Qt::Key_Tab) {
            QCOMPARE(QApplication::focusWidget(), child(h.window, "RectBtn2"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(ran, expected);
        // the keyboard goes back where it was
        QVERIFY(h.edit->hasFocus());
        QVERIFY(!child(h.window, "RectBtn1")->accessibleName().isEmpty());
    }

    void typingDoesNotReachTheScreenBelow()
    {
        WidgetTestHost h;
        h.edit->setFocus();
        TFancyDialog dlg(&h.window);
        dlg.Show(TIconDialog::Info, "Informação", "texto", "OK", {}, "Cancelar");
        // Digits typed while the dialog is up must not reach the edit below it.
        QTest::keyClicks(QApplication::focusWidget(), "789");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Two Tabs from RectBtn1 go to RectBtn2 and back, so focus cycles only between the
        // dialog's buttons.
        QVERIFY(QApplication::focusWidget() == child(h.window, "RectBtn1"));
        QVERIFY(h.edit->text().isEmpty());
    }

    void pressDimsTheButton()
    {
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        dlg.Show(TIconDialog::Info, "Informação", "texto");
        auto *b = child<TRectangle>(h.window, "RectBtn1");
        const QPoint at = b->mapTo(&h.window, b->rect().center());
        QTest::mousePress(h.window.windowHandle(), Qt::LeftButton, {}, at);
        // A press dims the button to 0.8 without closing. Only the release at the same point
        // closes the dialog.
        QCOMPARE(b->opacity(), 0.8);
        QVERIFY(dlg.isShown());
        QTest::mouseRelease(h.window.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(b->opacity(), 1.0);
        QVERIFY(!dlg.isShown());
    }

    // A long message first takes a smaller font, then a taller box (still within the screen),
    // and only past the tallest box a scroll bar: never an ellipsis.
    void longMessageGrowsTheBoxThenScrolls_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<bool>("scrolls");
        // Repeating the sentence 2, 8 and 40 times gives a text that fits, one that needs a taller
        // box, and one that overflows even the tallest box.
        QTest::newRow("fits the box") << 2 << false << false;
        QTest::newRow("a taller box") << 8 << true << false;
        QTest::newRow("scrolls in the tallest box") << 40 << true << true;
    }
    void longMessageGrowsTheBoxThenScrolls()
    {
        QFETCH(int, repeats);
        QFETCH(bool, grows);
        QFETCH(bool, scrolls);
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        const QString text
            = QStringLiteral("Erro ao gravar o usuário no servidor. ").repeated(repeats).trimmed();
        dlg.Show(TIconDialog::Error, "Erro", text);
        auto *box = child(h.window, "RectMsg");
        auto *msg = child<TLabel>(h.window, "LabelMensagem");
        auto *area = child<QScrollArea>(h.window, "AreaMensagem");
        QCOMPARE(box->height() > 400, grows);
        // The tallest box leaves 20 pixels of the 670-high host.
        QVERIFY(box->height() <= 670 - 20);
        QVERIFY(QRect(QPoint(0, 0), h.window.size()).contains(box->geometry()));
        QVERIFY(!msg->isElided());
        // Joining the label's visible lines gives back the whole text, so no words are dropped or
        // replaced.
        QCOMPARE(msg->visibleLines().join(QLatin1Char(' ')).simplified(), text);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        // the whole message lies in the label, and the label is seen whole unless it scrolls
        const TLabel::Block need = TLabel::measure(msg->font(), text, msg->width());
        QVERIFY(need.height <= msg->height());
        QCOMPARE(need.height > area->viewport()->height(), scrolls);
        QVERIFY(area->geometry().bottom() < child(h.window, "LayoutBtn")->geometry().top());
        QCOMPARE(dlg.mensagem(), text);
        // the message lies on the box's white, not on a panel of its own
        const QImage look = box->grab().toImage();
        // Takes a point just inside the scroll area's bottom-left corner. It is scaled by the
        // image's device pixel ratio because grab returns device pixels.
        const QPoint corner = area->geometry().bottomLeft() + QPoint(1, -1);
        QCOMPARE(look.pixelColor(corner * look.devicePixelRatio()), QColor(Qt::white));
        // the next short message gets the usual box back
        dlg.Show(TIconDialog::Info, "Informação", "Texto");
        // The box returns to 280 x 400 for a short message, so a grown height does not carry over.
        QCOMPARE(box->size(), QSize(280, 400));
    }

    void followsTheScreenSize()
    {
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        dlg.Show(TIconDialog::Info, "Informação", "texto");
        h.window.resize(600, 800);
        QCOMPARE(child(h.window, "Fundo")->geometry(), QRect(0, 0, 600, 800));
        // After a resize to 600 x 800, the box centres at (600 - 280) / 2 = 160 and (800 - 400) /
        // 2 = 200.
        QCOMPARE(child(h.window, "RectMsg")->mapTo(&h.window, QPoint(0, 0)), QPoint(160, 200));
    }

    void callbackMayShowAgain()
    {
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        int second = 0;
        dlg.Show(TIconDialog::Question, "Confirmação", "Gravar?", "Sim", [&](QObject *s) {
            // The sender is the dialog, so the callback can call Show on it while the first
            // message is closing.
            static_cast<TFancyDialog *>(s)->Show(
                TIconDialog::Success, "Sucesso", "Gravado", "OK", [&](QObject *) { ++second; });
        });
        h.click(child(h.window, "RectBtn1"));
        // The close that ran this callback must not hide the message the callback just showed.
        QVERIFY(dlg.isShown());
        QCOMPARE(dlg.titulo(), QStringLiteral("Sucesso"));
        QVERIFY(child(h.window, "Fundo")->isVisible());
        h.click(child(h.window, "RectBtn1"));
        QCOMPARE(second, 1);
        QVERIFY(!dlg.isShown());
    }

    void controlsCreatedLaterDoNotCoverTheMessage()
    {
        WidgetTestHost h;
        TFancyDialog dlg(&h.window);
        // This button is created after the dialog and covers the whole 400 x 670 window, so by
        // creation order it would sit above the dialog's widgets.
        auto *late = new QPushButton("depois", &h.window);
        late->setGeometry(0, 0, 400, 670);
        late->show();
        int lateClicks = 0;
        connect(late, &QPushButton::clicked, this, [&] { ++lateClicks; });
        int ran = 0;
        dlg.Show(TIconDialog::Info, "Informação", "texto", "OK", [&](QObject *) { ++ran; });
        h.click(child(h.window, "RectBtn1"));
        QCOMPARE(ran, 1);
        // The click reached RectBtn1 and not the later button beneath the same point.
        QCOMPARE(lateClicks, 0);
    }
};

// QTEST_MAIN supplies main for this test class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestFancyDialog)
#include "tst_widgets_fancydialog.moc"

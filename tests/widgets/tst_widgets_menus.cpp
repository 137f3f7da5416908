/*
 * Tests two menu widgets drawn over a WidgetTestHost window: a TActionSheet that slides up from
 * the bottom and a full-screen TCustomCombobox chooser. Each test finds the menu's parts by object
 * name, then clicks them or sends keys, and checks their geometry, which callback ran with which
 * sender, and where keyboard focus ends up. Every test starts with warnings made fatal and
 * animations off, so shows and hides land at their final geometry at once. The tests about sliding
 * turn animations back on and wait with QTRY until isAnimating clears. itemWithText and topOf
 * locate options by text and compare them on the window's vertical axis.
 */
#include "Avisos.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TCustomCombobox.h"
#include "TLabel.h"
#include "TRectangle.h"
#include "WidgetTestHost.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {
// Returns the first label named lblItem under host whose text matches exactly, or nullptr when
// none does; several menus on one window share that object name, so only the text tells their
// options apart.
TLabel *itemWithText(QWidget &host, const QString &text)
{
    for (TLabel *l : host.findChildren<TLabel *>(QStringLiteral("lblItem")))
        if (l->text() == text)
            return l;
    return nullptr;
}

// Top edge of w on the screen.
int topOf(QWidget *w, QWidget &host)
{
    // Maps the widget's own origin into host coordinates, so labels nested in different containers
    // can be compared on one vertical axis.
    return w->mapTo(&host, QPoint(0, 0)).y();
}
} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        falhaEmAviso();
        TAnimations::setEnabled(false);
    }

    // ---- bottom sheet -----------------------------------------------------

    void sheetOrderAndHeight_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("height");
        // The 40 between the two heights is the title row: 208 with a title against 168 for a
        // blank one, the same 40 the first option is pushed down by in the check below.
        QTest::newRow("with title") << "Tipo de Nota" << 208;
        // A title of only spaces counts as blank, because the check below compares against
        // title.trimmed().
        QTest::newRow("blank title") << "   " << 168;
    }
    void sheetOrderAndHeight()
    {
        QFETCH(QString, title);
        QFETCH(int, height);
        WidgetTestHost h;
        TActionSheet sheet(&h.window);
        // Options are added C, B, A and read top-down as A, B, C, so the option added last sits at
        // the top of the sheet.
        for (const char *t : { "C", "B", "A" })
            sheet.AddItem(QString(), QLatin1String(t), {}, QColor(0x01, 0x8A, 0xBE), 17);
        sheet.setTitleMenuText(title);
        sheet.ShowMenu();
        QVERIFY(sheet.isMenuShown());
        auto *menu = h.window.findChild<QWidget *>(QStringLiteral("rectMenu"));
        auto *titleLbl = h.window.findChild<TLabel *>(QStringLiteral("lblTitulo"));
        QCOMPARE(menu->height(), height);
        QCOMPARE(sheet.sheetHeight(), height);
        // at rest: the sheet's bottom 70 above the screen's, cancel box from 60 to 10 above it
        QCOMPARE(menu->geometry(), QRect(10, 670 - 70 - height, 380, height));
        auto *cancel = h.window.findChild<QWidget *>(QStringLiteral("rectCancelar"));
        // The cancel box starts at 610 and is 50 tall, so it ends at 660, 10 above the screen's
        // bottom.
        QCOMPARE(cancel->mapTo(&h.window, QPoint(0, 0)).y(), 670 - 60);
        QCOMPARE(cancel->height(), 50);
        // reading from the top: title (if any), A, B, C
        QList<QWidget *> rows;
        // The title counts as a row only when it is both visible and given height; one of the two
        // alone does not make it a row here.
        if (titleLbl->isVisible() && titleLbl->height() > 0)
            rows << titleLbl;
        QList<TLabel *> items = h.window.findChildren<TLabel *>(QStringLiteral("lblItem"));
        // findChildren does not give screen order, so the labels are sorted by their top edge in
        // window coordinates before they are read.
        std::sort(items.begin(), items.end(),
            [&](TLabel *a, TLabel *b) { return topOf(a, h.window) < topOf(b, h.window); });
        QStringList read;
        for (TLabel *l : items)
            read << l->text();
        QCOMPARE(read, (QStringList { "A", "B", "C" }));
        QCOMPARE(rows.isEmpty(), title.trimmed().isEmpty());
        // The first option sits 1 below the sheet's top, plus the 40 of the title row when there
        // is one.
        QCOMPARE(topOf(items.first(), h.window) - topOf(menu, h.window), (rows.isEmpty() ? 0 : 40) + 1);
        QCOMPARE(items.first()->height(), 55);
    }

    void sheetOptionRunsItsOwnCallback()
    {
        WidgetTestHost h;
        TActionSheet sheet(&h.window);
        QStringList ran;
        QObject *sender = nullptr;
        sheet.AddItem(
            "S", "Saída",
            [&](QObject *s) {
                ran << "saida";
                sender = s;
                // The callback closes the sheet itself, and the checks below expect it to be
                // closed.
                sheet.HideMenu();
            },
            Qt::blue, 17);
        sheet.AddItem(
            "E", "Entrada",
            [&](QObject *s) {
                ran << "entrada";
                sender = s;
                sheet.HideMenu();
            },
            Qt::blue, 17);
        sheet.ShowMenu();
        TLabel *entrada = itemWithText(h.window, "Entrada");
        h.click(entrada);
        QCOMPARE(ran, QStringList { "entrada" });
        // The callback's sender is the clicked label itself, and it carries the tag given as
        // AddItem's first argument.
        QCOMPARE(sender, entrada);
        QCOMPARE(qobject_cast<TLabel *>(sender)->TagString(), QStringLiteral("E"));
        QVERIFY(!sheet.isMenuShown());
        // the sheet left the screen: its place takes no clicks any more
        QVERIFY(!h.window.findChild<QWidget *>(QStringLiteral("rectFundo"))->isVisible());
        h.clickAt(h.buttonCentre());
        h.clickAt(QPoint(200, 640));
        QCOMPARE(h.buttonClicks, 1);
    }

    void veilAndCancelCloseWithoutChoosing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("veil") << "veil";
        QTest::newRow("cancel box") << "cancel";
        QTest::newRow("Escape") << "escape";
    }
    void veilAndCancelCloseWithoutChoosing()
    {
        QFETCH(QString, target);
        WidgetTestHost h;
        TActionSheet sheet(&h.window);
        int ran = 0;
        for (const char *t : { "Simples Nacional", "Regime Normal" })
            sheet.AddItem(
                QString(), QLatin1String(t), [&](QObject *) { ++ran; }, Qt::blue, 17);
        sheet.ShowMenu();
        auto *veil = h.window.findChild<TRectangle *>(QStringLiteral("rectFundo"));
        QVERIFY(veil->isVisible());
        // The host's button lies above the sheet, under the veil, so this click must close the
        // sheet without reaching the button.
        if (target == "veil")
            h.clickAt(h.buttonCentre()); // above the sheet
        else if (target == "cancel")
            h.click(h.window.findChild<QWidget *>(QStringLiteral("rectCancelar")));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(ran, 0);
        QCOMPARE(h.buttonClicks, 0);
        QVERIFY(!sheet.isMenuShown());
        QVERIFY(!veil->isVisible());
    }

    void sheetAppliesItsPropertiesOnShow()
    {
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TActionSheet sheet(&h.window);
        sheet.AddItem(QString(), "Entrada", {}, Qt::blue, 17);
        sheet.setTitleFontColor(QColor(0x6F, 0x6F, 0x6F));
        sheet.setTitleFontSize(13);
        sheet.setCancelFontColor(QColor(0xEC, 0x0A, 0x0A));
        // The setters alter nothing until ShowMenu applies them all; the title still shows its
        // default grey, 0x8B8B8B, just below.
        sheet.setBackgroundOpacity(0.4);
        auto *title = h.window.findChild<TLabel *>(QStringLiteral("lblTitulo"));
        QCOMPARE(title->textColor(), QColor(0x8B, 0x8B, 0x8B)); // nothing changes before ShowMenu
        sheet.ShowMenu();
        QCOMPARE(title->textColor(), QColor(0x6F, 0x6F, 0x6F));
        QCOMPARE(title->font().pixelSize(), 13);
        QCOMPARE(
            h.window.findChild<TLabel *>(QStringLiteral("lblCanc"))->textColor(), QColor(0xEC, 0x0A, 0x0A));
        auto *menu = h.window.findChild<QWidget *>(QStringLiteral("rectMenu"));
        // With animations on, the sheet is first placed below the 670-tall window and slides up;
        // QTRY waits for the slide to end before the checks of the resting position.
        QVERIFY(menu->y() >= 670); // starts out of sight
        QTRY_VERIFY(!sheet.isAnimating());
        QCOMPARE(h.window.findChild<TRectangle *>(QStringLiteral("rectFundo"))->opacity(), 0.4);
        // geometry().bottom() is inclusive, hence the + 1: at rest the bottom edge is 70 above the
        // screen's, the same as without animation.
        QCOMPARE(menu->geometry().bottom() + 1, 670 - 70);
    }

    void keyboardPicksAnOption()
    {
        WidgetTestHost h;
        h.edit->setFocus();
        TActionSheet sheet(&h.window);
        QString picked;
        sheet.AddItem(
            "2", "Segunda",
            [&](QObject *s) {
                picked = qobject_cast<TLabel *>(s)->text();
                sheet.HideMenu();
            },
            Qt::blue, 17);
        sheet.AddItem(
            "1", "Primeira",
            [&](QObject *s) {
                picked = qobject_cast<TLabel *>(s)->text();
                sheet.HideMenu();
            },
            Qt::blue, 17);
        sheet.ShowMenu();
        // ShowMenu puts the keyboard on the top option, which is the one added last; Tab then
        // steps down to Segunda and Return picks it.
        QCOMPARE(QApplication::focusWidget(), itemWithText(h.window, "Primeira"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(picked, QStringLiteral("Segunda"));
        // Hiding the sheet gives the focus back to the edit that had it before ShowMenu.
        QVERIFY(h.edit->hasFocus());
    }

    // A sheet whose option opens a chooser before the sheet closes, whose option opens a
    // second sheet: each hand-over keeps the keyboard on what is up, and when the last one
    // closes (picked or cancelled) it is back on the control that had it before the first.
    // A sheet slid away is hidden, so nothing of it can hold the keyboard.
    void chainedMenusGiveTheKeyboardBack_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("last option picked") << false;
        QTest::newRow("last menu cancelled") << true;
    }
    void chainedMenusGiveTheKeyboardBack()
    {
        QFETCH(bool, cancel);
        WidgetTestHost h;
        h.edit->setFocus();
        TActionSheet tipo(&h.window);
        TCustomCombobox escolha(&h.window);
        TActionSheet regime(&h.window);
        tipo.AddItem(
            {}, "Saída",
            [&](QObject *) {
                // The chooser is shown before the sheet hides, so the keyboard passes straight
                // from one menu to the next without falling back to the screen.
                escolha.ShowMenu();
                tipo.HideMenu();
            },
            Qt::blue, 17);
        escolha.AddItem("0101", "Venda");
        escolha.setOnClick([&](QObject *) {
            // Here the order is reversed: the chooser hides first and then the second sheet shows.
            escolha.HideMenu();
            regime.ShowMenu();
        });
        regime.AddItem(
            {}, "Simples", [&](QObject *) { regime.HideMenu(); }, Qt::blue, 17);

        tipo.ShowMenu();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), itemWithText(h.window, "Venda"));
        // With animations off, the first sheet is already hidden while the chooser is up, so none
        // of its labels can keep the keyboard.
        QVERIFY(!itemWithText(h.window, "Saída")->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), itemWithText(h.window, "Simples"));
        // Escape cancels and Return picks; both must leave the focus on the edit.
        QTest::keyClick(QApplication::focusWidget(), cancel ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(!regime.isMenuShown());
        QVERIFY(h.edit->hasFocus());
        QVERIFY(!itemWithText(h.window, "Simples")->isVisible());
    }

    // ---- full-screen chooser ----------------------------------------------

    void chooserReportsTheClickedOption()
    {
        WidgetTestHost h;
        TCustomCombobox cb(&h.window);
        QString codeSeen, textSeen;
        QObject *sender = nullptr;
        cb.setOnClick([&](QObject *s) {
            // CodItem and DescrItem already hold the clicked option's code and text when OnClick
            // runs.
            codeSeen = cb.CodItem();
            textSeen = cb.DescrItem();
            sender = s;
            cb.HideMenu();
        });
        cb.AddItem("5102", "Venda de mercadoria");
        cb.AddItem("5405", "Venda com substituição tributária");
        cb.ShowMenu();
        QVERIFY(cb.Visible());
        auto *panel = h.window.findChild<QWidget *>(QStringLiteral("rectFundo"));
        // Unlike the sheet, the chooser's panel covers the whole window.
        QCOMPARE(panel->geometry(), h.window.rect());
        TLabel *opt = itemWithText(h.window, "Venda com substituição tributária");
        h.click(opt);
        QCOMPARE(codeSeen, QStringLiteral("5405"));
        QCOMPARE(textSeen, QStringLiteral("Venda com substituição tributária"));
        QCOMPARE(sender, opt);
        QVERIFY(!cb.Visible());
        QVERIFY(!panel->isVisible());

        // back button: both empty, no OnClick
        cb.ShowMenu();
        // This marker shows that the back button does not call OnClick, while CodItem and
        // DescrItem are reset to empty.
        codeSeen = "untouched";
        h.click(h.window.findChild<QToolButton *>(QStringLiteral("btnBack")));
        QCOMPARE(codeSeen, QStringLiteral("untouched"));
        QVERIFY(cb.CodItem().isEmpty());
        QVERIFY(cb.DescrItem().isEmpty());
        QVERIFY(!cb.Visible());
        QVERIFY(!panel->isVisible());
        QVERIFY(!h.window.findChild<QToolButton *>(QStringLiteral("btnBack"))->accessibleName().isEmpty());
    }

    void chooserWithoutOnClickOnlyRemembers()
    {
        WidgetTestHost h;
        TCustomCombobox cb(&h.window);
        cb.AddItem("1", "Um");
        cb.ShowMenu();
        // Without an OnClick, the click only stores the code; nothing closes the chooser, so it
        // stays visible.
        h.click(itemWithText(h.window, "Um"));
        QCOMPARE(cb.CodItem(), QStringLiteral("1"));
        QVERIFY(cb.Visible());
    }

    void chooserPanelTakesTheClicksOfItsBlankParts()
    {
        WidgetTestHost h;
        TCustomCombobox cb(&h.window);
        cb.setTitleMenuText(QString());
        cb.AddItem("1", "Um");
        cb.ShowMenu();
        // Both points lie on the panel but on no option; the panel must swallow the clicks, so
        // neither the button nor the edit below reacts and nothing is chosen.
        h.clickAt(QPoint(200, 650)); // blank part of the panel, over the screen's edit
        h.clickAt(QPoint(390, 40)); // blank part of the panel, over the screen's button
        QCOMPARE(h.buttonClicks, 0);
        QVERIFY(!h.edit->hasFocus());
        QVERIFY(cb.CodItem().isEmpty());
    }

    void reopenedChooserStartsAtTheTop()
    {
        WidgetTestHost h;
        TCustomCombobox cb(&h.window);
        cb.setOnClick([&](QObject *) { cb.HideMenu(); });
        // Thirty options overflow the list, which gives the scroll bar a non-zero maximum to move
        // to.
        for (int i = 0; i < 30; ++i)
            cb.AddItem(QString::number(i), QStringLiteral("Finalidade %1").arg(i));
        cb.ShowMenu();
        auto *list = h.window.findChild<QScrollArea *>(QStringLiteral("vert"));
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        h.click(h.window.findChild<QToolButton *>(QStringLiteral("btnBack")));
        cb.ShowMenu();
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        TLabel *first = itemWithText(h.window, "Finalidade 0");
        QCOMPARE(first->parentWidget()->mapTo(list->viewport(), QPoint(0, 0)).y(), 0);
        QCOMPARE(first->parentWidget()->height(), 60);
        TLabel *second = itemWithText(h.window, "Finalidade 1");
        // Each box is 60 tall and the boxes are placed 70 apart, which leaves a gap of 10 between
        // options.
        QCOMPARE(second->parentWidget()->y() - first->parentWidget()->y(), 70);
        // every option box spans the list, 20 in from each side of the screen
        QCOMPARE(first->parentWidget()->width(), list->viewport()->width());
        // 400 − 40 = 360: the boxes fill the viewport's width, which sits 20 in from each side of
        // the screen.
        QCOMPARE(list->viewport()->width(), h.window.width() - 40);
    }

    void chooserTitleRows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("titleTop"); // -1: collapsed
        QTest::addColumn<int>("subtitleTop"); // -1: collapsed
        QTest::addColumn<int>("listTop");
        // The list starts 30 below the last row shown. Title only: 50 + 50 + 30 = 130. Subtitle
        // alone: 50 + 20 + 30 = 100. Both: the subtitle sits 20 below the title's bottom at 100,
        // so 120 + 20 + 30 = 170.
        QTest::newRow("subtitle, blank title") << " "
                                               << "Escolha" << -1 << 50 << 100;
        QTest::newRow("title and subtitle") << "Finalidade"
                                            << "Escolha" << 50 << 120 << 170;
        QTest::newRow("title only") << "Finalidade"
                                    << "" << 50 << -1 << 130;
    }
    void chooserTitleRows()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(int, titleTop);
        QFETCH(int, subtitleTop);
        QFETCH(int, listTop);
        WidgetTestHost h;
        TCustomCombobox cb(&h.window);
        cb.AddItem("1", "Um");
        // a title shown earlier must not leave its room behind
        cb.setTitleMenuText("Antes");
        cb.setSubTitleMenuText("Antes");
        // Showing and hiding once with both rows filled means the second ShowMenu is checked
        // against the rows left from the first.
        cb.ShowMenu();
        cb.HideMenu();
        cb.setTitleMenuText(title);
        cb.setSubTitleMenuText(subtitle);
        cb.ShowMenu();
        auto *t = h.window.findChild<TLabel *>(QStringLiteral("lblTitulo"));
        auto *s = h.window.findChild<TLabel *>(QStringLiteral("lblSubTitulo"));
        // A collapsed row must be hidden, not just left empty.
        QCOMPARE(t->isVisible(), titleTop >= 0);
        QCOMPARE(s->isVisible(), subtitleTop >= 0);
        if (titleTop >= 0)
            QCOMPARE(t->geometry(), QRect(20, titleTop, 360, 50));
        if (subtitleTop >= 0) {
            QCOMPARE(s->geometry(), QRect(20, subtitleTop, 360, 20));
            QCOMPARE(s->text(), subtitle);
        }
        QCOMPARE(h.window.findChild<QWidget *>(QStringLiteral("vert"))->y(), listTop);
    }

    void chooserSlides()
    {
        TAnimations::setEnabled(true);
        WidgetTestHost h;
        TCustomCombobox cb(&h.window);
        cb.AddItem("1", "Um");
        auto *panel = h.window.findChild<QWidget *>(QStringLiteral("rectFundo"));
        QVERIFY(!panel->isVisible());
        cb.ShowMenu();
        QVERIFY(panel->isVisible());
        // A hidden panel stays parked beyond the right edge of the 400-wide window; showing makes
        // it visible at once and slides it to x 0.
        QVERIFY(panel->x() >= 400); // comes in from off the right edge
        QTRY_VERIFY(!cb.isAnimating());
        QCOMPARE(panel->x(), 0);
        cb.HideMenu();
        // With animations on, HideMenu leaves the panel visible while it slides out; it is hidden
        // only once the slide ends.
        QVERIFY(panel->isVisible()); // still sliding out
        // shown again during the slide-out: ends up shown
        cb.ShowMenu();
        QTRY_VERIFY(!cb.isAnimating());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->x(), 0);
        QVERIFY(cb.Visible());
        cb.HideMenu();
        QTRY_VERIFY(!panel->isVisible());
        // Once the panel is fully out, it is hidden and parked beyond the right edge again.
        QVERIFY(panel->x() >= 400);
    }
};

QTEST_MAIN(TestMenus)
#include "tst_widgets_menus.moc"

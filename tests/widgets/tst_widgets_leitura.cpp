// A scan typed into the search field: a scan typed where a click left the caret, inside the
// old code, replaces that code; without a click it is typed as it comes, and one whose first
// digits came late (a loaded machine) keeps every digit.

#include "Avisos.h"
#include "TFocusKeeper.h"
#include "Theme.h"
#include "WidgetTestHost.h"

#include <QTest>
#include <QWindow>

class TstWidgetsLeitura : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }

    void scanEndsWithTheCodeScanned_data()
    {
        QTest::addColumn<bool>("clique");
        QTest::addColumn<int>("atrasadas"); // first digits that come slower than a scan's pace
        QTest::addColumn<QString>("esperado");
        QTest::newRow("caret put in the old code by a click") << true << 0 << QStringLiteral("7891000200032");
        QTest::newRow("first digits late, no click") << false << 3 << QStringLiteral("1237891000200032");
        QTest::newRow("caret put at the end by the keyboard")
            << false << 0 << QStringLiteral("1237891000200032");
    }
    void scanEndsWithTheCodeScanned()
    {
        QFETCH(bool, clique);
        QFETCH(int, atrasadas);
        QFETCH(QString, esperado);
        WidgetTestHost h;
        auto *guarda = new TFocusKeeper(&h.window, nullptr);
        guarda->setHome(0, h.edit);
        h.edit->setText(QStringLiteral("123"));
        h.edit->setFocus();
        if (clique)
            h.clickAt(h.edit->geometry().topLeft() + QPoint(4, 20)); // the caret at the start
        else
            h.edit->end(false);
        QVERIFY(!h.edit->hasSelectedText());

        const QString codigo = QStringLiteral("7891000200032");
        for (int i = 0; i < codigo.size(); ++i) {
            QTest::keyClick(h.window.windowHandle(), codigo.at(i).toLatin1());
            QTest::qWait(i < atrasadas ? Theme::ScanKeyGap * 2 : 1);
        }
        QTest::keyClick(h.window.windowHandle(), Qt::Key_Return);
        QCOMPARE(h.edit->text(), esperado);
    }
};

QTEST_MAIN(TstWidgetsLeitura)
#include "tst_widgets_leitura.moc"

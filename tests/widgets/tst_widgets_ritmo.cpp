// A text field typed into faster than a display shows frames (a barcode scanner) is painted
// once for the burst, with everything typed; a person's keys each show at once; Enter and the
// loss of the keyboard paint what was held.

#include "Avisos.h"
#include "TRepaintPacer.h"
#include "Theme.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Remembers the text of each of its paints.
class CampoContado : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QStringList pintados;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        pintados.append(text());
        QLineEdit::paintEvent(e);
    }
};

struct Janela
{
    QWidget window;
    CampoContado *campo = nullptr;
    QLineEdit *outro = nullptr;
    TRepaintPacer *ritmo = nullptr;

    Janela()
    {
        window.resize(300, 120);
        auto *col = new QVBoxLayout(&window);
        campo = new CampoContado(&window);
        outro = new QLineEdit(&window);
        col->addWidget(campo);
        col->addWidget(outro);
        ritmo = new TRepaintPacer(campo);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("test window not active");
        campo->setFocus();
        QTest::qWait(50);
        campo->pintados.clear();
    }

    // The digits as key events to the window, `intervalo` ms apart (0: one event-loop pass
    // between them, as a scanner's keys come to a busy program).
    void digita(const QString &digitos, int intervalo)
    {
        for (const QChar c : digitos) {
            QTest::keyClick(window.windowHandle(), c.toLatin1());
            if (intervalo > 0)
                QTest::qWait(intervalo);
            else
                QCoreApplication::processEvents();
        }
    }
};

const QString kCodigo = QStringLiteral("7891234567895");

} // namespace

class TstWidgetsRitmo : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }

    void rajadaPintaUmaVez_data()
    {
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<bool>("cadaTecla");
        QTest::newRow("scanner") << 0 << false;
        QTest::newRow("a person typing") << Theme::DisplayFrame * 3 << true;
    }

    void rajadaPintaUmaVez()
    {
        QFETCH(int, intervalo);
        QFETCH(bool, cadaTecla);
        Janela j;
        j.digita(kCodigo, intervalo);
        QTRY_VERIFY(!j.ritmo->holding());
        QTRY_COMPARE(j.campo->pintados.value(j.campo->pintados.size() - 1), kCodigo);
        if (cadaTecla) {
            // Every key showed as it came.
            for (int i = 1; i <= kCodigo.size(); ++i)
                QVERIFY2(j.campo->pintados.contains(kCodigo.left(i)), qPrintable(kCodigo.left(i)));
        } else {
            // The first digit at once, then the whole burst together (a loaded machine may
            // split it once or twice, never key by key).
            QCOMPARE(j.campo->pintados.value(0), kCodigo.left(1));
            QVERIFY2(j.campo->pintados.size() <= 4, qPrintable(j.campo->pintados.join(QLatin1Char(' '))));
        }
    }

    void enterOuFocoMostramOQueFoiRetido_data()
    {
        QTest::addColumn<bool>("comEnter");
        QTest::newRow("Enter") << true;
        QTest::newRow("keyboard taken away") << false;
    }

    void enterOuFocoMostramOQueFoiRetido()
    {
        QFETCH(bool, comEnter);
        Janela j;
        j.digita(kCodigo, 0);
        QVERIFY(j.ritmo->holding());
        if (comEnter)
            QTest::keyClick(j.window.windowHandle(), Qt::Key_Return);
        else
            j.outro->setFocus();
        QVERIFY(!j.ritmo->holding());
        QVERIFY(j.campo->updatesEnabled());
        // Painted in the next pass, without waiting for the frame's timer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCOMPARE(j.campo->pintados.value(j.campo->pintados.size() - 1), kCodigo);
    }
};

QTEST_MAIN(TstWidgetsRitmo)
#include "tst_widgets_ritmo.moc"

// A text field typed into faster than a display shows frames (a barcode scanner) is painted
// once for the burst, with everything typed; a person's keys each show at once; Enter and the
// loss of the keyboard paint what was held.

#include "Avisos.h"
#include "TRepaintPacer.h"
#include "Theme.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Remembers the text of each of its paints, and counts the keys its own handling got.
class CampoContado : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QStringList pintados;
    int teclasTratadas = 0;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        pintados.append(text());
        QLineEdit::paintEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        ++teclasTratadas;
        QLineEdit::keyPressEvent(e);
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
    // A burst's digits after the first go straight into the text, not through the edit's
    // key handling (which matches each key against every standard shortcut).
    void digitosDaRajadaSemOTratamentoDoCampo()
    {
        Janela j;
        j.digita(kCodigo, 0);
        QCOMPARE(j.campo->text(), kCodigo);
        QVERIFY2(j.campo->teclasTratadas <= 3, qPrintable(QString::number(j.campo->teclasTratadas)));
    }

    // ... and end as the edit's own handling would: over the selection, within the maximum
    // length and the validator, nothing in a read-only edit, a digit shortcut not fired.
    void rajadaTerminaComoOCampoFaria_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::newRow("replaces the selection") << QStringLiteral("selecao");
        QTest::newRow("maximum length") << QStringLiteral("maximo");
        QTest::newRow("validator") << QStringLiteral("validador");
        QTest::newRow("read-only") << QStringLiteral("leitura");
        QTest::newRow("a shortcut on a digit") << QStringLiteral("atalho");
    }
    void rajadaTerminaComoOCampoFaria()
    {
        QFETCH(QString, preparo);
        struct Fim
        {
            QString texto;
            int cursor;
            int atalhos;
            bool solto;
        };
        const auto digitaCom = [&](int intervalo) {
            Janela j;
            int atalhos = 0;
            j.campo->setText(QStringLiteral("999"));
            if (preparo == QLatin1String("selecao"))
                j.campo->setSelection(1, 2);
            else if (preparo == QLatin1String("maximo"))
                j.campo->setMaxLength(8);
            else if (preparo == QLatin1String("validador"))
                j.campo->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]{0,6}")), j.campo));
            else if (preparo == QLatin1String("leitura"))
                j.campo->setReadOnly(true);
            else
                QObject::connect(new QShortcut(QKeySequence(Qt::Key_5), &j.window), &QShortcut::activated,
                    &j.window, [&atalhos] { ++atalhos; });
            j.digita(kCodigo, intervalo);
            const bool solto = QTest::qWaitFor([&j] { return !j.ritmo->holding(); });
            return Fim { j.campo->text(), j.campo->cursorPosition(), atalhos, solto };
        };
        const Fim rapido = digitaCom(0);
        const Fim pessoa = digitaCom(Theme::DisplayFrame * 3); // every key through the edit
        QCOMPARE(rapido.texto, pessoa.texto);
        QCOMPARE(rapido.cursor, pessoa.cursor);
        QCOMPARE(rapido.atalhos, pessoa.atalhos);
        QVERIFY(rapido.solto && pessoa.solto);
    }
};

QTEST_MAIN(TstWidgetsRitmo)
#include "tst_widgets_ritmo.moc"

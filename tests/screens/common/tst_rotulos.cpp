// The panels' word-wrapped labels remember their heights for the last widths asked: after
// any change that moves the text's layout, each remembered answer must be the one a plain
// label with the same settings gives.
#include "Avisos.h"
#include "common/TRotuloQuebrado.h"

#include <QApplication>
#include <QtTest>

class TstRotulos : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }
    void heightFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("mudanca");
        QTest::newRow("longer text") << QStringLiteral("texto");
        QTest::newRow("narrower") << QStringLiteral("largura");
        QTest::newRow("bigger font") << QStringLiteral("fonte");
        QTest::newRow("style sheet padding") << QStringLiteral("estilo");
        QTest::newRow("contents margins") << QStringLiteral("margens");
    }
    void heightFollowsEveryChange()
    {
        QFETCH(QString, mudanca);
        TRotuloQuebrado rotulo;
        QLabel referencia;
        referencia.setWordWrap(true);
        referencia.setTextFormat(Qt::PlainText);
        const auto ambos = [&](auto &&muda) {
            muda(static_cast<QLabel &>(rotulo));
            muda(referencia);
        };
        ambos([](QLabel &l) { l.setText(QStringLiteral("Suco de Laranja")); });
        // Layouts ask at more than one width (with and without a scroll bar): both answers
        // are remembered, and both must follow the change.
        int largura = 160;
        const int outra = 90;
        QCOMPARE(rotulo.heightForWidth(outra), referencia.heightForWidth(outra));
        QCOMPARE(rotulo.heightForWidth(largura), referencia.heightForWidth(largura));
        const int antes = rotulo.heightForWidth(largura);

        const QString longo
            = QStringLiteral("Suco de Laranja Integral sem adição de açúcar, garrafa de vidro 1 L");
        if (mudanca == QLatin1String("texto"))
            ambos([&](QLabel &l) { l.setText(longo); });
        else if (mudanca == QLatin1String("largura"))
            largura = 40;
        else if (mudanca == QLatin1String("fonte"))
            ambos([](QLabel &l) {
                QFont f = l.font();
                f.setPixelSize(40);
                l.setFont(f);
            });
        else if (mudanca == QLatin1String("estilo"))
            ambos([](QLabel &l) { l.setStyleSheet(QStringLiteral("QLabel { padding: 30px; }")); });
        else
            ambos([](QLabel &l) { l.setContentsMargins(60, 20, 60, 20); });

        QCOMPARE(rotulo.heightForWidth(outra), referencia.heightForWidth(outra));
        const int depois = rotulo.heightForWidth(largura);
        QCOMPARE(depois, referencia.heightForWidth(largura));
        QVERIFY2(depois > antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(depois)));
    }
};

QTEST_MAIN(TstRotulos)
#include "tst_rotulos.moc"

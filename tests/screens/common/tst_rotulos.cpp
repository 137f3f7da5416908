// The panels' word-wrapped labels remember their heights for the last widths asked: after
// any change that moves the text's layout, each remembered answer must be the one a plain
// label with the same settings gives. Their size hints come from font metrics instead of
// text layouts: on the products' real descriptions a row must be laid out exactly as with a
// plain label, at the panels' widths and at widths where the longest word decides.
#include "Avisos.h"
#include "common/TRotuloQuebrado.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// The descriptions of the development server's products, and texts whose breaks are not
// at spaces alone.
QStringList textos()
{
    QStringList lista = { QString(), QStringLiteral("Leite"), QStringLiteral("Arroz/Feijão-Preto 1kg"),
        QStringLiteral("Óleo de soja\nrefinado"), QStringLiteral("Requeijão  cremoso   200g  "),
        QStringLiteral("SUPERCALIFRAGILISTICEXPIALIDOCIOUSDESCRICAOSEMESPACOS") };
    QFile f(QStringLiteral(ZN4_SEED_DIR "/produtos.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.startsWith(QLatin1Char('#')) || linha.startsWith(QLatin1String("barras;")))
            continue;
        const QStringList campos = linha.split(QLatin1Char(';'));
        if (campos.size() > 1)
            lista.append(campos.at(1));
    }
    return lista;
}

// A panel row: a title of fixed width, then the value taking the rest.
struct Linha
{
    QWidget caixa;
    QLabel titulo { QStringLiteral("Cód. Barras:") };
    QLabel *valor;

    explicit Linha(QLabel *rotulo)
        : valor(rotulo)
    {
        auto *l = new QHBoxLayout(&caixa);
        l->setContentsMargins(12, 5, 12, 6);
        l->setSpacing(10);
        titulo.setFixedWidth(110);
        l->addWidget(&titulo);
        l->addWidget(valor, 1);
    }
    QRect colocaEm(int largura)
    {
        caixa.resize(largura, caixa.heightForWidth(largura));
        caixa.layout()->activate();
        return valor->geometry();
    }
};

} // namespace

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

    // The panels' settings: a row's value, the centred description with its margins, the
    // small footnote (not selectable).
    void rowLaidOutAsWithQLabel_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QMargins>("margens");
        QTest::addColumn<Qt::Alignment>("alinhamento");
        QTest::addColumn<bool>("selecionavel");
        QTest::newRow("row value") << 13 << QMargins() << (Qt::AlignLeft | Qt::AlignVCenter) << true;
        QTest::newRow("description") << 13 << QMargins(16, 8, 16, 8) << Qt::Alignment(Qt::AlignCenter)
                                     << true;
        QTest::newRow("footnote") << 10 << QMargins(16, 8, 16, 4) << Qt::Alignment(Qt::AlignCenter) << false;
        QTest::newRow("large, indented")
            << 22 << QMargins(4, 0, 4, 0) << (Qt::AlignLeft | Qt::AlignTop) << true;
    }
    void rowLaidOutAsWithQLabel()
    {
        QFETCH(int, pixels);
        QFETCH(QMargins, margens);
        QFETCH(Qt::Alignment, alinhamento);
        QFETCH(bool, selecionavel);
        const QStringList lista = textos();
        QVERIFY(lista.size() > 100);
        auto *rotulo = new TRotuloQuebrado;
        auto *referencia = new QLabel;
        referencia->setWordWrap(true);
        referencia->setTextFormat(Qt::PlainText);
        Linha nossa(rotulo), deQt(referencia);
        for (QLabel *l : { static_cast<QLabel *>(rotulo), referencia }) {
            QFont f = l->font();
            f.setPixelSize(pixels);
            l->setFont(f);
            l->setContentsMargins(margens);
            l->setAlignment(alinhamento);
            if (selecionavel)
                l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            if (pixels > 20)
                l->setIndent(6);
        }
        for (const QString &texto : lista) {
            rotulo->setText(texto);
            referencia->setText(texto);
            const auto iguais = [&texto](const auto &nosso, const auto &deles, int largura) {
                QString diz;
                QDebug(&diz).nospace()
                    << texto << " at " << largura << ": " << nosso << " vs QLabel's " << deles;
                QVERIFY2(nosso == deles, qPrintable(diz));
            };
            iguais(rotulo->minimumSizeHint(), referencia->minimumSizeHint(), 0);
            for (int largura = 20; largura <= 420; largura += 23)
                iguais(rotulo->heightForWidth(largura), referencia->heightForWidth(largura), largura);
            // The window's width, with and without the scroll bar, and rows so narrow that
            // the longest word no longer fits.
            for (const int largura : { 400, 386, 250, 200, 170, 150 })
                iguais(nossa.colocaEm(largura), deQt.colocaEm(largura), largura);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TstRotulos)
#include "tst_rotulos.moc"

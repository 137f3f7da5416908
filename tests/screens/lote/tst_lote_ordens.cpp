// The batch table's orders made ahead on a worker: a click applies the order of the data shown,
// never one a worker made for older results, and the rows stay in order while a run's results
// keep arriving and the orders are being made.

#include "Avisos.h"
#include "TExportaLote.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TLote.h"
#include "Tarefas.h"
#include "lote/TModeloLote.h"
#include "lote/TOrdensLote.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kLinhas = 60;

const char *const kNomes[] = { "Óleo de soja", "ovo branco", "Açúcar", "acucar cristal", "Água",
    "agua tônica", "Zebu", "éclair", "Ovo", "Pão", "pão de queijo", "Café" };
constexpr int kNomesN = int(std::size(kNomes));

// A list of codes with the shop's descriptions (accents, case, repeats), none answered.
std::unique_ptr<TLote> loteSemRespostas(int linhas = kLinhas)
{
    QByteArray b("ean;descricao\n");
    for (int i = 0; i < linhas; ++i) {
        const QString corpo = QStringLiteral("7891%1").arg((i * 37) % 1000, 8, 10, QLatin1Char('0'));
        b += (corpo + QString::number(TGtin::digitoVerificador(corpo))).toLatin1() + ';'
            + QByteArray(kNomes[(i * 5) % kNomesN]) + '\n';
    }
    return std::make_unique<TLote>(TLeitorLista::lerBytes(b), QStringLiteral("S000000"));
}

// Answers the consultations in [de, ate) with products named so that each round lands among
// the names already there; returns the lines that changed.
QList<int> responde(TLote &lote, int de, int ate)
{
    QList<int> linhas;
    for (int c = de; c < qMin(ate, int(lote.consultas().size())); ++c) {
        const QString produto
            = QString::fromUtf8(kNomes[(c * 7) % kNomesN]).toUpper() + QString::number(c % 3);
        lote.registra(c, TSituacaoLote::Encontrado, QJsonObject { { QStringLiteral("produto"), produto } },
            QString(), 1);
        linhas += lote.linhasDe(c);
    }
    return linhas;
}

int indiceDe(const TLote &lote, const char *nome)
{
    return int(TExportaLote::colunas(lote).indexOf(QString::fromUtf8(nome)));
}

// The lines by a text column as the table must show them, worked out here two cells at a
// time: the language's collation, equal texts in the list's order; descending reversed.
QList<int> esperada(const TLote &lote, int coluna, Qt::SortOrder sentido = Qt::AscendingOrder)
{
    const QStringList textos = TExportaLote::coluna(lote, coluna);
    QList<int> linhas;
    for (int i = 0; i < textos.size(); ++i)
        linhas << i;
    std::stable_sort(linhas.begin(), linhas.end(),
        [&](int a, int b) { return QString::localeAwareCompare(textos.at(a), textos.at(b)) < 0; });
    if (sentido == Qt::DescendingOrder)
        std::reverse(linhas.begin(), linhas.end());
    return linhas;
}

QList<int> naTela(const TModeloLote &modelo)
{
    QList<int> linhas;
    for (int r = 0; r < modelo.rowCount(); ++r)
        linhas << modelo.linhaDe(r);
    return linhas;
}

const char *const kColunasDeTexto[] = { "Código de barras", "Situação", "Produto", "Descrição na lista" };

} // namespace

class TstLoteOrdens : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }
    void cleanup() { QVERIFY(esperaTarefas()); }

    // Once every order is made, a click applies the one of its own column, both ways, and
    // the descending order leaves the ascending one intact for the next click.
    void cliqueAplicaAOrdemFeita()
    {
        const auto lote = loteSemRespostas();
        responde(*lote, 0, kLinhas / 2);
        TModeloLote modelo;
        modelo.ordens()->setEspera(0);
        modelo.setLote(lote.get());
        QTRY_VERIFY(modelo.ordens()->prontas());
        for (const char *nome : kColunasDeTexto) {
            const int c = indiceDe(*lote, nome);
            QVERIFY2(modelo.ordens()->ordem(c).has_value(), nome);
            for (const Qt::SortOrder sentido :
                { Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder }) {
                modelo.sort(c, sentido);
                QVERIFY2(naTela(modelo) == esperada(*lote, c, sentido), nome);
            }
        }
        modelo.setLote(nullptr);
    }

    // An order a worker was making when new answers arrived is dropped when it comes back;
    // the next one is made from the new data. The list's own columns keep their orders
    // through new answers, the answers' columns do not.
    void ordemDeDadosAntigosDescartada()
    {
        const auto lote = loteSemRespostas();
        responde(*lote, 0, kLinhas / 2);
        const int produto = indiceDe(*lote, "Produto");
        const int descricao = indiceDe(*lote, "Descrição na lista");
        const QList<int> antes = esperada(*lote, produto);
        TOrdensLote ordens;
        ordens.setEspera(0);
        ordens.mudou(lote.get(), produto);
        QCOMPARE(ordens.emPreparo(), produto); // on its way, from the texts of the first half answered

        ordens.setEspera(60000); // nothing new made while the old order comes back
        responde(*lote, kLinhas / 2, kLinhas);
        QVERIFY(esperada(*lote, produto) != antes); // the fixture changes this column's order
        ordens.respostasMudaram(produto);
        QTRY_COMPARE(ordens.emPreparo(), -1);
        QVERIFY(!ordens.ordem(produto).has_value());
        QVERIFY(!ordens.prontas());

        ordens.setEspera(0);
        ordens.respostasMudaram(produto);
        QTRY_VERIFY(ordens.prontas());
        QVERIFY(ordens.ordem(produto) == esperada(*lote, produto));

        ordens.setEspera(60000);
        ordens.respostasMudaram(-1);
        QVERIFY(ordens.ordem(descricao) == esperada(*lote, descricao));
        QVERIFY(!ordens.ordem(produto).has_value());
        ordens.mudou(nullptr, -1);
        QVERIFY(!ordens.ordem(descricao).has_value());
    }

    // Sorted while a run's results keep arriving, each round while the orders of the one
    // before are being made: the rows follow the data shown at once, and once the orders are
    // made a click on another column and back applies the orders of the data shown.
    void ordenaEnquantoChegamResultados()
    {
        const auto lote = loteSemRespostas();
        const int produto = indiceDe(*lote, "Produto");
        const int situacao = indiceDe(*lote, "Situação");
        const int descricao = indiceDe(*lote, "Descrição na lista");
        TModeloLote modelo;
        modelo.ordens()->setEspera(0);
        modelo.setLote(lote.get());
        modelo.sort(produto, Qt::DescendingOrder);
        for (int de = 0; de < kLinhas; de += 10) {
            modelo.linhasMudaram(responde(*lote, de, de + 5));
            QVERIFY(modelo.ordens()->emPreparo() >= 0);
            QCOMPARE(naTela(modelo), esperada(*lote, produto, Qt::DescendingOrder));
            modelo.linhasMudaram(responde(*lote, de + 5, de + 10));
            QCOMPARE(naTela(modelo), esperada(*lote, produto, Qt::DescendingOrder));
            QTRY_VERIFY(modelo.ordens()->prontas());
            modelo.sort(situacao, Qt::AscendingOrder);
            QCOMPARE(naTela(modelo), esperada(*lote, situacao));
            modelo.sort(descricao, Qt::AscendingOrder);
            QCOMPARE(naTela(modelo), esperada(*lote, descricao));
            modelo.sort(produto, Qt::DescendingOrder);
            QCOMPARE(naTela(modelo), esperada(*lote, produto, Qt::DescendingOrder));
        }
        modelo.setLote(nullptr);
    }

    // A list longer than a piece of texts: each column made in pieces gives the whole order.
    void listaLongaEmPedacos()
    {
        const auto lote = loteSemRespostas(2 * TOrdensLote::kLinhasPorVez + 7);
        TOrdensLote ordens;
        ordens.setEspera(0);
        ordens.mudou(lote.get(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(ordens.prontas(), 60000);
        for (const char *nome : { "Código de barras", "Descrição na lista" }) {
            const int c = indiceDe(*lote, nome);
            QVERIFY2(ordens.ordem(c) == esperada(*lote, c), nome);
        }
        ordens.mudou(nullptr, -1);
    }

    // A table that goes while a worker orders one of its columns is never called back.
    void tabelaFechadaDuranteOPreparo()
    {
        const auto lote = loteSemRespostas();
        auto modelo = std::make_unique<TModeloLote>();
        modelo->ordens()->setEspera(0);
        modelo->setLote(lote.get());
        QVERIFY(modelo->ordens()->emPreparo() >= 0);
        modelo.reset();
        QVERIFY(esperaTarefas());
    }
};

QTEST_MAIN(TstLoteOrdens)
#include "tst_lote_ordens.moc"

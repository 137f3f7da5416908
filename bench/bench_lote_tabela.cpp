// The batch window with a long list, as a shop that continues a run sees it: a list of
// `linhas` lines (barcode, the shop's description and NCM) whose answers all come from its
// work file (the server's real records for its catalogue's codes, "not found" for the rest),
// opened in the real window, continued, and then sorted by a column with a click on its
// header and filtered with the filter buttons. For each action the UI thread's processor
// time and the wall-clock time from the click to the table painted again.
// Usage: bench_lote_tabela <zn4-devserver> <barcodes file> [lines] [rounds]

#include "BenchUtil.h"
#include "DevServer.h"
#include "Tasks.h"

#include "TAnimations.h"
#include "TDiarioLote.h"
#include "TExecucaoLote.h"
#include "TFDM.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TLote.h"
#include "TPrograma.h"
#include "TTipoNota.h"
#include "lote/TFrm_lote.h"
#include "lote/TModeloLote.h"
#include "lote/TOrdensLote.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zn4bench;

namespace {

// The shop's descriptions: words of a grocery with accents, each line's own.
QString descricao(int i)
{
    static const char *const palavras[] = { "Açúcar", "arroz", "Feijão", "óleo", "Café", "leite", "Pão",
        "maçã", "Água", "biscoito", "Macarrão", "ovos", "Sabão", "farinha", "Chá", "iogurte" };
    constexpr int n = int(std::size(palavras));
    return QStringLiteral("%1 %2 %3 g")
        .arg(QString::fromUtf8(palavras[i % n]), QString::fromUtf8(palavras[(i / n) % n]).toLower(),
            QString::number(100 + i % 997));
}

struct Acao
{
    QString nome;
    std::function<void()> faz;
    std::function<void()> prepara = [] {};
};

} // namespace

int main(int argc, char **argv)
{
    TPrograma::Prepara_Processo();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <zn4-devserver> <barcodes file> [lines] [rounds]\n", argv[0]);
        return 2;
    }
    const int total = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int rodadas = argc > 4 ? std::atoi(argv[4]) : 3;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);

    DevServer server(QString::fromLocal8Bit(argv[1]));
    if (!server.port())
        return 1;
    QTemporaryDir pasta;
    auto *fdm = server.newDataModule(pasta.path());
    fdm->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    const QString nota = zn4::nota::codigoPadrao();

    // The catalogue's real answers.
    QHash<QString, QJsonObject> registros;
    QStringList codigos;
    {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        while (!f.atEnd()) {
            const TGtin g = TGtin::verifica(QString::fromLatin1(f.readLine().trimmed()));
            if (!g.valido || registros.contains(g.codigo))
                continue;
            const auto t = fdm->ConsultaProdutoSemSonda(g.codigo, nota, QStringLiteral("B"));
            if (t && !t->IsEmpty()) {
                registros.insert(g.codigo, TLote::registroDe(*t));
                codigos << g.codigo;
            }
        }
    }
    QSet<QString> vistos(codigos.cbegin(), codigos.cend());
    for (int i = 0; codigos.size() < total; ++i) {
        const QString corpo = QStringLiteral("78999%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString c = corpo + QString::number(TGtin::digitoVerificador(corpo));
        if (!vistos.contains(c))
            codigos << c;
    }
    // The list: the shop's NCM differs from the answer's on every other found code.
    const QString lista = pasta.filePath(QStringLiteral("lista.csv"));
    {
        QByteArray b("ean;descricao;ncm\n");
        for (int i = 0; i < codigos.size(); ++i) {
            const QString ncm = registros.value(codigos.at(i)).value(QStringLiteral("ncm")).toString();
            b += codigos.at(i).toLatin1() + ';' + descricao(i).toUtf8() + ';'
                + (i % 2 || ncm.isEmpty() ? QByteArrayLiteral("22021000") : ncm.toLatin1()) + '\n';
        }
        QFile f(lista);
        if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size())
            return 2;
    }
    // Its work file, as an interrupted run leaves it: every code answered.
    const QString pastaDiario = pasta.filePath(QStringLiteral("lotes"));
    {
        TLote lote(TLeitorLista::lerArquivo(lista), nota);
        TDiarioLote diario(TDiarioLote::caminhoPara(pastaDiario, lote));
        if (!diario.abre(lote))
            return 1;
        for (int c = 0; c < lote.consultas().size(); ++c) {
            const auto r = registros.constFind(lote.consultas().at(c).codigo);
            lote.registra(c, r == registros.cend() ? TSituacaoLote::NaoEncontrado : TSituacaoLote::Encontrado,
                r == registros.cend() ? QJsonObject() : *r, QString(), 1);
            diario.grava(lote.consultas().at(c));
        }
        diario.fecha();
    }
    std::printf("# list: %d lines, %d found in the catalogue\n", int(codigos.size()), int(registros.size()));

    QPointer<TFrm_lote> janela = new TFrm_lote;
    TExecucaoLote::Opcoes opcoes = janela->opcoes();
    opcoes.pastaDiario = pastaDiario;
    janela->setOpcoes(opcoes);
    janela->show();
    espera([] { return false; }, 200);
    janela->abreArquivo(lista);
    if (!espera([&] { return janela->loteVerificado() && !janela->lendoDiario(); }, 120000))
        return 1;
    janela->Sbt_lote_consultarClick(); // "Consultar": the run continues from the work file
    if (!espera(
            [&] { return janela->execucao() && janela->execucao()->estado() == TExecucaoLote::Concluido; },
            120000)) {
        std::fprintf(stderr, "the run did not end\n");
        return 1;
    }
    // The table's orders by each column are made on a worker once the results stop changing,
    // before the user's first click (there is a summary to read and a header to find first):
    // the time from the run's end to the last one made, the processor time of the whole
    // process meanwhile (the UI thread's share of it making each column's texts), and the
    // longest the UI thread was kept from its events then (the gap between two ticks of a
    // 5 ms timer).
    {
        const double t0 = nowMs(), cpu0 = processCpuMs(), ui0 = threadCpuMs();
        double tique = t0, maiorIntervalo = 0;
        QTimer pulso;
        QObject::connect(&pulso, &QTimer::timeout, [&] {
            maiorIntervalo = qMax(maiorIntervalo, nowMs() - tique);
            tique = nowMs();
        });
        pulso.start(5);
        if (!espera([&] { return janela->modelo()->ordens()->prontas(); }, 120000)) {
            std::fprintf(stderr, "the table's orders were not made\n");
            return 1;
        }
        result("lote_tabela_orders_wall_ms", nowMs() - t0);
        result("lote_tabela_orders_cpu_ms", processCpuMs() - cpu0);
        result("lote_tabela_orders_ui_cpu_ms", threadCpuMs() - ui0);
        result("lote_tabela_orders_ui_gap_max_ms", maiorIntervalo);
    }
    espera([] { return false; }, 500); // the summary and the columns' widths settled
    auto *tabela = janela->findChild<QTableView *>(QStringLiteral("Tbl_lote_resultado"));
    QHeaderView *cabecalho = tabela->horizontalHeader();
    const auto coluna = [&](const QString &nome) {
        for (int c = 0; c < tabela->model()->columnCount(); ++c) {
            if (tabela->model()->headerData(c, Qt::Horizontal).toString() == nome)
                return c;
        }
        return -1;
    };
    // The header in view first (the user scrolls to it), then the click that is timed.
    const auto clicaCabecalho = [&](int c) {
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
            QPoint(cabecalho->sectionViewportPosition(c) + cabecalho->sectionSize(c) / 2,
                cabecalho->height() / 2));
    };
    const auto clicaFiltro
        = [&](const char *nome) { janela->findChild<QPushButton *>(QString::fromLatin1(nome))->click(); };
    QList<Acao> ordenacoes;
    for (const char *nome :
        { "Código de barras", "Produto", "Aliq. PIS", "Descrição na lista", "Situação" }) {
        const int c = coluna(QString::fromUtf8(nome));
        if (c < 0) {
            std::fprintf(stderr, "no column %s\n", nome);
            return 1;
        }
        ordenacoes.append({ QString::fromUtf8(nome), [=] { clicaCabecalho(c); },
            [=] { tabela->scrollTo(tabela->model()->index(0, c)); } });
    }
    const QList<Acao> filtros {
        { QStringLiteral("divergentes"), [&] { clicaFiltro("Sbt_lote_filtro_divergentes"); } },
        { QStringLiteral("não encontrados"), [&] { clicaFiltro("Sbt_lote_filtro_nao_encontrados"); } },
        { QStringLiteral("todos"), [&] { clicaFiltro("Sbt_lote_filtro_todos"); } },
    };

    // One action: from the click to the table painted again.
    const auto mede = [&](const Acao &a, QList<double> &cpu, QList<double> &parede) {
        a.prepara();
        espera([] { return false; }, 60); // nothing pending before the click
        const double t0 = nowMs(), c0 = threadCpuMs();
        a.faz();
        QCoreApplication::processEvents();
        tabela->viewport()->repaint();
        const double c = threadCpuMs() - c0, t = nowMs() - t0;
        cpu << c;
        parede << t;
        std::printf("# %s: UI CPU %.2f ms, wall %.2f ms, %d rows shown\n", qPrintable(a.nome), c, t,
            tabela->model()->rowCount());
    };
    QList<double> cpuOrdem, paredeOrdem, cpuFiltro, paredeFiltro;
    QHash<QString, QList<double>> porColuna;
    for (int r = 0; r < rodadas; ++r) {
        for (const Acao &a : ordenacoes) {
            for (int vez = 0; vez < 2; ++vez) { // ascending, then descending
                QList<double> parede;
                mede(a, porColuna[a.nome], parede);
                cpuOrdem << porColuna[a.nome].last();
                paredeOrdem << parede.last();
            }
        }
        for (const Acao &a : filtros)
            mede(a, cpuFiltro, paredeFiltro);
    }
    result("lote_tabela_lines", tabela->model()->rowCount());
    result("lote_tabela_sort_cpu_ms", median(cpuOrdem));
    result("lote_tabela_sort_cpu_max_ms", quantile(cpuOrdem, 1));
    result("lote_tabela_sort_wall_ms", median(paredeOrdem));
    result("lote_tabela_sort_wall_max_ms", quantile(paredeOrdem, 1));
    result("lote_tabela_filter_cpu_ms", median(cpuFiltro));
    result("lote_tabela_filter_cpu_max_ms", quantile(cpuFiltro, 1));
    result("lote_tabela_filter_wall_ms", median(paredeFiltro));
    result("lote_tabela_filter_wall_max_ms", quantile(paredeFiltro, 1));
    const QStringList chaves { "codigo", "produto", "aliq_pis", "descricao", "situacao" };
    for (int k = 0; k < ordenacoes.size(); ++k)
        result("lote_tabela_sort_" + chaves.at(k).toLatin1() + "_cpu_max_ms",
            quantile(porColuna[ordenacoes.at(k).nome], 1));
    janela->close();
    espera([&] { return janela.isNull(); }, 5000);
    zn4::waitForTasks();
    delete fdm;
    return 0;
}

// The batch lookup against the development server, through its window, in one process:
//  - one lookup's round trip: the batch's own operation for a code once the server has
//    answered (TFDM::ConsultaProdutoDoLote: GET on the thread's kept connection, table load;
//    the batch reads the e-mail once per run and probes the connection only before its first
//    lookup and after a failure) run for every code of the list one after another;
//  - the same list run by the batch window (shown offscreen) at 2 at a time, from
//    "Consultar" to the end of the run, against (codes × round trip ÷ 2); both in pairs;
//  - the UI thread while the window shows the run: a precise 10 ms timer on it, the longest
//    gap between two ticks and the most processor time the thread used in one gap;
//  - resident memory when 100, 500 and all codes are answered.
// The list: every barcode of the server's catalogue, then valid EAN-13s the catalogue does
// not have (the server answers "Sem Registro": an answer too) up to the count asked.
// Usage: bench_lote <zn4-devserver> <barcodes file> [codes] [pairs]

#include "BenchUtil.h"
#include "DevServer.h"
#include "Tasks.h"

#include "TAnimations.h"
#include "TExecucaoLote.h"
#include "TFDM.h"
#include "TGtin.h"
#include "TLote.h"
#include "TPrograma.h"
#include "TTipoNota.h"
#include "lote/TFrm_lote.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

using namespace zn4bench;

namespace {

// The UI thread's watchdog: ticks of a precise 10 ms timer, timed by the wall clock and by
// the thread's processor clock (on a shared machine a gap also holds time spent waiting for
// a processor that other programs held).
struct Pulso
{
    QTimer timer;
    double ultimo = 0, ultimoCpu = 0, maiorGap = 0, maiorCpu = 0;
    int ticks = 0;
    void inicia()
    {
        ultimo = nowMs();
        ultimoCpu = threadCpuMs();
        maiorGap = maiorCpu = 0;
        ticks = 0;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            const double agora = nowMs(), cpu = threadCpuMs();
            maiorGap = std::max(maiorGap, agora - ultimo);
            maiorCpu = std::max(maiorCpu, cpu - ultimoCpu);
            ultimo = agora;
            ultimoCpu = cpu;
            ++ticks;
        });
        timer.start();
    }
};

} // namespace

int main(int argc, char **argv)
{
    TPrograma::Prepara_Processo(); // as main does
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: %s <zn4-devserver> <barcodes file> [codes] [pairs] [answer delay ms]\n", argv[0]);
        return 2;
    }
    const int total = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int pares = argc > 4 ? std::atoi(argv[4]) : 3;
    // With a delay the server answers as a remote one would: each round trip is mostly
    // waiting, the case the run's two requests at a time are made for. Its figures carry
    // their own names.
    const int atrasoMs = argc > 5 ? std::atoi(argv[5]) : 0;
    const QByteArray prefixo = atrasoMs > 0 ? QByteArrayLiteral("lote_remoto_") : QByteArrayLiteral("lote_");
    int falhas = 0;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);

    // The list.
    QStringList codigos;
    QSet<QString> vistos;
    int doCatalogo = 0;
    {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 2;
        }
        while (!f.atEnd() && codigos.size() < total) {
            const TGtin g = TGtin::verifica(QString::fromLatin1(f.readLine().trimmed()));
            if (g.valido && !vistos.contains(g.codigo)) {
                vistos.insert(g.codigo);
                codigos << g.codigo;
            }
        }
        doCatalogo = int(codigos.size());
    }
    for (int i = 0; codigos.size() < total; ++i) {
        const QString corpo = QStringLiteral("78999%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString c = corpo + QString::number(TGtin::digitoVerificador(corpo));
        if (!vistos.contains(c)) {
            vistos.insert(c);
            codigos << c;
        }
    }
    std::printf("# list: %d codes, %d from the server's catalogue, %d generated (valid EAN-13 the "
                "catalogue lacks)\n",
        int(codigos.size()), doCatalogo, int(codigos.size()) - doCatalogo);
    QTemporaryDir pasta;
    const QString lista = pasta.filePath(QStringLiteral("lista.csv"));
    {
        QFile f(lista);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write("ean\n" + codigos.join(QLatin1Char('\n')).toLatin1() + '\n');
    }

    DevServer server(QString::fromLocal8Bit(argv[1]),
        atrasoMs > 0 ? QStringList { QStringLiteral("--answer-delay"), QString::number(atrasoMs) }
                     : QStringList {});
    if (!server.port())
        return 1;
    auto *fdm = server.newDataModule(pasta.path());
    FDM = fdm; // the batch window reaches it through the global
    fdm->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    const QString nota = zn4::nota::codigoPadrao();

    // Pairs, each a pass one after another (one lookup's round trip) and then the window's run
    // of the same list: on a shared machine the load moves, and each pair's two halves meet
    // about the same load. Every figure is printed per pair; run-all takes the medians.
    for (int par = 0; par < pares; ++par) {
        // One lookup's round trip: every code once, one after another (after a warm-up).
        int achados = 0;
        double sequencial = 0, cpuSeq = 0, cpuSeqServidor = 0;
        TEmailDaExecucao email; // a pass is one run
        for (int i = -20; i < codigos.size(); ++i) {
            const QString &c = codigos.at(i < 0 ? -i : i);
            if (i == 0) {
                cpuSeq = processCpuMs();
                cpuSeqServidor = processCpuMs(server.pid());
            }
            const double t = nowMs();
            try {
                const auto tabela = fdm->ConsultaProdutoDoLote(email, c, nota, i == -20);
                if (!tabela) {
                    std::fprintf(stderr, "the probe refused\n");
                    return 1;
                }
                achados += tabela->IsEmpty() || i < 0 ? 0 : 1;
            } catch (const ZnError &e) {
                std::fprintf(stderr, "lookup of %s failed: %s\n", qPrintable(c), qPrintable(e.message()));
                return 1;
            }
            if (i >= 0)
                sequencial += nowMs() - t;
        }
        cpuSeq = processCpuMs() - cpuSeq;
        cpuSeqServidor = processCpuMs(server.pid()) - cpuSeqServidor;
        const double idaEVolta = sequencial / double(codigos.size());
        std::printf("# pair %d: one after another %.0f ms for %d codes (%d found)\n", par + 1, sequencial,
            int(codigos.size()), achados);

        // The batch window, shown, runs the same list (a work-file folder of its own, so nothing
        // is taken from the pair before).
        QPointer<TFrm_lote> janela = new TFrm_lote;
        TExecucaoLote::Opcoes opcoes = janela->opcoes();
        opcoes.pastaDiario = pasta.filePath(QStringLiteral("lotes-%1").arg(par));
        opcoes.simultaneas = 2;
        janela->setOpcoes(opcoes);
        janela->show();
        espera([] { return false; }, 200); // shown and painted
        janela->abreArquivo(lista);
        if (!espera([&] { return janela->loteVerificado() && !janela->lendoDiario(); }, 30000)) {
            std::fprintf(stderr, "the list was not checked\n");
            return 1;
        }
        auto *consultar = janela->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar"));
        Pulso pulso;
        pulso.inicia();
        long rss[3] = { -1, -1, -1 };
        const int marcos[3] = { 100, 500, int(codigos.size()) };
        const double t0 = nowMs();
        const double c0 = processCpuMs(), cs0 = processCpuMs(server.pid()), cui0 = threadCpuMs();
        consultar->click();
        if (!espera([&] { return janela->execucao() != nullptr; }, 30000))
            return 1;
        const QMetaObject::Connection ligacao = QObject::connect(janela->execucao(),
            &TExecucaoLote::progressoMudou, janela->execucao(), [&](const TProgressoLote &p) {
                for (int i = 0; i < 3; ++i) {
                    if (rss[i] < 0 && p.feitos >= marcos[i])
                        rss[i] = rssKb();
                }
            });
        if (!espera([&] { return janela->execucao()->estado() == TExecucaoLote::Concluido; }, 600000)) {
            std::fprintf(stderr, "the run did not end\n");
            return 1;
        }
        const double lote = nowMs() - t0;
        const double cpuLote = processCpuMs() - c0, cpuLoteServidor = processCpuMs(server.pid()) - cs0;
        const double cpuUi = threadCpuMs() - cui0;
        pulso.timer.stop();
        QObject::disconnect(ligacao);
        const TProgressoLote p = janela->execucao()->progresso();
        if (rss[2] < 0)
            rss[2] = rssKb();
        int novas = 0; // attempts after a retryable failure
        for (const TConsultaLote &c : janela->execucao()->lote().consultas())
            novas += qMax(0, c.tentativas - 1);
        falhas += p.falhas;

        const double n = double(codigos.size());
        const double ideal = n * idaEVolta / 2;
        result(prefixo + "codes", n);
        result(prefixo + "codes_catalogue", doCatalogo);
        result(prefixo + "found", p.encontrados);
        result(prefixo + "not_found", p.naoEncontrados);
        result(prefixo + "failed", p.falhas);
        result(prefixo + "retries", novas);
        result(prefixo + "roundtrip_ms", idaEVolta);
        result(prefixo + "sequential_s", sequencial / 1000);
        result(prefixo + "total_s", lote / 1000);
        result(prefixo + "ideal_s", ideal / 1000);
        result(prefixo + "ratio", lote / ideal);
        // Processor time per code: this process (client) and the server, one after another and
        // by the window (its UI thread apart too).
        result(prefixo + "cpu_seq_client_ms", cpuSeq / n);
        result(prefixo + "cpu_seq_server_ms", cpuSeqServidor / n);
        result(prefixo + "cpu_window_client_ms", cpuLote / n);
        result(prefixo + "cpu_window_server_ms", cpuLoteServidor / n);
        result(prefixo + "cpu_window_ui_ms", cpuUi / n);
        result(prefixo + "ui_gap_max_ms", pulso.maiorGap);
        result(prefixo + "ui_busy_max_ms", pulso.maiorCpu);
        result(prefixo + "ui_ticks", pulso.ticks);
        result(prefixo + "rss_100_kb", double(rss[0]));
        result(prefixo + "rss_500_kb", double(rss[1]));
        result(prefixo + "rss_end_kb", double(rss[2]));

        janela->close();
        espera([&] { return janela.isNull(); }, 5000);
    }
    zn4::waitForTasks();
    delete fdm;
    return falhas == 0 ? 0 : 1;
}

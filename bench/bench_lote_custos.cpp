// What a batch lookup costs per code, measured as it is used:
//  - the command line (the real program, --lote ... --saida ...csv) over lists of 1,000 and
//    20,000 codes against the development server on the program's port 8787 (bench/run-all
//    starts it), each run a fresh process, the sizes alternated A B B A: its processor time
//    (user + system, the kernel's account at its exit) per code and its peak resident memory;
//  - a list of 1,000,000 codes read and checked as the window and the command line do it,
//    in a fresh process (this program with --lista): the process's peak;
//  - the IBS/CBS classification: every NCM of the official table classified, and a batch of
//    100,000 found codes (the development server's records in turn) answered and exported,
//    with the share of its processor time and memory that the reform's columns take.
// Usage: bench_lote_custos <zn4-tributacao> <zn4-devserver> <barcodes file> <NCM table> [rounds]
//        bench_lote_custos --lista <file>

#include "BenchUtil.h"
#include "DevServer.h"
#include "Tasks.h"

#include "TConsultaEmLote.h"
#include "TExportaLote.h"
#include "TFDM.h"
#include "TGtin.h"
#include "TLote.h"
#include "TMemoriaLivre.h"
#include "TReformClassifier.h"
#include "TTsvTable.h"
#include "common/TTipoNota.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zn4bench;

namespace {

// `n` codes: the catalogue's first, then valid EAN-13s it lacks.
QStringList codigosPara(const QStringList &catalogo, int n)
{
    QStringList codigos = catalogo.mid(0, n);
    QSet<QString> vistos(codigos.cbegin(), codigos.cend());
    for (int i = 0; codigos.size() < n; ++i) {
        const QString corpo = QStringLiteral("78999%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString c = corpo + QString::number(TGtin::digitoVerificador(corpo));
        if (!vistos.contains(c))
            codigos << c;
    }
    return codigos;
}

bool grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Processo
{
    int codigoSaida = -1;
    double cpuMs = 0;
    long picoKb = 0;
};

// Runs `argv` to its end with HOME set to `home`; the kernel's account of it.
Processo roda(const QStringList &argv, const QString &home)
{
    std::vector<QByteArray> args;
    for (const QString &a : argv)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> ptrs;
    for (QByteArray &a : args)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    const QByteArray casa = QFile::encodeName(home);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", casa.constData(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
        if (!freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(ptrs[0], ptrs.data());
        _exit(127);
    }
    Processo p;
    int status = 0;
    rusage uso {};
    if (pid < 0 || wait4(pid, &status, 0, &uso) != pid)
        return p;
    p.codigoSaida = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    p.cpuMs = ms(uso.ru_utime) + ms(uso.ru_stime);
    p.picoKb = uso.ru_maxrss;
    return p;
}

// The command line over 1,000 and 20,000 codes, A B B A.
int linhaDeComando(const QString &programa, const QStringList &catalogo, int rodadas, QTemporaryDir &pasta)
{
    const QString home = pasta.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Documents"));
    {
        TFDM fdm;
        fdm.setDocumentsFolder(home + QStringLiteral("/Documents"));
        fdm.Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    }
    const int tamanhos[] = { 1000, 20000 };
    QHash<int, QString> listas;
    for (const int n : tamanhos) {
        listas[n] = pasta.filePath(QStringLiteral("lista-%1.csv").arg(n));
        if (!grava(listas[n], "ean\n" + codigosPara(catalogo, n).join(QLatin1Char('\n')).toLatin1() + '\n'))
            return 2;
    }
    QHash<int, QList<double>> cpu, pico;
    for (int r = 0; r < rodadas; ++r) {
        const int ordem[] = { 20000, 1000, 1000, 20000 };
        for (const int n : ordem) {
            const double carga = [] {
                QFile f(QStringLiteral("/proc/loadavg"));
                return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
            }();
            const Processo p
                = roda({ programa, QStringLiteral("--lote"), listas[n], QStringLiteral("--saida"),
                           pasta.filePath(QStringLiteral("resultado-%1.csv").arg(n)) },
                    home);
            if (p.codigoSaida != 0) {
                std::fprintf(stderr, "the command line over %d codes ended with %d\n", n, p.codigoSaida);
                return 1;
            }
            cpu[n] << p.cpuMs;
            pico[n] << double(p.picoKb);
            std::printf("# command line, %d codes: %.0f ms of processor time, peak %ld KiB (load %.2f)\n", n,
                p.cpuMs, p.picoKb, carga);
        }
    }
    const double c20 = median(cpu[20000]), c1 = median(cpu[1000]);
    const double p20 = median(pico[20000]), p1 = median(pico[1000]);
    result("lote_cli_cpu_per_code_ms", c20 / 20000);
    result("lote_cli_cpu_marginal_ms", (c20 - c1) / 19000);
    result("lote_cli_cpu_1000_ms", c1);
    result("lote_cli_peak_1000_kb", p1);
    result("lote_cli_peak_20000_kb", p20);
    result("lote_cli_bytes_per_code", (p20 - p1) * 1024 / 19000);
    return 0;
}

// Reads and checks a list in this process, as the window does: the peak of the process.
int lista(const QString &arquivo)
{
    TConsultaEmLote consulta(nullptr);
    TExecucaoLote::Opcoes o;
    o.pastaDiario.clear(); // no work file: the list alone is measured
    consulta.setOpcoes(o);
    QSignalSpy verificada(&consulta, &TConsultaEmLote::verificada);
    const long antes = peakRssKb();
    consulta.verificaArquivo(arquivo);
    if (!verificada.wait(300000) || !verificada.first().first().toString().isEmpty())
        return 1;
    result("lote_lista_lines", double(consulta.loteVerificado()->linhas().size()));
    result("lote_lista_base_kb", double(antes));
    return 0;
}

size_t heapEmUso()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The classification alone, then a 100,000-code batch whose codes are all found.
int reforma(
    const QString &servidor, const QStringList &catalogo, const QString &tabelaNcm, QTemporaryDir &pasta)
{
    const TReformClassifier &classificador = TReformClassifier::instance();
    const TTsvTable ncms = TTsvTable::read(tabelaNcm);
    const int colNcm = ncms.column(QStringLiteral("ncm"));
    QStringList todos;
    for (qsizetype r = 0; r < ncms.rowCount(); ++r)
        todos << ncms.cell(r, colNcm);
    QList<double> porNcm;
    for (int vez = 0; vez < 5; ++vez) {
        const double c0 = threadCpuMs();
        for (const QString &ncm : std::as_const(todos))
            classificador.classify(ncm);
        porNcm << (threadCpuMs() - c0) * 1000 / double(todos.size());
    }
    result("reforma_ncms", todos.size());
    result("reforma_classify_us", median(porNcm));
    result("reforma_classify_max_us", quantile(porNcm, 1));

    DevServer server(servidor);
    if (!server.port())
        return 1;
    std::unique_ptr<TFDM> fdm(server.newDataModule(pasta.path()));
    fdm->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    QList<QJsonObject> registros;
    for (const QString &c : catalogo) {
        const auto t = fdm->ConsultaProdutoSemSonda(c, zn4::nota::codigoPadrao(), QStringLiteral("B"));
        if (t && !t->IsEmpty())
            registros << TLote::registroDe(*t);
    }
    const int n = 100000;
    const TListaLida lida
        = TLeitorLista::lerBytes("ean\n" + codigosPara({}, n).join(QLatin1Char('\n')).toLatin1());
    QList<double> total, daReforma, crescimento;
    double memoria = 0, memoriaReforma = 0;
    for (int vez = 0; vez < 3; ++vez) {
        TLote lote(lida, zn4::nota::codigoPadrao());
        const size_t h0 = heapEmUso();
        const double c0 = threadCpuMs();
        for (int c = 0; c < n; ++c)
            lote.registra(c, TSituacaoLote::Encontrado, registros.at(c % registros.size()), QString(), 1);
        const QByteArray csv = TExportaLote::csv(lote);
        const double t = threadCpuMs() - c0;
        memoria = double(heapEmUso() - h0);
        // The same batch's reform part on its own: each answer's classification as the batch
        // makes it (once per NCM, then shared) and the reform's cells of the export.
        const double r0 = threadCpuMs();
        TRespostaLote::Classificacoes feitas;
        for (int c = 0; c < n; ++c) {
            const QString ncm = lote.consultas().at(c).dados().ncm;
            auto &cl = feitas[ncm];
            if (!cl)
                cl = std::make_shared<const TReformClassification>(classificador.classify(ncm));
        }
        const QStringList cab = TExportaLote::colunas(lote);
        const int primeira = int(cab.indexOf(QStringLiteral("Anexo (LC 214)")));
        const int ultima = int(cab.indexOf(QStringLiteral("Imposto Seletivo")));
        for (int col = primeira; col <= ultima; ++col) {
            if (cab.at(col) != QLatin1String("cClassTrib na lista"))
                TExportaLote::coluna(lote, col);
        }
        const double r = threadCpuMs() - r0;
        // What the batch's classifications hold: the same ones made again, heap before and after.
        const size_t m0 = heapEmUso();
        {
            TRespostaLote::Classificacoes outras;
            for (auto it = feitas.cbegin(); it != feitas.cend(); ++it)
                outras.insert(it.key(),
                    std::make_shared<const TReformClassification>(classificador.classify(it.key())));
            memoriaReforma = double(heapEmUso() - m0);
        }
        total << t;
        daReforma << r;
        crescimento << r / (t - r);
        std::printf("# batch of %d found codes: %.0f ms answered and exported, of which the reform %.0f ms; "
                    "%d NCMs; heap %.1f MiB (%zu bytes of CSV)\n",
            n, t, r, int(feitas.size()), memoria / 1048576, size_t(csv.size()));
    }
    result("reforma_lote_ms", median(total));
    result("reforma_lote_reform_ms", median(daReforma));
    result("reforma_lote_growth", median(crescimento));
    result("reforma_lote_heap_kb", memoria / 1024);
    result("reforma_lote_heap_reform_kb", memoriaReforma / 1024);
    result("reforma_lote_heap_growth", memoriaReforma / (memoria - memoriaReforma));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Ajusta_Alocador_De_Memoria(); // as the program's start does
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc == 3 && QByteArray(argv[1]) == "--lista")
        return lista(QString::fromLocal8Bit(argv[2]));
    if (argc < 5) {
        std::fprintf(stderr,
            "usage: %s <zn4-tributacao> <zn4-devserver> <barcodes file> <NCM table> [rounds]\n", argv[0]);
        return 2;
    }
    const int rodadas = argc > 5 ? std::atoi(argv[5]) : 2;
    QStringList catalogo;
    {
        QFile f(QString::fromLocal8Bit(argv[3]));
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        QSet<QString> vistos;
        while (!f.atEnd()) {
            const TGtin g = TGtin::verifica(QString::fromLatin1(f.readLine().trimmed()));
            if (g.valido && !vistos.contains(g.codigo)) {
                vistos.insert(g.codigo);
                catalogo << g.codigo;
            }
        }
    }
    QTemporaryDir pasta;
    int rc = linhaDeComando(QString::fromLocal8Bit(argv[1]), catalogo, rodadas, pasta);
    if (rc != 0)
        return rc;
    // A million-line list, read in a process of its own.
    const QString milhao = pasta.filePath(QStringLiteral("milhao.csv"));
    if (!grava(milhao, codigosPara({}, 1000000).join(QLatin1Char('\n')).toLatin1() + '\n'))
        return 2;
    const Processo p = roda(
        { QCoreApplication::applicationFilePath(), QStringLiteral("--lista"), milhao }, QDir::homePath());
    std::printf("# 1,000,000-line list: peak %ld KiB\n", p.picoKb);
    result("lote_lista_1m_peak_kb", double(p.picoKb));
    if (p.codigoSaida != 0)
        return 1;
    rc = reforma(QString::fromLocal8Bit(argv[2]), catalogo, QString::fromLocal8Bit(argv[4]), pasta);
    zn4::waitForTasks();
    return rc;
}

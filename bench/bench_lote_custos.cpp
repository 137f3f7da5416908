// What a batch lookup costs per code, measured as it is used:
//  - the command line (the real program, --lote ... --saida ...csv) over lists of 1,000 and
//    20,000 codes against the development server on the program's port 8787 (bench/run-all
//    starts it), each run a fresh process, the sizes alternated A B B A: its processor time
//    (user + system, the kernel's account at its exit) per code and its peak resident memory;
//  - a list of 1,000,000 codes read and checked as the window and the command line do it,
//    in a fresh process (this program with --lista): the process's peak;
//  - the IBS/CBS classification: every NCM of the official table classified, and a batch of
//    100,000 found codes (the development server's records in turn) answered and exported
//    to its CSV file: its processor time, and the share of its instructions and memory that
//    the reform's columns take. The instructions are counted by callgrind over one pass as
//    the program makes it (every answer recorded, the file written once): the reform's are
//    the classifications (once per NCM) and the reform's cells of the export.
// Usage: bench_lote_custos <zn4-tributacao> <zn4-devserver> <barcodes file> <NCM table> [rounds]
//        bench_lote_custos --lista <file>
//        bench_lote_custos --passada <records.json> <codes> <result.csv>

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
#include "TTipoNota.h"
#include "TTsvTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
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

// A checked list of `n` distinct codes, none answered yet.
TLote loteDe(int n)
{
    return TLote(TLeitorLista::lerBytes("ean\n" + codigosPara({}, n).join(QLatin1Char('\n')).toLatin1()),
        zn4::nota::codigoPadrao());
}

// What the program does with a batch's answers: recorded (each NCM classified once), then
// written out. Out of line, for callgrind to count them by name.
Q_NEVER_INLINE void registraTodos(TLote &lote, const QList<QJsonObject> &registros)
{
    for (int c = 0; c < lote.consultas().size(); ++c)
        lote.registra(c, TSituacaoLote::Encontrado, registros.at(c % registros.size()), QString(), 1);
}

Q_NEVER_INLINE QString exportaTudo(const TLote &lote, const QString &saida)
{
    return TExportaLote::exporta(saida, lote);
}

// One pass, in a process of its own under callgrind (see reformaEmInstrucoes).
int passada(const QString &arquivoRegistros, int n, const QString &saida)
{
    QFile f(arquivoRegistros);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    QList<QJsonObject> registros;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array())
        registros << v.toObject();
    if (registros.isEmpty())
        return 2;
    TLote lote = loteDe(n);
    registraTodos(lote, registros);
    return exportaTudo(lote, saida).isEmpty() ? 0 : 1;
}

// The inclusive instructions of the functions whose name holds one of `nomes`, and the total.
QHash<QString, double> instrucoes(const QString &saidaCallgrind, const QStringList &nomes)
{
    QProcess anota;
    anota.start(QStringLiteral("callgrind_annotate"),
        { QStringLiteral("--inclusive=yes"), QStringLiteral("--threshold=100"), saidaCallgrind });
    anota.waitForFinished(300000);
    QHash<QString, double> ir;
    const QStringList linhas = QString::fromUtf8(anota.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &linha : linhas) {
        const QString t = linha.trimmed();
        const double valor = t.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(',')).toDouble();
        if (t.contains(QLatin1String("PROGRAM TOTALS")))
            ir[QStringLiteral("total")] = valor;
        for (const QString &nome : nomes) {
            if (t.contains(nome) && !ir.contains(nome))
                ir[nome] = valor;
        }
    }
    return ir;
}

// The reform's share of a batch's instructions, one pass as the program makes it.
int reformaEmInstrucoes(const QList<QJsonObject> &registros, int n, QTemporaryDir &pasta)
{
    const QString arquivo = pasta.filePath(QStringLiteral("registros.json"));
    QJsonArray todos;
    for (const QJsonObject &o : registros)
        todos.append(o);
    if (!grava(arquivo, QJsonDocument(todos).toJson(QJsonDocument::Compact)))
        return 2;
    const QString saida = pasta.filePath(QStringLiteral("callgrind.out"));
    QProcess vg;
    vg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vg.start(QStringLiteral("valgrind"),
        { QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
            QStringLiteral("--toggle-collect=*registraTodos*"),
            QStringLiteral("--toggle-collect=*exportaTudo*"), QStringLiteral("--callgrind-out-file=") + saida,
            QCoreApplication::applicationFilePath(), QStringLiteral("--passada"), arquivo, QString::number(n),
            pasta.filePath(QStringLiteral("passada.csv")) });
    if (!vg.waitForFinished(1800000) || vg.exitCode() != 0) {
        std::fprintf(stderr, "the pass under callgrind failed\n");
        return 1;
    }
    const QString classifica = QStringLiteral("TReformClassifier::classify");
    const QString celulas = QStringLiteral("csvDaReforma");
    const QHash<QString, double> ir = instrucoes(saida, { classifica, celulas });
    const double total = ir.value(QStringLiteral("total")),
                 reforma = ir.value(classifica) + ir.value(celulas);
    if (total <= 0 || !ir.contains(classifica) || !ir.contains(celulas)) {
        std::fprintf(stderr, "callgrind's counts were not found\n");
        return 1;
    }
    std::printf("# one pass of %d found codes under callgrind: %.1f M instructions; classifications %.2f M, "
                "the reform's cells of the export %.2f M\n",
        n, total / 1e6, ir.value(classifica) / 1e6, ir.value(celulas) / 1e6);
    result("reforma_lote_ir_m", total / 1e6);
    result("reforma_lote_reform_ir_m", reforma / 1e6);
    result("reforma_lote_growth", reforma / (total - reforma));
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
    QList<double> total;
    double memoria = 0, memoriaReforma = 0;
    for (int vez = 0; vez < 3; ++vez) {
        TLote lote = loteDe(n);
        const size_t h0 = heapEmUso();
        const double c0 = threadCpuMs();
        registraTodos(lote, registros);
        const double registrado = threadCpuMs();
        memoria = double(heapEmUso() - h0);
        if (!exportaTudo(lote, pasta.filePath(QStringLiteral("reforma.csv"))).isEmpty())
            return 1;
        const double t = threadCpuMs() - c0;
        // What the batch's classifications hold: the same ones made again, heap before and after.
        QSet<QString> ncms;
        for (const TConsultaLote &c : lote.consultas())
            ncms.insert(c.dados().ncm);
        const size_t m0 = heapEmUso();
        {
            TRespostaLote::Classificacoes outras;
            for (const QString &ncm : std::as_const(ncms))
                outras.insert(
                    ncm, std::make_shared<const TReformClassification>(classificador.classify(ncm)));
            memoriaReforma = double(heapEmUso() - m0);
        }
        total << t;
        std::printf("# batch of %d found codes: %.0f ms answered (%.0f) and exported to its file; %d NCMs; "
                    "heap %.1f MiB\n",
            n, t, registrado - c0, int(ncms.size()), memoria / 1048576);
    }
    result("reforma_lote_ms", median(total));
    result("reforma_lote_heap_kb", memoria / 1024);
    result("reforma_lote_heap_reform_kb", memoriaReforma / 1024);
    result("reforma_lote_heap_growth", memoriaReforma / (memoria - memoriaReforma));
    return reformaEmInstrucoes(registros, n, pasta);
}

} // namespace

int main(int argc, char **argv)
{
    Ajusta_Alocador_De_Memoria(); // as the program's start does
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc == 3 && QByteArray(argv[1]) == "--lista")
        return lista(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && QByteArray(argv[1]) == "--passada")
        return passada(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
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

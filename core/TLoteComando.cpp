/*
 * Runs a batch lookup from the command line. It parses the options, requires a remembered user,
 * reads the list, builds a TLote and drives a TExecucaoLote inside a local event loop. While that
 * runs, it prints throttled progress to the error stream. It then exports the result and returns
 * one of the exit codes Ok, EntradaRuim, SemUsuario or ComFalhas. The run's journal is discarded
 * only when no code failed.
 */
#include "TLoteComando.h"

#include "TDiarioLote.h"
#include "TExecucaoLote.h"
#include "TExportaLote.h"
#include "TFDM.h"
#include "TLeitorLista.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>

namespace TLoteComando {

namespace {

    QString duracao(qint64 ms)
    {
        // Rounds up to whole seconds, as minutes:seconds padded to two digits. Example: 61001 ms
        // gives 62 s, printed "01:02".
        const qint64 s = (ms + 999) / 1000;
        return QStringLiteral("%1:%2")
            .arg(s / 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    }

    QString linhaDeProgresso(const TProgressoLote &p)
    {
        QString t = QStringLiteral("Consultados %1/%2 (encontrados %3, não encontrados %4, com falha %5)")
                        .arg(p.feitos)
                        .arg(p.total)
                        .arg(p.encontrados)
                        .arg(p.naoEncontrados)
                        .arg(p.falhas);
        // The remaining-time estimate is shown only when it is positive.
        if (p.restanteMs > 0)
            t += QStringLiteral(", faltam cerca de ") + duracao(p.restanteMs);
        return t;
    }

} // namespace

bool pedido(int argc, char **argv)
{
    // True when any argument, at any position, is --lote, --lote=..., --help or -h; for example
    // "prog x --help".
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lote") == 0 || std::strncmp(argv[i], "--lote=", 7) == 0
            || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

QString ajuda()
{
    return QStringLiteral(
        "Uso: zn4-tributacao --lote ENTRADA --saida RESULTADO.(csv|xlsx) [--nota CODIGO] [--simultaneas N]\n"
        "\n"
        "Consulta em lote, sem janela: consulta a tributação de todos os códigos de barras de uma lista\n"
        "com o usuário lembrado no programa e grava o resultado.\n"
        "\n"
        "  --lote ENTRADA      lista de produtos: CSV, TSV ou TXT (\";\", \",\" ou tabulação; UTF-8 ou\n"
        "                      Windows-1252), com ou sem cabeçalho; \"-\" lê a entrada padrão. Colunas\n"
        "                      NCM, CEST, CST e CFOP, quando houver, são comparadas com a resposta.\n"
        "  --saida ARQUIVO     resultado em CSV (UTF-8 com BOM, \";\", vírgula decimal) ou, se o nome\n"
        "                      terminar em .xlsx, numa planilha XLSX com as divergências coloridas.\n"
        "  --nota CODIGO       tipo de nota (padrão S000000, cupom SAT/NFC-e; ex.: S120101, E0100).\n"
        "  --simultaneas N     consultas ao mesmo tempo, de 1 a 4 (padrão 2).\n"
        "  --help              mostra esta ajuda.\n"
        "\n"
        "Códigos com dígito verificador inválido não são enviados; códigos repetidos são consultados\n"
        "uma vez. Falhas de conexão são tentadas de novo até 3 vezes. Cada resposta é guardada num\n"
        "arquivo de trabalho: se a execução for interrompida, repetir o mesmo comando continua de\n"
        "onde parou.\n"
        "\n"
        "Progresso na saída de erro. Código de saída:\n"
        "  0  todos os códigos válidos tiveram resposta (encontrados ou não encontrados)\n"
        "  1  alguns códigos falharam depois das novas tentativas (listados na saída de erro)\n"
        "  2  argumentos errados, lista ilegível ou resultado que não pôde ser gravado\n"
        "  3  nenhum usuário conectado (entre no programa uma vez)\n");
}

int executa(const QStringList &argumentos, TFDM &fdm, QTextStream &erro)
{
    QString entrada, saida, nota = QStringLiteral("S000000");
    int simultaneas = 2;
    for (int i = 0; i < argumentos.size(); ++i) {
        QString a = argumentos.at(i);
        QString valor;
        // Options come as "--x valor" or "--x=valor". Arguments are handled in order, so an error
        // before --help returns before the help is shown.
        const qsizetype igual = a.indexOf(QLatin1Char('='));
        // Only "--" options split at '='; "-h=1" stays whole and is refused as unknown.
        const bool comIgual = a.startsWith(QLatin1String("--")) && igual > 0;
        if (comIgual) {
            valor = a.mid(igual + 1);
            a = a.left(igual);
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << ajuda();
            return Ok;
        }
        // Takes the value from the same argument, or consumes the next one and advances i so the
        // loop skips it. It fails only when the option is the last argument.
        const auto pega = [&]() -> bool {
            if (comIgual)
                return true;
            if (i + 1 >= argumentos.size())
                return false;
            valor = argumentos.at(++i);
            return true;
        };
        if (a == QLatin1String("--lote") || a == QLatin1String("--saida") || a == QLatin1String("--nota")
            || a == QLatin1String("--simultaneas")) {
            if (!pega()) {
                erro << "Falta o valor de " << a << ".\n\n" << ajuda();
                return EntradaRuim;
            }
            if (a == QLatin1String("--lote"))
                entrada = valor;
            else if (a == QLatin1String("--saida"))
                saida = valor;
            else if (a == QLatin1String("--nota"))
                nota = valor.trimmed().toUpper();
            else {
                bool ok = false;
                simultaneas = valor.toInt(&ok);
                if (!ok || simultaneas < 1 || simultaneas > TExecucaoLote::kMaximoSimultaneas) {
                    erro << "--simultaneas deve ser de 1 a " << TExecucaoLote::kMaximoSimultaneas << ".\n";
                    return EntradaRuim;
                }
            }
            continue;
        }
        erro << "Argumento desconhecido: " << argumentos.at(i) << "\n\n" << ajuda();
        return EntradaRuim;
    }
    if (entrada.isEmpty() || saida.isEmpty()) {
        erro << "Informe --lote e --saida.\n\n" << ajuda();
        return EntradaRuim;
    }
    if (!saida.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && !TExportaLote::ehXlsx(saida)) {
        erro << "O resultado deve ser um arquivo .csv ou .xlsx.\n";
        return EntradaRuim;
    }
    // After upper-casing: "S" plus six digits or "E" plus four digits.
    static const QRegularExpression formaNota(QStringLiteral("^(S[0-9]{6}|E[0-9]{4})$"));
    if (!formaNota.match(nota).hasMatch()) {
        erro << "Tipo de nota inválido: " << nota << " (ex.: S000000, S120101, E0100).\n";
        return EntradaRuim;
    }

    // The remembered e-mail is who asks; the list is read only when someone can ask.
    QString email;
    // A failure to read the setting is printed, then treated like no user: the command returns
    // SemUsuario.
    try {
        email = fdm.Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString());
    } catch (const ZnError &e) {
        erro << e.message() << '\n';
    }
    if (email.trimmed().isEmpty()) {
        erro << "Nenhum usuário conectado: abra o programa e entre com seu e-mail e senha.\n";
        return SemUsuario;
    }

    TListaLida lida;
    if (entrada == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            erro << "Não foi possível ler a entrada padrão.\n";
            return EntradaRuim;
        }
        // Reads at most kTamanhoMaximo bytes from standard input; anything beyond that is left
        // unread.
        lida = TLeitorLista::lerBytes(in.read(TLeitorLista::kTamanhoMaximo));
    } else {
        lida = TLeitorLista::lerArquivo(entrada);
    }
    if (!lida.ok) {
        erro << entrada << ": " << lida.erro << '\n';
        return EntradaRuim;
    }
    for (const TLinhaIgnorada &l : std::as_const(lida.ignoradas))
        erro << "Linha " << l.linha << ": " << l.motivo << '\n';

    TLote lote(lida, nota);
    // Taken before the run, for the invalid and repeated counts in the line printed below.
    const TResumoLote antes = lote.resumo();
    for (const TLinhaLote &l : lote.linhas()) {
        if (!l.gtin.valido)
            erro << "Linha " << l.item.linha << ": " << l.item.codigo
                 << " não será consultado: " << l.gtin.motivo << '\n';
    }
    // Checked after the per-line messages, so a list made only of bad codes still reports each
    // line.
    if (lote.linhas().isEmpty()) {
        erro << entrada << ": a lista não tem nenhum código de barras.\n";
        return EntradaRuim;
    }
    erro << "Lista: " << antes.linhas << " linhas (" << lida.codificacao << "), " << lote.consultas().size()
         << " códigos a consultar, " << antes.invalidas << " inválidos, " << antes.duplicadas
         << " repetidos; nota " << nota << ", " << simultaneas << " por vez.\n";
    erro.flush();

    TExecucaoLote::Opcoes opcoes;
    opcoes.simultaneas = simultaneas;
    opcoes.pastaDiario = TDiarioLote::pastaPadrao();
    TExecucaoLote execucao(&fdm, std::move(lote), opcoes);
    QEventLoop laco;
    QElapsedTimer ultimo;
    ultimo.start();
    int feitosMostrados = -1;
    // Prints when the count has changed and either a second has passed or the run is complete. The
    // final count is therefore never skipped, and it is never printed twice.
    QObject::connect(&execucao, &TExecucaoLote::progressoMudou, [&](const TProgressoLote &p) {
        if (p.feitos != feitosMostrados && (ultimo.elapsed() >= 1000 || p.feitos == p.total)) {
            feitosMostrados = p.feitos;
            ultimo.restart();
            erro << linhaDeProgresso(p) << '\n';
            erro.flush();
        }
    });
    // Queued, so a terminou emitted before laco.exec() starts is delivered once the loop runs,
    // instead of quitting a loop that is not yet running.
    QObject::connect(&execucao, &TExecucaoLote::terminou, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer tempo;
    tempo.start();
    execucao.start();
    // A run that is already finished when start() returns skips the loop.
    if (execucao.estado() != TExecucaoLote::Concluido)
        laco.exec();
    if (execucao.progresso().retomados > 0)
        erro << execucao.progresso().retomados << " respostas vieram de uma execução anterior desta lista.\n";
    if (!execucao.erroDiario().isEmpty())
        erro << "Aviso: " << execucao.erroDiario() << '\n';

    const TLote &final = execucao.lote();
    // The result is written even when some codes failed; an empty text means it was saved.
    const QString falhaGravar = TExportaLote::exporta(saida, final);
    if (!falhaGravar.isEmpty()) {
        erro << falhaGravar << '\n';
        return EntradaRuim;
    }
    const TResumoLote r = final.resumo();
    erro << "Resultado em " << saida << " (" << duracao(tempo.elapsed()) << "), por linha: " << r.encontradas
         << " encontradas, " << r.naoEncontradas << " não encontradas, " << r.comFalha << " com falha, "
         << r.invalidas << " inválidas, " << r.divergentes << " com divergências.\n";
    // The journal is kept whenever something failed, so that repeating the command resumes from
    // the answers already stored.
    if (r.comFalha == 0) {
        execucao.descartaDiario();
        erro.flush();
        return Ok;
    }
    // One message per failed line, so a repeated code that failed is listed once for each line it
    // is on.
    for (int i = 0; i < final.linhas().size(); ++i) {
        if (final.situacao(i) == TSituacaoLote::Falha) {
            const TLinhaLote &l = final.linhas().at(i);
            erro << "Falhou: linha " << l.item.linha << ", " << l.gtin.codigo << ": "
                 << final.consultas().at(l.consulta).erro << '\n';
        }
    }
    erro << "Repita o comando para tentar de novo só os que falharam.\n";
    erro.flush();
    return ComFalhas;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZN4 Tributação"));
    // Brazilian Portuguese becomes the default QLocale for any locale-aware formatting done later.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream erro(stderr);
    QStringList args = QCoreApplication::arguments();
    // Drops the program name, so executa sees only the options.
    args.removeFirst();
    TFDM fdm;
    fdm.setDeviceIdentifier(QStringLiteral("ZN4")); // the device identifier the start screen uses
    return executa(args, fdm, erro);
}

} // namespace TLoteComando

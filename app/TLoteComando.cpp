/*
 * Runs the batch lookup with no window, as one chain of steps. executa checks the arguments, the
 * signed-in user, the list, the lookups, the export and the summary in that order, and each step
 * can end the command early with one of the Saida exit codes. TConsultaEmLote reports each step's
 * end through a signal. Each step therefore connects a lambda that sets a local flag, starts the
 * work, and waits in esperaAte while events are processed until the flag flips. Progress and
 * messages go to the error stream; only the help goes to the output stream.
 */
#include "TLoteComando.h"

#include "TConsultaEmLote.h"
#include "TDiarioLote.h"
#include "TExportaLote.h"
#include "TFDM.h"
#include "TPrograma.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace TLoteComando {

namespace {

    // One progress line, for example "Consultados 40/100 (encontrados 30, não encontrados 8, com
    // falha 2)". The time estimate is appended only when restanteMs is above zero, so a run with
    // no estimate yet shows counts alone.
    QString linhaDeProgresso(const TProgressoLote &p)
    {
        QString t = QStringLiteral("Consultados %1/%2 (encontrados %3, não encontrados %4, com falha %5)")
                        .arg(p.feitos)
                        .arg(p.total)
                        .arg(p.encontrados)
                        .arg(p.naoEncontrados)
                        .arg(p.falhas);
        if (p.restanteMs > 0)
            t += QStringLiteral(", faltam cerca de ") + TConsultaEmLote::duracao(p.restanteMs);
        return t;
    }

    // The use-case works through the task runner: its completions arrive as events.
    void esperaAte(const std::function<bool()> &pronto)
    {
        // Keeps the event loop running on this thread until the predicate holds, so that signals
        // from the task runner are delivered. WaitForMoreEvents sleeps between batches instead of
        // spinning. If the predicate never becomes true, this never returns.
        while (!pronto())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Defaults used when an option is absent: the standard note type from notaPadrao and 2 lookups
    // at a time.
    struct Argumentos
    {
        QString entrada;
        QString saida;
        QString nota = TConsultaEmLote::notaPadrao();
        int simultaneas = 2;
        bool ajuda = false;
    };

    // The arguments, or the message that refuses them (empty when they are good).
    QString interpreta(const QStringList &argumentos, Argumentos &a)
    {
        QCommandLineParser parser;
        // The descriptions are left empty because the help text comes from ajuda(), not from the
        // parser.
        const QCommandLineOption lote(QStringLiteral("lote"), QString(), QStringLiteral("ENTRADA"));
        const QCommandLineOption saida(QStringLiteral("saida"), QString(), QStringLiteral("ARQUIVO"));
        const QCommandLineOption nota(QStringLiteral("nota"), QString(), QStringLiteral("CODIGO"));
        const QCommandLineOption simultaneas(QStringLiteral("simultaneas"), QString(), QStringLiteral("N"));
        const QCommandLineOption ajuda(QStringList { QStringLiteral("h"), QStringLiteral("help") });
        parser.addOptions({ lote, saida, nota, simultaneas, ajuda });
        // The parser's own messages are in English: ours say the same in Portuguese.
        if (!parser.parse(QStringList { QStringLiteral("zn4-tributacao") } + argumentos)) {
            // parse fails either on unknown options or on an option that lacks its value; only the
            // first unknown name is reported.
            const QStringList desconhecidas = parser.unknownOptionNames();
            if (!desconhecidas.isEmpty()) {
                const QString &n = desconhecidas.first();
                // A one-letter name gets one dash and a longer one gets two, so "x" becomes "-x"
                // and "foo" becomes "--foo".
                return QStringLiteral("Argumento desconhecido: %1%2\n\n")
                           .arg(n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), n)
                    + TLoteComando::ajuda();
            }
            // The other refusal: an option that takes a value came last, without one.
            return QStringLiteral("Falta o valor de %1.\n\n").arg(argumentos.value(argumentos.size() - 1))
                + TLoteComando::ajuda();
        }
        // Help is checked before anything else is required, so "--help" alone succeeds even
        // without --lote and --saida.
        if (parser.isSet(ajuda)) {
            a.ajuda = true;
            return QString();
        }
        // Bare words are refused, and only the first one is named in the message.
        if (!parser.positionalArguments().isEmpty())
            return QStringLiteral("Argumento desconhecido: %1\n\n").arg(parser.positionalArguments().first())
                + TLoteComando::ajuda();
        a.entrada = parser.value(lote);
        a.saida = parser.value(saida);
        // The code is trimmed and upper-cased before it is checked at the end, so " s120101 "
        // becomes "S120101".
        if (parser.isSet(nota))
            a.nota = parser.value(nota).trimmed().toUpper();
        if (parser.isSet(simultaneas)) {
            bool ok = false;
            a.simultaneas = parser.value(simultaneas).toInt(&ok);
            // A value such as "abc" leaves ok false, and "0" or anything above kMaximoSimultaneas
            // is out of range; both give the same message.
            if (!ok || a.simultaneas < 1 || a.simultaneas > TExecucaoLote::kMaximoSimultaneas)
                return QStringLiteral("--simultaneas deve ser de 1 a %1.\n")
                    .arg(TExecucaoLote::kMaximoSimultaneas);
        }
        // Both options are required; this runs after the help check and the --simultaneas check,
        // and that order decides which message shows when several things are wrong.
        if (a.entrada.isEmpty() || a.saida.isEmpty())
            return QStringLiteral("Informe --lote e --saida.\n\n") + TLoteComando::ajuda();
        // ".CSV" counts as CSV because the comparison ignores case; whether the name means XLSX is
        // left to TExportaLote::ehXlsx.
        if (!a.saida.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && !TExportaLote::ehXlsx(a.saida))
            return QStringLiteral("O resultado deve ser um arquivo .csv ou .xlsx.\n");
        if (!TConsultaEmLote::notaValida(a.nota))
            return QStringLiteral("Tipo de nota inválido: %1 (ex.: S000000, S120101, E0100).\n").arg(a.nota);
        return QString();
    }

    // One file under two names: the same path once links and "..", or the same inode (a hard link).
    bool mesmoArquivo(const QString &a, const QString &b)
    {
        // canonicalFilePath is empty for a path that does not exist. Requiring it to be non-empty
        // stops two missing files from matching as two equal empty strings.
        const QString ca = QFileInfo(a).canonicalFilePath();
        if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
            return true;
        // Zero-initialized, so that no field is read uninitialized.
        struct stat sa
        {
        };
        struct stat sb
        {
        };
        // Both paths must stat successfully; an output that does not exist yet fails here and so
        // never counts as the list.
        return ::stat(QFile::encodeName(a).constData(), &sa) == 0
            && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
            && sa.st_ino == sb.st_ino;
    }

    // The result's file, refused before the run: the list itself, or a place it cannot be written.
    QString recusaSaida(const Argumentos &a)
    {
        // "-" is standard input, which has no file to compare with the output.
        if (a.entrada != QLatin1String("-") && mesmoArquivo(a.entrada, a.saida))
            return QStringLiteral(
                "O resultado %1 é a própria lista %2: escolha outro arquivo para --saida.\n")
                .arg(a.saida, a.entrada);
        const QString recusa = TExportaLote::recusaDestino(a.saida);
        // The refusal from recusaDestino gets the newline that the other messages already carry.
        return recusa.isEmpty() ? QString() : recusa + QLatin1Char('\n');
    }

    // Lines that will not be looked up, and the list's figures, before the run.
    void mostraVerificacao(const TConsultaEmLote &consulta, const QString &entrada, QTextStream &erro)
    {
        // Expects a list that was verified without error: verificaLista calls this only after the
        // verification signal carried no error, so loteVerificado() is dereferenced without a
        // check.
        const TListaLida &lida = consulta.lida();
        const TLote &lote = *consulta.loteVerificado();
        // Lines dropped while the file was read come first, then lines that were read but will not
        // be looked up.
        for (const TLinhaIgnorada &l : lida.ignoradas)
            erro << "Linha " << l.linha << ": " << l.motivo << '\n';
        for (const TLinhaLote &l : lote.linhas()) {
            if (!l.valida())
                erro << "Linha " << l.item.linha << ": " << l.item.codigo
                     << " não será consultado: " << l.motivo() << '\n';
        }
        // The summary's counts are per line; "códigos a consultar" is the number of lookups, which
        // is smaller when codes repeat.
        const TResumoLote r = lote.resumo();
        erro << "Lista " << entrada << ": " << r.linhas << " linhas (" << lida.codificacao << "), "
             << lote.consultas().size() << " códigos a consultar, " << r.invalidas << " inválidos, "
             << r.duplicadas << " repetidos; nota " << lote.nota() << ", " << consulta.opcoes().simultaneas
             << " por vez.\n"
             // Before the run, so that no column of the list goes uncompared in silence.
             << consulta.colunasComparadas() << '\n';
        // Flushed so that the report is shown before the lookups start and their progress follows.
        erro.flush();
    }

    void listaFalhas(const TLote &lote, QTextStream &erro)
    {
        // Goes by index because situacao takes the line's position. Repeated lines share one
        // lookup through l.consulta, so a failed code is listed once for each line that carries
        // it.
        for (int i = 0; i < lote.linhas().size(); ++i) {
            if (lote.situacao(i) == TSituacaoLote::Falha) {
                const TLinhaLote &l = lote.linhas().at(i);
                erro << "Falhou: linha " << l.item.linha << ", " << lote.consultas().at(l.consulta).codigo
                     << ": " << lote.consultas().at(l.consulta).erro() << '\n';
            }
        }
    }

} // namespace

// Scans the raw argv with no Qt object, so the window's start-up does not parse anything.
// "--lote", "--lote=…", "--help" and "-h" select the command line; other options alone, such as
// "--saida x", still open the window.
bool pedido(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lote") == 0 || std::strncmp(argv[i], "--lote=", 7) == 0
            || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

// The text is fixed: the limits and exit codes it states (1 to 4 lookups at a time, codes 0 to 4)
// are written out by hand and must follow kMaximoSimultaneas and Saida when those change.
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
        "                      NCM, CEST, CST, CFOP e cClassTrib (\"cClassTrib\", \"cClass\" ou\n"
        "                      \"Classificação Tributária\"), quando houver, são comparadas com a\n"
        "                      resposta (só os dígitos, sem os zeros à esquerda).\n"
        "  --saida ARQUIVO     resultado em CSV (UTF-8 com BOM, \";\", vírgula decimal) ou, se o nome\n"
        "                      terminar em .xlsx, numa planilha XLSX com as divergências coloridas.\n"
        "  --nota CODIGO       tipo de nota (padrão S000000, cupom SAT/NFC-e; ex.: S120101, E0100).\n"
        "  --simultaneas N     consultas ao mesmo tempo, de 1 a 4 (padrão 2).\n"
        "  --help              mostra esta ajuda.\n"
        "\n"
        "Reforma tributária (IBS/CBS, a partir de 2027): para cada produto encontrado, o programa\n"
        "classifica o NCM da resposta pela LC 214/2025 e pelas tabelas oficiais que traz consigo, e o\n"
        "resultado ganha as colunas \"Anexo (LC 214)\", \"Item\", \"cClassTrib\", \"CST IBS/CBS\",\n"
        "\"Red. IBS %\", \"Red. CBS %\", \"Condição\" (o que conferir quando o NCM sozinho não decide)\n"
        "e \"Imposto Seletivo\" (Sim/Não; informativo: cobrado uma vez, no primeiro fornecimento).\n"
        "Com uma coluna cClassTrib na lista, \"cClassTrib na lista\" vem ao lado da nossa e a diferença\n"
        "aparece em \"Divergências\". O resumo conta as linhas encontradas por alíquota zero, redução\n"
        "de 60 %, integral e a conferir, e diz a versão das tabelas.\n"
        "\n"
        "Códigos com dígito verificador inválido não são enviados; códigos repetidos são consultados\n"
        "uma vez. Falhas de conexão são tentadas de novo até 3 vezes; depois de 8 falhas seguidas sem\n"
        "nenhuma resposta, a consulta para. Cada resposta é guardada num arquivo de trabalho: se a\n"
        "execução for interrompida, repetir o mesmo comando continua de onde parou (respostas\n"
        "guardadas há mais de um dia são avisadas). Depois de uma execução sem falhas o arquivo de\n"
        "trabalho é apagado.\n"
        "\n"
        "Progresso na saída de erro. Código de saída:\n"
        "  0  todos os códigos válidos tiveram resposta (encontrados ou não encontrados)\n"
        "  1  alguns códigos falharam depois das novas tentativas (listados na saída de erro), ou a\n"
        "     consulta parou porque o servidor falhou seguidamente (diz quantos códigos faltam)\n"
        "  2  argumentos errados, lista ilegível ou grande demais, resultado que é a própria lista\n"
        "     ou que não pode ser gravado (verificado antes de consultar)\n"
        "  3  nenhum usuário conectado (entre no programa uma vez)\n"
        "  4  o arquivo de configurações do programa não pôde ser lido (em uso por outro programa,\n"
        "     danificado ou sem permissão); a mensagem diz qual\n");
}

// Only the work-file folder differs from a default-constructed Opcoes.
TExecucaoLote::Opcoes opcoesPadrao()
{
    TExecucaoLote::Opcoes o;
    o.pastaDiario = TDiarioLote::pastaPadrao();
    return o;
}

namespace {

    // The message on standard error, and the exit code that goes with it.
    int termina(QTextStream &erro, const QString &mensagem, int codigo)
    {
        // Flushes before returning so that the message is out even if the process then ends
        // through Sai_Agora.
        erro << mensagem;
        erro.flush();
        return codigo;
    }

    // The arguments, the help and the result's file, checked before anything is read: an exit
    // code when the command ends here.
    std::optional<int> confereArgumentos(
        const QStringList &argumentos, Argumentos &a, QTextStream &saida, QTextStream &erro)
    {
        // The output file is refused here, before the settings are read, so a bad --saida gives
        // code 2 whatever the user state is.
        const QString recusa = interpreta(argumentos, a);
        if (!recusa.isEmpty())
            return termina(erro, recusa, EntradaRuim);
        if (a.ajuda) {
            saida << ajuda();
            saida.flush();
            return Ok;
        }
        const QString recusaDestino = recusaSaida(a);
        if (!recusaDestino.isEmpty())
            return termina(erro, recusaDestino, EntradaRuim);
        return std::nullopt;
    }

    // The remembered e-mail is who asks; the list is read only when someone can ask.
    std::optional<int> confereUsuario(TFDM &fdm, QTextStream &erro)
    {
        QString email;
        try {
            // An empty default is passed, so a missing key reads as no user, not as an error; only
            // a ZnError means the file itself could not be read.
            email = fdm.Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString());
        } catch (const ZnError &e) {
            // Whether anyone is signed in is unknown then: the file's trouble is the whole answer.
            return termina(erro, e.message() + QLatin1Char('\n'), ConfiguracoesIlegiveis);
        }
        // An e-mail made only of spaces counts as no user.
        if (email.trimmed().isEmpty())
            return termina(erro,
                QStringLiteral("Nenhum usuário conectado: abra o programa e entre com seu e-mail e senha.\n"),
                SemUsuario);
        return std::nullopt;
    }

    // Reads and checks the list (a file, or standard input for "-"), and says what was found.
    std::optional<int> verificaLista(TConsultaEmLote &consulta, const Argumentos &a, QTextStream &erro)
    {
        bool verificada = false;
        QString erroLista;
        // Connected before the verification starts, so that the signal is caught even if it is
        // emitted during the verifica call itself.
        QObject::connect(&consulta, &TConsultaEmLote::verificada, &consulta, [&](const QString &e) {
            verificada = true;
            erroLista = e;
        });
        if (a.entrada == QLatin1String("-")) {
            // Standard input is read into memory here, while a named file is handed to
            // verificaArquivo as a path.
            QFile in;
            if (!in.open(stdin, QIODevice::ReadOnly))
                return termina(erro, QStringLiteral("Não foi possível ler a entrada padrão.\n"), EntradaRuim);
            // One byte more than the cap tells a list that is too long from one that fits.
            const QByteArray bytes = in.read(TLeitorLista::kTamanhoMaximo + 1);
            if (bytes.size() > TLeitorLista::kTamanhoMaximo)
                return termina(erro,
                    QStringLiteral("Entrada padrão: lista grande demais (mais de 64 MiB); divida-a em listas "
                                   "menores.\n"),
                    EntradaRuim);
            // Verification of the bytes in memory; the cap has already been applied above.
            consulta.verificaBytes(bytes);
        } else {
            consulta.verificaArquivo(a.entrada);
        }
        // The lambda above sets verificada; until then events keep being processed.
        esperaAte([&] { return verificada; });
        // A non-empty error means the list could not be read, so no report is shown.
        if (!erroLista.isEmpty())
            return termina(
                erro, a.entrada + QStringLiteral(": ") + erroLista + QLatin1Char('\n'), EntradaRuim);
        mostraVerificacao(consulta, a.entrada, erro);
        // A list that was read but holds no line at all ends with code 2 after its report has been
        // shown.
        if (consulta.loteVerificado()->linhas().isEmpty())
            return termina(erro, a.entrada + QStringLiteral(": a lista não tem nenhum código de barras.\n"),
                EntradaRuim);
        return std::nullopt;
    }

    // Runs the lookups, printing the progress at most once a second; gives why the run paused
    // itself, empty when it ran to its end.
    QString consultaTudo(TConsultaEmLote &consulta, QTextStream &erro)
    {
        // Throttles the progress lines while the run goes on.
        QElapsedTimer ultimo;
        ultimo.start();
        int feitosMostrados = -1;
        QObject::connect(
            &consulta, &TConsultaEmLote::progressoMudou, &consulta, [&](const TProgressoLote &p) {
                // A line is printed when the count has changed and either a second has passed or
                // the run is complete. For example, 3 and then 4 within one second prints only 3,
                // while 100/100 is always printed once.
                if (p.feitos != feitosMostrados && (ultimo.elapsed() >= 1000 || p.feitos == p.total)) {
                    feitosMostrados = p.feitos;
                    ultimo.restart();
                    erro << linhaDeProgresso(p) << '\n';
                    erro.flush();
                }
            });
        bool terminou = false;
        // The only condition that ends the wait below; a pause alone does not.
        QObject::connect(&consulta, &TConsultaEmLote::terminou, &consulta, [&] { terminou = true; });
        // No one is there to say "continue" to a run that paused itself: it ends here, and the
        // work file keeps what was answered for the next command.
        QString parouPorque;
        // Keeps only the first pause that carries a reason, then cancels the run, because no one
        // is there to resume it.
        QObject::connect(&consulta, &TConsultaEmLote::situacaoMudou, &consulta, [&] {
            const TExecucaoLote *e = consulta.execucao();
            if (parouPorque.isEmpty() && e && e->estado() == TExecucaoLote::Pausado
                && !e->motivoPausa().isEmpty()) {
                parouPorque = e->motivoPausa();
                consulta.cancela();
            }
        });
        // Started only after every connection is in place, so that no early progress or pause is
        // missed.
        consulta.inicia();
        esperaAte([&] { return terminou; });
        return parouPorque;
    }

    // What came from an earlier run of the same list, and the work file's trouble.
    void mostraRetomada(const TConsultaEmLote &consulta, QTextStream &erro)
    {
        // Only answers reused from the work file are counted. The age warning compares the oldest
        // one with the current UTC time.
        const TRetomadaLote retomada = consulta.retomada();
        if (retomada.respondidas > 0) {
            const QString idade
                = TConsultaEmLote::avisoIdade(retomada.maisAntiga, QDateTime::currentDateTimeUtc());
            erro << retomada.respondidas << " respostas vieram de uma execução anterior desta lista"
                 << (idade.isEmpty() ? QString() : QStringLiteral(" (") + idade + QLatin1Char(')')) << ".\n";
        }
        // execucao() is dereferenced unchecked; here the run has already ended through inicia.
        const QString erroDiario = consulta.execucao()->erroDiario();
        if (!erroDiario.isEmpty())
            erro << "Aviso: " << erroDiario << '\n';
    }

    // Writes the result's file; the failure's message when it could not be written.
    QString exportaResultado(TConsultaEmLote &consulta, const QString &saida)
    {
        // The signal's first argument is ignored; only the error text matters, and it is empty on
        // success.
        bool exportada = false;
        QString falhaGravar;
        QObject::connect(
            &consulta, &TConsultaEmLote::exportada, &consulta, [&](const QString &, const QString &e) {
                exportada = true;
                falhaGravar = e;
            });
        // The export runs even after a pause or failures, so the file holds every answer received
        // so far.
        consulta.exporta(saida);
        esperaAte([&] { return exportada; });
        return falhaGravar;
    }

    // The summary by line, the failures and what to do next; the command's exit code.
    int mostraResumo(const TExecucaoLote &execucao, const QString &saida, qint64 ms,
        const QString &parouPorque, QTextStream &erro)
    {
        // The summary goes to the error stream like everything else; only its exit code decides
        // how the command ended.
        const TResumoLote r = execucao.lote().resumo();
        erro << "Resultado em " << saida << " (" << TConsultaEmLote::duracao(ms)
             << "), por linha: " << r.encontradas << " encontradas, " << r.naoEncontradas
             << " não encontradas, " << r.comFalha << " com falha, " << r.invalidas << " inválidas, "
             << r.divergentes << " com divergências.\n";
        const QString reforma = TConsultaEmLote::resumoReforma(r);
        if (!reforma.isEmpty())
            erro << reforma << ".\n";
        erro << TConsultaEmLote::versaoTabelas() << '\n';
        // Ok only when no line failed and the run was not paused; either one leads to ComFalhas.
        if (r.comFalha == 0 && parouPorque.isEmpty()) {
            erro.flush();
            return Ok;
        }
        listaFalhas(execucao.lote(), erro);
        if (!parouPorque.isEmpty()) {
            const TProgressoLote p = execucao.progresso();
            // With total 100 and feitos 70 this reads "Faltam 30 de 100 códigos".
            erro << "A consulta parou: " << parouPorque << ". Faltam " << p.total - p.feitos << " de "
                 << p.total << " códigos; ";
            // The work file is named only when the run has one.
            if (!execucao.caminhoDiario().isEmpty())
                erro << "o arquivo de trabalho " << execucao.caminhoDiario()
                     << " guarda as respostas recebidas: ";
            erro << "repita o comando mais tarde para continuar.\n";
        } else {
            erro << "Repita o comando para tentar de novo só os que falharam.\n";
        }
        erro.flush();
        return ComFalhas;
    }

} // namespace

int executa(const QStringList &argumentos, TFDM &fdm, QTextStream &saida, QTextStream &erro,
    const TExecucaoLote::Opcoes &opcoes)
{
    // Each step returns an exit code to end the command there, or nullopt to go on.
    Argumentos a;
    if (const std::optional<int> fim = confereArgumentos(argumentos, a, saida, erro))
        return *fim;
    if (const std::optional<int> fim = confereUsuario(fdm, erro))
        return *fim;

    TConsultaEmLote consulta(&fdm);
    // The caller's options are copied and only the number of lookups at a time is replaced from
    // --simultaneas.
    TExecucaoLote::Opcoes o = opcoes;
    o.simultaneas = a.simultaneas;
    consulta.setOpcoes(o);
    consulta.setNota(a.nota);
    if (const std::optional<int> fim = verificaLista(consulta, a, erro))
        return *fim;

    // Timing starts after verification, so the reported duration covers the lookups and the
    // export.
    QElapsedTimer tempo;
    tempo.start();
    const QString parouPorque = consultaTudo(consulta, erro);
    mostraRetomada(consulta, erro);
    const QString falhaGravar = exportaResultado(consulta, a.saida);
    // A file that cannot be written ends with code 2 and no summary, although the lookups already
    // ran.
    if (!falhaGravar.isEmpty())
        return termina(erro, falhaGravar + QLatin1Char('\n'), EntradaRuim);
    return mostraResumo(*consulta.execucao(), a.saida, tempo.elapsed(), parouPorque, erro);
}

int main(int argc, char **argv)
{
    // A QCoreApplication is enough: this path builds no widgets.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZN4 Tributação"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream saida(stdout);
    QTextStream erro(stderr);
    QStringList args = QCoreApplication::arguments();
    // executa expects the arguments without the program's name.
    args.removeFirst();
    TFDM fdm;
    fdm.setDeviceIdentifier(TFDM::platformDeviceIdentifier());
    // Runs with opcoesPadrao(), the default for the last parameter.
    const int rc = executa(args, fdm, saida, erro);
    // Every step of the run has ended by now; a task that has not is not waited for.
    if (!zn4::waitForTasks(TPrograma::kEsperaTarefasMs))
        TPrograma::Sai_Agora(rc);
    // Reached only when every task ended within kEsperaTarefasMs; otherwise Sai_Agora has already
    // ended the process with the same code.
    return rc;
}

} // namespace TLoteComando

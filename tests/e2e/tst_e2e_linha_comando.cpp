// The batch lookup's command line in-process, through its entry function, against a scripted
// server: the arguments it refuses and their exit code, nobody signed in, a whole run to a
// CSV with the columns compared said before it, and a run with a failure continued by the
// next one. The shell test (lote-linha-comando.sh) runs the program itself.

#include "ApiPaths.h"
#include "Avisos.h"
#include "DropCapability.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TFDM.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TLoteComando.h"
#include "Tarefas.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs the batch lookup's entry function, TLoteComando::executa, in-process, and captures its
// standard output and error into strings so each test can check the exit code and messages. A
// ScriptedServer set up once in initTestCase answers the product path for every barcode: HTML 503
// for codes in m_falham, and a differing NCM for m_ncmDiferente. Both sets are shared with the
// handler under m_lock. init builds a fresh TFDM aimed at that server with a signed-in email, and
// clears the recorded requests and the work-file folder. cleanup waits on esperaTarefas before the
// TFDM is released. Barcodes are built by appending the check digit TGtin computes to a body.
QString ean(const QString &corpo)
{
    return corpo + QString::number(TGtin::digitoVerificador(corpo));
}

} // namespace

class TstE2eLinhaComando : public QObject
{
    Q_OBJECT

    struct Saida
    {
        // Stays -1 until executa stores the entry function's return value.
        int codigo = -1;
        QString saida;
        QString erro;
    };

    // Holds the lists, results, the TFDM documents folder and the "lotes" work-file folder for the
    // whole test case.
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<TFDM> m_fdm;
    // Guards m_falham and m_ncmDiferente, which the server handler reads while test bodies change
    // them.
    QMutex m_lock;
    QSet<QString> m_falham; // barcodes answered 503
    QString m_ncmDiferente; // the barcode whose NCM differs from the list's

    QString caminho(const QString &nome) const { return m_dir.filePath(nome); }
    QString pastaDiario() const { return caminho(QStringLiteral("lotes")); }

    // Starts from the command's default options and overrides three of them. The work-file folder
    // defaults to pastaDiario() unless a test passes another one.
    Saida executa(const QStringList &argumentos, const QString &pasta = {})
    {
        Saida s;
        QTextStream saida(&s.saida);
        QTextStream erro(&s.erro);
        TExecucaoLote::Opcoes o = TLoteComando::opcoesPadrao();
        o.pastaDiario = pasta.isEmpty() ? pastaDiario() : pasta;
        // With no retries, each 503 costs exactly one request. servidorSoFalhaParaAExecucao relies
        // on this to expect 2 + 8 requests.
        o.novasTentativas = 0;
        o.pausaInicialMs = 5;
        // Output and error go to QTextStreams over the Saida strings, so messages are compared as
        // text and never reach the real terminal.
        s.codigo = TLoteComando::executa(argumentos, *m_fdm, saida, erro, o);
        return s;
    }

    // The barcode is the request path's last segment, so this lists which codes were actually
    // asked, in arrival order.
    QStringList pedidos() const
    {
        QStringList r;
        for (const Request &p : m_server->requestsTo(kProduto))
            r << p.segments.last();
        return r;
    }

    // Returns the path even if the file could not be opened. The test then fails on what the
    // command reports.
    QString lista(const QString &nome, const QByteArray &conteudo) const
    {
        QFile f(caminho(nome));
        if (f.open(QIODevice::WriteOnly))
            f.write(conteudo);
        return f.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected messages are in Portuguese, including the system reason checked in
        // diarioImpossivelNomeiaOArquivo, so the default locale is set to Brazilian Portuguese
        // before any run.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_server = std::make_unique<ScriptedServer>();
        m_server->on(QStringLiteral("GET"), kProduto, [this](const Request &r) {
            const QString barras = r.segments.last();
            QMutexLocker lock(&m_lock);
            // Failures answer with an HTML body and type, not JSON, so the command sees a server
            // error page rather than a product.
            if (m_falham.contains(barras))
                return resposta(503, "<html>Service Unavailable</html>", "text/html");
            QJsonObject o = produtoJson();
            o.insert(QStringLiteral("barras"), barras);
            // Only this barcode gets a different NCM, which produces the single divergence counted
            // in execucaoCompleta.
            if (barras == m_ncmDiferente)
                o.insert(QStringLiteral("ncm"), QStringLiteral("19053100"));
            // The product goes back as a one-element JSON array, with its "barras" set to the code
            // asked.
            return resposta(200, QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact), kTipoJson);
        });
    }
    void init()
    {
        falhaEmAviso();
        // A new TFDM per test, so configuration changes such as semUsuario's empty email do not
        // carry into later tests.
        m_fdm = std::make_unique<TFDM>();
        m_fdm->setDocumentsFolder(m_dir.path());
        m_fdm->setDeviceIdentifier(TFDM::platformDeviceIdentifier());
        pointFdmAt(m_fdm.get(), *m_server);
        // A non-empty user email counts as signed in. semUsuario blanks it to get exit code 3.
        m_fdm->Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
        // Clearing requests and the work folder lets every test assert "nothing asked" and "no
        // work file left" about its own run only.
        m_server->clearRequests();
        QDir(pastaDiario()).removeRecursively();
        QMutexLocker lock(&m_lock);
        m_falham.clear();
        m_ncmDiferente.clear();
    }
    void cleanup()
    {
        // Waits for outstanding tasks before the TFDM is destroyed, so nothing still running uses
        // it.
        QVERIFY(esperaTarefas());
        m_fdm.reset();
    }

    // Refused before anything is read or asked: exit code 2 and what is wrong; --help: 0.
    void argumentos_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("texto"); // on standard output for 0, standard error else
        // This list file never exists. Every row is refused before the list is read, so its
        // absence is never reported.
        const QString l = QStringLiteral("lista.csv");
        QTest::newRow("--help") << QStringList { "--help" } << 0
                                << QStringLiteral("Uso: zn4-tributacao --lote");
        QTest::newRow("-h") << QStringList { "-h" } << 0 << QStringLiteral("--simultaneas N");
        QTest::newRow("--help: the IBS/CBS columns")
            << QStringList { "--help" } << 0
            << QStringLiteral(
                   "\"Anexo (LC 214)\", \"Item\", \"cClassTrib\", \"CST IBS/CBS\",\n\"Red. IBS %\", "
                   "\"Red. CBS %\", \"Condição\"");
        QTest::newRow("--help: the shop's cClassTrib")
            << QStringList { "--help" } << 0
            << QStringLiteral("\"cClassTrib na lista\" vem ao lado da nossa");
        QTest::newRow("--help: the settings file's exit code")
            << QStringList { "--help" } << 0
            << QStringLiteral("  4  o arquivo de configurações do programa não pôde ser lido");
        QTest::newRow("no value") << QStringList { "--lote" } << 2
                                  << QStringLiteral("Falta o valor de --lote.");
        QTest::newRow("no output value")
            << QStringList { "--lote", l, "--saida" } << 2 << QStringLiteral("Falta o valor de --saida.");
        QTest::newRow("unknown option") << QStringList { "--lote", l, "--saida", "r.csv", "--rapido" } << 2
                                        << QStringLiteral("Argumento desconhecido: --rapido");
        QTest::newRow("stray argument") << QStringList { "--lote", l, "--saida", "r.csv", "mais" } << 2
                                        << QStringLiteral("Argumento desconhecido: mais");
        QTest::newRow("no output") << QStringList { "--lote", l } << 2
                                   << QStringLiteral("Informe --lote e --saida.");
        QTest::newRow("ods output") << QStringList { "--lote", l, "--saida", "r.ods" } << 2
                                    << QStringLiteral("arquivo .csv ou .xlsx");
        // The type is reported upper-cased: "s12" comes back as "S12".
        QTest::newRow("invoice type") << QStringList { "--lote", l, "--saida", "r.csv", "--nota", "s12" } << 2
                                      << QStringLiteral("Tipo de nota inválido: S12");
        // The "--option=value" form is accepted too, and the refusal here is only for the value 9
        // being outside 1 to 4.
        QTest::newRow("too many at a time") << QStringList { "--lote=" + l, "--saida=r.csv",
            "--simultaneas=9" } << 2 << QStringLiteral("--simultaneas deve ser de 1 a 4.");
    }
    void argumentos()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, texto);
        const Saida s = executa(argumentos);
        QCOMPARE(s.codigo, codigo);
        // Help text is checked on standard output, refusals on standard error. Both are printed if
        // the check fails.
        QVERIFY2((codigo == 0 ? s.saida : s.erro).contains(texto), qPrintable(s.saida + s.erro));
        // No row may reach the server.
        QVERIFY(m_server->requestsTo(kProduto).isEmpty());
    }

    // A result that would replace the list, or that cannot be written, is refused before the
    // list is read: exit code 2, the file named, the list untouched, nothing asked.
    void saidaRecusada_data()
    {
        QTest::addColumn<QString>("saida"); // inside the test's folder
        QTest::addColumn<QString>("texto");
        QTest::newRow("the list itself")
            << QStringLiteral("lista-origem.csv") << QStringLiteral("é a própria lista");
        QTest::newRow("the list by another path")
            << QStringLiteral("sub/../lista-origem.csv") << QStringLiteral("é a própria lista");
        QTest::newRow("a link to the list")
            << QStringLiteral("link.csv") << QStringLiteral("é a própria lista");
        QTest::newRow("a hard link to the list")
            << QStringLiteral("duro.csv") << QStringLiteral("é a própria lista");
        QTest::newRow("a folder that does not exist")
            << QStringLiteral("nao-existe/r.csv") << QStringLiteral("não existe");
        QTest::newRow("a folder by that name")
            << QStringLiteral("pasta.csv") << QStringLiteral("é uma pasta");
    }
    void saidaRecusada()
    {
        QFETCH(QString, saida);
        QFETCH(QString, texto);
        // One valid code with a newline. The same bytes are compared at the end to prove the list
        // was not overwritten.
        const QByteArray conteudo = ean(QStringLiteral("789100050040")).toLatin1() + "\n";
        const QString l = lista(QStringLiteral("lista-origem.csv"), conteudo);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        // A folder literally named "pasta.csv", so an output path can point at a directory.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pasta.csv")));
        // Earlier rows left these links behind, and both link calls fail if the name already
        // exists.
        QFile::remove(caminho(QStringLiteral("link.csv")));
        QFile::remove(caminho(QStringLiteral("duro.csv")));
        QVERIFY(QFile::link(l, caminho(QStringLiteral("link.csv"))));
        // POSIX link makes a second name for the same file, which comparing paths alone would not
        // catch.
        QCOMPARE(::link(QFile::encodeName(l).constData(),
                     QFile::encodeName(caminho(QStringLiteral("duro.csv"))).constData()),
            0);

        const QString destino = caminho(saida);
        const Saida s = executa({ "--lote", l, "--saida", destino });
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.erro.contains(destino) && s.erro.contains(texto), qPrintable(s.erro));
        QVERIFY(m_server->requestsTo(kProduto).isEmpty());
        QFile f(l);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), conteudo);
    }

    // A folder the user may not write into (root drops its override, as any user meets it).
    void saidaEmPastaSemPermissao()
    {
        const QString l
            = lista(QStringLiteral("lista-p.csv"), ean(QStringLiteral("789100050050")).toLatin1());
        const QString pasta = caminho(QStringLiteral("fechada"));
        QVERIFY(QDir().mkpath(pasta));
        // Read and search only: files cannot be created in it.
        QVERIFY(QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString destino = pasta + QStringLiteral("/r.csv");
        Saida s;
        {
            // Drops CAP_DAC_OVERRIDE while the command runs, so a root test runner is refused as
            // well.
            DropCapability semPrivilegio({ CAP_DAC_OVERRIDE });
            // Either the capability was dropped or the process was not root to begin with.
            // Otherwise the write could succeed and the test would mean nothing.
            QVERIFY(semPrivilegio.ok() || ::geteuid() != 0);
            s = executa({ "--lote", l, "--saida", destino });
        }
        // Write permission is restored before the assertions, so a failing check does not leave
        // the folder locked.
        QFile::setPermissions(
            pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(s.codigo, 2);
        QVERIFY2(
            s.erro.contains(destino) && s.erro.contains(QStringLiteral("sem permissão")), qPrintable(s.erro));
        QVERIFY(m_server->requestsTo(kProduto).isEmpty());
    }

    // A work file that cannot be opened: the run goes on, and the warning names the file.
    void diarioImpossivelNomeiaOArquivo()
    {
        const QString l
            = lista(QStringLiteral("lista-d.csv"), ean(QStringLiteral("789100050070")).toLatin1());
        // A regular file named "comum"; the work folder "comum/lotes" below it can therefore never
        // be created.
        const QString comum = lista(QStringLiteral("comum"), "um arquivo, não uma pasta");
        const Saida s
            = executa({ "--lote", l, "--saida", caminho(QStringLiteral("r-d.csv")) }, comum + "/lotes");
        // A work file that cannot be opened only warns; the run still finishes with 0.
        QCOMPARE(s.codigo, 0);
        QVERIFY2(s.erro.contains(
                     QStringLiteral("Aviso: Não foi possível abrir o arquivo de trabalho %1/lotes/lote-")
                         .arg(comum)),
            qPrintable(s.erro));
        // The reason in Portuguese, never the system's English ("Not a directory").
        QVERIFY2(
            s.erro.contains(QStringLiteral(".jsonl: arquivo ou pasta não encontrado\n")), qPrintable(s.erro));
    }

    // A list on standard input longer than the cap is refused, not cut and run.
    void entradaPadraoGrandeDemais()
    {
        QFile grande(caminho(QStringLiteral("grande.txt")));
        QVERIFY(grande.open(QIODevice::WriteOnly));
        // Long lines: cut at the cap, the list would be under the cap in lines and would run.
        const QByteArray linha
            = ean(QStringLiteral("789100050060")).toLatin1() + ";" + QByteArray(240, 'x') + "\n";
        // The block is at least 1 MiB of whole lines, so the loop below passes kTamanhoMaximo in a
        // few writes.
        const QByteArray bloco = linha.repeated(1024 * 1024 / linha.size() + 1);
        // Writing stops only once the file is strictly larger than the cap.
        while (grande.size() <= TLeitorLista::kTamanhoMaximo)
            QVERIFY(grande.write(bloco) == bloco.size());
        grande.close();

        // Keeps the real standard input to put back after the run.
        const int antiga = ::dup(STDIN_FILENO);
        FILE *f = std::fopen(QFile::encodeName(grande.fileName()).constData(), "rb");
        QVERIFY(antiga >= 0 && f);
        ::dup2(::fileno(f), STDIN_FILENO);
        // Clears any end-of-file or error flag left on stdin, so the command reads the new
        // descriptor from the start.
        std::clearerr(stdin);
        const Saida s = executa({ "--lote", "-", "--saida", caminho(QStringLiteral("r-grande.csv")) });
        ::dup2(antiga, STDIN_FILENO);
        ::close(antiga);
        std::fclose(f);
        grande.remove();
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.erro.contains(QStringLiteral("Entrada padrão: lista grande demais")), qPrintable(s.erro));
        QVERIFY(m_server->requestsTo(kProduto).isEmpty());
    }

    void semUsuario()
    {
        // An empty email means nobody is signed in.
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QString());
        const QString l = lista(QStringLiteral("um.csv"), ean(QStringLiteral("789100050010")).toLatin1());
        const Saida s = executa({ "--lote", l, "--saida", caminho(QStringLiteral("r.csv")) });
        QCOMPARE(s.codigo, 3);
        QVERIFY(s.erro.contains(QStringLiteral("Nenhum usuário conectado")));
        // Refusal happens before any output is created.
        QVERIFY(!QFile::exists(caminho(QStringLiteral("r.csv"))));
    }

    // A settings file that cannot be read says only why, with its own exit code: whether
    // anyone is signed in is not known then.
    void configuracoesIlegiveis_data()
    {
        QTest::addColumn<bool>("travado");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("em uso por outro programa")
            << true << QStringLiteral("O arquivo de configurações está em uso por outro programa.");
        QTest::newRow("danificado") << false << QStringLiteral("O arquivo de configurações está danificado.");
    }
    void configuracoesIlegiveis()
    {
        QFETCH(bool, travado);
        QFETCH(QString, motivo);
        const QString arquivo = m_fdm->settingsFilePath();
        // The settings file is copied first so the guard below can put it back after either row
        // changes it.
        const QByteArray original = [&] {
            QFile f(arquivo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // An empty copy would leave the restore with nothing to write back.
        QVERIFY(!original.isEmpty());
        const auto restaura = qScopeGuard([&] {
            QFile f(arquivo);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(original);
        });
        // Another program holding the file: a connection of its own in an exclusive transaction.
        sqlite3 *outro = nullptr;
        // In the "danificado" row outro stays null; sqlite3_close on a null handle does nothing.
        const auto solta = qScopeGuard([&] {
            sqlite3_exec(outro, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(outro);
        });
        if (travado) {
            QCOMPARE(sqlite3_open_v2(arquivo.toUtf8().constData(), &outro, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK);
            // An exclusive transaction on a second connection keeps the command from reading the
            // file while it is held.
            QCOMPARE(sqlite3_exec(outro, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 4096 'z' bytes replace the database, so it can no longer be read as one.
            f.write(QByteArray(4096, 'z'));
        }
        const QString l = lista(QStringLiteral("um.csv"), ean(QStringLiteral("789100050010")).toLatin1());
        const Saida s = executa({ "--lote", l, "--saida", caminho(QStringLiteral("r.csv")) });
        QCOMPARE(s.codigo, int(TLoteComando::ConfiguracoesIlegiveis));
        // The reason is all that is printed, with no sign-in message, because whether anyone is
        // signed in cannot be known.
        QCOMPARE(s.erro, motivo + QLatin1Char('\n'));
        QVERIFY(s.saida.isEmpty());
        QVERIFY(!QFile::exists(caminho(QStringLiteral("r.csv"))));
        QVERIFY(m_server->requestsTo(kProduto).isEmpty());
    }

    // A whole list: the columns compared are said before the progress, invalid lines are
    // listed, the result is written and nothing is left to continue.
    void execucaoCompleta()
    {
        const QString igual = ean(QStringLiteral("789100050020"));
        const QString diverge = ean(QStringLiteral("789100050030"));
        {
            QMutexLocker lock(&m_lock);
            // Under the lock, since the server handler reads this value.
            m_ncmDiferente = diverge;
        }
        const QString l = lista(QStringLiteral("lista.csv"),
            QStringLiteral("ean;ncm;cClass\n%1;1006.30.21;200003\n%2;10063021;200003\n1234;;\n")
                .arg(igual, diverge)
                .toLatin1());
        const QString r = caminho(QStringLiteral("resultado.csv"));
        // One lookup at a time.
        const Saida s = executa({ "--lote", l, "--saida", r, "--simultaneas", "1" });
        QCOMPARE(s.codigo, 0);
        const qsizetype colunas = s.erro.indexOf(
            QStringLiteral("Colunas comparadas: NCM (coluna \"ncm\") e cClassTrib (coluna \"cClass\")."));
        // The sentence naming the compared columns must appear before the first "Consultados "
        // progress line.
        QVERIFY2(
            colunas >= 0 && colunas < s.erro.indexOf(QStringLiteral("Consultados ")), qPrintable(s.erro));
        QVERIFY2(s.erro.contains(QStringLiteral("Linha 4: 1234 não será consultado")), qPrintable(s.erro));
        // 2 found (both valid codes), 1 invalid ("1234"), and 1 divergent (only the code with the
        // changed NCM).
        QVERIFY2(s.erro.contains(
                     QStringLiteral("2 encontradas, 0 não encontradas, 0 com falha, 1 inválidas, 1 com "
                                    "divergências")),
            qPrintable(s.erro));
        // The rice zero-rated, the sweet biscuits (under no annex) taxed in full; then the tables read.
        QVERIFY2(s.erro.contains(
                     QStringLiteral("\nIBS/CBS, linhas encontradas: alíquota zero 1 · redução de 60 % 0 · "
                                    "integral 1 · a conferir 0.\nTabelas IBS/CBS: Tabela cClassTrib de ")),
            qPrintable(s.erro));
        // Both lists are sorted so the check does not depend on the order of arrival.
        QStringList esperados { igual, diverge };
        QStringList feitos = pedidos();
        feitos.sort();
        esperados.sort();
        QCOMPARE(feitos, esperados);
        QFile f(r);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = f.readAll().split('\n');
        // Splitting on '\n' gives the header, three data lines and an empty piece after the final
        // break: 5.
        QCOMPARE(linhas.size(), 5); // header, three lines, the last break
        // Index 2 is the divergent code's line. It names both columns in one quoted field.
        QVERIFY(linhas.at(2).contains(diverge.toLatin1()) && linhas.at(2).contains(";\"NCM, cClassTrib\";"));
        // A complete run removes its work file.
        QVERIFY(QDir(pastaDiario()).entryList(QDir::Files).isEmpty());
    }

    // A code that fails: exit code 1, the code listed, the work file kept; the same command
    // again asks only that code and takes the rest from the work file.
    void falhaEContinua()
    {
        QStringList codigos;
        // Four bodies 789100060000 to 789100060003, each with its check digit added.
        for (int i = 0; i < 4; ++i)
            codigos << ean(QStringLiteral("7891000600%1").arg(i, 2, 10, QLatin1Char('0')));
        {
            QMutexLocker lock(&m_lock);
            m_falham.insert(codigos.at(2));
        }
        const QString l = lista(QStringLiteral("falha.csv"), codigos.join(QLatin1Char('\n')).toLatin1());
        const QString r = caminho(QStringLiteral("falha-resultado.xlsx"));
        Saida s = executa({ "--lote", l, "--saida", r });
        QCOMPARE(s.codigo, 1);
        QVERIFY2(
            s.erro.contains(QStringLiteral("Falhou: linha 3, %1").arg(codigos.at(2))), qPrintable(s.erro));
        QVERIFY(s.erro.contains(QStringLiteral("Repita o comando")));
        // Exactly one work file is kept, for the next run to continue from.
        QCOMPARE(QDir(pastaDiario()).entryList(QDir::Files).size(), 1);
        // The result is still written even though the run ended with exit code 1.
        QVERIFY(QFile::exists(r));

        {
            QMutexLocker lock(&m_lock);
            m_falham.clear();
        }
        // Only the second run's requests are counted.
        m_server->clearRequests();
        s = executa({ "--lote", l, "--saida", r });
        QCOMPARE(s.codigo, 0);
        // Only the code that failed is asked again. The other 3 answers come from the work file.
        QCOMPARE(pedidos(), QStringList { codigos.at(2) });
        QVERIFY2(s.erro.contains(QStringLiteral("3 respostas vieram de uma execução anterior desta lista.")),
            qPrintable(s.erro));
        // Once the list is complete the work file is removed.
        QVERIFY(QDir(pastaDiario()).entryList(QDir::Files).isEmpty());
    }

    // A server that fails every code: the run stops after a few failures in a row, not after
    // the whole list; exit code 1 says how many codes are left, the work file keeps the
    // answers and the next command asks only the rest.
    void servidorSoFalhaParaAExecucao()
    {
        QStringList codigos;
        for (int i = 0; i < 20; ++i)
            codigos << ean(QStringLiteral("7891000700%1").arg(i, 2, 10, QLatin1Char('0')));
        {
            QMutexLocker lock(&m_lock);
            // The first two codes succeed; every later one gets 503.
            for (int i = 2; i < codigos.size(); ++i)
                m_falham.insert(codigos.at(i));
        }
        const QString l = lista(QStringLiteral("quedas.csv"), codigos.join(QLatin1Char('\n')).toLatin1());
        const QString r = caminho(QStringLiteral("quedas.csv.resultado.csv"));
        Saida s = executa({ "--lote", l, "--saida", r, "--simultaneas", "1" });
        QCOMPARE(s.codigo, 1);
        const qsizetype pedidosFeitos = pedidos().size();
        // 2 successes, then 8 failures in a row stop the run, with one request each since retries
        // are off.
        QCOMPARE(pedidosFeitos, 2 + 8);
        QVERIFY2(
            s.erro.contains(QStringLiteral("A consulta parou: o servidor falhou nas últimas 8 tentativas "
                                           "seguidas")),
            qPrintable(s.erro));
        // 10 is 20 codes minus the 10 requests made: the codes that were never asked.
        QVERIFY2(s.erro.contains(
                     QStringLiteral("Faltam 10 de 20 códigos; o arquivo de trabalho %1/").arg(pastaDiario())),
            qPrintable(s.erro));

        {
            QMutexLocker lock(&m_lock);
            m_falham.clear();
        }
        m_server->clearRequests();
        s = executa({ "--lote", l, "--saida", r });
        QCOMPARE(s.codigo, 0);
        // 18 is the 8 failed codes plus the 10 never asked. The 2 answers come from the work file.
        QCOMPARE(pedidos().size(), 18);
        QVERIFY2(s.erro.contains(QStringLiteral("2 respostas vieram de uma execução anterior desta lista.")),
            qPrintable(s.erro));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstE2eLinhaComando)
#include "tst_e2e_linha_comando.moc"

// The batch lookup's engine against servers: a scripted one for retries, refusals, the
// number of requests at a time, pause and cancel; the development server (its own process)
// for a run of 300 codes with the server stopped for a while in the middle, and for a run
// whose process is killed half way and continued by the next one.
#include "ApiPaths.h"
#include "Avisos.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TConsultaEmLote.h"
#include "TDiarioLote.h"
#include "TExecucaoLote.h"
#include "TFDM.h"
#include "TLeitorLista.h"
#include "Tarefas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <thread>

namespace {

const QString kEmail = QStringLiteral("demo@zn4.com.br");

QString codigoValido(const QString &corpo)
{
    return corpo + QString::number(TGtin::digitoVerificador(corpo));
}

void preparaFdm(TFDM &fdm, const QString &pastaDocumentos, int porta)
{
    fdm.setDocumentsFolder(pastaDocumentos);
    fdm.setDeviceIdentifier(QStringLiteral("ZN4"));
    fdm.setServidor(QStringLiteral("127.0.0.1"), porta);
    fdm.setProbeUrl(QStringLiteral("http://127.0.0.1:%1/").arg(porta));
    fdm.setWaitMs(0);
    fdm.Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), kEmail);
}

// zn4-devserver as a child process; a restart keeps its port and database.
class ServidorDev
{
public:
    explicit ServidorDev(QString dir)
        : m_dir(std::move(dir))
    {
    }
    ~ServidorDev() { para(); }

    bool inicia()
    {
        m_proc = std::make_unique<QProcess>();
        m_proc->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QObject::connect(m_proc.get(), &QProcess::readyReadStandardError, m_proc.get(),
            [this] { m_log += QString::fromUtf8(m_proc->readAllStandardError()); });
        const qsizetype de = m_log.size();
        m_proc->start(QStringLiteral(ZN4_DEVSERVER_BIN),
            { QStringLiteral("--port"), QString::number(m_porta), QStringLiteral("--db"),
                m_dir + QStringLiteral("/dev.sqlite"), QStringLiteral("--outbox"),
                m_dir + QStringLiteral("/outbox") });
        static const QRegularExpression ouvindo(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        if (!QTest::qWaitFor(
                [&] {
                    return ouvindo.match(m_log.mid(de)).hasMatch() || m_proc->state() == QProcess::NotRunning;
                },
                20000))
            return false;
        const auto m = ouvindo.match(m_log.mid(de));
        if (m.hasMatch())
            m_porta = m.captured(1).toInt();
        return m.hasMatch();
    }
    void para()
    {
        if (!m_proc)
            return;
        m_proc->terminate();
        m_proc->waitForFinished(10000);
        m_log += QString::fromUtf8(m_proc->readAllStandardError());
        m_proc.reset();
    }
    int porta() const { return m_porta; }
    // Product requests answered, per barcode.
    QHash<QString, int> consultas() const
    {
        QHash<QString, int> n;
        static const QRegularExpression linha(
            QStringLiteral("GET /api/trib/v1/produto/[^/]+/[^/]+/[^/]+/([0-9]+) 200"));
        auto it = linha.globalMatch(m_log);
        while (it.hasNext())
            ++n[it.next().captured(1)];
        return n;
    }

private:
    QString m_dir;
    int m_porta = 0;
    QString m_log;
    std::unique_ptr<QProcess> m_proc;
};

// The sample products' barcodes and descriptions.
QList<QPair<QString, QString>> produtosDoServidor()
{
    QList<QPair<QString, QString>> l;
    QFile f(QStringLiteral(ZN4_SEED_DIR "/produtos.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return l;
    bool cabecalho = true;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.startsWith(u'#') || linha.isEmpty())
            continue;
        if (cabecalho) {
            cabecalho = false;
            continue;
        }
        const QStringList c = linha.split(u';');
        l.append({ c.at(0), c.at(1) });
    }
    return l;
}

// A list of 300 lines: 260 known products, 15 unknown codes, 15 invalid ones and 10 lines
// repeating earlier codes (one of them as GTIN-14).
QByteArray lista300(const QList<QPair<QString, QString>> &produtos)
{
    QByteArray b("Código de barras;Descrição\n");
    for (int i = 0; i < 260; ++i)
        b += produtos.at(i).first.toLatin1() + ";" + produtos.at(i).second.toUtf8() + "\n";
    for (int i = 0; i < 15; ++i)
        b += codigoValido(QStringLiteral("78900000%1").arg(1000 + i)).toLatin1() + ";desconhecido\n";
    for (int i = 0; i < 15; ++i) {
        const QString bom = produtos.at(i).first;
        const QChar errado = QChar(u'0' + (bom.back().unicode() - u'0' + 1) % 10);
        b += (bom.chopped(1) + errado).toLatin1() + ";dígito errado\n";
    }
    for (int i = 0; i < 10; ++i)
        b += (i == 0 ? "0" : "") + produtos.at(20 * i).first.toLatin1() + ";repetido\n";
    return b;
}

} // namespace

class TstCoreLoteExecucao : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static TLote loteDe(const QStringList &codigos)
    {
        return TLote(TLeitorLista::lerTexto(codigos.join(u'\n')), QStringLiteral("S000000"));
    }

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // Failures without an answer or with a 5xx are tried again; a refusal ("ERRO...") is
    // final at once; "Sem Registro" is an answer. Never more than the chosen number of
    // requests at a time.
    void falhasTentativasESimultaneas_data()
    {
        QTest::addColumn<int>("simultaneas");
        QTest::newRow("2 at a time") << 2;
        QTest::newRow("4 at a time") << 4;
    }
    void falhasTentativasESimultaneas()
    {
        QFETCH(int, simultaneas);
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());

        const QString volta = codigoValido(QStringLiteral("789000000100")); // 503 twice, then found
        const QString recusa = codigoValido(QStringLiteral("789000000200")); // ERRO(404)
        const QString nunca = codigoValido(QStringLiteral("789000000300")); // 503 every time
        const QString semReg = codigoValido(QStringLiteral("789000000400")); // Sem Registro
        QStringList codigos { volta, recusa, nunca, semReg };
        for (int i = 0; i < 12; ++i)
            codigos << codigoValido(QStringLiteral("7890000006%1").arg(i, 2, 10, QLatin1Char(u'0')));

        std::mutex m;
        QHash<QString, int> vezes;
        std::atomic<int> agora { 0 }, pico { 0 };
        srv.on(QStringLiteral("GET"), kProduto, [&](const Request &r) {
            const int n = ++agora;
            for (int p = pico; n > p && !pico.compare_exchange_weak(p, n);) { }
            // Each answer takes a while, so the requests overlap and the peak shows how many
            // the run keeps on the way at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            const QString codigo = r.segments.last();
            int vez;
            {
                std::lock_guard l(m);
                vez = ++vezes[codigo];
            }
            --agora;
            Reply rep;
            if ((codigo == volta && vez <= 2) || codigo == nunca) {
                rep.status = 503;
                rep.body = "<html>Service Unavailable</html>";
                rep.contentType = "text/html";
            } else if (codigo == recusa) {
                rep.status = 404;
                rep.body = "ERRO(404) Produto bloqueado.";
            } else if (codigo == semReg) {
                rep.body = "Sem Registro";
            } else {
                rep.contentType = "application/json; charset=utf-8";
                rep.body = "[{\"produto\":\"P " + codigo.toLatin1() + "\",\"barras\":\"" + codigo.toLatin1()
                    + "\",\"ncm\":\"04011010\",\"aliq_icms\":18}]";
            }
            return rep;
        });

        TExecucaoLote::Opcoes o;
        o.simultaneas = simultaneas;
        o.pausaInicialMs = 30;
        TExecucaoLote ex(&fdm, loteDe(codigos), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        QSignalSpy resultados(&ex, &TExecucaoLote::resultado);
        ex.start();
        QVERIFY(fim.wait(30000));
        QCOMPARE(ex.estado(), TExecucaoLote::Concluido);
        QCOMPARE(resultados.size(), codigos.size()); // one per code, failures included

        const TLote &l = ex.lote();
        const auto consulta = [&](const QString &c) {
            for (const TConsultaLote &k : l.consultas())
                if (k.codigo == c)
                    return k;
            return TConsultaLote();
        };
        // The server's thread counted under the lock; read the counts the same way.
        const QHash<QString, int> vezesContadas = [&] {
            std::lock_guard l(m);
            return vezes;
        }();
        QCOMPARE(consulta(volta).situacao, TSituacaoLote::Encontrado);
        QCOMPARE(consulta(volta).dados().produto, QStringLiteral("P ") + volta);
        QCOMPARE(consulta(volta).dados().aliqIcms, QStringLiteral("18,00"));
        QCOMPARE(vezesContadas.value(volta), 3);
        QCOMPARE(consulta(recusa).situacao, TSituacaoLote::Falha);
        QCOMPARE(consulta(recusa).erro(), QStringLiteral("ERRO(404) Produto bloqueado."));
        QCOMPARE(vezesContadas.value(recusa), 1);
        QCOMPARE(consulta(nunca).situacao, TSituacaoLote::Falha);
        QCOMPARE(vezesContadas.value(nunca), 4); // the first attempt and 3 more
        QCOMPARE(consulta(semReg).situacao, TSituacaoLote::NaoEncontrado);
        const TProgressoLote p = ex.progresso();
        QCOMPARE(p.feitos, p.total);
        QCOMPARE(p.falhas, 2);
        QCOMPARE(p.naoEncontrados, 1);
        QCOMPARE(pico.load(), simultaneas);
    }

    // One request per code: the connectivity probe goes before the first lookup and again
    // after a failure without an answer, not before every lookup. When the probe is refused,
    // nothing is asked and every code says the Internet is out of reach.
    void sondaSoQuandoPrecisa()
    {
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        const QString cai = codigoValido(QStringLiteral("789000002005")); // 503 once, then found
        QStringList codigos;
        for (int i = 0; i < 20; ++i)
            codigos << codigoValido(QStringLiteral("7890000020%1").arg(i, 2, 10, QLatin1Char('0')));
        std::atomic<int> vezesCai { 0 };
        srv.on(QStringLiteral("GET"), kProduto, [&](const Request &r) {
            if (r.segments.last() == cai && ++vezesCai == 1)
                return resposta(503, "<html>Service Unavailable</html>", "text/html");
            return resposta(200, "Sem Registro");
        });
        const auto sondas = [&srv] {
            int n = 0;
            for (const Request &r : srv.requests())
                n += r.method == QLatin1String("HEAD");
            return n;
        };

        TExecucaoLote::Opcoes o;
        o.simultaneas = 1;
        o.pausaInicialMs = 10;
        {
            TExecucaoLote ex(&fdm, loteDe(codigos), o);
            QSignalSpy fim(&ex, &TExecucaoLote::terminou);
            ex.start();
            QVERIFY(fim.wait(30000));
            QCOMPARE(ex.progresso().naoEncontrados, codigos.size());
        }
        QCOMPARE(srv.requestsTo(kProduto).size(), codigos.size() + 1);
        QCOMPARE(sondas(), 2); // the first lookup's, and the one after the 503

        // The probe refused: no lookup is sent.
        srv.setReply(QStringLiteral("HEAD"), QStringLiteral("/"), resposta(503, ""));
        const qsizetype antes = srv.requestsTo(kProduto).size();
        o.novasTentativas = 1;
        TExecucaoLote ex(&fdm, loteDe(codigos.mid(0, 3)), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        ex.start();
        QVERIFY(fim.wait(30000));
        QCOMPARE(ex.progresso().falhas, 3);
        for (const TConsultaLote &k : ex.lote().consultas())
            QCOMPARE(k.erro(), zn4::msg::internet());
        QCOMPARE(srv.requestsTo(kProduto).size(), antes);
        QCOMPARE(sondas(), 2 + 3 * 2); // each code and its one retry
    }

    // A run reads the remembered e-mail once: every code goes with the e-mail of the run's
    // start, even when the settings change under it (the settings file is not read per code).
    void emailLidoUmaVezPorRodada()
    {
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        srv.setReply(QStringLiteral("GET"), kProduto, resposta(200, "Sem Registro"));
        QStringList codigos;
        for (int i = 0; i < 12; ++i)
            codigos << codigoValido(QStringLiteral("7890000030%1").arg(i, 2, 10, QLatin1Char('0')));

        TExecucaoLote::Opcoes o;
        o.simultaneas = 2;
        TExecucaoLote ex(&fdm, loteDe(codigos), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        bool trocado = false;
        connect(&ex, &TExecucaoLote::resultado, &ex, [&] {
            if (!std::exchange(trocado, true))
                fdm.Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"),
                    QStringLiteral("outra@loja.com.br"));
        });
        ex.start();
        QVERIFY(fim.wait(30000));
        QVERIFY(trocado);
        QCOMPARE(ex.progresso().naoEncontrados, codigos.size());
        const QList<Request> pedidos = srv.requestsTo(kProduto);
        QCOMPARE(pedidos.size(), codigos.size());
        for (const Request &r : pedidos)
            QCOMPARE(r.segmentsAfter(kProduto).value(0), kEmail);
    }

    // A read of the e-mail that fails (the settings file damaged) fails its code with the
    // file's own message and is not kept: the next code reads the file again.
    void emailIlegivelLidoDeNovo()
    {
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        srv.setReply(QStringLiteral("GET"), kProduto, resposta(200, "Sem Registro"));
        const auto escreve = [&](const QByteArray &bytes) {
            QFile f(fdm.settingsFilePath());
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        };
        QVERIFY(escreve(QByteArray(4096, 'x')));

        TExecucaoLote::Opcoes o;
        o.simultaneas = 1;
        const QStringList codigos { codigoValido(QStringLiteral("789000004001")),
            codigoValido(QStringLiteral("789000004002")) };
        TExecucaoLote ex(&fdm, loteDe(codigos), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        connect(&ex, &TExecucaoLote::resultado, &ex, [&](int consulta) {
            if (consulta == 0) { // the file repaired before the next code is sent
                QVERIFY(QFile::remove(fdm.settingsFilePath()));
                fdm.Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), kEmail);
            }
        });
        ex.start();
        QVERIFY(fim.wait(30000));
        const TConsultaLote primeira = ex.lote().consultas().at(0);
        QCOMPARE(primeira.situacao, TSituacaoLote::Falha);
        QCOMPARE(primeira.erro(), QStringLiteral("O arquivo de configurações está danificado."));
        QCOMPARE(ex.lote().consultas().at(1).situacao, TSituacaoLote::NaoEncontrado);
        const QList<Request> pedidos = srv.requestsTo(kProduto);
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos.at(0).segmentsAfter(kProduto).value(0), kEmail);
    }

    // A server failing every request: the run pauses itself after the chosen number of
    // failures in a row and says why; resumed once the server answers, it ends.
    void servidorQueSoFalhaPausaARodada()
    {
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        srv.setReply(QStringLiteral("GET"), kProduto, resposta(500, "<html>erro</html>", "text/html"));
        QStringList codigos;
        for (int i = 0; i < 30; ++i)
            codigos << codigoValido(QStringLiteral("7890000030%1").arg(i, 2, 10, QLatin1Char('0')));

        TExecucaoLote::Opcoes o;
        o.simultaneas = 1;
        o.pausaInicialMs = 5;
        o.pausaMaximaMs = 20;
        o.falhasParaPausar = 8;
        TExecucaoLote ex(&fdm, loteDe(codigos), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        ex.start();
        QTRY_COMPARE_WITH_TIMEOUT(ex.estado(), TExecucaoLote::Pausado, 20000);
        QVERIFY(ex.motivoPausa().contains(QStringLiteral("8 tentativas seguidas")));
        QTRY_COMPARE(ex.progresso().emAndamento, 0);
        QCOMPARE(srv.requestsTo(kProduto).size(), 8);
        QCOMPARE(ex.progresso().falhas, 2); // each with its first attempt and 3 more
        QVERIFY(fim.isEmpty());

        srv.setReply(QStringLiteral("GET"), kProduto, resposta(200, "Sem Registro"));
        ex.retoma();
        QVERIFY(ex.motivoPausa().isEmpty());
        QVERIFY(fim.wait(30000));
        QCOMPARE(ex.estado(), TExecucaoLote::Concluido);
        QCOMPARE(ex.progresso().naoEncontrados, 28);
    }

    // A Retry-After in seconds holds the next attempt that long, within the chosen bound; a
    // date is not read.
    void retryAfter_data()
    {
        QTest::addColumn<QByteArray>("cabecalho");
        QTest::addColumn<int>("esperaMaximaMs");
        QTest::addColumn<int>("minimoMs");
        QTest::addColumn<int>("maximoMs");
        QTest::newRow("seconds honoured") << QByteArray("1") << 60000 << 950 << 5000;
        QTest::newRow("a day cut to the bound") << QByteArray("86400") << 400 << 380 << 5000;
        QTest::newRow("a date ignored") << QByteArray("Wed, 21 Oct 2037 07:28:00 GMT") << 60000 << 0 << 900;
    }
    void retryAfter()
    {
        QFETCH(QByteArray, cabecalho);
        QFETCH(int, esperaMaximaMs);
        QFETCH(int, minimoMs);
        QFETCH(int, maximoMs);
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        QElapsedTimer relogio;
        relogio.start();
        std::mutex m;
        QList<qint64> chegadas;
        srv.on(QStringLiteral("GET"), kProduto, [&](const Request &) {
            std::lock_guard l(m);
            chegadas.append(relogio.elapsed());
            if (chegadas.size() > 1)
                return resposta(200, "Sem Registro");
            Reply r = resposta(503, "ocupado");
            r.headers.append({ "Retry-After", cabecalho });
            return r;
        });
        TExecucaoLote::Opcoes o;
        o.pausaInicialMs = 10;
        o.esperaMaximaServidorMs = esperaMaximaMs;
        TExecucaoLote ex(&fdm, loteDe({ codigoValido(QStringLiteral("789000004000")) }), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        ex.start();
        QVERIFY(fim.wait(30000));
        QCOMPARE(ex.progresso().naoEncontrados, 1);
        std::lock_guard l(m);
        QCOMPARE(chegadas.size(), 2);
        const qint64 espera = chegadas.at(1) - chegadas.at(0);
        QVERIFY2(espera >= minimoMs && espera <= maximoMs, qPrintable(QString::number(espera)));
    }

    // The work file is read as data from outside: only an entry that reads as an answer
    // counts; anything else has the code asked again.
    void diarioSoContaRespostas_data()
    {
        QTest::addColumn<QByteArray>("entradas"); // lines, ' for "; $C is the code, $E the time
        QTest::addColumn<int>("situacao"); // TSituacaoLote kept; Pendente: none
        const QByteArray r = "'registro':{'produto':'ARROZ','barras':'$C','aliq_icms':18}";
        const int pendente = int(TSituacaoLote::Pendente);
        QTest::newRow("found") << "{'codigo':'$C','situacao':'encontrado'," + r + ",'em':'$E'}"
                               << int(TSituacaoLote::Encontrado);
        QTest::newRow("not found") << QByteArray("{'codigo':'$C','situacao':'nao_encontrado','em':'$E'}")
                                   << int(TSituacaoLote::NaoEncontrado);
        QTest::newRow("found without a record")
            << QByteArray("{'codigo':'$C','situacao':'encontrado','em':'$E'}") << pendente;
        QTest::newRow("a record that is a text")
            << QByteArray("{'codigo':'$C','situacao':'encontrado','registro':'ARROZ','em':'$E'}") << pendente;
        QTest::newRow("an empty record")
            << QByteArray("{'codigo':'$C','situacao':'encontrado','registro':{},'em':'$E'}") << pendente;
        QTest::newRow("a record of objects")
            << QByteArray("{'codigo':'$C','situacao':'encontrado','registro':{'produto':{}},'em':'$E'}")
            << pendente;
        QTest::newRow("not an object") << QByteArray("['$C','encontrado','$E']") << pendente;
        QTest::newRow("no code") << "{'situacao':'encontrado'," + r + ",'em':'$E'}" << pendente;
        QTest::newRow("an unknown situation")
            << "{'codigo':'$C','situacao':'achado'," + r + ",'em':'$E'}" << pendente;
        QTest::newRow("an answer, then a damaged entry") << "{'codigo':'$C','situacao':'encontrado'," + r
                + ",'em':'$E'}" + "\n" + "{'codigo':'$C','situacao':'encontrado','registro':[1],'em':'$E'}"
                                                         << pendente;
    }
    void diarioSoContaRespostas()
    {
        QFETCH(QByteArray, entradas);
        QFETCH(int, situacao);
        QTemporaryDir pasta;
        const QString codigo = codigoValido(QStringLiteral("789000005000"));
        TLote lote = loteDe({ codigo });
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        entradas.replace('\'', '"')
            .replace("$C", codigo.toLatin1())
            .replace("$E", agora.toString(Qt::ISODateWithMs).toLatin1());
        const TDiarioLote diario(TDiarioLote::caminhoPara(pasta.path(), lote));
        QFile f(diario.caminho());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"lote\":\"" + lote.identificador().toLatin1() + "\"}\n" + entradas + "\n");
        f.close();

        const TDiarioLote::Aplicadas a
            = TDiarioLote::aplica(lote, diario.carrega(lote.identificador(), agora));
        QCOMPARE(int(lote.consultas().at(0).situacao), situacao);
        QCOMPARE(a.respostas, situacao == int(TSituacaoLote::Pendente) ? 0 : 1);
        if (situacao == int(TSituacaoLote::Encontrado))
            QCOMPARE(lote.consultas().at(0).dados().produto, QStringLiteral("ARROZ"));
    }

    // A pause lets the requests on the way end and sends no other until resumed; a cancel
    // ends the run with the rest unasked.
    void pausaRetomaCancela()
    {
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        srv.setReply(QStringLiteral("GET"), kProduto, resposta(200, "Sem Registro", kTipoTexto, 30));
        QStringList codigos;
        for (int i = 0; i < 30; ++i)
            codigos << codigoValido(QStringLiteral("7890000010%1").arg(i, 2, 10, QLatin1Char('0')));

        TExecucaoLote ex(&fdm, loteDe(codigos), {});
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        QSignalSpy resultados(&ex, &TExecucaoLote::resultado);
        ex.start();
        QTRY_VERIFY(resultados.size() >= 4);
        ex.pausa();
        QCOMPARE(ex.estado(), TExecucaoLote::Pausado);
        QTRY_COMPARE(ex.progresso().emAndamento, 0);
        const qsizetype pedidos = srv.requestsTo(kProduto).size();
        QTest::qWait(300); // time is what is tested: the pause holds, no retry or timer resumes it
        QCOMPARE(srv.requestsTo(kProduto).size(), pedidos);
        QVERIFY(fim.isEmpty());

        ex.retoma();
        QTRY_VERIFY(resultados.size() >= pedidos + 4);
        ex.cancela();
        QCOMPARE(ex.estado(), TExecucaoLote::Cancelado);
        QVERIFY(fim.wait(5000) || fim.size() == 1);
        QVERIFY(esperaTarefas()); // the requests on the way have ended and their results arrived
        const TProgressoLote p = ex.progresso();
        QVERIFY(p.feitos < p.total);
        QCOMPARE(qsizetype(p.feitos), srv.requestsTo(kProduto).size());
        QCOMPARE(fim.size(), 1);
    }

    // 300 lines against the development server, stopped for 1.5 s after the 100th answer:
    // every line ends as it should, each valid code was answered once, invalid ones never sent.
    void trezentosCodigosComQueda()
    {
        const auto produtos = produtosDoServidor();
        QVERIFY(produtos.size() >= 260);
        QTemporaryDir dir;
        ServidorDev srv(dir.path());
        QVERIFY(srv.inicia());
        TFDM fdm;
        preparaFdm(fdm, dir.path(), srv.porta());

        const TListaLida lida = TLeitorLista::lerBytes(lista300(produtos));
        QCOMPARE(lida.itens.size(), 300);
        TExecucaoLote::Opcoes o;
        o.pausaInicialMs = 300;
        o.pastaDiario = dir.filePath(QStringLiteral("lotes"));
        TExecucaoLote ex(&fdm, TLote(lida, QStringLiteral("S000000")), o);
        QSignalSpy fim(&ex, &TExecucaoLote::terminou);
        int chegados = 0;
        bool caiu = false;
        QElapsedTimer queda;
        connect(&ex, &TExecucaoLote::resultado, this, [&] {
            if (++chegados == 100) {
                srv.para();
                caiu = true;
                queda.start();
                QTimer::singleShot(1500, this, [&] { QVERIFY(srv.inicia()); });
            }
        });
        QElapsedTimer t;
        t.start();
        ex.start();
        QVERIFY(fim.wait(120000));
        qInfo("300 lines (275 codes) in %lld ms, the server down for 1.5 s of it", t.elapsed());
        QVERIFY(caiu);

        const TLote &l = ex.lote();
        QCOMPARE(l.consultas().size(), 275);
        // The server logs a request after its answer is sent: stopping it lets every line in.
        srv.para();
        const QHash<QString, int> pedidos = srv.consultas();
        for (int i = 0; i < 300; ++i) {
            const TLinhaLote &linha = l.linhas().at(i);
            const TSituacaoLote s = l.situacao(i);
            if (i < 260) {
                QCOMPARE(s, TSituacaoLote::Encontrado);
                const TDadosProduto &d = l.consultas().at(linha.consulta).dados();
                QCOMPARE(d.barras, produtos.at(i).first);
                QCOMPARE(d.produto, produtos.at(i).second);
                QVERIFY(pedidos.value(produtos.at(i).first) <= 1);
            } else if (i < 275) {
                QCOMPARE(s, TSituacaoLote::NaoEncontrado);
                QVERIFY(pedidos.value(l.consultas().at(linha.consulta).codigo) <= 1);
            } else if (i < 290) {
                QCOMPARE(s, TSituacaoLote::Invalido);
                QVERIFY(!pedidos.contains(linha.item.codigo));
            } else {
                QVERIFY(linha.duplicada);
                QCOMPARE(s, TSituacaoLote::Encontrado);
                QCOMPARE(linha.consulta, l.linhas().at(20 * (i - 290)).consulta);
            }
        }
        // Each code answered once; a server stopped mid-answer may not log the requests it was
        // finishing (two at a time).
        QVERIFY2(pedidos.size() >= 273, qPrintable(QString::number(pedidos.size())));
        const TResumoLote r = l.resumo();
        QCOMPARE(r.comFalha, 0);
        QCOMPARE(r.encontradas, 270);
        // The work file holds every answer.
        QFile diario(ex.caminhoDiario());
        QVERIFY(diario.open(QIODevice::ReadOnly));
        QCOMPARE(diario.readAll().count('\n'), 1 + 275);
    }

    // The texts and the invoice-code rule the window and the command line share.
    void duracao_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("a part of a second counts whole") << qint64(1) << QStringLiteral("00:01");
        QTest::newRow("minutes") << qint64(68000) << QStringLiteral("01:08");
        QTest::newRow("just under an hour") << qint64(3599000) << QStringLiteral("59:59");
        QTest::newRow("hours") << qint64(3900000) << QStringLiteral("1 h 05 min");
    }
    void duracao()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, texto);
        QCOMPARE(TConsultaEmLote::duracao(ms), texto);
    }
    void notaValida_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("valida");
        QTest::newRow("outgoing") << QStringLiteral("S120101") << true;
        QTest::newRow("incoming") << QStringLiteral("E0100") << true;
        QTest::newRow("short") << QStringLiteral("S12010") << false;
        QTest::newRow("incoming too long") << QStringLiteral("E01000") << false;
        QTest::newRow("lower case") << QStringLiteral("s000000") << false;
        QTest::newRow("a provisional chain code") << QStringLiteral("S0") << false;
    }
    void notaValida()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, valida);
        QCOMPARE(TConsultaEmLote::notaValida(codigo), valida);
    }

    // The use-case: a newer check drops an older one; a work file's answers are offered with
    // their age when older than a day, taken in by the run, and the file is removed once every
    // code has its answer; a run with failures keeps it until it is discarded.
    void consultaEmLote()
    {
        ScriptedServer srv;
        TFDM fdm;
        preparaFdm(fdm, m_dir.path(), srv.port());
        const QString a = codigoValido(QStringLiteral("789000003001"));
        const QString b = codigoValido(QStringLiteral("789000003002"));
        const QString c = codigoValido(QStringLiteral("789000003003"));
        std::atomic<bool> falha { false };
        srv.on(QStringLiteral("GET"), kProduto, [&](const Request &) {
            return falha ? resposta(503, "<html>Service Unavailable</html>", "text/html")
                         : resposta(200, "Sem Registro");
        });
        const QString texto = QStringList { a, b, c }.join(u'\n');
        const QString pasta = m_dir.filePath(QStringLiteral("lotes-uso"));
        const TLote lote(TLeitorLista::lerTexto(texto), TConsultaEmLote::notaPadrao());
        const QString caminho = TDiarioLote::caminhoPara(pasta, lote);
        QVERIFY(QDir().mkpath(pasta));
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        const auto guardada = [](const QString &codigo, const char *situacao, const QDateTime &em) {
            return QStringLiteral(R"({"codigo":"%1","situacao":"%2","em":"%3"})")
                .arg(codigo, QLatin1String(situacao), em.toString(Qt::ISODateWithMs))
                .toUtf8();
        };
        QFile diario(caminho);
        QVERIFY(diario.open(QIODevice::WriteOnly));
        diario.write("{\"lote\":\"" + lote.identificador().toLatin1() + "\"}\n"
            + guardada(a, "nao_encontrado", agora.addDays(-2)) + "\n"
            + guardada(b, "nao_encontrado", agora.addSecs(-3600)) + "\n");
        diario.close();

        TConsultaEmLote consulta(&fdm);
        TExecucaoLote::Opcoes o;
        o.pastaDiario = pasta;
        o.novasTentativas = 0;
        consulta.setOpcoes(o);
        QSignalSpy verificada(&consulta, &TConsultaEmLote::verificada);
        QSignalSpy oferta(&consulta, &TConsultaEmLote::retomadaEncontrada);
        consulta.verificaTexto(a);
        consulta.verificaTexto(texto);
        QVERIFY(oferta.wait(10000));
        QCOMPARE(verificada.size(), 1);
        QCOMPARE(consulta.loteVerificado()->consultas().size(), 3);
        const auto retomada = oferta.first().first().value<TRetomadaLote>();
        QCOMPARE(retomada.respondidas, 2);
        QVERIFY2(TConsultaEmLote::avisoIdade(retomada.maisAntiga, agora)
                     .contains(agora.addDays(-2).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))),
            qPrintable(TConsultaEmLote::avisoIdade(retomada.maisAntiga, agora)));
        QVERIFY(!consulta.setNota(QStringLiteral("S12")));
        QCOMPARE(consulta.nota(), TConsultaEmLote::notaPadrao());

        QSignalSpy fim(&consulta, &TConsultaEmLote::terminou);
        consulta.inicia();
        QVERIFY(fim.wait(10000));
        QCOMPARE(consulta.retomada().respondidas, 2);
        QCOMPARE(srv.requestsTo(kProduto).size(), 1); // only the code the file did not keep
        QVERIFY(!QFile::exists(caminho));

        // The server fails: the run ends with a failure and its work file stays, until discarded.
        falha = true;
        consulta.verificaTexto(texto + QStringLiteral("\n"));
        QVERIFY(verificada.wait(10000));
        QTRY_VERIFY(!consulta.lendoDiario());
        QVERIFY(oferta.size() == 1); // nothing kept: no offer
        consulta.inicia();
        QVERIFY(fim.wait(10000));
        QCOMPARE(consulta.execucao()->progresso().falhas, 3);
        QVERIFY(QFile::exists(caminho));
        consulta.descartaDiario();
        QVERIFY(!QFile::exists(caminho));
    }

    // A run killed half way (SIGKILL) loses none of its answers: the next run of the same
    // list takes them from the work file and asks only the rest.
    void retomaDepoisDeMorto()
    {
        const auto produtos = produtosDoServidor();
        QTemporaryDir dir;
        ServidorDev srv(dir.path());
        QVERIFY(srv.inicia());
        QFile lista(dir.filePath(QStringLiteral("lista.csv")));
        QVERIFY(lista.open(QIODevice::WriteOnly));
        lista.write(lista300(produtos));
        lista.close();
        const QString pastaDiario = dir.filePath(QStringLiteral("lotes"));

        QProcess filho;
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--filho"), QString::number(srv.porta()), dir.path(), pastaDiario,
                lista.fileName() });
        QVERIFY(filho.waitForStarted());
        const auto linhasDoDiario = [&] {
            const QStringList f = QDir(pastaDiario).entryList({ QStringLiteral("*.jsonl") });
            if (f.isEmpty())
                return 0;
            QFile d(QDir(pastaDiario).filePath(f.first()));
            return d.open(QIODevice::ReadOnly) ? int(d.readAll().count('\n')) : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(linhasDoDiario() > 60, 60000);
        ::kill(pid_t(filho.processId()), SIGKILL);
        QVERIFY(filho.waitForFinished(5000));
        const int guardadas = linhasDoDiario() - 1;
        QVERIFY(guardadas < 275);

        // The next run goes through the use-case, as the window and the command line do: the
        // check tells what the work file keeps, the run takes it in and asks the rest.
        TFDM fdm;
        preparaFdm(fdm, dir.path(), srv.porta());
        TConsultaEmLote consulta(&fdm);
        TExecucaoLote::Opcoes o;
        o.pastaDiario = pastaDiario;
        consulta.setOpcoes(o);
        QSignalSpy oferta(&consulta, &TConsultaEmLote::retomadaEncontrada);
        consulta.verificaArquivo(lista.fileName());
        QVERIFY(oferta.wait(30000));
        const auto retomada = oferta.first().first().value<TRetomadaLote>();
        QCOMPARE(retomada.respondidas, guardadas);
        QVERIFY(TConsultaEmLote::avisoIdade(retomada.maisAntiga, QDateTime::currentDateTimeUtc()).isEmpty());
        QSignalSpy fim(&consulta, &TConsultaEmLote::terminou);
        consulta.inicia();
        QVERIFY(fim.wait(120000));
        const TExecucaoLote &ex = *consulta.execucao();
        QCOMPARE(ex.progresso().retomados, guardadas);
        QCOMPARE(ex.lote().resumo().comFalha, 0);
        QCOMPARE(ex.lote().resumo().pendentes, 0);
        QCOMPARE(ex.lote().resumo().encontradas, 270);
        // Every answer came: nothing is left to continue.
        QVERIFY(QDir(pastaDiario).entryList({ QStringLiteral("*.jsonl") }).isEmpty());
        // Asked twice at most: the requests on the way when the first run was killed. The
        // server logs a request after its answer is sent: stopping it lets every line in.
        srv.para();
        int duasVezes = 0;
        for (int n : srv.consultas())
            duasVezes += n > 1 ? 1 : 0;
        QVERIFY2(duasVezes <= 2, qPrintable(QString::number(duasVezes)));
        QCOMPARE(srv.consultas().size(), 275);
    }
};

// "--filho PORT DOCUMENTS JOURNAL LIST": the run that the resume test kills.
int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--filho") == 0) {
        QCoreApplication app(argc, argv);
        TFDM fdm;
        preparaFdm(fdm, QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]).toInt());
        TExecucaoLote::Opcoes o;
        o.pastaDiario = QString::fromLocal8Bit(argv[4]);
        TExecucaoLote ex(&fdm,
            TLote(TLeitorLista::lerArquivo(QString::fromLocal8Bit(argv[5])), QStringLiteral("S000000")), o);
        QObject::connect(&ex, &TExecucaoLote::terminou, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        ex.start();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TstCoreLoteExecucao t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_core_lote_execucao.moc"

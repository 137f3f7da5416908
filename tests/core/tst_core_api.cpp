/*
 * Tests the API client module (TFDM) and the HTTP layer beneath it (zn4::http) against local
 * servers. Before every test, init builds a fresh ScriptedServer and TFDM, gives the module a
 * temporary documents folder and a stored e-mail, and points the module at the server.
 * runOperation and outcome turn each named operation into one string, so the data-driven tests can
 * compare requests on the wire, answer rules, probe results and body decoding as plain rows. Other
 * tests bring their own servers: RawServer sends byte-exact broken answers, DripServer sends
 * answers slowly, and a KeepAlive ScriptedServer lets them check connection reuse. Background
 * lookups go through zn4::runTask.
 */
#include "ApiPaths.h"
#include "Avisos.h"
#include "DripServer.h"
#include "HttpClient.h"
#include "RawServer.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TFDM.h"
#include "Tasks.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// init stores this as the remembered e-mail, so it is the first path segment of the GET queries.
const QString kEmail = QStringLiteral("ana@loja.com.br");
// The Authorization value that pre-emptive and challenged requests are expected to carry: HTTP
// Basic, base64 of user:password.
const QByteArray kBasic = "Basic " + QByteArray("admin:tulipwren").toBase64();
// Compared word for word: the module's message when the API transfer fails.
const QString kApiError = QStringLiteral("Erro (API). Servidor não respondendo.");
// The module's message when the connectivity probe gets no answer at all.
const QString kNetError = QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet.");

// windowBits picks the zlib wrapper: 15 gives a zlib stream, -15 raw deflate, and 15 + 16 gzip.
// The buffer is sized by deflateBound plus slack, so that a single Z_FINISH call completes, and is
// then cut to total_out.
QByteArray compress(const QByteArray &data, int windowBits)
{
    z_stream zs {};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 64, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray gzip(const QByteArray &data)
{
    return compress(data, 15 + 16);
}

// The exact JSON that the "novo" operation in runOperation must POST: the quotes in the name are
// escaped, and every field left unset goes out as an empty string.
const QByteArray kNovoBody
    = "{\"email\":\"ana@loja.com.br\",\"usuario\":\"Ana \\\"Padaria\\\"\",\"licenca\":\"402\","
      "\"senha\":\"\",\"celular\":\"\",\"empresa\":\"\",\"ramo\":\"\",\"regime\":\"\",\"origem\":\"\","
      "\"cep\":\"\"}";

// An answer body that holds exactly one product record, so loading it yields a row count of 1.
const QByteArray kProdutoJson = QJsonDocument(QJsonArray { produtoJson() }).toJson(QJsonDocument::Compact);

// Runs one operation by name with fixed inputs and returns its text outcome: the body for
// the text operations, the row count for the table ones, "true"/"false" for the save,
// "nullopt" when nothing was done.
QString runOperation(TFDM &fdm, const QString &op)
{
    // The first two parts go into one path segment; the wire row for "versao" shows them joined
    // with " *** ".
    if (op == QLatin1String("versao")) {
        const auto r = fdm.WebConsultaVersao(
            { QStringLiteral("Versão(32): 1.10"), QStringLiteral("Windows(32): 10.0"), kEmail });
        return r ? *r : QStringLiteral("nullopt");
    }
    if (op == QLatin1String("login")) {
        // The password holds a space and a slash, so the encoding of a segment is exercised on the
        // wire.
        const auto r = fdm.Weblogin({ kEmail, QStringLiteral("a b/c") });
        return r ? *r : QStringLiteral("nullopt");
    }
    std::optional<TMemTable> t;
    if (op == QLatin1String("usuario"))
        t = fdm.WebConsultaUsuario();
    else if (op == QLatin1String("produtoB"))
        t = fdm.WebConsultaProduto(
            QStringLiteral("7891234567890"), QStringLiteral("S000000"), QStringLiteral("B"));
    else if (op == QLatin1String("produtoA"))
        t = fdm.WebConsultaProduto(
            QStringLiteral("7891234567890"), QStringLiteral("S110102"), QStringLiteral("A"));
    else if (op == QLatin1String("produtoEscaped"))
        t = fdm.WebConsultaProduto(
            QStringLiteral("12%2F34 São"), QStringLiteral("E0100"), QStringLiteral("B"));
    else if (op == QLatin1String("produtosH"))
        t = fdm.WebConsultaProdutos(
            QStringLiteral("2"), QStringLiteral("H"), QString(), QStringLiteral("S000000"));
    else if (op == QLatin1String("produtosP"))
        t = fdm.WebConsultaProdutos(QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("pão francês"),
            QStringLiteral("S000000"));
    else if (op == QLatin1String("novo")) {
        // Only the e-mail, the name (with quotes) and the licence are set; every other field stays
        // empty in kNovoBody.
        TUsuario u;
        u.EMAIL = kEmail;
        u.USUARIO = QStringLiteral("Ana \"Padaria\"");
        u.LICENCA = QStringLiteral("402");
        return fdm.WebNovoUsuario(u) ? QStringLiteral("true") : QStringLiteral("false");
    } else
        qFatal("unknown operation");
    // A table operation that returns nothing gives "nullopt", which tells "not done" apart from
    // "0" rows.
    return t ? QString::number(t->RecordCount()) : QStringLiteral("nullopt");
}

// Turns a ZnError into "error: " plus its message, so raised and returned outcomes share one
// string column; other exception types still propagate.
QString outcome(TFDM &fdm, const QString &op)
{
    try {
        return runOperation(fdm, op);
    } catch (const ZnError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

} // namespace

class TstCoreApi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<TFDM> m_fdm;

    // Leaves out the HEAD probe sent to "/", so a test can ask whether the operation itself
    // reached the API.
    QList<ScriptedServer::Request> apiRequests() const
    {
        return m_server->requestsTo(QStringLiteral("/api/"));
    }

private slots:
    void init()
    {
        falhaEmAviso();
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<ScriptedServer>();
        m_fdm = std::make_unique<TFDM>();
        m_fdm->setDocumentsFolder(m_dir.path());
        // The settings are wiped before the e-mail is stored, so no value left by an earlier test
        // can leak in.
        m_fdm->Apaga_TabConfig();
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), kEmail);
        // "ZN4" yields device code 402 (see deviceCode_data), which is why 402 appears as the
        // licence segment in every target.
        m_fdm->setDeviceIdentifier(QStringLiteral("ZN4"));
        // From here on, both the HEAD probe and the API requests reach m_server; wire() checks
        // that both arrive there.
        pointFdmAt(m_fdm.get(), *m_server);
    }

    void cleanup()
    {
        m_fdm.reset();
        m_server.reset();
    }

    // The rows show that encodeParam encodes a typed "%" as well, so "12%2F34" travels as text and
    // not as an escape, and that a whole "." or ".." segment is sent as %2E so the server will not
    // resolve it as a path step.
    void segmentEncoding_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("encoded");
        // "/", "?" and "#" stay inside their segment, and a "%" the user typed is text
        QTest::newRow("space and slash") << QStringLiteral("a b/c") << QStringLiteral("a%20b%2Fc");
        QTest::newRow("question mark and hash") << QStringLiteral("abc?d#e") << QStringLiteral("abc%3Fd%23e");
        // "%2F" typed by a user must come back as those three characters, so the "%" becomes %25.
        QTest::newRow("typed escape is text") << QStringLiteral("12%2F34") << QStringLiteral("12%252F34");
        QTest::newRow("typed lower-case escape")
            << QStringLiteral("ab%41x%2f") << QStringLiteral("ab%2541x%252f");
        // a whole segment "." or ".." would be a step in the path; inside a longer text a dot is plain
        QTest::newRow("dot segment") << QStringLiteral(".") << QStringLiteral("%2E");
        QTest::newRow("dot-dot segment") << QStringLiteral("..") << QStringLiteral("%2E%2E");
        // Only a segment made entirely of one or two dots is a path step; three dots pass
        // unchanged.
        QTest::newRow("dots inside text") << QStringLiteral("...") << QStringLiteral("...");
        QTest::newRow("dot-dot path") << QStringLiteral("../x") << QStringLiteral("..%2Fx");
        QTest::newRow("non-ascii as utf-8") << QStringLiteral("São") << QStringLiteral("S%C3%A3o");
        QTest::newRow("lone percent") << QStringLiteral("100%") << QStringLiteral("100%25");
        // "%" is encoded even when no valid hex pair follows it, so the server never has to guess.
        QTest::newRow("percent without hex") << QStringLiteral("%zz%4") << QStringLiteral("%25zz%254");
        QTest::newRow("reserved set")
            << QStringLiteral("*<>#\"{}|\\^[]`") << QStringLiteral("%2A%3C%3E%23%22%7B%7D%7C%5C%5E%5B%5D%60");
        // These characters are allowed in a path segment and are kept unencoded; "/", "?" and "#"
        // are not in this set.
        QTest::newRow("kept punctuation")
            << QStringLiteral(":&=+@(),;!$'-._~") << QStringLiteral(":&=+@(),;!$'-._~");
        QTest::newRow("controls") << QStringLiteral("a\tb\nc") << QStringLiteral("a%09b%0Ac");
        QTest::newRow("del and astral")
            << (QStringLiteral("\u007F") + QString::fromUtf8("😀")) << QStringLiteral("%7F%F0%9F%98%80");
        // An empty parameter stays empty, which lets a target end in "/" (see the empty-search
        // wire row).
        QTest::newRow("empty") << QString() << QString();
    }
    void segmentEncoding()
    {
        QFETCH(QString, param);
        QFETCH(QString, encoded);
        QCOMPARE(zn4::http::encodeParam(param), encoded);
    }

    void deviceCode_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint32>("code");
        // The rows fit a sum of each character's code times its 1-based position: "abc" gives 97×1
        // + 98×2 + 99×3 = 590, and "ZN4" gives 90 + 78×2 + 52×3 = 402.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("abc") << QStringLiteral("abc") << 590;
        QTest::newRow("ZN4") << QStringLiteral("ZN4") << 402;
        // 70,000 × 'z': 122 × n(n+1)/2 = 298,904,270,000, which wraps to 2,551,526,576 and
        // reads as a negative 32-bit value.
        QTest::newRow("wraps") << QString(70000, QLatin1Char('z')) << qint32(-1743440720);
    }
    // The free function and the module's own deviceCode must agree once the identifier is set.
    void deviceCode()
    {
        QFETCH(QString, id);
        QFETCH(qint32, code);
        QCOMPARE(Codigo_Aparelho(id), code);
        m_fdm->setDeviceIdentifier(id);
        QCOMPARE(m_fdm->deviceCode(), code);
    }

    // What each operation puts on the wire.
    void wire_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("params");
        // The joined version text keeps ":" and "(" as they are, while spaces become %20, "*"
        // becomes %2A and "ã" becomes its UTF-8 bytes.
        QTest::newRow("versao")
            << "versao"
            << "GET"
            << QByteArray("/api/trib/versao/Vers%C3%A3o(32):%201.10%20%2A%2A%2A%20Windows(32):%2010.0/"
                          "ana@loja.com.br")
            << QStringList { QStringLiteral("Versão(32): 1.10 *** Windows(32): 10.0"), kEmail };
        // The slash in the password becomes %2F, so the password stays one segment, followed by
        // the licence 402.
        QTest::newRow("login: a slash stays in the password")
            << "login"
            << "GET" << QByteArray("/api/trib/login/ana@loja.com.br/a%20b%2Fc/402")
            << QStringList { kEmail, QStringLiteral("a b/c"), QStringLiteral("402") };
        QTest::newRow("usuario") << "usuario"
                                 << "GET" << QByteArray("/api/trib/usuario/ana@loja.com.br/402")
                                 << QStringList { kEmail, QStringLiteral("402") };
        QTest::newRow("produto B") << "produtoB"
                                   << "GET"
                                   << QByteArray(
                                          "/api/trib/v1/produto/ana@loja.com.br/402/S000000/7891234567890")
                                   << QStringList { kEmail, QStringLiteral("402"), QStringLiteral("S000000"),
                                          QStringLiteral("7891234567890") };
        // With kind "A" the kind letter is put in front of the barcode; kind "B" sends the barcode
        // alone.
        QTest::newRow("produto A prefixes the kind")
            << "produtoA"
            << "GET" << QByteArray("/api/trib/v1/produto/ana@loja.com.br/402/S110102/A7891234567890")
            << QStringList { kEmail, QStringLiteral("402"), QStringLiteral("S110102"),
                   QStringLiteral("A7891234567890") };
        QTest::newRow("produto: a typed %2F is text")
            << "produtoEscaped"
            << "GET" << QByteArray("/api/trib/v1/produto/ana@loja.com.br/402/E0100/12%252F34%20S%C3%A3o")
            << QStringList { kEmail, QStringLiteral("402"), QStringLiteral("E0100"),
                   QStringLiteral("12%2F34 São") };
        // The empty search is still sent as the last segment, so the target ends with "/".
        QTest::newRow("produtos H, empty search")
            << "produtosH"
            << "GET" << QByteArray("/api/trib/produtos/ana@loja.com.br/402/2/H/")
            << QStringList { kEmail, QStringLiteral("402"), QStringLiteral("2"), QStringLiteral("H"),
                   QString() };
        QTest::newRow("produtos P")
            << "produtosP"
            << "GET" << QByteArray("/api/trib/produtos/ana@loja.com.br/402/1/P/p%C3%A3o%20franc%C3%AAs")
            << QStringList { kEmail, QStringLiteral("402"), QStringLiteral("1"), QStringLiteral("P"),
                   QStringLiteral("pão francês") };
        // The POST carries its data in the body; wire() checks it against kNovoBody.
        QTest::newRow("novo usuario") << "novo"
                                      << "POST" << QByteArray("/api/trib/usuario") << QStringList();
    }
    void wire()
    {
        QFETCH(QString, op);
        QFETCH(QString, method);
        QFETCH(QByteArray, target);
        QFETCH(QStringList, params);
        // "*" matches any method; every path under /api/ gets "Sem Registro", which every
        // operation accepts.
        m_server->setReply(QStringLiteral("*"), QStringLiteral("/api/"), resposta(200, "Sem Registro"));

        runOperation(*m_fdm, op);

        const auto all = m_server->requests();
        // Exactly two requests: the probe and the call itself, with no retry and no extra request.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).method, QStringLiteral("HEAD")); // the probe comes first
        QCOMPARE(all.at(0).path, QStringLiteral("/"));
        const ScriptedServer::Request &r = all.at(1);
        QCOMPARE(r.method, method);
        QCOMPARE(r.rawTarget, target);
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // No compression offered and no user agent of our own: the HTTP library's defaults.
        QVERIFY(!r.headers.contains("accept-encoding"));
        QVERIFY(!r.headers.contains("user-agent"));
        if (method == QLatin1String("GET")) {
            const QString resource = op == QLatin1String("versao") ? kVersao
                : op == QLatin1String("login")                     ? kLogin
                : op == QLatin1String("usuario")                   ? kUsuario
                : op.startsWith(QLatin1String("produtos"))         ? QStringLiteral("/api/trib/produtos")
                                                                   : QStringLiteral("/api/trib/v1/produto");
            // segmentsAfter decodes each segment once, so every parameter must come back exactly
            // as given, slashes included.
            QCOMPARE(r.segmentsAfter(resource), params);
            // GET queries send credentials without waiting for a challenge.
            QCOMPARE(r.header("Authorization"), kBasic); // pre-emptive
            QVERIFY(r.body.isEmpty());
        } else {
            // The POST starts without credentials; postAnswersTheChallenge covers the second
            // attempt.
            QVERIFY(r.header("Authorization").isEmpty()); // no credentials until asked
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
            QCOMPARE(r.body, kNovoBody);
        }
    }

    void usuarioWithoutStoredEmailSendsXyz()
    {
        // With the settings cleared there is no remembered e-mail for the queries to read.
        m_fdm->Apaga_TabConfig();
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, "Sem Registro"));
        QVERIFY(m_fdm->WebConsultaUsuario().has_value());
        // The account query puts the placeholder XYZ where the e-mail would be.
        QCOMPARE(apiRequests().at(0).rawTarget, QByteArray("/api/trib/usuario/XYZ/402"));
        // The product query sends an empty e-mail segment instead.
        QVERIFY(
            m_fdm->WebConsultaProduto(QStringLiteral("789"), QStringLiteral("S000000"), QStringLiteral("B")));
        // The empty e-mail segment shows up as two slashes in a row.
        QCOMPARE(apiRequests().at(1).rawTarget, QByteArray("/api/trib/v1/produto//402/S000000/789"));
    }

    // How an answer's body and status turn into a result or an error.
    void answerRules_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version text") << "versao" << 200 << QByteArray("1.11") << "1.11";
        // A 2xx body that starts with "erro", in any letter case, is raised as the error message.
        QTest::newRow("ERRO") << "versao" << 200 << QByteArray("ERRO(404) x") << "error: ERRO(404) x";
        QTest::newRow("erro lower case")
            << "versao" << 200 << QByteArray("erro qualquer") << "error: erro qualquer";
        QTest::newRow("Erro mixed, bare") << "versao" << 200 << QByteArray("eRrO") << "error: eRrO";
        // Three letters are not enough: "ERR" is an ordinary version text.
        QTest::newRow("ERR is not ERRO") << "versao" << 200 << QByteArray("ERR") << "ERR";
        // An empty body counts as an API failure, not as an empty version.
        QTest::newRow("empty body") << "versao" << 200 << QByteArray() << "error: " + kApiError;
        // A version comes only with a success status; an error page names none.
        QTest::newRow("version under 500") << "versao" << 500 << QByteArray("1.12") << "nullopt";
        QTest::newRow("version: 404 page")
            << "versao" << 404 << QByteArray("<html>Not Found</html>") << "nullopt";
        QTest::newRow("version: 401 page") << "versao" << 401 << QByteArray("Unauthorized") << "nullopt";
        QTest::newRow("version: 503 ERRO") << "versao" << 503 << QByteArray("ERRO(503) x") << "nullopt";
        QTest::newRow("version: 201") << "versao" << 201 << QByteArray("1.12") << "1.12";
        QTest::newRow("404 refusal raised")
            << "usuario" << 404 << QByteArray("ERRO(404) E-mail não cadastrado.")
            << "error: ERRO(404) E-mail não cadastrado.";
        // The login hands back its refusal text as its result, even under a 404, instead of
        // raising it.
        QTest::newRow("login keeps refusal")
            << "login" << 404 << QByteArray("ERRO(404) Senha Inválida.") << "ERRO(404) Senha Inválida.";
        QTest::newRow("login accepted")
            << "login" << 200 << QByteArray("ACESSO LIBERADO") << "ACESSO LIBERADO";
        QTest::newRow("login empty") << "login" << 200 << QByteArray() << "";
        // A login status of 500 or 401 is reported through a message named after the status, and
        // the HTML body is ignored.
        QTest::newRow("login, server failed") << "login" << 500 << QByteArray("<html>oops</html>")
                                              << "error: Erro API Login: erro interno do servidor (500)";
        QTest::newRow("login, program refused")
            << "login" << 401 << QByteArray("no")
            << "error: Erro API Login: acesso do programa não autorizado (401)";
        // Only the exact text "Sem Registro" means an empty table; a trailing space or a different
        // letter case makes the answer invalid.
        QTest::newRow("no record") << "produtoB" << 200 << QByteArray("Sem Registro") << "0";
        QTest::newRow("no record, trailing space") << "produtoB" << 200 << QByteArray("Sem Registro ")
                                                   << "error: Erro (API). Resposta inválida do servidor.";
        QTest::newRow("no record, other case") << "produtosH" << 200 << QByteArray("sem registro")
                                               << "error: Erro (API). Resposta inválida do servidor.";
        QTest::newRow("product loaded") << "produtoB" << 200 << kProdutoJson << "1";
        // For table operations the status is not checked: a JSON array under 404 still loads its
        // two rows.
        QTest::newRow("table from error status") << "produtosH" << 404 << QByteArray("[{},{}]") << "2";
        // A JSON object where a list is expected is rejected with its own message.
        QTest::newRow("not an array")
            << "usuario" << 200 << QByteArray(R"({"email":"x"})")
            << "error: Erro (API). Resposta inválida do servidor: lista JSON esperada.";
        // Bytes that are not valid UTF-8 inside a JSON string do not stop the record from loading.
        QTest::newRow("invalid utf-8 inside json")
            << "produtoB" << 200 << QByteArray("[{\"produto\":\"P\xc3O \xff\"}]") << "1";
        QTest::newRow("truncated json") << "produtoB" << 200 << QByteArray("[{\"ncm\":\"1006")
                                        << "error: Erro (API). Resposta inválida do servidor.";
        // 201 counts as an accepted save, just as 200 would.
        QTest::newRow("save accepted") << "novo" << 201 << QByteArray("Usuário gravado") << "true";
        QTest::newRow("save refused")
            << "novo" << 200 << QByteArray("ERRO(500) falha") << "error: ERRO(500) falha";
        // An empty answer to the save is an API failure, not a success.
        QTest::newRow("save empty") << "novo" << 200 << QByteArray() << "error: " + kApiError;
    }
    void answerRules()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_server->setReply(QStringLiteral("*"), QStringLiteral("/api/"), resposta(status, body));
        QCOMPARE(outcome(*m_fdm, op), expected);
    }

    // The queries read the remembered e-mail first: a settings file that cannot be read is
    // reported as such, not as a server that did not answer, and nothing is asked.
    void unreadableSettingsAreNamed_data()
    {
        QTest::addColumn<QString>("op");
        for (const char *op : { "usuario", "produtoB", "produtosH" })
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    // The settings are read before the probe, so an unreadable settings file keeps the module from
    // asking the API at all.
    void unreadableSettingsAreNamed()
    {
        QFETCH(QString, op);
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, kProdutoJson));
        // A plain file created in the temporary folder takes the place of the documents folder.
        QFile arquivo(m_dir.filePath(QStringLiteral("nao-e-pasta")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        m_fdm->setDocumentsFolder(arquivo.fileName()); // the documents "folder" is a file
        const QString out = outcome(*m_fdm, op);
        // The folder is restored before the checks, since a failing QVERIFY returns from the test
        // at once.
        m_fdm->setDocumentsFolder(m_dir.path());
        QVERIFY2(out.startsWith(QStringLiteral("error: Não foi possível abrir o arquivo de configurações.")),
            qPrintable(out));
        // apiRequests leaves the probe out, so this shows only that no API query was sent.
        QVERIFY(apiRequests().isEmpty());
    }

    void failedQueryLeavesTablesEmpty()
    {
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, kProdutoJson));
        // A successful load first puts one row in tmpProdutosCons, so emptying it later can be
        // seen.
        QVERIFY(
            m_fdm->WebConsultaProduto(QStringLiteral("789"), QStringLiteral("S000000"), QStringLiteral("B")));
        QCOMPARE(m_fdm->tmpProdutosCons().RecordCount(), 1);
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"),
            resposta(200, "ERRO(404) Produto não encontrado"));
        QCOMPARE(outcome(*m_fdm, QStringLiteral("produtoB")),
            QStringLiteral("error: ERRO(404) Produto não encontrado"));
        const TMemTable t = m_fdm->tmpProdutosCons();
        // After the refusal the table is still open, but its rows from the earlier load are gone.
        QVERIFY(t.Active());
        QVERIFY(t.IsEmpty());
    }

    void catalogueGoesToItsGroup()
    {
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, kProdutoJson));
        // Group letter "H" loads tmpHortiCons and leaves the butcher and bakery tables untouched.
        QVERIFY(m_fdm->WebConsultaProdutos(QStringLiteral("1"), QStringLiteral("H"), QString(), QString()));
        QCOMPARE(m_fdm->tmpHortiCons().RecordCount(), 1);
        QVERIFY(m_fdm->tmpAcougueCons().IsEmpty());
        QVERIFY(m_fdm->tmpPadariaCons().IsEmpty());
        QCOMPARE(m_fdm->tmpHortiCons().value(0, QStringLiteral("produto")).toString(),
            QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));
        // Another letter goes through the same rules but touches no table.
        const auto other
            = m_fdm->WebConsultaProdutos(QStringLiteral("1"), QStringLiteral("X"), QString(), QString());
        QVERIFY(other.has_value());
        QCOMPARE(other->RecordCount(), 1);
        QCOMPARE(m_fdm->tmpHortiCons().RecordCount(), 1);
        QVERIFY(m_fdm->tmpAcougueCons().IsEmpty());
    }

    void partialLoadKeepsEarlierRows()
    {
        // The second record has a non-numeric aliq_icms, so loading fails part way, and the error
        // names the field.
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"),
            resposta(200, R"([{"produto":"A","aliq_icms":3},{"produto":"B","aliq_icms":"três"}])"));
        const QString out = outcome(*m_fdm, QStringLiteral("produtosH"));
        QVERIFY2(out.startsWith(QLatin1String("error: ")) && out.contains(QLatin1String("aliq_icms")),
            qPrintable(out));
        const TMemTable t = m_fdm->tmpHortiCons();
        // The row loaded before the bad record stays in the table.
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.value(0, QStringLiteral("produto")).toString(), QStringLiteral("A"));
    }

    // The account and product queries keep the first record, the one the screens show; a
    // catalogue page keeps at most its cap of rows. What is dropped is not read.
    void longAnswersKeepWhatIsShown_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("kept");
        QTest::newRow("account") << QStringLiteral("usuario") << 1;
        QTest::newRow("product") << QStringLiteral("produtoB") << 1;
        QTest::newRow("catalogue") << QStringLiteral("produtosH") << int(TFDM::kMaxLinhasCatalogo);
    }
    void longAnswersKeepWhatIsShown()
    {
        QFETCH(QString, op);
        QFETCH(int, kept);
        // Builds 2000 good records, with a string aparelho at index 1500 and a final record whose
        // produto is a boolean. Getting exactly kept rows back, with no error, shows that reading
        // stopped before those records.
        QByteArray json = "[";
        for (int i = 0; i < 2000; ++i)
            json += "{\"email\":\"e" + QByteArray::number(i) + "\",\"produto\":\"P" + QByteArray::number(i)
                + "\",\"aparelho\":" + (i == 1500 ? "\"x\"" : "7") + "},";
        json += "{\"produto\":true}]"; // beyond any cap: never read
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, json));
        QCOMPARE(outcome(*m_fdm, op), QString::number(kept));
        const TMemTable t = op == QLatin1String("usuario") ? m_fdm->tmpUsuario()
            : op == QLatin1String("produtoB")              ? m_fdm->tmpProdutosCons()
                                                           : m_fdm->tmpHortiCons();
        QCOMPARE(t.RecordCount(), kept);
        const QString campo
            = op == QLatin1String("usuario") ? QStringLiteral("email") : QStringLiteral("produto");
        // The last kept row holds index kept - 1, so the rows are kept in order from the start of
        // the answer.
        QCOMPARE(t.value(kept - 1, campo).toString(),
            (op == QLatin1String("usuario") ? QStringLiteral("e") : QStringLiteral("P"))
                + QString::number(kept - 1));
    }

    // The connectivity probe: ok goes on, 400+ does nothing at all, no answer raises.
    void probe_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("probeStatus");
        QTest::addColumn<QString>("expected");
        const QStringList ops
            = { QStringLiteral("versao"), QStringLiteral("login"), QStringLiteral("usuario"),
                  QStringLiteral("produtoB"), QStringLiteral("produtosH"), QStringLiteral("novo") };
        for (const QString &op : ops) {
            const QString none
                = op == QLatin1String("novo") ? QStringLiteral("false") : QStringLiteral("nullopt");
            // A probe that answers 404 or 500 stops the operation quietly: nullopt, or false for
            // the save.
            QTest::newRow(qPrintable(op + QStringLiteral(" 404"))) << op << 404 << none;
            QTest::newRow(qPrintable(op + QStringLiteral(" 500"))) << op << 500 << none;
            // A probe server that closes at once raises the network message, not the API one.
            QTest::newRow(qPrintable(op + QStringLiteral(" unreachable")))
                << op << 0 << (QStringLiteral("error: ") + kNetError);
        }
        // A redirect of the probe is followed, and a 204 counts as an answer that lets the
        // operation go on.
        QTest::newRow("redirected probe") << "versao" << 301 << "1.11";
        QTest::newRow("probe 204") << "versao" << 204 << "1.11";
    }
    void probe()
    {
        QFETCH(QString, op);
        QFETCH(int, probeStatus);
        QFETCH(QString, expected);
        // Earlier results must survive a probe that stops the operation.
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, kProdutoJson));
        // Fills the product and catalogue tables first, so the checks below can see whether a
        // stopped operation cleared them.
        QVERIFY(m_fdm->WebConsultaProduto(QString(), QString(), QStringLiteral("B")));
        QVERIFY(m_fdm->WebConsultaProdutos(QStringLiteral("1"), QStringLiteral("H"), QString(), QString()));
        // Every later API answer is "1.11" for both GET and POST, and the request log is cleared
        // so only the operation under test is counted.
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, "1.11"));
        m_server->setReply(QStringLiteral("POST"), QStringLiteral("/api/"), resposta(200, "1.11"));
        m_server->clearRequests();

        if (probeStatus == 0) {
            // Only the probe URL moves to the closing server; the API itself stays at m_server.
            RawServer closed(""); // answers nothing: the connection is closed at once
            m_fdm->setProbeUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port()));
            QCOMPARE(outcome(*m_fdm, op), expected);
        } else if (probeStatus == 301) {
            Reply moved = resposta(301, "");
            moved.headers = { { "Location", "/movido" } };
            // The probe at "/" is sent on to /movido, which answers 200.
            m_server->setReply(QStringLiteral("HEAD"), QStringLiteral("/"), moved);
            m_server->setReply(QStringLiteral("HEAD"), QStringLiteral("/movido"), resposta(200, ""));
            QCOMPARE(outcome(*m_fdm, op), expected);
        } else {
            m_server->setProbeStatus(probeStatus);
            QCOMPARE(outcome(*m_fdm, op), expected);
        }
        // Each outcome that stops the operation must send no API request and leave both tables
        // with their one row.
        if (expected.startsWith(QLatin1String("error")) || expected == QLatin1String("nullopt")
            || expected == QLatin1String("false")) {
            QVERIFY(apiRequests().isEmpty());
            QCOMPARE(m_fdm->tmpProdutosCons().RecordCount(), 1);
            QCOMPARE(m_fdm->tmpHortiCons().RecordCount(), 1);
        }
    }

    // Content encodings and charsets of the answer body.
    void bodyDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("expected");
        const QByteArray utf8 = QStringLiteral("Versão 1.11 – ação").toUtf8();
        // Content-Encoding selects the decompression, and the charset in Content-Type is applied
        // after it (see the "gzip latin1" row).
        QTest::newRow("gzip") << gzip(utf8) << QByteArray("text/plain; charset=utf-8") << QByteArray("gzip")
                              << QStringLiteral("Versão 1.11 – ação");
        QTest::newRow("deflate (zlib)") << compress(utf8, 15) << QByteArray("text/plain")
                                        << QByteArray("deflate") << QStringLiteral("Versão 1.11 – ação");
        // "Deflate" in mixed case is accepted, and deflate takes both raw and zlib-wrapped
        // streams.
        QTest::newRow("deflate (raw)") << compress(utf8, -15) << QByteArray("text/plain")
                                       << QByteArray("Deflate") << QStringLiteral("Versão 1.11 – ação");
        QTest::newRow("identity") << utf8 << QByteArray("text/plain") << QByteArray("identity")
                                  << QStringLiteral("Versão 1.11 – ação");
        // An encoding the client cannot decode fails the transfer instead of handing over
        // compressed bytes.
        QTest::newRow("unknown encoding")
            << utf8 << QByteArray("text/plain") << QByteArray("br") << kApiError;
        // The gzip magic and method bytes followed by garbage: the header looks valid, the stream
        // does not.
        QTest::newRow("corrupt gzip") << QByteArray("\x1f\x8b\x08\x00garbage", 12) << QByteArray("text/plain")
                                      << QByteArray("gzip") << kApiError;
        QTest::newRow("truncated gzip")
            << gzip(utf8).left(12) << QByteArray("text/plain") << QByteArray("gzip") << kApiError;
        QTest::newRow("iso-8859-1") << QByteArray("Vers\xe3o \xe7", 8)
                                    << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray()
                                    << QStringLiteral("Versão ç");
        // A quoted charset value and the "latin1" alias are both understood.
        QTest::newRow("quoted latin1")
            << QByteArray("S\xe3o", 3) << QByteArray("text/plain;charset=\"latin1\"") << QByteArray()
            << QStringLiteral("São");
        // windows-1252 is not treated as ISO-8859-1: 0x80 becomes the euro sign and 0x93/0x94
        // become curly quotes.
        QTest::newRow("windows-1252")
            << QByteArray("\x80 5,00 \x93ok\x94", 11) << QByteArray("text/plain; charset=windows-1252")
            << QByteArray() << QStringLiteral("€ 5,00 “ok”");
        QTest::newRow("no charset is utf-8")
            << utf8 << QByteArray("application/json") << QByteArray() << QStringLiteral("Versão 1.11 – ação");
        // With no charset the body is read as UTF-8, and each invalid byte becomes U+FFFD.
        QTest::newRow("invalid utf-8 replaced") << QByteArray("ok\xff\xfe!", 5) << QByteArray("text/plain")
                                                << QByteArray() << QStringLiteral("ok\uFFFD\uFFFD!");
        QTest::newRow("gzip latin1") << gzip(QByteArray("p\xe3o", 3))
                                     << QByteArray("text/plain; charset=iso-8859-1") << QByteArray("gzip")
                                     << QStringLiteral("pão");
    }
    void bodyDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, expected);
        Reply reply = resposta(200, body, contentType);
        // The header is sent only when the row names an encoding, so the empty rows carry no
        // Content-Encoding at all.
        if (!encoding.isEmpty())
            reply.headers = { { "Content-Encoding", encoding } };
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), reply);
        try {
            // The login returns the decoded body as its result; failures are thrown and compared
            // by their bare message, which is why these rows have no "error: " prefix.
            QCOMPARE(m_fdm->Weblogin({ kEmail, QStringLiteral("x") }).value_or(QStringLiteral("nullopt")),
                expected);
        } catch (const ZnError &e) {
            QCOMPARE(e.message(), expected);
        }
    }

    // Bodies over 16 MiB, raw or once inflated, are refused instead of filling memory.
    void oversizedBodies_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("raw") << false;
        QTest::newRow("gzip bomb") << true;
    }
    void oversizedBodies()
    {
        QFETCH(bool, compressed);
        // 17 MiB of one byte: over the 16 MiB cap when sent raw, yet gzip shrinks it to a small
        // body, so only the size after inflating can trip the cap.
        const QByteArray big(17 * 1024 * 1024, 'a');
        Reply reply = resposta(200, compressed ? gzip(big) : big);
        if (compressed)
            reply.headers = { { "Content-Encoding", "gzip" } };
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), reply);
        QCOMPARE(outcome(*m_fdm, QStringLiteral("login")), QStringLiteral("error: ") + kApiError);
    }

    void receiveTimeout()
    {
        // The 300 ms receive time-out is far shorter than the 1500 ms the reply waits before
        // answering.
        m_fdm->setReceiveTimeoutMs(300);
        Reply slow = resposta(200, "1.11");
        slow.delayMs = 1500;
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), slow);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(outcome(*m_fdm, QStringLiteral("versao")), QStringLiteral("error: ") + kApiError);
        const qint64 waited = clock.elapsed();
        qInfo("gave up after %lld ms", waited);
        // Ending before 1400 ms shows the client gave up on its own and did not wait for the late
        // answer.
        QVERIFY2(waited >= 300 && waited < 1400, qPrintable(QString::number(waited)));
        // A fast answer within the shortened time-out still arrives.
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, "1.11"));
        QCOMPARE(outcome(*m_fdm, QStringLiteral("versao")), QStringLiteral("1.11"));
    }

    void redirects()
    {
        Reply moved = resposta(302, "");
        moved.headers = { { "Location", "/novo/lugar" } };
        // A 302 away from the version path to /novo/lugar, which the /novo/ reply answers.
        m_server->setReply(QStringLiteral("GET"), kVersao, moved);
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/novo/"), resposta(200, "1.11"));
        QCOMPARE(outcome(*m_fdm, QStringLiteral("versao")), QStringLiteral("1.11"));
        const auto after = m_server->requestsTo(QStringLiteral("/novo/"));
        QCOMPARE(after.size(), 1);
        // The redirect stays on the same host, so the Basic credentials go along.
        QCOMPARE(after.at(0).header("Authorization"), kBasic); // same host keeps the credentials

        // A redirect loop ends as a server failure, not a hang.
        Reply loop = resposta(302, "");
        // The target lies under kLogin itself, so every hop gets the same redirect until the
        // client's limit ends it.
        loop.headers = { { "Location", "/api/trib/login/x" } };
        m_server->setReply(QStringLiteral("GET"), kLogin, loop);
        QCOMPARE(outcome(*m_fdm, QStringLiteral("login")), QStringLiteral("error: ") + kApiError);
    }

    void postAnswersTheChallenge()
    {
        // Asks for Basic credentials with a 401 and WWW-Authenticate until the request carries the
        // expected header.
        m_server->on(QStringLiteral("POST"), kUsuario, [](const ScriptedServer::Request &r) {
            if (r.header("Authorization") != kBasic) {
                Reply challenge = resposta(401, "ERRO(401) Não autorizado");
                challenge.headers = { { "WWW-Authenticate", "Basic realm=\"zn4\"" } };
                return challenge;
            }
            return resposta(200, "Usuário gravado");
        });
        QCOMPARE(outcome(*m_fdm, QStringLiteral("novo")), QStringLiteral("true"));
        const auto posts = apiRequests();
        // Two POSTs in all: the first without credentials, the second with them and with the same
        // body.
        QCOMPARE(posts.size(), 2);
        QVERIFY(posts.at(0).header("Authorization").isEmpty());
        QCOMPARE(posts.at(1).header("Authorization"), kBasic);
        QCOMPARE(posts.at(1).body, posts.at(0).body);

        // Wrong credentials: the second refusal is the answer.
        m_server->setReply(QStringLiteral("POST"), kUsuario, resposta(401, "ERRO(401) Não autorizado"));
        QCOMPARE(outcome(*m_fdm, QStringLiteral("novo")), QStringLiteral("error: ERRO(401) Não autorizado"));
    }

    // Answers that break off after an error status line carry the operation's prefix and the
    // reason phrase, never a phrase that claims success; one that breaks off after a success
    // status line is a failed transfer, as are answers that are not HTTP at all.
    void brokenAnswers_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        // Content-Length promises 100 bytes but only 5 arrive before the connection closes.
        const QByteArray truncated
            = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nshort";
        QTest::newRow("versao truncated") << "versao" << truncated << "error: " + kApiError;
        QTest::newRow("login truncated") << "login" << truncated << "error: " + kApiError;
        QTest::newRow("usuario truncated") << "usuario" << truncated << "error: " + kApiError;
        QTest::newRow("produto truncated") << "produtoB" << truncated << "error: " + kApiError;
        QTest::newRow("catalogue truncated") << "produtosH" << truncated << "error: " + kApiError;
        QTest::newRow("save truncated") << "novo" << truncated << "error: " + kApiError;
        QTest::newRow("201 truncated")
            << "produtoB" << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 50\r\n\r\n[{")
            << "error: " + kApiError;
        // The message follows the status code 500, not the reason phrase "OK".
        QTest::newRow("500 claiming OK")
            << "login" << QByteArray("HTTP/1.1 500 OK\r\nContent-Length: 50\r\n\r\nx")
            << "error: Erro API Login: erro interno do servidor (500)";
        QTest::newRow("404 truncated")
            << "usuario" << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 50\r\n\r\nERRO")
            << "error: endereço não encontrado (404)";
        // "zz" is not a valid chunk size; the 502 status still yields the version operation's
        // message for that status.
        QTest::newRow("bad chunking")
            << "versao" << QByteArray("HTTP/1.1 502 Bad Gateway\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
            << "error: Erro API Versão: resposta inválida de outro servidor no caminho (502)";
        // Bytes that are not an HTTP status line, and a connection closed with nothing sent, both
        // count as a failed transfer.
        QTest::newRow("not http") << "versao" << QByteArray("hello there\r\n\r\n") << "error: " + kApiError;
        QTest::newRow("closed at once") << "produtoB" << QByteArray() << "error: " + kApiError;
    }
    void brokenAnswers()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        RawServer api(raw);
        // Only the API moves to the raw server; the probe still goes to m_server, so each row
        // reaches the broken answer.
        m_fdm->setServidor(QStringLiteral("127.0.0.1"), api.port());
        QCOMPARE(outcome(*m_fdm, op), expected);
        // The raw server counts a connection once it has sent its bytes; the client may be done first.
        QTRY_VERIFY(api.connections() >= 1);
    }

    void serverDown()
    {
        quint16 unused = 0;
        {
            // The port was bound and then freed when the server went out of scope, so nothing is
            // expected to listen on it.
            RawServer gone("");
            unused = quint16(gone.port());
        }
        m_fdm->setServidor(QStringLiteral("127.0.0.1"), unused);
        // The probe to m_server succeeds, so a refused API connection is reported as an API
        // failure, not a network one.
        QCOMPARE(outcome(*m_fdm, QStringLiteral("produtosH")), QStringLiteral("error: ") + kApiError);
    }

    void downloadBytes()
    {
        const QByteArray png("\x89PNG\r\n\x1a\n-fake-picture-", 22);
        m_server->setReply(
            QStringLiteral("GET"), QStringLiteral("/imagens/"), resposta(200, png, "image/png"));
        // imageBaseUrl points at m_server's /imagens/ path; the bytes come back as they are, with
        // no charset decoding.
        QCOMPARE(m_fdm->DownloadBytes(m_fdm->imageBaseUrl() + QStringLiteral("JPG/7891234567890.jpg")), png);
        QCOMPARE(m_server->requestsTo(QStringLiteral("/imagens/")).at(0).rawTarget,
            QByteArray("/imagens/JPG/7891234567890.jpg"));

        Reply moved = resposta(302, "");
        moved.headers = { { "Location", "/imagens/outra.png" } };
        // Downloads follow redirects too: /imagens/velha.png is sent on to /imagens/outra.png.
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/imagens/velha"), moved);
        QCOMPARE(m_fdm->DownloadBytes(m_server->baseUrl() + QStringLiteral("/imagens/velha.png")), png);
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("url");
        // A 404, an empty URL, a file: URL and an unparseable URL all raise ZnError instead of
        // returning bytes.
        QTest::newRow("404") << QStringLiteral("/imagens/nada.png");
        QTest::newRow("empty") << QString();
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("not a url") << QStringLiteral("::::");
    }
    void downloadFailures()
    {
        QFETCH(QString, url);
        m_server->setReply(
            QStringLiteral("GET"), QStringLiteral("/imagens/nada"), resposta(404, "not found"));
        // Only the relative row gets the server's base; the other rows are used as they stand.
        if (url.startsWith(QLatin1Char('/')))
            url = m_server->baseUrl() + url;
        QVERIFY_THROWS_EXCEPTION(ZnError, m_fdm->DownloadBytes(url));
    }

    // Two windows querying at once: each gets its own answer, nothing is shared.
    void concurrentQueries()
    {
        m_server->on(QStringLiteral("GET"), QStringLiteral("/api/trib/v1/produto"),
            [](const ScriptedServer::Request &r) {
                // The handler echoes the last path segment as the barcode, so each answer can be
                // matched to its request.
                const QString code = r.segments.last();
                return resposta(
                    200, QStringLiteral(R"([{"barras":"%1","aliq_icms":"18.5"}])").arg(code).toUtf8());
            });
        std::atomic<int> mismatches { 0 };
        auto worker = [&](const QString &prefix) {
            for (int i = 0; i < 20; ++i) {
                const QString code = prefix + QString::number(i);
                const auto t
                    = m_fdm->WebConsultaProduto(code, QStringLiteral("S000000"), QStringLiteral("B"));
                // A wrong barcode would mean one thread received the answer meant for the other.
                if (!t || t->value(0, QStringLiteral("barras")).toString() != code)
                    ++mismatches;
            }
        };
        std::thread a(worker, QStringLiteral("111"));
        std::thread b(worker, QStringLiteral("222"));
        a.join();
        b.join();
        QCOMPARE(mismatches.load(), 0);
        // 2 threads × 20 lookups: every lookup sent exactly one API request.
        QCOMPARE(apiRequests().size(), 40);
    }

    // Consecutive requests of a thread go over one connection. When the server closes it (after
    // its 20th request, or after a second without one) the next request opens another and is
    // answered all the same.
    void connectionsAreReused()
    {
        // A server that keeps connections open, so reuse can be seen through the client's port
        // numbers.
        m_server = std::make_unique<ScriptedServer>(ScriptedServer::Connections::KeepAlive);
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/eco"), resposta(200, "ok"));
        // Calls the HTTP layer directly, with no probe and no module.
        const auto pede = [this] {
            zn4::http::Request r;
            r.url = m_server->baseUrl() + QStringLiteral("/eco");
            return zn4::http::perform(r);
        };
        // Each distinct client port is one connection.
        const auto conexoes = [this] {
            QSet<int> portas;
            for (const ScriptedServer::Request &r : m_server->requests())
                portas.insert(r.clientPort);
            return portas.size();
        };
        for (int i = 0; i < 45; ++i)
            QCOMPARE(pede().body, QByteArray("ok"));
        // With the server closing a connection after 20 requests, 45 requests take 20 + 20 + 5 = 3
        // connections.
        QCOMPARE(conexoes(), 3);
        // 1.5 s without a request is longer than the server's one-second idle limit.
        QTest::qSleep(1500); // the server drops the idle connection meanwhile
        QCOMPARE(pede().body, QByteArray("ok"));
        QCOMPARE(conexoes(), 4);
    }

    // The connection is kept, its requests' options are not: credentials, extra headers, the
    // body cap, the deadline, the redirect limit and the method end with their request.
    void optionsEndWithTheirRequest()
    {
        using zn4::http::perform;
        using zn4::http::TransportError;
        m_server = std::make_unique<ScriptedServer>(ScriptedServer::Connections::KeepAlive);
        m_server->setReply(QStringLiteral("*"), QStringLiteral("/eco"), resposta(200, "ok"));
        m_server->setReply(
            QStringLiteral("GET"), QStringLiteral("/lento"), resposta(200, "devagar", kTipoTexto, 500));
        Reply moved = resposta(302, "");
        moved.headers = { { "Location", "/eco" } };
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/movido"), moved);
        const auto pedido = [this](const char *caminho) {
            zn4::http::Request r;
            r.url = m_server->baseUrl() + QLatin1String(caminho);
            return r;
        };
        const auto ultimo = [this] { return m_server->requests().constLast(); };

        zn4::http::Request comSenha = pedido("/eco");
        comSenha.basicAuth = true;
        comSenha.user = "admin";
        comSenha.password = "tulipwren";
        // Credentials and an extra header are set on this request only; the next plain request
        // must carry neither.
        comSenha.headers = { "X-Loja: 12" };
        perform(comSenha);
        QCOMPARE(ultimo().header("Authorization"), kBasic);
        QCOMPARE(ultimo().header("X-Loja"), QByteArray("12"));
        perform(pedido("/eco"));
        // The plain request goes out on the same connection, matching the first request's client
        // port.
        QCOMPARE(ultimo().clientPort, m_server->requests().constFirst().clientPort); // one connection
        QVERIFY(ultimo().header("Authorization").isEmpty());
        QVERIFY(ultimo().header("X-Loja").isEmpty());

        zn4::http::Request pequeno = pedido("/eco");
        // A one-byte cap is below the two-byte body, so the transfer fails; the next request's cap
        // is back to its default.
        pequeno.maxBodyBytes = 1;
        QVERIFY_THROWS_EXCEPTION(TransportError, perform(pequeno));
        QCOMPARE(perform(pedido("/eco")).body, QByteArray("ok"));

        zn4::http::Request apressado = pedido("/lento");
        // A 100 ms total deadline on the slow path fails, and the next request on that path, with
        // no deadline of its own, gets the body.
        apressado.totalTimeoutMs = 100;
        QVERIFY_THROWS_EXCEPTION(TransportError, perform(apressado));
        QCOMPARE(perform(pedido("/lento")).body, QByteArray("devagar"));

        zn4::http::Request semRedirecionar = pedido("/movido");
        // With no redirects allowed, the 302 itself is returned; the next request follows it
        // again.
        semRedirecionar.maxRedirects = 0;
        QCOMPARE(perform(semRedirecionar).status, 302);
        QCOMPARE(perform(pedido("/movido")).body, QByteArray("ok"));

        zn4::http::Request post = pedido("/eco");
        post.method = zn4::http::Request::Post;
        post.body = "abc";
        perform(post);
        zn4::http::Request head = pedido("/eco");
        head.method = zn4::http::Request::Head;
        QVERIFY(perform(head).body.isEmpty());
        QCOMPARE(perform(pedido("/eco")).body, QByteArray("ok"));
        // After a POST with a body and a HEAD, a plain request goes out as GET and with no body.
        QCOMPARE(ultimo().method, QStringLiteral("GET"));
        QVERIFY(ultimo().body.isEmpty());
    }

    // A thread's handle and its connection go with the thread.
    void threadEndClosesItsConnection()
    {
        m_server = std::make_unique<ScriptedServer>(ScriptedServer::Connections::KeepAlive);
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/eco"), resposta(200, "ok"));
        // Counts this process's open file descriptors, as listed under /proc/self/fd.
        const auto descritores = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        const qsizetype antes = descritores();
        QByteArray corpo;
        // The request runs in its own thread, which ends with the join below.
        std::thread worker([&] {
            zn4::http::Request r;
            r.url = m_server->baseUrl() + QStringLiteral("/eco");
            corpo = zn4::http::perform(r).body;
        });
        worker.join();
        QCOMPARE(corpo, QByteArray("ok"));
        // The server closes its end once the client has closed its own.
        QTRY_VERIFY_WITH_TIMEOUT(descritores() <= antes, 3000);
    }

    // On the program's way out running requests end at once; later ones are not affected.
    void abortOnExitEndsARunningRequest()
    {
        Reply slow = resposta(200, "1.11");
        // Five seconds of delay, far longer than the 3000 ms bound checked below.
        slow.delayMs = 5000;
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), slow);
        QString result;
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] { result = outcome(*m_fdm, QStringLiteral("versao")); });
        // Waits until the request has reached the server, so the abort hits a transfer that is
        // already running.
        QTRY_VERIFY(!apiRequests().isEmpty());
        zn4::http::abortAllTransfers();
        worker.join();
        QCOMPARE(result, QStringLiteral("error: ") + kApiError);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // Aborting affects only transfers already running; a new request afterwards is answered
        // normally.
        m_server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, "1.11"));
        QCOMPARE(outcome(*m_fdm, QStringLiteral("versao")), QStringLiteral("1.11"));
    }

    // Every request ends by its deadline however slowly its server drips, with the message
    // of what failed; bytes arriving inside the headers are progress for the idle time-out,
    // even while one header line takes several times that time-out to complete.
    void slowAnswers_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        const QString api = QStringLiteral("error: ") + kApiError;
        // "api" sends the lookup to the drip server, "probe" sends only the probe there, and
        // "image" downloads from it.
        QTest::newRow("endless body, lookup") << "api"
                                              << "body" << api;
        QTest::newRow("endless headers, lookup") << "api"
                                                 << "endless headers" << api;
        // An endless probe ends as the network message, because the probe is what failed.
        QTest::newRow("endless headers, probe")
            << "probe"
            << "endless headers" << (QStringLiteral("error: ") + kNetError);
        QTest::newRow("endless body, picture") << "image"
                                               << "body"
                                               << "error";
        // Slow headers that do finish are waited for, and the product loads.
        QTest::newRow("slow headers, lookup") << "api"
                                              << "slow head"
                                              << "1";
    }
    void slowAnswers()
    {
        QFETCH(QString, what);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        DripServer::Script script;
        script.tickMs = 100;
        // 2 bytes every 100 ms is 20 bytes a second, with a byte arriving well within each 400 ms
        // idle time-out.
        script.bytesPerTick = 2;
        const bool slowHead = kind == QLatin1String("slow head");
        if (slowHead) {
            script.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(kProdutoJson.size()) + "\r\n\r\n";
            script.body = kProdutoJson;
            // Only the head is dripped; the body follows all at once.
            script.dripHead = true;
            script.dripBody = false;
            script.endless = false;
        } else if (kind == QLatin1String("endless headers")) {
            script.head = "HTTP/1.1 200 OK\r\n";
            // After the status line, header lines come one after another and never finish the
            // head.
            script.body = "X-Espera: 1\r\n"; // header lines, one after another, for ever
        }
        DripServer drip(script);
        // The slow head gets 30 s so it can finish; every other row must end at its 1.5 s
        // deadline.
        const int deadline = slowHead ? 30000 : 1500;
        // The idle time-out is kept short, so only steady progress of the drip keeps the transfer
        // alive.
        m_fdm->setReceiveTimeoutMs(400);
        m_fdm->setDeadlines({ deadline, deadline, deadline });
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(drip.port());
        QElapsedTimer clock;
        clock.start();
        QString result;
        if (what == QLatin1String("api")) {
            m_fdm->setServidor(QStringLiteral("127.0.0.1"), drip.port());
            result = outcome(*m_fdm, QStringLiteral("produtoB"));
        } else if (what == QLatin1String("probe")) {
            m_fdm->setProbeUrl(url);
            result = outcome(*m_fdm, QStringLiteral("produtoB"));
        } else {
            try {
                result = QString::number(m_fdm->DownloadBytes(url + QStringLiteral("JPG/1.jpg")).size());
            } catch (const ZnError &) {
                result = QStringLiteral("error");
            }
        }
        const qint64 took = clock.elapsed();
        qInfo("%s after %lld ms, %lld bytes dripped", qPrintable(result), took, drip.bytesSent());
        QCOMPARE(result, expected);
        if (slowHead) {
            // 72 bytes of head at 20 bytes a second: many idle time-outs long.
            QVERIFY2(took >= 3000, qPrintable(QString::number(took)));
        } else {
            // libcurl rounds its own timer: it may fire a millisecond or two early.
            QVERIFY2(took >= deadline - 20 && took < deadline + 1000, qPrintable(QString::number(took)));
            // The client gave up: its connection is closed, not left dripping.
            QTRY_COMPARE_WITH_TIMEOUT(drip.closedByClient(), 1, 2000);
        }
    }

    // The start screen points the module at its server while lookups of other windows run on
    // worker threads: each lookup asks one whole address, one of the two servers, and gets its
    // product. (Under ThreadSanitizer: no access to the address goes unguarded.)
    void serverChangesWhileLookupsRun()
    {
        ScriptedServer other;
        // Both servers answer the same product, so any lookup succeeds whichever server it
        // reaches.
        for (ScriptedServer *server : { m_server.get(), &other })
            server->setReply(QStringLiteral("GET"), QStringLiteral("/api/"), resposta(200, kProdutoJson));
        QObject context;
        TFDM *fdm = m_fdm.get();
        constexpr int kLookups = 24;
        int ended = 0;
        QStringList failures;
        for (int i = 0; i < kLookups; ++i) {
            // Each lookup runs on a worker thread; its result handler runs on this thread once
            // events are processed.
            zn4::runTask(
                &context,
                [fdm] {
                    return fdm->WebConsultaProduto(
                        QStringLiteral("7891234567890"), QStringLiteral("S000000"), QStringLiteral("B"));
                },
                [&ended, &failures](zn4::TaskResult<std::optional<TMemTable>> r) {
                    ++ended;
                    if (!r.ok || !r.value || r.value->RecordCount() != 1)
                        failures << (r.ok ? QStringLiteral("no product") : r.error);
                });
        }
        QElapsedTimer clock;
        clock.start();
        // Switches the module between the two servers on every turn and processes events, so
        // results come in while the address keeps changing; it gives up after 30 s.
        for (int i = 0; ended < kLookups && clock.elapsed() < 30000; ++i) {
            const ScriptedServer &target = i % 2 ? other : *m_server;
            m_fdm->setServidor(QStringLiteral("127.0.0.1"), target.port());
            QCoreApplication::processEvents();
        }
        QCOMPARE(ended, kLookups);
        QCOMPARE(failures, QStringList());
        // The totals of both servers add up to 24, so each lookup went to exactly one server.
        QCOMPARE(apiRequests().size() + other.requestsTo(QStringLiteral("/api/")).size(), kLookups);
    }

    // A task that is no longer wanted (its window closed) stops its transfer: the server
    // sees the connection closed at once, long before any time-out.
    void cancelledTaskClosesItsConnection()
    {
        DripServer drip({});
        m_fdm->setServidor(QStringLiteral("127.0.0.1"), drip.port());
        // 60-second deadlines, so only the cancellation can end the transfer this soon.
        m_fdm->setDeadlines({ 60000, 60000, 60000 });
        // Made on the heap so it can be deleted in the middle of the transfer; deleting it marks
        // the task as no longer wanted.
        auto *context = new QObject;
        TFDM *fdm = m_fdm.get();
        zn4::runTask(
            context,
            [fdm] {
                return fdm->WebConsultaProduto(
                    QStringLiteral("7891234567890"), QStringLiteral("S000000"), QStringLiteral("B"));
            },
            [](zn4::TaskResult<std::optional<TMemTable>>) {});
        // Waits until the drip has started, so the transfer is running when the context goes.
        QTRY_VERIFY(drip.bytesSent() > 0);
        const qint64 closedAt = QDateTime::currentMSecsSinceEpoch();
        delete context;
        QTRY_COMPARE_WITH_TIMEOUT(drip.closedByClient(), 1, 3000);
        const qint64 after = drip.lastCloseAfter(closedAt);
        qInfo("connection closed %lld ms after the context went", after);
        // Closed within 500 ms of the deletion, long before any deadline.
        QVERIFY2(after >= 0 && after < 500, qPrintable(QString::number(after)));
        // The cancelled task's worker must finish, so nothing keeps running after the test.
        QVERIFY(zn4::waitForTasks(5000));
    }
};

// Runs the tests under a QCoreApplication without a GUI; processEvents and the QTRY macros spin
// that application's event loop.
QTEST_GUILESS_MAIN(TstCoreApi)
#include "tst_core_api.moc"

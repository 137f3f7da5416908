// The development server's API as the program sees it: credentials, every route, refusals,
// paging, invoice types, accounts and the outbox, the image store and its safety rules.
#include "Avisos.h"
#include "DevServer.h"
#include "InvoiceRules.h"
#include "Store.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace zn4dev;

namespace {

// One HTTP reply reduced to what the tests inspect. A status of 0 means httplib returned no result
// at all, for example after a refused connection or a closed socket.
struct Answer
{
    // Stays 0 when the request failed, which bodyOverOneMebibyteIsRefused accepts as one of its
    // two outcomes.
    int status = 0;
    // The body decoded as UTF-8, used for text and JSON comparisons. Binary bodies such as
    // pictures must be read from raw instead.
    QString body;
    // An empty string when the reply carried no Content-Type header, since that is what
    // get_header_value returns for a missing header.
    std::string contentType;
    // Holds the challenge header, which the credential tests expect to begin with "Basic" on a
    // 401.
    std::string authenticate;
    // The untouched body bytes, needed to decode JPEG and PNG pictures and to compare two
    // downloads byte for byte.
    QByteArray raw;
};

// The account used by most rows. It has advertisements on, non-empty photo fields and the ICMS
// values of the normal regime.
const QString kDemo = QStringLiteral("demo@zn4.com.br");
// The second account. Its advertisements are off, its foto1 and foto2 are empty, and its rows
// expect CSOSN codes with no ICMS rate.
const QString kBakery = QStringLiteral("padaria@exemplo.com.br");

// Parses the body as a JSON array. An invalid document or a non-array body gives an empty array,
// so callers that take first() rely on the status or body having been right.
QJsonArray jsonArray(const Answer &a)
{
    return QJsonDocument::fromJson(a.body.toUtf8()).array();
}

} // namespace

// Qt Test runs the private slots below in the order they are declared. init runs before each one,
// and initTestCase and cleanupTestCase run once around them all.
class TestDevServerApi : public QObject
{
    Q_OBJECT

private:
    // Holds the shared server's database and outbox for the whole run. It is deleted when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Created in initTestCase and reset in cleanupTestCase. Every helper that reads port() or
    // store() assumes it exists.
    std::unique_ptr<DevServer> m_server;

    // The outbox lives beside the database inside the temporary directory, so a fresh run always
    // starts with an empty one.
    QString outboxDir() const { return m_dir.filePath(QStringLiteral("outbox")); }
    // Lists plain files only, sorted by name. Tests take a copy before acting and subtract it
    // afterwards to find the mails that one action produced.
    QStringList outbox() const { return QDir(outboxDir()).entryList(QDir::Files, QDir::Name); }

    // Sends one request on a fresh client, so no connection is reused between calls. With auth
    // false no Authorization header is sent, and with auth true the right credentials are sent.
    // The timeouts are 5 s to connect and 10 s to read.
    Answer request(
        const char *method, const QByteArray &target, bool auth = true, const QByteArray &body = {})
    {
        httplib::Client cli("127.0.0.1", m_server->port());
        cli.set_connection_timeout(5, 0);
        cli.set_read_timeout(10, 0);
        if (auth)
            cli.set_basic_auth("admin", "tulipwren");
        // Picks the httplib call from the method name. Any name other than POST, HEAD or PUT falls
        // through to a GET. POST bodies are labelled as UTF-8 JSON and PUT bodies as plain text.
        httplib::Result r = std::string(method) == "POST"
            ? cli.Post(target.toStdString(), body.toStdString(), "application/json; charset=utf-8")
            : std::string(method) == "HEAD" ? cli.Head(target.toStdString())
            : std::string(method) == "PUT"  ? cli.Put(target.toStdString(), body.toStdString(), "text/plain")
                                            : cli.Get(target.toStdString());
        Answer a;
        // Leaves every field at its default, so tests see status 0 and an empty body.
        if (!r)
            return a; // status 0: no answer at all
        a.status = r->status;
        a.raw = QByteArray::fromStdString(r->body);
        a.body = QString::fromUtf8(a.raw);
        a.contentType = r->get_header_value("Content-Type");
        a.authenticate = r->get_header_value("WWW-Authenticate");
        return a;
    }
    // The target is only turned into UTF-8 bytes here. Callers place percent escapes in the string
    // themselves, as the route rows and catalogueSearch do.
    Answer get(const QString &target, bool auth = true) { return request("GET", target.toUtf8(), auth); }

    // The store's full product list, read straight from the server's store. It serves as the
    // expected data that answers are checked against.
    QList<Product> products() const { return m_server->store().allProducts(); }
    // Returns the first product, in store order, that satisfies pred. When none does, qFatal stops
    // the whole run, because every test that calls this depends on the seeded catalogue holding
    // such a product.
    Product firstWhere(const std::function<bool(const Product &)> &pred) const
    {
        for (const Product &p : products())
            if (pred(p))
                return p;
        qFatal("fixture: no product matches");
    }

private slots:
    // Calls falhaEmAviso before every test function.
    void init() { falhaEmAviso(); }
    // Builds the shared server with request logging off, so its stderr stays quiet. bind(0) lets
    // the system choose a free port and returns it, so a result of 0 or less fails the run before
    // any test uses the server.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ServerOptions o;
        // The database sits in a db subfolder of the temporary directory. The encoded-dot-dot row
        // of imageStore aims at this same relative path.
        o.dbPath = m_dir.filePath(QStringLiteral("db/dev.sqlite"));
        o.outboxDir = outboxDir();
        o.logRequests = false;
        m_server = std::make_unique<DevServer>(o);
        QVERIFY(m_server->bind(0) > 0);
        // Accepting connections begins here. No test sends a request before this line.
        m_server->listen();
    }

    // Stops the shared server after the last test, while the temporary directory that holds its
    // files still exists.
    void cleanupTestCase() { m_server.reset(); }

    // The root path is the one target that needs no credentials, for both HEAD and GET.
    void probeAnswersWithoutCredentials()
    {
        QCOMPARE(request("HEAD", "/", false).status, 200);
        QCOMPARE(get(QStringLiteral("/"), false).status, 200);
    }

    // Each row is a protected GET target. It includes the account-save path, which is normally
    // posted to.
    void credentials_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("versao") << QStringLiteral("/api/trib/versao/x/demo@zn4.com.br");
        QTest::newRow("login") << QStringLiteral("/api/trib/login/demo@zn4.com.br/zn4demo/402");
        QTest::newRow("usuario") << QStringLiteral("/api/trib/usuario/demo@zn4.com.br/402");
        QTest::newRow("produto") << QStringLiteral(
            "/api/trib/v1/produto/demo@zn4.com.br/402/S000000/7899020000106");
        QTest::newRow("produtos") << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/A/");
        QTest::newRow("account save") << QStringLiteral("/api/trib/usuario");
    }
    // For each path there are three cases: no credentials, the right user with a wrong password,
    // and the right credentials. Only the first two may give 401, and only the first is checked
    // for the ERRO(401) body and the Basic challenge.
    void credentials()
    {
        QFETCH(QString, path);
        const Answer none = get(path, false);
        QCOMPARE(none.status, 401);
        QVERIFY(none.body.startsWith(QLatin1String("ERRO(401)")));
        QVERIFY(QString::fromStdString(none.authenticate).startsWith(QLatin1String("Basic")));

        // A raw client is used because request() can only send the right password or none.
        httplib::Client cli("127.0.0.1", m_server->port());
        cli.set_basic_auth("admin", "wrong");
        auto wrong = cli.Get(path.toStdString());
        QVERIFY(wrong);
        QCOMPARE(wrong->status, 401);

        // The right credentials must get past the check. The status that follows (200, 400, 404)
        // is left to the routes test.
        QVERIFY(get(path).status != 401);
    }

    void postWithoutCredentialsIsChallenged()
    {
        // the program sends its first POST without credentials and repeats it on the challenge
        const Answer a = request("POST", "/api/trib/usuario", false, R"({"email":"x@y.com"})");
        QCOMPARE(a.status, 401);
        QVERIFY(QString::fromStdString(a.authenticate).startsWith(QLatin1String("Basic")));
        // The account named in the refused body must not exist afterwards, which shows the body
        // was not processed before the challenge.
        QVERIFY(!m_server->store().account(QStringLiteral("x@y.com")));
    }

    // Each row gives a GET target, the expected status and either the exact body or a prefix that
    // routes() compares.
    void routes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body"); // exact answer, or a prefix ending in "…"

        const QString b = QStringLiteral("7899020000106"); // butcher catalogue
        // The first segment is a long percent-encoded text that the server ignores. The answer is
        // just the configured version string.
        QTest::newRow("version") << QStringLiteral(
            "/api/trib/versao/Vers%C3%A3o(32):%201.10%20***%20Windows(32):%2010.0/demo@zn4.com.br")
                                 << 200 << QStringLiteral("1.10");
        // The e-mail segment may be empty on this route and the version is still returned.
        QTest::newRow("version without e-mail")
            << QStringLiteral("/api/trib/versao/x/") << 200 << QStringLiteral("1.10");
        QTest::newRow("login") << QStringLiteral("/api/trib/login/demo@zn4.com.br/zn4demo/402") << 200
                               << QStringLiteral("ACESSO LIBERADO");
        // E-mail matching ignores case, while the next row shows the password match does not.
        QTest::newRow("login, e-mail in capitals")
            << QStringLiteral("/api/trib/login/DEMO@ZN4.COM.BR/zn4demo/402") << 200
            << QStringLiteral("ACESSO LIBERADO");
        QTest::newRow("login, password case matters")
            << QStringLiteral("/api/trib/login/demo@zn4.com.br/ZN4DEMO/402") << 404
            << QStringLiteral("ERRO(404) Senha Inválida.");
        QTest::newRow("login, unknown e-mail") << QStringLiteral("/api/trib/login/ninguem@x.com/abc/402")
                                               << 404 << QStringLiteral("ERRO(404) E-mail não cadastrado.");
        // An empty e-mail segment gets the same answer as an unknown address, not a 400.
        QTest::newRow("login, empty e-mail") << QStringLiteral("/api/trib/login//abc/402") << 404
                                             << QStringLiteral("ERRO(404) E-mail não cadastrado.");
        // The last login segment must be numeric, and a non-number is refused with 400 rather than
        // 404.
        QTest::newRow("login, device not a number")
            << QStringLiteral("/api/trib/login/demo@zn4.com.br/zn4demo/abc") << 400
            << QStringLiteral("ERRO(400)…");
        QTest::newRow("account") << QStringLiteral("/api/trib/usuario/demo@zn4.com.br/402") << 200
                                 << QStringLiteral("[…");
        QTest::newRow("account, unknown") << QStringLiteral("/api/trib/usuario/XYZ/402") << 404
                                          << QStringLiteral("ERRO(404) E-mail não cadastrado.");
        // A negative device number is accepted, but the next row's eleven-digit number is refused.
        QTest::newRow("account, negative device")
            << QStringLiteral("/api/trib/usuario/demo@zn4.com.br/-15") << 200 << QStringLiteral("[…");
        QTest::newRow("account, device too big")
            << QStringLiteral("/api/trib/usuario/demo@zn4.com.br/99999999999") << 400
            << QStringLiteral("ERRO(400)…");
        QTest::newRow("product") << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/") + b
                                 << 200 << QStringLiteral("[…");
        // A leading catalogue letter in the search segment restricts the lookup to that catalogue.
        // The barcode is in catalogue A, so A finds it and H gives Sem Registro.
        QTest::newRow("product, catalogue letter")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/A") + b << 200
            << QStringLiteral("[…");
        QTest::newRow("product, other catalogue")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/H") + b << 200
            << QStringLiteral("Sem Registro");
        // A leading zero in front of the barcode still finds the product.
        QTest::newRow("product, leading zero")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/0") + b << 200
            << QStringLiteral("[…");
        QTest::newRow("product, unknown barcode")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/7890000000000") << 200
            << QStringLiteral("Sem Registro");
        // Searches that match nothing answer 200 with Sem Registro, never an error status. This
        // covers unknown barcodes, text that is not digits and an empty search.
        QTest::newRow("product, not digits")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/12a45678") << 200
            << QStringLiteral("Sem Registro");
        QTest::newRow("product, empty search")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/") << 200
            << QStringLiteral("Sem Registro");
        QTest::newRow("product, unknown e-mail")
            << QStringLiteral("/api/trib/v1/produto/x@y.com/402/S000000/") + b << 404
            << QStringLiteral("ERRO(404) E-mail não cadastrado.");
        // The invoice-type segment has a fixed shape, and a wrong one is a 400 even though the
        // rest of the path is valid.
        QTest::newRow("product, malformed invoice type")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/X12/") + b << 400
            << QStringLiteral("ERRO(400)…");
        QTest::newRow("product, missing segments")
            << QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402") << 400
            << QStringLiteral("ERRO(400)…");
        // The catalogue route takes a page number starting at 1 and a catalogue letter, the letter
        // in either case. An empty search lists the whole catalogue.
        QTest::newRow("catalogue") << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/A/") << 200
                                   << QStringLiteral("[…");
        QTest::newRow("catalogue, letter in lower case")
            << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/h/") << 200 << QStringLiteral("[…");
        // Page 0 and non-numeric pages are refused with 400. A page past the end answers 200 with
        // Sem Registro, which cataloguePaging uses to detect the end.
        QTest::newRow("catalogue, page 0") << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/0/A/")
                                           << 400 << QStringLiteral("ERRO(400)…");
        QTest::newRow("catalogue, page not a number")
            << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/um/A/") << 400
            << QStringLiteral("ERRO(400)…");
        QTest::newRow("catalogue, huge page")
            << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/999999/A/") << 200
            << QStringLiteral("Sem Registro");
        QTest::newRow("catalogue, unknown letter")
            << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/X/") << 400
            << QStringLiteral("ERRO(400)…");
        QTest::newRow("catalogue, unknown e-mail") << QStringLiteral("/api/trib/produtos//402/1/A/") << 404
                                                   << QStringLiteral("ERRO(404) E-mail não cadastrado.");
        QTest::newRow("catalogue, nothing matches")
            << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/A/ABACAXI") << 200
            << QStringLiteral("Sem Registro");
        // SQL text in the search is treated as plain search text and matches nothing. The next row
        // does the same inside the e-mail segment, which then counts as an unknown address.
        QTest::newRow("SQL in the search")
            << QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/A/x'%20OR%201=1%20--") << 200
            << QStringLiteral("Sem Registro");
        QTest::newRow("SQL in the e-mail") << QStringLiteral("/api/trib/usuario/'%20OR%20'1'='1/402") << 404
                                           << QStringLiteral("ERRO(404) E-mail não cadastrado.");
        // Unknown paths, inside or outside the API prefix, answer 404 in the same ERRO format.
        QTest::newRow("unknown route")
            << QStringLiteral("/api/trib/nada/1") << 404 << QStringLiteral("ERRO(404)…");
        QTest::newRow("outside the api")
            << QStringLiteral("/outra/coisa") << 404 << QStringLiteral("ERRO(404)…");
    }
    // A row's body ending in the ellipsis is compared as a prefix with the ellipsis removed, and
    // any other body must match exactly. On a failed prefix check the first 200 characters of the
    // actual body are shown.
    void routes()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        const Answer a = get(path);
        QCOMPARE(a.status, status);
        if (body.endsWith(QChar(0x2026)))
            QVERIFY2(a.body.startsWith(body.chopped(1)), qPrintable(a.body.left(200)));
        else
            QCOMPARE(a.body, body);
        // Any answer that looks like a JSON array must also be labelled application/json, whatever
        // its charset suffix.
        if (a.body.startsWith(QLatin1Char('[')))
            QVERIFY(QString::fromStdString(a.contentType).startsWith(QLatin1String("application/json")));
    }

    // A method the API does not handle, sent with valid credentials to an existing path, gets 405
    // and an ERRO(405) body rather than 404.
    void otherMethodsAreRefused()
    {
        const Answer a = request("PUT", "/api/trib/usuario", true, "x");
        QCOMPARE(a.status, 405);
        QVERIFY(a.body.startsWith(QLatin1String("ERRO(405)")));
    }

    // The account route returns a one-element array. Its keys are compared as sorted lists, so
    // order in the JSON does not matter but a missing or extra key fails.
    void accountRecordHasItsFifteenFields()
    {
        const QJsonArray arr = jsonArray(get(QStringLiteral("/api/trib/usuario/demo@zn4.com.br/402")));
        QCOMPARE(arr.size(), 1);
        const QJsonObject o = arr.first().toObject();
        const QStringList keys { QStringLiteral("programa"), QStringLiteral("usuario_aparelho"),
            QStringLiteral("aparelho"), QStringLiteral("email"), QStringLiteral("codigo"),
            QStringLiteral("empresa"), QStringLiteral("ramo"), QStringLiteral("regime"),
            QStringLiteral("origem"), QStringLiteral("celular"), QStringLiteral("cep"),
            QStringLiteral("propaganda"), QStringLiteral("permissoes"), QStringLiteral("foto1"),
            QStringLiteral("foto2") };
        QStringList actual = o.keys();
        actual.sort();
        QStringList expected = keys;
        expected.sort();
        QCOMPARE(actual, expected);
        // codigo carries the same text that the login row uses as this account's password.
        QCOMPARE(o.value(QLatin1String("codigo")).toString(), QStringLiteral("zn4demo"));
        // The device number comes back as a JSON number, not a string.
        QVERIFY(o.value(QLatin1String("aparelho")).isDouble());
        // the catalogue photo base is a full address in this server's image store, and a
        // barcode appended to it names a picture the store serves
        const QString foto2 = o.value(QLatin1String("foto2")).toString();
        const QString base = m_server->baseUrl() + QStringLiteral("/imagens/");
        QVERIFY2(foto2.startsWith(base) && foto2.endsWith(QLatin1Char('/')), qPrintable(foto2));
        // Picks a product from catalogue H that has a photo, to prove the URL built from foto2
        // resolves.
        const Product p
            = firstWhere([](const Product &x) { return x.grupo == QLatin1String("H") && x.foto; });
        // Strips this server's base URL from foto2 to get a path for get(), then adds the barcode
        // and .jpg. A 200 means the store holds that picture under the catalogue photo base.
        QCOMPARE(get(foto2.mid(m_server->baseUrl().size()) + p.barras + QStringLiteral(".jpg")).status, 200);
        QVERIFY(!o.value(QLatin1String("foto1")).toString().isEmpty());

        const QJsonObject bakery
            = jsonArray(get(QStringLiteral("/api/trib/usuario/padaria@exemplo.com.br/402")))
                  .first()
                  .toObject();
        // The bakery account carries empty photo fields, which the image-store paths do not need
        // to serve.
        QVERIFY(bakery.value(QLatin1String("foto1")).toString().isEmpty());
        QVERIFY(bakery.value(QLatin1String("foto2")).toString().isEmpty());
    }

    // Queries every product with the same invoice-type code and checks the 22-field record. Each
    // listed text field must be a string no longer than its size, and the two numeric fields must
    // be JSON numbers.
    void productAnswerFieldsFitTheirSizes()
    {
        // every product, as the program's table declares its fields (text sizes, numbers)
        const QList<QPair<const char *, int>> textSizes { { "nota", 30 }, { "produto", 70 }, { "barras", 20 },
            { "ncm", 8 }, { "cest", 10 }, { "icms", 10 }, { "cst", 5 }, { "reducao", 10 },
            { "icms_nota", 10 }, { "cfop_nota", 100 }, { "aliq_icms_nota", 10 }, { "cst_nota", 10 },
            { "reducao_nota", 10 }, { "aliq_pis", 10 }, { "aliq_cofins", 10 }, { "cst_sai", 5 },
            { "cst_ent", 5 }, { "nat_rec", 10 }, { "desc_pis_cof", 70 }, { "propaganda_img", 200 } };
        for (const Product &p : products()) {
            const Answer a
                = get(QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S110101/") + p.barras);
            QCOMPARE(a.status, 200);
            const QJsonArray arr = jsonArray(a);
            QCOMPARE(arr.size(), 1);
            const QJsonObject o = arr.first().toObject();
            // 22 is the 20 fields the catalogue returns plus the two advertisement fields.
            // cataloguePaging checks the 20.
            QCOMPARE(o.size(), 22);
            for (const auto &[key, size] : textSizes) {
                const QJsonValue v = o.value(QLatin1String(key));
                QVERIFY2(v.isString(), key);
                // On failure the message names the barcode and field, so one bad product is easy
                // to find among all of them.
                QVERIFY2(v.toString().size() <= size,
                    qPrintable(p.barras + QLatin1Char(' ') + QLatin1String(key)));
            }
            QVERIFY(o.value(QLatin1String("aliq_icms")).isDouble());
            QVERIFY(o.value(QLatin1String("propaganda_tempo")).isDouble());
            QCOMPARE(o.value(QLatin1String("barras")).toString(), p.barras);
            // cfop_nota must begin with a four-digit code whose first digit is 1 or 5, followed by
            // " - ".
            QVERIFY(QRegularExpression(QStringLiteral("^[15][0-9]{3} - "))
                        .match(o.value(QLatin1String("cfop_nota")).toString())
                        .hasMatch());
        }
    }

    // Each row names an account, a product profile, an invoice-type code and the expected nota
    // name, CFOP digits, cst_nota and rate strings. Rates use a comma as decimal mark, and an
    // empty string means the invoice carries no ICMS rate or reduction.
    void productValuesFollowTheInvoiceType_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("cfop");
        QTest::addColumn<QString>("cst");
        QTest::addColumn<QString>("aliq");
        QTest::addColumn<QString>("reducao");
        // a taxed product, a reduced-base one, an exempt one and one under tax substitution
        QTest::newRow("counter sale, taxed") << kDemo << "CARNE"
                                             << "S000000"
                                             << "Cupom Fiscal (SAT/NFC-e)"
                                             << "5102"
                                             << "000"
                                             << "7,00"
                                             << "0,00";
        QTest::newRow("counter sale, own bread") << kDemo << "PAO_FRANCES"
                                                 << "S000000"
                                                 << "Cupom Fiscal (SAT/NFC-e)"
                                                 << "5101"
                                                 << "020"
                                                 << "18,00"
                                                 << "61,11";
        QTest::newRow("counter sale, exempt") << kDemo << "HORTI"
                                              << "S000000"
                                              << "Cupom Fiscal (SAT/NFC-e)"
                                              << "5102"
                                              << "040"
                                              << ""
                                              << "";
        QTest::newRow("counter sale, substitution") << kDemo << "GERAL_ST"
                                                    << "S000000"
                                                    << "Cupom Fiscal (SAT/NFC-e)"
                                                    << "5405"
                                                    << "060"
                                                    << ""
                                                    << "";
        QTest::newRow("sale to consumer") << kDemo << "CARNE"
                                          << "S120101"
                                          << "Venda a Consumidor Final"
                                          << "5102"
                                          << "000"
                                          << "7,00"
                                          << "0,00";
        QTest::newRow("sale to reseller, substitution") << kDemo << "GERAL_ST"
                                                        << "S210101"
                                                        << "Venda a Revendedor"
                                                        << "5405"
                                                        << "060"
                                                        << ""
                                                        << "";
        QTest::newRow("purchase return, substitution") << kDemo << "GERAL_ST"
                                                       << "S210201"
                                                       << "Devolução de Compra"
                                                       << "5411"
                                                       << "060"
                                                       << ""
                                                       << "";
        QTest::newRow("purchase return, taxed") << kDemo << "MERCEARIA"
                                                << "S110201"
                                                << "Devolução de Compra"
                                                << "5202"
                                                << "000"
                                                << "18,00"
                                                << "0,00";
        QTest::newRow("repair") << kDemo << "MERCEARIA"
                                << "S110303"
                                << "Remessa para Conserto"
                                << "5915"
                                << "050"
                                << ""
                                << "";
        QTest::newRow("loss") << kDemo << "MERCEARIA"
                              << "S110703"
                              << "Baixa Perda/Roubo/Deterioração"
                              << "5927"
                              << "090"
                              << ""
                              << "";
        QTest::newRow("transfer, substitution") << kDemo << "GERAL_ST"
                                                << "S110401"
                                                << "Transferência entre Filiais"
                                                << "5409"
                                                << "060"
                                                << ""
                                                << "";
        QTest::newRow("purchase for resale") << kDemo << "GERAL_ST"
                                             << "E0100"
                                             << "Compra para Revenda"
                                             << "1403"
                                             << "060"
                                             << ""
                                             << "";
        QTest::newRow("purchase for own use") << kDemo << "MERCEARIA"
                                              << "E1100"
                                              << "Compra para Uso e Consumo"
                                              << "1556"
                                              << "090"
                                              << ""
                                              << "";
        // A code shorter than the full form still answers, with the generic sale name and the
        // normal sale CFOP.
        QTest::newRow("choice left half way") << kDemo << "CARNE"
                                              << "S0101"
                                              << "Venda de Mercadoria"
                                              << "5102"
                                              << "000"
                                              << "7,00"
                                              << "0,00";
        // Purposes the server does not know fall back to the "- Outras" names with the catch-all
        // CFOPs, 5949 outgoing and 1949 incoming. everyInvoiceTypeCodeAnswers requires that no
        // known code lands here.
        QTest::newRow("unknown outgoing purpose") << kDemo << "CARNE"
                                                  << "S119999"
                                                  << "Saída - Outras"
                                                  << "5949"
                                                  << "000"
                                                  << "7,00"
                                                  << "0,00";
        QTest::newRow("unknown incoming purpose") << kDemo << "CARNE"
                                                  << "E9900"
                                                  << "Entrada - Outras"
                                                  << "1949"
                                                  << "000"
                                                  << ""
                                                  << "";
        // a shop under the Simples Nacional writes CSOSN and highlights no ICMS
        QTest::newRow("Simples Nacional, taxed") << kBakery << "CARNE"
                                                 << "S000000"
                                                 << "Cupom Fiscal (SAT/NFC-e)"
                                                 << "5102"
                                                 << "102"
                                                 << ""
                                                 << "";
        QTest::newRow("Simples Nacional, substitution") << kBakery << "GERAL_ST"
                                                        << "S000000"
                                                        << "Cupom Fiscal (SAT/NFC-e)"
                                                        << "5405"
                                                        << "500"
                                                        << ""
                                                        << "";
    }
    // Fetches the first product with the row's profile through the row's account and invoice code.
    // It checks the invoice fields against the row and the product's own fields against the store.
    void productValuesFollowTheInvoiceType()
    {
        QFETCH(QString, account);
        QFETCH(QString, perfil);
        QFETCH(QString, code);
        QFETCH(QString, nota);
        QFETCH(QString, cfop);
        QFETCH(QString, cst);
        QFETCH(QString, aliq);
        QFETCH(QString, reducao);
        // The product is chosen by profile, not barcode, so any reseeded product of the same
        // profile satisfies the row.
        const Product p = firstWhere([&](const Product &x) { return x.perfil == perfil; });
        const Answer a
            = get(QStringLiteral("/api/trib/v1/produto/%1/402/%2/%3").arg(account, code, p.barras));
        const QJsonObject o = jsonArray(a).first().toObject();
        QCOMPARE(o.value(QLatin1String("nota")).toString(), nota);
        // Only the four-digit code is compared. The description after " - " is checked by pattern
        // elsewhere.
        QCOMPARE(o.value(QLatin1String("cfop_nota")).toString().left(4), cfop);
        QCOMPARE(o.value(QLatin1String("cst_nota")).toString(), cst);
        QCOMPARE(o.value(QLatin1String("aliq_icms_nota")).toString(), aliq);
        QCOMPARE(o.value(QLatin1String("reducao_nota")).toString(), reducao);
        // the product's own data does not depend on the invoice type
        QCOMPARE(o.value(QLatin1String("cst")).toString(), p.profile.cst);
        QCOMPARE(o.value(QLatin1String("aliq_icms")).toDouble(), p.profile.aliqIcms);
    }

    // Builds every code the program sends and queries each with one product per ICMS class. No
    // pair may give an error, an empty or fallback name, a malformed CFOP or an empty cst_nota.
    void everyInvoiceTypeCodeAnswers()
    {
        // every code the program can send, for a product of each ICMS class
        QStringList codes { QStringLiteral("S000000"), QStringLiteral("S120102"), QStringLiteral("S110303"),
            QStringLiteral("S110323"), QStringLiteral("S110504"), QStringLiteral("S110506") };
        // Outgoing codes are S, a digit, a second digit and a four-digit purpose. Here the second
        // digit is fixed at 1, so purpose 0203 with regime 2 gives S210203.
        for (const char *purpose : { "0201", "0207", "0203", "0209", "0401", "0501", "0701", "0703", "0704" })
            for (const char *regime : { "1", "2" })
                codes << QLatin1String("S") + QLatin1String(regime) + QLatin1String("1")
                        + QLatin1String(purpose);
        // These purposes vary both digits, giving four codes each, such as S110101, S120101,
        // S210101 and S220101.
        for (const char *purpose : { "0101", "0301", "0326", "0706" })
            for (const char *regime : { "1", "2" })
                for (const char *client : { "1", "2" })
                    codes << QLatin1String("S") + QLatin1String(regime) + QLatin1String(client)
                            + QLatin1String(purpose);
        // Incoming codes are E, a two-digit purpose and 00. Purpose 05 gives E0500.
        for (const char *purpose : { "01", "02", "03", "05", "06", "10", "11", "13", "20" })
            codes << QLatin1String("E") + QLatin1String(purpose) + QLatin1String("00");
        // 6 fixed codes, plus 9×2 = 18, plus 4×2×2 = 16, plus 9 incoming, make 49. A change to any
        // list must update this count.
        QCOMPARE(codes.size(), 49);

        QList<Product> samples;
        for (const char *classe : { "T", "R", "I", "S" })
            samples << firstWhere(
                [&](const Product &x) { return x.profile.classe == QLatin1String(classe); });
        QSet<QString> names;
        for (const QString &code : std::as_const(codes)) {
            for (const Product &p : std::as_const(samples)) {
                const Answer a = get(
                    QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/%1/%2").arg(code, p.barras));
                QVERIFY2(a.status == 200, qPrintable(code + QLatin1Char(' ') + a.body));
                const QJsonObject o = jsonArray(a).first().toObject();
                const QString nota = o.value(QLatin1String("nota")).toString();
                QVERIFY2(!nota.isEmpty() && !nota.endsWith(QLatin1String("- Outras")), qPrintable(code));
                QVERIFY2(QRegularExpression(QStringLiteral("^[15][0-9]{3} - .+"))
                             .match(o.value(QLatin1String("cfop_nota")).toString())
                             .hasMatch(),
                    qPrintable(code));
                QVERIFY2(!o.value(QLatin1String("cst_nota")).toString().isEmpty(), qPrintable(code));
                names.insert(nota);
            }
        }
        // With 49 codes the distinct invoice names must reach at least 20. Codes that differ only
        // in the two digits may share a name.
        QVERIFY(names.size() >= 20); // each purpose has its own name
    }

    // An advertisement shows in the product answer only for an account with advertisements on and
    // a product that has one. Its picture is served as a real PNG without credentials.
    void advertisements()
    {
        const Product p = firstWhere([](const Product &x) { return !x.propaganda.isEmpty(); });
        QJsonObject o
            = jsonArray(get(QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/") + p.barras))
                  .first()
                  .toObject();
        const QString img = o.value(QLatin1String("propaganda_img")).toString();
        // propaganda_img is the product's own advertisement name, which the next request uses to
        // build the picture path.
        QCOMPARE(img, p.propaganda);
        QVERIFY(o.value(QLatin1String("propaganda_tempo")).toInt() > 0);
        // The picture path is built from the advertisement name and .png. It is fetched with no
        // credentials, as the image store needs none.
        const Answer picture = get(QStringLiteral("/imagens/ZN4_PROPAGANDA_REZOVA/%1.png").arg(img), false);
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, std::string("image/png"));
        QVERIFY(!QImage::fromData(picture.raw, "PNG").isNull());

        // an account with advertisements off gets none
        o = jsonArray(
            get(QStringLiteral("/api/trib/v1/produto/padaria@exemplo.com.br/402/S000000/") + p.barras))
                .first()
                .toObject();
        QVERIFY(o.value(QLatin1String("propaganda_img")).toString().isEmpty());
        QCOMPARE(o.value(QLatin1String("propaganda_tempo")).toInt(), 0);
        // a product without one carries none
        const Product plain = firstWhere([](const Product &x) { return x.propaganda.isEmpty(); });
        o = jsonArray(get(QStringLiteral("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/") + plain.barras))
                .first()
                .toObject();
        QVERIFY(o.value(QLatin1String("propaganda_img")).toString().isEmpty());
    }

    // Three catalogues, each of which must hold at least 60 products and not a multiple of 20.
    void cataloguePaging_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::newRow("butcher") << QStringLiteral("A");
        QTest::newRow("produce") << QStringLiteral("H");
        QTest::newRow("bakery") << QStringLiteral("P");
    }
    // Walks pages from 1 until Sem Registro. Every page but the last must hold exactly 20 items
    // and the last the remainder. The union must be exactly the catalogue's barcodes, each once.
    void cataloguePaging()
    {
        QFETCH(QString, grupo);
        QStringList expected;
        for (const Product &p : products())
            if (p.grupo == grupo)
                expected << p.barras;
        // The remainder check on the last page needs a short last page, so a count that divides by
        // 20 would make the page-size comparison wrong.
        QVERIFY(expected.size() >= 60 && expected.size() % 20 != 0); // so the last page is short

        QStringList seen;
        int page = 1;
        for (;; ++page) {
            const Answer a
                = get(QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/%1/%2/").arg(page).arg(grupo));
            QCOMPARE(a.status, 200);
            if (a.body == QLatin1String("Sem Registro"))
                break;
            const QJsonArray arr = jsonArray(a);
            QVERIFY(!arr.isEmpty() && arr.size() <= 20);
            // The page is last when it brings the seen count up to the expected total. With 65
            // items, pages 1 to 3 hold 20 and page 4 holds 65 % 20 = 5.
            const bool last = seen.size() + arr.size() == expected.size();
            QCOMPARE(arr.size(), last ? expected.size() % 20 : 20);
            for (const QJsonValue &v : arr) {
                const QJsonObject o = v.toObject();
                QCOMPARE(o.size(), 20); // no advertisement fields in a catalogue
                // Catalogue entries carry a short cfop_nota of at most 10 characters, against the
                // 100 allowed in a product answer.
                QVERIFY(o.value(QLatin1String("cfop_nota")).toString().size() <= 10);
                seen << o.value(QLatin1String("barras")).toString();
            }
        }
        // The loop ends on the first empty page, one past the last data page. With 65 items the
        // data pages are 1 to 4 and the break is on page 5, which is 65 / 20 + 2.
        QCOMPARE(page, expected.size() / 20 + 2);
        QStringList sortedSeen = seen, sortedExpected = expected;
        sortedSeen.sort();
        sortedExpected.sort();
        // Sorting both lists makes the comparison ignore page order while still catching
        // duplicates and foreign items.
        QCOMPARE(sortedSeen, sortedExpected); // every item once, none from another catalogue
        // the order is stable: the same page twice gives the same items
        QCOMPARE(get(QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/2/%1/").arg(grupo)).body,
            get(QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/2/%1/").arg(grupo)).body);
    }

    // An empty mustContain means the search must find nothing.
    void catalogueSearch_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("search"); // as the program sends it (a-z upper-cased, accents as typed)
        QTest::addColumn<QString>("mustContain");
        QTest::newRow("accented capitals") << "H"
                                           << "LIMÃO"
                                           << "Limão Tahiti kg";
        QTest::newRow("accented lower case") << "H"
                                             << "limão"
                                             << "Limão Siciliano kg";
        QTest::newRow("no accents") << "H"
                                    << "LIMAO"
                                    << "Limão Tahiti kg";
        // A search with a cedilla in catalogue A expects no match at all.
        QTest::newRow("cedilla") << "A"
                                 << "AÇOUGUE"
                                 << "";
        QTest::newRow("two words, any order") << "A"
                                              << "MIGNON FILÉ"
                                              << "Filé Mignon Bovino Resfriado kg";
        QTest::newRow("part of a word") << "P"
                                        << "PÃO DE FOR"
                                        << "Pão de Forma Integral 500 g";
        // The percent sign and underscore match only themselves, not as wildcards, so with no
        // product name holding them the answer is Sem Registro.
        QTest::newRow("percent is literal") << "P"
                                            << "%"
                                            << "";
        QTest::newRow("underscore is literal") << "P"
                                               << "_"
                                               << "";
    }
    // Percent-encodes the search, accents included, before placing it in the last segment of the
    // path, and always asks for page 1.
    void catalogueSearch()
    {
        QFETCH(QString, grupo);
        QFETCH(QString, search);
        QFETCH(QString, mustContain);
        const Answer a = get(QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/1/%1/%2")
                                 .arg(grupo, QString::fromLatin1(QUrl::toPercentEncoding(search))));
        QCOMPARE(a.status, 200);
        if (mustContain.isEmpty()) {
            QCOMPARE(a.body, QStringLiteral("Sem Registro"));
            return;
        }
        QStringList names;
        for (const QJsonValue &v : jsonArray(a))
            names << v.toObject().value(QLatin1String("produto")).toString();
        // Page 1 must contain the named product. The failure message lists every name that came
        // back.
        QVERIFY2(names.contains(mustContain), qPrintable(names.join(QLatin1String(", "))));
    }

    // Reads every page of a catalogue-P search for the word held in pao, sent upper-cased and
    // percent-encoded. Names starting with that word must form an unbroken block at the front.
    void catalogueSearchListsNamesStartingWithTheWordFirst()
    {
        const QString pao = QString::fromUtf8("Pão");
        QStringList names;
        for (int page = 1;; ++page) {
            const Answer a
                = get(QStringLiteral("/api/trib/produtos/demo@zn4.com.br/402/%1/P/P%C3%83O").arg(page));
            if (a.body == QLatin1String("Sem Registro"))
                break;
            for (const QJsonValue &v : jsonArray(a))
                names << v.toObject().value(QLatin1String("produto")).toString();
        }
        const auto firstOther = std::find_if(
            names.cbegin(), names.cend(), [&](const QString &n) { return !n.startsWith(pao); });
        // The first name must start with the word and at least one later name must not, or the
        // order would not be tested.
        QVERIFY(firstOther != names.cbegin() && firstOther != names.cend()); // both kinds are there
        // After the first other name, no name may start with the word again.
        QVERIFY2(std::all_of(firstOther, names.cend(), [&](const QString &n) { return !n.startsWith(pao); }),
            qPrintable(names.join(QLatin1String(", "))));
    }

    // A wrong password for an existing account answers as invalid and writes exactly one mail to
    // the outbox. The mail is addressed to the account and contains the account's real password.
    void loginWithWrongPasswordMailsThePassword()
    {
        const QStringList before = outbox();
        const Answer a = get(QStringLiteral("/api/trib/login/acougue@exemplo.com.br/errada/402"));
        QCOMPARE(a.body, QStringLiteral("ERRO(404) Senha Inválida."));
        QStringList added = outbox();
        for (const QString &f : before)
            added.removeAll(f);
        QCOMPARE(added.size(), 1);
        // The file name is three digit groups of 8, 6 and 3, an underscore, the account address,
        // an underscore, a number and .eml.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}_acougue@exemplo\\.com\\.br_\\d+\\.eml$"))
                .match(added.first())
                .hasMatch(),
            qPrintable(added.first()));
        QFile f(QDir(outboxDir()).filePath(added.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString mail = QString::fromUtf8(f.readAll());
        QVERIFY(mail.contains(QLatin1String("To: <acougue@exemplo.com.br>")));
        QVERIFY(mail.contains(QLatin1String("boi2026")));
    }

    // Creates an account by POST with an empty password, so the server generates one and mails it.
    // Then it updates the account twice, once without a password and once with one containing a
    // slash.
    void accountCreateAndUpdate()
    {
        // The address is sent in mixed case below and expected back in lower case, in the mail's
        // file name and in later lookups.
        const QString email = QStringLiteral("nova.loja@exemplo.com.br");
        const QStringList before = outbox();
        QJsonObject o { { QStringLiteral("email"), QStringLiteral("Nova.Loja@Exemplo.com.br") },
            { QStringLiteral("usuario"), QStringLiteral("ANA") },
            { QStringLiteral("licenca"), QStringLiteral("402") }, { QStringLiteral("senha"), QString() },
            { QStringLiteral("celular"), QStringLiteral("(11) 91234-5678") },
            { QStringLiteral("empresa"), QStringLiteral("HORTIFRÚTI DA ANA") },
            { QStringLiteral("ramo"), QStringLiteral("HORTIFRÚTI") },
            { QStringLiteral("regime"), QStringLiteral("SIMPLES NACIONAL") },
            { QStringLiteral("origem"), QStringLiteral("REVENDEDOR") },
            { QStringLiteral("cep"), QStringLiteral("01001-000") } };
        Answer a
            = request("POST", "/api/trib/usuario", true, QJsonDocument(o).toJson(QJsonDocument::Compact));
        QCOMPARE(a.status, 200);
        // On success the body only has to not begin with ERRO, in any case. Its content is not
        // fixed here.
        QVERIFY(!a.body.startsWith(QLatin1String("ERRO"), Qt::CaseInsensitive));

        // the generated password went to the outbox, and it opens the account
        QStringList added = outbox();
        for (const QString &f : before)
            added.removeAll(f);
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().contains(email));
        QFile f(QDir(outboxDir()).filePath(added.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Takes the generated password from the "Senha de acesso:" line of the mail, up to the
        // first whitespace.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Senha de acesso: (\\S+)"))
                                              .match(QString::fromUtf8(f.readAll()));
        QVERIFY(m.hasMatch());
        const QString password = m.captured(1);
        QCOMPARE(get(QStringLiteral("/api/trib/login/%1/%2/402").arg(email, password)).body,
            QStringLiteral("ACESSO LIBERADO"));
        QJsonObject record
            = jsonArray(get(QStringLiteral("/api/trib/usuario/%1/402").arg(email))).first().toObject();
        QCOMPARE(record.value(QLatin1String("empresa")).toString(), QStringLiteral("HORTIFRÚTI DA ANA"));
        // codigo in the account record equals the generated password, as it equals the login
        // password for the demo account.
        QCOMPARE(record.value(QLatin1String("codigo")).toString(), password);

        // an update without a password keeps it; with one it changes it; no mail either way
        o.insert(QStringLiteral("empresa"), QStringLiteral("SACOLÃO DA ANA"));
        a = request("POST", "/api/trib/usuario", true, QJsonDocument(o).toJson(QJsonDocument::Compact));
        QCOMPARE(a.status, 200);
        record = jsonArray(get(QStringLiteral("/api/trib/usuario/%1/402").arg(email))).first().toObject();
        QCOMPARE(record.value(QLatin1String("empresa")).toString(), QStringLiteral("SACOLÃO DA ANA"));
        QCOMPARE(record.value(QLatin1String("codigo")).toString(), password);
        // The new password contains a slash, which tests how the login route splits its segments.
        o.insert(QStringLiteral("senha"), QStringLiteral("nova/senha"));
        QCOMPARE(request("POST", "/api/trib/usuario", true, QJsonDocument(o).toJson(QJsonDocument::Compact))
                     .status,
            200);
        // a password holding a slash arrives in one segment, the slash encoded
        QCOMPARE(get(QStringLiteral("/api/trib/login/%1/nova%2Fsenha/402").arg(email)).body,
            QStringLiteral("ACESSO LIBERADO"));
        // Unencoded, the slash splits the password into two segments, so the path has one segment
        // too many and is refused with 400.
        QCOMPARE(get(QStringLiteral("/api/trib/login/%1/nova/senha/402").arg(email)).status, 400);
        // Creation sent one mail, and neither update sent another.
        QCOMPARE(outbox().size(), before.size() + 1);
    }

    // Each body must be refused with 400 before any account is created. The rows cover bad syntax,
    // the wrong JSON type, a missing or malformed e-mail, an over-long name and raw bytes.
    void badBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{\"email\": ");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("an array") << QByteArray("[{\"email\":\"a@b.com\"}]");
        QTest::newRow("number for text") << QByteArray("{\"email\":\"a@b.com\",\"usuario\":5}");
        QTest::newRow("no e-mail") << QByteArray("{\"usuario\":\"ANA\"}");
        QTest::newRow("not an e-mail") << QByteArray("{\"email\":\"ana\"}");
        QTest::newRow("name too long")
            << QByteArray("{\"email\":\"a@b.com\",\"usuario\":\"") + QByteArray(41, 'A') + "\"}";
        // The explicit length of 4 keeps the leading NUL byte. Without it QByteArray would stop at
        // the NUL and the row would repeat the empty case.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }
    // After each refusal the outbox count must be unchanged and the version route must still
    // answer, so a bad body neither creates an account nor stops the server.
    void badBodiesAreRefused()
    {
        QFETCH(QByteArray, body);
        const int accounts = outbox().size();
        const Answer a = request("POST", "/api/trib/usuario", true, body);
        QCOMPARE(a.status, 400);
        QVERIFY2(a.body.startsWith(QLatin1String("ERRO(400) ")), qPrintable(a.body));
        QCOMPARE(outbox().size(), accounts); // nothing created
        QCOMPARE(get(QStringLiteral("/api/trib/versao/x/y")).body, QStringLiteral("1.10")); // still serving
    }

    void bodyOverOneMebibyteIsRefused()
    {
        // The name alone is 1024 × 1024 + 10 bytes, so the whole body is just over one mebibyte.
        const QByteArray big
            = "{\"email\":\"a@b.com\",\"usuario\":\"" + QByteArray(1024 * 1024 + 10, 'A') + "\"}";
        const Answer a = request("POST", "/api/trib/usuario", true, big);
        // the server refuses it without reading it; the client may see the 413 or a closed connection
        QVERIFY2(a.status == 413 || a.status == 0, qPrintable(QString::number(a.status)));
        if (a.status == 413)
            QVERIFY(a.body.startsWith(QLatin1String("ERRO(413)")));
        // Whichever way the refusal arrived, the account in the body must not exist.
        QVERIFY(!m_server->store().account(QStringLiteral("a@b.com")));
        QCOMPARE(get(QStringLiteral("/api/trib/versao/x/y")).body, QStringLiteral("1.10"));
    }

    // Each row is an unauthenticated image path with the expected status and picture width. The
    // traversal and encoding rows pin down which answer each kind of path gets.
    void imageStore_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size"); // picture width, 0 when no picture is expected
        const Product photo = firstWhere([](const Product &x) { return x.foto; });
        const Product noPhoto = firstWhere([](const Product &x) { return !x.foto; });
        // Product photos come back at 320 pixels square, and the same barcode under CATALOGO at
        // 160.
        QTest::newRow("product photo") << ("/imagens/JPG/" + photo.barras.toLatin1() + ".jpg") << 200 << 320;
        QTest::newRow("catalogue photo")
            << ("/imagens/CATALOGO/" + photo.barras.toLatin1() + ".jpg") << 200 << 160;
        QTest::newRow("product left without photo")
            << ("/imagens/JPG/" + noPhoto.barras.toLatin1() + ".jpg") << 404 << 0;
        QTest::newRow("unknown barcode") << QByteArray("/imagens/JPG/7890000000000.jpg") << 404 << 0;
        QTest::newRow("unknown advertisement")
            << QByteArray("/imagens/ZN4_PROPAGANDA_REZOVA/NADA.png") << 404 << 0;
        // The bare store root is a bad request, not a listing.
        QTest::newRow("store root") << QByteArray("/imagens/") << 400 << 0;
        // Literal dot-dot segments end in 404, while their percent-encoded forms, encoded slashes,
        // backslashes, absolute paths and drive letters are refused with 400.
        QTest::newRow("dot-dot leaves the store")
            << QByteArray("/imagens/../server/data/contas.json") << 404 << 0;
        QTest::newRow("dot-dot inside the store") << QByteArray("/imagens/JPG/../../x.jpg") << 404 << 0;
        QTest::newRow("encoded dot-dot")
            << QByteArray("/imagens/JPG/%2e%2e/%2E%2E/db/dev.sqlite") << 400 << 0;
        QTest::newRow("encoded slash") << QByteArray("/imagens/JPG/..%2F..%2Fdb%2Fdev.sqlite") << 400 << 0;
        QTest::newRow("absolute path") << QByteArray("/imagens//etc/passwd") << 400 << 0;
        QTest::newRow("backslash") << QByteArray("/imagens/JPG%5C..%5Cx.jpg") << 400 << 0;
        QTest::newRow("drive letter") << QByteArray("/imagens/C:%5Cwindows") << 400 << 0;
    }
    // A picture must be a square JPEG of the row's width and come back with identical bytes a
    // second time. Any other answer must be an ERRO body.
    void imageStore()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(int, size);
        const Answer a = request("GET", target, false);
        QCOMPARE(a.status, status);
        if (size > 0) {
            QCOMPARE(a.contentType, std::string("image/jpeg"));
            const QImage image = QImage::fromData(a.raw, "JPG");
            QCOMPARE(image.width(), size);
            QCOMPARE(image.height(), size);
            // served again from the store, the same bytes
            QCOMPARE(request("GET", target, false).raw, a.raw);
        } else {
            QVERIFY(a.body.startsWith(QLatin1String("ERRO(")));
        }
    }

    // Six threads, each with its own client, split the products by index: thread t takes t, t + 6,
    // t + 12 and so on. Each answer's barcode must match the one requested.
    void concurrentRequestsAgree()
    {
        // the program's windows query at the same time: answers must not mix
        const QList<Product> all = products();
        std::vector<std::thread> threads;
        std::atomic<int> failures { 0 };
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                httplib::Client cli("127.0.0.1", m_server->port());
                cli.set_basic_auth("admin", "tulipwren");
                for (int i = t; i < all.size(); i += 6) {
                    auto r = cli.Get(("/api/trib/v1/produto/demo@zn4.com.br/402/S000000/" + all.at(i).barras)
                                         .toStdString());
                    // A failed request yields an empty object, whose missing barcode counts as a
                    // failure like a mismatched one.
                    const QJsonObject o = r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body))
                                                  .array()
                                                  .first()
                                                  .toObject()
                                            : QJsonObject();
                    if (o.value(QLatin1String("barras")).toString() != all.at(i).barras)
                        ++failures;
                }
            });
        }
        for (auto &th : threads)
            th.join();
        // Failures are counted atomically across threads and checked only after every thread has
        // joined.
        QCOMPARE(failures.load(), 0);
    }

    // Runs the executable named by ZN4_DEVSERVER_BIN twice on one database, then with --help. It
    // checks the port announcement, the configured version answer, the per-request log with the
    // password masked, a normal exit code 0 on terminate, a quick second start and the help text.
    void executableStartsLogsAndStops()
    {
        QTemporaryDir dir;
        // Port 0 asks for any free port. The helper reads stderr in 100 ms waits for up to 10 s
        // until the listening line appears and returns its port, or 0 when it never does.
        auto start = [&](QProcess &p) {
            p.start(QStringLiteral(ZN4_DEVSERVER_BIN),
                { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                    dir.filePath(QStringLiteral("s.sqlite")), QStringLiteral("--outbox"),
                    dir.filePath(QStringLiteral("out")), QStringLiteral("--version-answer"),
                    QStringLiteral("1.11") });
            QString err;
            QRegularExpressionMatch m;
            QElapsedTimer t;
            t.start();
            while (!m.hasMatch() && t.elapsed() < 10000) {
                p.waitForReadyRead(100);
                err += QString::fromUtf8(p.readAllStandardError());
                m = QRegularExpression(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"))
                        .match(err);
            }
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        QProcess first;
        QElapsedTimer firstStart;
        firstStart.start();
        int port = start(first);
        QVERIFY(port > 0);
        {
            httplib::Client cli("127.0.0.1", port);
            cli.set_basic_auth("admin", "tulipwren");
            auto r = cli.Get("/api/trib/versao/V%201.10/demo@zn4.com.br");
            QVERIFY(r);
            // The answer is the value passed with --version-answer, not the 1.10 the shared server
            // gives.
            QCOMPARE(r->body, std::string("1.11"));
            QVERIFY(cli.Get("/api/trib/login/demo@zn4.com.br/zn4demo/402"));
        }
        // one log line per request: method, path, status, milliseconds; no password in it
        QString log;
        // The macro re-evaluates the comma expression until it holds or 5 s pass. Each round
        // appends new stderr to log and then looks for the version line with its timing and for
        // the login line with the password replaced by three asterisks.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += QString::fromUtf8(first.readAllStandardError()),
                QRegularExpression(
                    QStringLiteral(
                        "(^|\\n)GET /api/trib/versao/V%201\\.10/demo@zn4\\.com\\.br 200 \\d+\\.\\d\\d ms\\n"))
                        .match(log)
                        .hasMatch()
                    && log.contains(QLatin1String("GET /api/trib/login/demo@zn4.com.br/***/402 200 "))),
            5000);
        // The real password must appear nowhere in the log, not only on the login line.
        QVERIFY(!log.contains(QLatin1String("zn4demo")));
        first.terminate();
        QVERIFY(first.waitForFinished(5000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);

        // a second start on the same database does not seed again and is quick
        QProcess second;
        QElapsedTimer t;
        t.start();
        port = start(second);
        QVERIFY(port > 0);
        qInfo("start with an existing database: %lld ms (first start %lld ms)", t.elapsed(),
            firstStart.elapsed());
        // A second start on the database the first one filled must announce its port within 3 s.
        QVERIFY(t.elapsed() < 3000);
        second.terminate();
        QVERIFY(second.waitForFinished(5000));

        QProcess help;
        help.start(QStringLiteral(ZN4_DEVSERVER_BIN), { QStringLiteral("--help") });
        QVERIFY(help.waitForFinished(5000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        // The help text must name every option and the phrase "not tax advice".
        for (const char *opt : { "--port", "--db", "--outbox", "--version-answer", "not tax advice" })
            QVERIFY2(text.contains(QLatin1String(opt)), opt);
    }

    // Sends 400 product queries on one kept-alive connection, cycling through the catalogue. It
    // reports the median and 90th percentile of the sorted round trips and fails only on a median
    // of 20 ms or more.
    void productQueryTime()
    {
        // server time of a product query on loopback, as the log measures it, and the
        // round trip a client sees on a kept-alive connection
        httplib::Client cli("127.0.0.1", m_server->port());
        cli.set_basic_auth("admin", "tulipwren");
        cli.set_keep_alive(true);
        const QList<Product> all = products();
        std::vector<double> roundTrip;
        for (int i = 0; i < 400; ++i) {
            const std::string path = "/api/trib/v1/produto/demo@zn4.com.br/402/S110101/"
                + all.at(i % all.size()).barras.toStdString();
            QElapsedTimer t;
            t.start();
            auto r = cli.Get(path);
            // Elapsed nanoseconds divided by 1e6 give fractional milliseconds, which keeps
            // sub-millisecond loopback times visible.
            roundTrip.push_back(t.nsecsElapsed() / 1e6);
            QVERIFY(r && r->status == 200);
        }
        std::sort(roundTrip.begin(), roundTrip.end());
        // With 400 samples the median is element 200 and the 90th percentile is element 400 × 9 /
        // 10 = 360.
        const double median = roundTrip[roundTrip.size() / 2];
        qInfo("product query round trip on loopback: median %.3f ms, 90th percentile %.3f ms", median,
            roundTrip[roundTrip.size() * 9 / 10]);
        QVERIFY(median < 20); // generous: a shared CI machine; the figure itself is reported above
    }

    // The measurements' stand-in for a remote server: every request, the probe included,
    // is held for the delay, and the answer is the same as without it.
    void answerDelayHoldsEveryRequest()
    {
        QTemporaryDir dir;
        ServerOptions o;
        o.dbPath = dir.filePath(QStringLiteral("s.sqlite"));
        o.outboxDir = dir.filePath(QStringLiteral("out"));
        o.logRequests = false;
        // With the delay set to 250 ms, each of the two requests below must take at least that
        // long and still answer 200.
        o.answerDelay = std::chrono::milliseconds(250);
        DevServer server(o);
        QVERIFY(server.bind(0) > 0);
        server.listen();
        httplib::Client cli("127.0.0.1", server.port());
        cli.set_basic_auth("admin", "tulipwren");
        // The probe path is included because it too is held, and the product request shows a
        // normal authenticated answer is delayed as well.
        for (const char *path : { "/", "/api/trib/v1/produto/demo@zn4.com.br/402/S110101/7900050003538" }) {
            QElapsedTimer t;
            t.start();
            auto r = cli.Get(path);
            QVERIFY2(r && r->status == 200, path);
            QVERIFY2(t.elapsed() >= 250, path);
        }
    }
};

// Creates the Qt application and runs every private slot of TestDevServerApi as a test.
QTEST_MAIN(TestDevServerApi)
#include "tst_devserver_api.moc"

// The program's own client against the development server: passwords, e-mails and search
// texts holding characters that mean something in a URL path arrive exactly as typed.
#include "Avisos.h"
#include "DevServer.h"
#include "Routes.h"
#include "Store.h"
#include "TFDM.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>

using namespace zn4dev;

class TestDevServerClient : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<TFDM> m_fdm;
    std::mutex m_logMutex;
    QStringList m_log;

    // The parameters of the last request the server logged for `prefix`, read the way the
    // server reads them.
    QStringList lastParams(const QByteArray &prefix)
    {
        std::lock_guard lock(m_logMutex);
        for (qsizetype i = m_log.size() - 1; i >= 0; --i) {
            const QByteArray line = m_log.at(i).toUtf8();
            if (!line.startsWith("GET " + prefix + '/'))
                continue;
            const QByteArray path = line.mid(4, line.indexOf(' ', 4) - 4);
            return readTarget(path).params;
        }
        return {};
    }

    static void texts()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("question mark") << QStringLiteral("abc?def");
        QTest::newRow("hash") << QStringLiteral("ab#cd");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("typed escape") << QStringLiteral("ab%41");
        QTest::newRow("typed %2F") << QStringLiteral("x%2Fy");
        QTest::newRow("lone percent") << QStringLiteral("100%");
        QTest::newRow("dot-dot") << QStringLiteral("..");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("climbing path") << QStringLiteral("../../usuario");
        QTest::newRow("space") << QStringLiteral("a b");
        QTest::newRow("accents") << QStringLiteral("ação");
        QTest::newRow("sub-delimiters") << QStringLiteral(";&=+");
    }

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ServerOptions o;
        o.dbPath = m_dir.filePath(QStringLiteral("dev.sqlite"));
        o.outboxDir = m_dir.filePath(QStringLiteral("outbox"));
        o.logSink = [this](const std::string &line) {
            std::lock_guard lock(m_logMutex);
            m_log.append(QString::fromStdString(line));
        };
        m_server = std::make_unique<DevServer>(o);
        QVERIFY(m_server->bind(0) > 0);
        m_server->listen();

        m_fdm = std::make_unique<TFDM>();
        m_fdm->setDocumentsFolder(m_dir.path());
        m_fdm->setDeviceIdentifier(QStringLiteral("ZN4"));
        m_fdm->setServidor(QStringLiteral("127.0.0.1"), m_server->port());
        m_fdm->setProbeUrl(m_server->baseUrl() + QLatin1Char('/'));
        m_fdm->setImageBaseUrl(m_server->baseUrl() + QStringLiteral("/imagens/"));
        m_fdm->setWaitMs(0);

        Account a;
        a.email = QStringLiteral("senhas@exemplo.com.br");
        a.codigo = QStringLiteral("inicial");
        QVERIFY(m_server->store().insertAccount(a, [] {}));
    }

    void cleanupTestCase()
    {
        m_fdm.reset();
        m_server.reset();
    }

    // The account save sets the password (JSON body); the login then sends it as a path
    // segment and is let in, and the same text decoded once more is not the password.
    void passwordArrivesAsTyped_data() { texts(); }
    void passwordArrivesAsTyped()
    {
        QFETCH(QString, text);
        TUsuario u;
        u.EMAIL = QStringLiteral("senhas@exemplo.com.br");
        u.LICENCA = QStringLiteral("402");
        u.SENHA = text;
        QVERIFY(m_fdm->WebNovoUsuario(u));
        QCOMPARE(m_server->store().account(u.EMAIL)->codigo, text);
        QCOMPARE(m_fdm->Weblogin({ u.EMAIL, text }).value_or(QString()), QStringLiteral("ACESSO LIBERADO"));
        const QString twice = QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
        if (twice != text)
            QCOMPARE(m_fdm->Weblogin({ u.EMAIL, twice }).value_or(QString()),
                QStringLiteral("ERRO(404) Senha Inválida."));
    }

    // An account whose e-mail is the text: the login and the account-record query find it.
    void emailArrivesAsTyped_data() { texts(); }
    void emailArrivesAsTyped()
    {
        QFETCH(QString, text);
        Account a;
        a.email = text;
        a.codigo = QStringLiteral("segura");
        a.usuario = QStringLiteral("CONTA ") + QTest::currentDataTag();
        QVERIFY(m_server->store().insertAccount(a, [] {}));
        QCOMPARE(m_fdm->Weblogin({ text, QStringLiteral("segura") }).value_or(QString()),
            QStringLiteral("ACESSO LIBERADO"));
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), text);
        const std::optional<TMemTable> record = m_fdm->WebConsultaUsuario();
        QVERIFY(record);
        QCOMPARE(record->RecordCount(), 1);
        QCOMPARE(record->value(0, QStringLiteral("email")).toString(), text.toLower()); // kept in lower case
        QTRY_COMPARE(lastParams("/api/trib/usuario").value(0), text); // logged once the answer is out
    }

    // Search texts reach the product and catalogue routes as the user typed them.
    void searchTextArrivesAsTyped_data() { texts(); }
    void searchTextArrivesAsTyped()
    {
        QFETCH(QString, text);
        m_fdm->Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
        QVERIFY(m_fdm->WebConsultaProdutos(
            QStringLiteral("1"), QStringLiteral("A"), text, QStringLiteral("S000000")));
        QTRY_COMPARE(lastParams("/api/trib/produtos"),
            (QStringList { QStringLiteral("demo@zn4.com.br"), QStringLiteral("402"), QStringLiteral("1"),
                QStringLiteral("A"), text }));
        const std::optional<TMemTable> product
            = m_fdm->WebConsultaProduto(text, QStringLiteral("S000000"), QStringLiteral("B"));
        QVERIFY(product);
        QCOMPARE(
            product->RecordCount(), 0); // no barcode: the answer is "no record", not another route's data
        QTRY_COMPARE(lastParams("/api/trib/v1/produto").value(3), text);
    }
};

QTEST_MAIN(TestDevServerClient)
#include "tst_devserver_client.moc"

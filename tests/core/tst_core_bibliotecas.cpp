// The libraries the program loads when it first needs them: nothing of theirs is in the
// process before that use, the use loads them, and a missing library or entry point is
// reported, not a crash. This suite links neither library itself.

#include "Avisos.h"
#include "HttpClient.h"
#include "RuntimeLibrary.h"
#include "TExportaLote.h"
#include "TFDM.h"
#include "ZnError.h"
#include "zn4_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(QByteArray("/") + library);
}

} // namespace

class TstCoreBibliotecas : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }
    void carregadasNoPrimeiroUso()
    {
        QVERIFY(!mapped(zn4::config::sqliteLibrary));
        QVERIFY(!mapped(zn4::config::curlLibrary));
        QVERIFY(!mapped(zn4::config::xlsxLibrary));

        QTemporaryDir docs;
        TFDM fdm;
        fdm.setDocumentsFolder(docs.path());
        fdm.Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("a@b.com"));
        QCOMPARE(
            fdm.Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()), QStringLiteral("a@b.com"));
        QVERIFY(mapped(zn4::config::sqliteLibrary));
        QVERIFY(!mapped(zn4::config::curlLibrary));

        // Nothing listens on port 1: the request fails, after loading libcurl.
        zn4::http::Request request;
        request.url = QStringLiteral("http://127.0.0.1:1/");
        QVERIFY_THROWS_EXCEPTION(zn4::http::TransportError, zn4::http::perform(request));
        QVERIFY(mapped(zn4::config::curlLibrary));

        // A CSV export needs nothing more; the first XLSX export loads its writer.
        const TLote lote(TLeitorLista::lerBytes("7891000100103\n"), QStringLiteral("S000000"));
        QVERIFY(!TExportaLote::csv(lote).isEmpty());
        QVERIFY(!mapped(zn4::config::xlsxLibrary));
        QVERIFY(TExportaLote::xlsx(lote).startsWith("PK\x03\x04"));
        QVERIFY(mapped(zn4::config::xlsxLibrary));
    }

    void faltasSaoRelatadas()
    {
        zn4::RuntimeLibrary ausente("libzn4-ausente.so.0");
        QVERIFY(!ausente.load().isEmpty());

        zn4::RuntimeLibrary sqlite(zn4::config::sqliteLibrary);
        QCOMPARE(sqlite.load(), QString());
        int (*funcao)() = nullptr;
        QVERIFY(!sqlite.take(funcao, "sqlite3_zn4_ausente"));
        QVERIFY(!funcao);
        QVERIFY(sqlite.take(funcao, "sqlite3_libversion_number"));
        QVERIFY(funcao() >= 3000000);
    }
};

QTEST_GUILESS_MAIN(TstCoreBibliotecas)
#include "tst_core_bibliotecas.moc"

/*
 * Tests TMemTable, the in-memory table filled from JSON text, together with
 * zn4::resposta::carrega, which loads an HTTP answer into one, the zn4::json::scanArray check,
 * TUsuario's JSON output and three text helpers. Most tests build a table from one of the static
 * layouts, open it, load bytes through LoadFromJson (directly or through the local load helper,
 * which turns a ZnError into its message) and then read rows. Rows are read with RecordCount, with
 * the cursor (First, Next, FieldByName) or by position through value(row, field). Each *_data slot
 * adds rows that the slot of the same name QFETCHes, so every row runs as its own case. The scan
 * tests set scanArray's verdict against QJsonDocument::fromJson on the same bytes, and two timing
 * tests only print how long they took.
 */
#include "Avisos.h"
#include "JsonArrayScan.h"
#include "TMemTable.h"
#include "TResposta.h"
#include "TUsuario.h"
#include "TextHelpers.h"
#include "ZnError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Loads `json` into an opened copy of `layout`; returns the error message, empty on success.
QString load(TMemTable &table, const QByteArray &json)
{
    // The table must be opened first: cursorAndLifecycle shows that LoadFromJson on a table that
    // is not active throws a ZnError.
    table.Open();
    try {
        table.LoadFromJson(json);
    } catch (const ZnError &e) {
        // Only ZnError is caught and turned into text, so the tests can compare messages. Any
        // other exception still leaves the test function.
        return e.message();
    }
    // An empty string means the load succeeded; callers check it with isEmpty() or compare it with
    // QString().
    return {};
}

} // namespace

// Each private slot is a QtTest case. QtTest also calls the init() slot before every case and
// before every data row of a case.
class TstCoreTables : public QObject
{
    Q_OBJECT

private slots:
    // Calls falhaEmAviso() afresh before each case, so it is in force for every one of them.
    void init() { falhaEmAviso(); }
    void layouts()
    {
        // The layouts are fixed field lists: 15 fields for the user table, 22 for the product
        // table and 20 for each catalogue. These tests pin field positions, names and kinds that
        // the rest of the program indexes into.
        const TMemTable u = TMemTable::usuarioLayout();
        QCOMPARE(u.fields().size(), 15);
        QCOMPARE(u.fields().at(2).name, QStringLiteral("aparelho"));
        QCOMPARE(u.fields().at(2).kind, TField::Integer);
        QCOMPARE(u.fields().at(14).name, QStringLiteral("foto2"));
        const TMemTable p = TMemTable::produtosConsLayout();
        QCOMPARE(p.fields().size(), 22);
        QCOMPARE(p.fields().at(6).kind, TField::Float);
        QCOMPARE(p.fields().last().name, QStringLiteral("propaganda_tempo"));
        QCOMPARE(p.fields().last().kind, TField::Integer);
        // The three catalogue letters give layouts that differ only in their table name and in the
        // declared size of "cfop_nota".
        for (const QChar g : { u'A', u'H', u'P' }) {
            const TMemTable c = TMemTable::catalogoLayout(g);
            QCOMPARE(c.fields().size(), 20);
            QCOMPARE(c.fields().last().name, QStringLiteral("desc_pis_cof"));
            // The field is looked up by name first and then read by position, so the check does
            // not depend on where cfop_nota sits. Its size is 10 for 'P' and 100 for 'A' and 'H'.
            QCOMPARE(c.fields().at(c.fieldIndex(QStringLiteral("cfop_nota"))).size, g == u'P' ? 10 : 100);
        }
        QCOMPARE(TMemTable::catalogoLayout(u'A').name(), QStringLiteral("tmpAcougueCons"));
        QCOMPARE(TMemTable::catalogoLayout(u'H').name(), QStringLiteral("tmpHortiCons"));
        QCOMPARE(TMemTable::catalogoLayout(u'P').name(), QStringLiteral("tmpPadariaCons"));
    }

    // One value into one field of the product table: what it stores, or that it fails.
    void jsonValues_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected"); // invalid QVariant + error=true means failure
        QTest::addColumn<bool>("error");
        // err defaults to false, so only the failing rows pass the fifth argument.
        auto row = [](const char *name, const char *member, const char *field, QVariant v, bool err = false) {
            QTest::newRow(name) << QByteArray(member) << QString::fromLatin1(field) << v << err;
        };
        row("text", R"("ncm":"10063021")", "ncm", QStringLiteral("10063021"));
        // A declared field size is not enforced on load: the 13-character value is stored whole.
        row("text kept whole past its size", R"("ncm":"1006302199999")", "ncm",
            QStringLiteral("1006302199999"));
        // In the C++ literal, \\\" becomes \" in the JSON, so the stored text has real quote marks
        // around KG and keeps its accented letters.
        row("text accents", "\"produto\":\"PÃO FRANCÊS \\\"KG\\\"\"", "produto",
            QString::fromUtf8("PÃO FRANCÊS \"KG\""));
        row("integer into text", R"("cst":18)", "cst", QStringLiteral("18"));
        row("float into text", R"("aliq_pis":1.65)", "aliq_pis", QStringLiteral("1.65"));
        // A number stored into a text field is written without a fractional part when it is
        // integral: 18.0 becomes "18", not "18.0".
        row("integral float into text", R"("aliq_pis":18.0)", "aliq_pis", QStringLiteral("18"));
        row("null clears", R"("ncm":null)", "ncm", QVariant());
        // Keys are matched to field names case-sensitively. "NCM" matches no field, so it is
        // skipped and ncm stays null.
        row("upper-case key ignored", R"("NCM":"1006")", "ncm", QVariant());
        row("float from integer", R"("aliq_icms":18)", "aliq_icms", QVariant(18.0));
        row("float from number", R"("aliq_icms":7.5)", "aliq_icms", QVariant(7.5));
        row("float from string", R"("aliq_icms":" 12.25 ")", "aliq_icms", QVariant(12.25));
        row("float null", R"("aliq_icms":null)", "aliq_icms", QVariant());
        // An empty string into a numeric field yields null, not an error, unlike the non-numeric
        // strings in the rows that follow.
        row("float empty string is null", R"("aliq_icms":"")", "aliq_icms", QVariant());
        // Only a dot is taken as the decimal mark. A comma, whether as a decimal mark or as a
        // thousands separator, makes the record fail.
        row("float decimal comma", R"("aliq_icms":"18,5")", "aliq_icms", QVariant(), true);
        row("float grouped", R"("aliq_icms":"1,000.5")", "aliq_icms", QVariant(), true);
        row("float word", R"("aliq_icms":"nan")", "aliq_icms", QVariant(), true);
        row("integer", R"("propaganda_tempo":5)", "propaganda_tempo", QVariant(5));
        row("integer from string", R"("propaganda_tempo":"-12")", "propaganda_tempo", QVariant(-12));
        row("integer from integral float", R"("propaganda_tempo":5.0)", "propaganda_tempo", QVariant(5));
        row("integer fraction", R"("propaganda_tempo":5.5)", "propaganda_tempo", QVariant(), true);
        // 3000000000 is above the 32-bit int maximum of 2147483647, so it fails instead of
        // wrapping. The string row below is refused the same way.
        row("integer overflow", R"("propaganda_tempo":3000000000)", "propaganda_tempo", QVariant(), true);
        row("integer string overflow", R"("propaganda_tempo":"99999999999")", "propaganda_tempo", QVariant(),
            true);
        row("integer word", R"("propaganda_tempo":"cinco")", "propaganda_tempo", QVariant(), true);
        // A JSON bool, object or array is refused for every field kind, including text.
        row("bool into text", R"("ncm":true)", "ncm", QVariant(), true);
        row("bool into integer", R"("propaganda_tempo":false)", "propaganda_tempo", QVariant(), true);
        row("object into text", R"("ncm":{"a":1})", "ncm", QVariant(), true);
        row("array into float", R"("aliq_icms":[1])", "aliq_icms", QVariant(), true);
    }
    void jsonValues()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QFETCH(bool, error);
        TMemTable t = TMemTable::produtosConsLayout();
        // The tested member sits between "nota" and "preco". "nota" must still load, and "preco"
        // is a key the layout lacks, so an unknown key after the tested member must also not
        // disturb the record.
        const QString message = load(t, "[{\"nota\":\"S000000\"," + member + ",\"preco\":9.9}]");
        if (error) {
            // A failing value must name its field in the message. Since the single record failed,
            // no row may remain.
            QVERIFY2(message.contains(field), qPrintable(message));
            QCOMPARE(t.RecordCount(), 0);
            return;
        }
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(t.RecordCount(), 1);
        t.First();
        const QVariant got = t.FieldByName(field);
        // Nullness is compared first, because two null QVariants of different types should still
        // count as equal here.
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull()) {
            // QCOMPARE on QVariant alone could accept a value of another type. The type check
            // makes a Float field hold a double (18.0) even when the JSON gave the integer 18, and
            // makes text stay a QString.
            QCOMPARE(got.metaType(), expected.metaType());
            QCOMPARE(got, expected);
        }
        QCOMPARE(t.FieldByName(QStringLiteral("nota")).toString(), QStringLiteral("S000000"));
        // fieldIndex returns a negative index for a name the layout does not have, which shows
        // that "preco" was skipped rather than added.
        QVERIFY(t.fieldIndex(QStringLiteral("preco")) < 0);
    }

    void jsonDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty array") << QByteArray("[]") << QString() << 0;
        // Spaces and a newline around the array are allowed. Each empty object {} becomes a row
        // whose fields are all null.
        QTest::newRow("spaced array") << QByteArray(" [ {} , {} ]\n") << QString() << 2;
        // Empty, blank, non-JSON, truncated and trailing-garbage texts all give the same generic
        // message and no rows.
        QTest::newRow("empty text") << QByteArray()
                                    << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0;
        QTest::newRow("blank text") << QByteArray("  ")
                                    << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0;
        QTest::newRow("not json") << QByteArray("Sem Registro ")
                                  << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0;
        QTest::newRow("truncated") << QByteArray("[{\"ncm\":\"1")
                                   << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0;
        QTest::newRow("trailing garbage")
            << QByteArray("[]x") << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0;
        // A well-formed object that is not an array gets its own message, ending in "lista JSON
        // esperada".
        QTest::newRow("object") << QByteArray(R"({"ncm":"1"})")
                                << QStringLiteral(
                                       "Erro (API). Resposta inválida do servidor: lista JSON esperada.")
                                << 0;
        // Loading stops at the first bad record: the record before it stays in the table and the
        // third record is never added. The message quotes the field, its kind and the raw value.
        QTest::newRow("bad second record keeps the first")
            << QByteArray(R"([{"ncm":"1"},{"ncm":"2","aliq_icms":"x"},{"ncm":"3"}])")
            << QStringLiteral("Valor inválido para o campo \"aliq_icms\" (número): \"x\"") << 1;
        // Elements are numbered from 1 in the message, so the scalar 7 in second place is
        // "Registro 2".
        QTest::newRow("scalar element") << QByteArray(R"([{"ncm":"1"},7])")
                                        << QStringLiteral("Registro 2 inválido: objeto JSON esperado.") << 1;
        // 5000 nested arrays must end in the generic error, not a crash, and must leave no rows.
        QTest::newRow("deep nesting") << (QByteArray(5000, '[') + QByteArray(5000, ']'))
                                      << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0;
    }
    void jsonDocuments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(int, rows);
        TMemTable t = TMemTable::produtosConsLayout();
        const QString message = load(t, json);
        QCOMPARE(message, error);
        // The table stays active whatever the outcome, so a failed load can be retried without
        // reopening it.
        QVERIFY(t.Active());
        QCOMPARE(t.RecordCount(), rows);
    }

    // An answer becomes the table it carries, a refusal or "no record"; the UTF-8 bytes
    // handed straight to the loader give what the decoded text gives.
    void answerIntoTable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstName");
        // The charset in the content type decides how the body is decoded. Without one, UTF-8 is
        // assumed, as the "no charset" row shows.
        const QByteArray utf8 = "application/json; charset=utf-8";
        const QString semResposta = QStringLiteral("Erro (API). Servidor não respondendo.");
        const QByteArray record = R"([{"produto":"Pão de queijo","ncm":"19059090"}])";
        QTest::newRow("utf-8 record")
            << record << utf8 << false << QString() << 1 << QStringLiteral("Pão de queijo");
        QTest::newRow("no charset") << record << QByteArray("application/json") << false << QString() << 1
                                    << QStringLiteral("Pão de queijo");
        // The same byte 0xE3 reads as "ã" under the ISO-8859-1 charset but is invalid UTF-8 in the
        // next row, where it becomes U+FFFD.
        QTest::newRow("latin-1 record")
            << QByteArray(R"([{"produto":"P)") + char(0xE3) + QByteArray(R"(o"}])")
            << QByteArray("application/json; charset=ISO-8859-1") << false << QString() << 1
            << QStringLiteral("Pão");
        QTest::newRow("invalid utf-8 becomes replacement")
            << QByteArray(R"([{"produto":"P)") + char(0xE3) + QByteArray(R"(o"}])") << utf8 << false
            << QString() << 1 << QStringLiteral("P�o");
        // The body "Sem Registro" means no record: no exception and an empty table.
        QTest::newRow("no record") << QByteArray("Sem Registro") << utf8 << false << QString() << 0
                                   << QString();
        // A UTF-8 byte-order mark is dropped before the body is judged. A body holding only the
        // mark therefore counts as empty and gives the "Servidor não respondendo" error.
        QTest::newRow("no record after a byte-order mark")
            << QByteArray("\xEF\xBB\xBFSem Registro") << utf8 << false << QString() << 0 << QString();
        QTest::newRow("only a byte-order mark is an empty body")
            << QByteArray("\xEF\xBB\xBF") << utf8 << false << semResposta << 0 << QString();
        // A refusal body is thrown as the ZnError message exactly as the server wrote it.
        QTest::newRow("refusal any case")
            << QByteArray("erro(404) E-mail não cadastrado.") << utf8 << false
            << QStringLiteral("erro(404) E-mail não cadastrado.") << 0 << QString();
        QTest::newRow("empty body") << QByteArray() << utf8 << false << semResposta << 0 << QString();
        // When the response is marked failed, its message replaces the body, even though the body
        // is a valid record, and no row is loaded.
        QTest::newRow("broken answer")
            << record << utf8 << true << QStringLiteral("erro interno do servidor (500)") << 0 << QString();
        QTest::newRow("not json") << QByteArray("<html>oops</html>") << utf8 << false
                                  << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0
                                  << QString();
    }
    void answerIntoTable()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, failed);
        QFETCH(QString, error);
        QFETCH(int, rows);
        QFETCH(QString, firstName);
        zn4::http::Response answer;
        // status and failed are set together, as a failed transfer with a 500 status.
        answer.status = failed ? 500 : 200;
        answer.contentType = contentType;
        answer.body = body;
        answer.failed = failed;
        TMemTable t = TMemTable::catalogoLayout(u'P');
        t.Open();
        QString message;
        bool threw = false;
        try {
            zn4::resposta::carrega(answer, t);
        } catch (const ZnError &e) {
            threw = true;
            message = e.message();
        }
        // The error column doubles as the flag for whether carrega must throw. Rows with an empty
        // error must not throw at all.
        QCOMPARE(threw, !error.isEmpty());
        QCOMPARE(message, error);
        QCOMPARE(t.RecordCount(), rows);
        // value(row, field) reads by position without moving the cursor, so First() is not needed
        // here.
        if (rows)
            QCOMPARE(t.value(0, QStringLiteral("produto")).toString(), firstName);
    }

    // Records of one answer with different key sets, some of the same size: each record's
    // values land in their own fields, whatever the record before it carried.
    void recordsWithDifferentKeys()
    {
        // Records 0 and 3 carry the same keys in a different order, and several records have two
        // keys each. A loader that reused one record's key-to-field mapping for the next record of
        // the same size would put values in the wrong fields. "zz" is not in the layout and is
        // ignored.
        TMemTable t = TMemTable::produtosConsLayout();
        const QString message = load(t,
            R"([{"ncm":"1","cst":"10"},{"ncm":"2","icms":"ST"},{"zz":"x","cst":"30"},)"
            R"({"cst":"40","ncm":"4"},{"ncm":"5","cst":"50","aliq_icms":"7.5"},{"cst":"60","zz":"y"}])");
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(t.RecordCount(), 6);
        const auto at = [&t](int row, const char *field) { return t.value(row, QString::fromLatin1(field)); };
        QCOMPARE(at(0, "cst").toString(), QStringLiteral("10"));
        // A field whose key the record lacks stays null, even if the record before it set that
        // field.
        QVERIFY(at(0, "icms").isNull());
        QCOMPARE(at(1, "icms").toString(), QStringLiteral("ST"));
        QVERIFY(at(1, "cst").isNull());
        QVERIFY(at(2, "ncm").isNull());
        QCOMPARE(at(2, "cst").toString(), QStringLiteral("30"));
        QCOMPARE(at(3, "ncm").toString(), QStringLiteral("4"));
        QCOMPARE(at(3, "cst").toString(), QStringLiteral("40"));
        QCOMPARE(at(4, "aliq_icms"), QVariant(7.5));
        QCOMPARE(at(4, "cst").toString(), QStringLiteral("50"));
        QCOMPARE(at(5, "cst").toString(), QStringLiteral("60"));
        QVERIFY(at(5, "ncm").isNull());
        QVERIFY(at(5, "aliq_icms").isNull());
    }

    // The check that runs before a capped load must judge every text as Qt's JSON parser
    // does: a text it passes that Qt refuses, or the other way round, would change what the
    // user sees for a long answer.
    void scanAgreesWithParser_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each entry's verdict from Qt's parser is the expected result. The entry "\t[\x0c" "1]"
        // is split in two because a hex escape takes every hex digit after it, and "\x0c1" would
        // be read as one escape, not form feed followed by '1'.
        const char *cases[] = {
            "[]",
            " [1] \n",
            "\xEF\xBB\xBF[1]",
            "\xEF\xBB\xBF",
            "[01]",
            "[00]",
            "[1.]",
            "[.5]",
            "[.]",
            "[-]",
            "[-.5]",
            "[1e]",
            "[1e+]",
            "[1E+2]",
            "[1.e5]",
            "[+1]",
            "[1e999]",
            "[4e-400]",
            "[-0]",
            "[nan]",
            "[-Infinity]",
            "[\"a\x01\"]",
            "[\"\\x\"]",
            "[\"\\u12\"]",
            "[\"\\u00e9\"]",
            "[\"\\ud800\"]",
            "[\"\\\xff\"]",
            "[\"\\\xc3\xa9\"]",
            "[\"\xff\"]",
            "[\"\xc0\xaf\"]",
            "[\"\xed\xa0\x80\"]",
            "[\"\xef\xbf\xbf\"]",
            "[\"\xf4\x90\x80\x80\"]",
            "[\"\xf0\x9f\x98\x80\"]",
            "[\"\xe2\x82\"]",
            "[1,]",
            "[,1]",
            "[1 2]",
            "[1,\n]",
            "[1]x",
            "[1]  \n",
            "[tru]",
            "[true false]",
            "[null,true,false]",
            "[\x0c]",
            "\t[\x0c"
            "1]",
            "{}",
            "{\"a\":1,}",
            "{\"a\"}",
            "{\"a\":}",
            "{1:2}",
            "{\"a\":[1,{\"b\":null}]}",
            "[{\"a\":1,\"a\":2}]",
            "[\"a\"",
            "[\"\\",
            "[{\"a\":1}",
            "[[]]",
            "[[],]",
            "[{} {}]",
            "[{},{}]",
            "1",
            "\"a\"",
            "",
            " ",
        };
        // Row names are percent-encoded because many cases hold control characters and bytes that
        // are not UTF-8.
        for (const char *c : cases)
            QTest::newRow(QByteArray(c).toPercentEncoding().constData()) << QByteArray(c);
        // The size 4 is given explicitly because the const char* constructor would stop at the NUL
        // and drop it.
        QTest::newRow("trailing NUL") << QByteArray("[1]\0", 4);
        // Two depths one level apart: the test holds only if the scan and Qt's parser accept or
        // refuse each of them alike.
        for (int depth : { 1024, 1025 }) {
            const QByteArray deep = QByteArray(depth, '[') + QByteArray(depth, ']');
            QTest::newRow(qPrintable(QStringLiteral("nested %1 deep").arg(depth))) << deep;
        }
    }
    void scanAgreesWithParser()
    {
        QFETCH(QByteArray, json);
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        // A text counts as valid only if Qt reports no error and also returns a non-null document.
        const bool valid = error.error == QJsonParseError::NoError && !doc.isNull();
        // scanArray is called with 1 as its second argument, as in the damaged-answer test.
        const zn4::json::ArrayScan scan = zn4::json::scanArray(json, 1);
        // The scan's Invalid verdict must match exactly the texts that Qt refuses.
        QCOMPARE(scan.verdict != zn4::json::ArrayScan::Invalid, valid);
        if (valid) {
            // For valid texts, the scan must also tell an array from an object the way Qt does,
            // and for arrays it must count the same number of top-level elements.
            QCOMPARE(scan.verdict == zn4::json::ArrayScan::Array, doc.isArray());
            if (doc.isArray())
                QCOMPARE(scan.elements, doc.array().size());
        }
    }
    // The same, over many damaged copies of a real answer (every byte of it replaced, dropped
    // or doubled in turn, with a few characters that matter to JSON).
    void scanAgreesOnDamagedAnswers()
    {
        const QByteArray base
            = "[{\"nota\":\"S\",\"produto\":\"P\\u00e9 \\\"x\\\"\",\"aliq_icms\":18.5,\"cst\":null},"
              "{\"ncm\":\"1006\",\"propaganda_tempo\":-2e1,\"x\":[true,false,{\"y\":[]}]}]";
        // The 16 replacement bytes are JSON punctuation, a digit, 'e', a space, a control byte, a
        // UTF-8 lead byte (0xC3) and 0xFF, which is never valid in UTF-8.
        const QByteArray trocas = "[]{},:\"\\-.0e \x01\xc3\xff";
        int divergencias = 0;
        QByteArray primeira;
        const auto confere = [&](const QByteArray &json) {
            QJsonParseError error {};
            const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
            const bool valid = error.error == QJsonParseError::NoError && !doc.isNull();
            const zn4::json::ArrayScan scan = zn4::json::scanArray(json, 1);
            // Unlike scanAgreesWithParser, element counts are not compared here; only validity and
            // the array-or-not verdict are.
            const bool ok = (scan.verdict != zn4::json::ArrayScan::Invalid) == valid
                && (!valid || (scan.verdict == zn4::json::ArrayScan::Array) == doc.isArray());
            // Every divergence is counted, but only the first failing text is kept, because the
            // post-increment tests the count before it grows.
            if (!ok && divergencias++ == 0)
                primeira = json;
        };
        // Each byte position yields 18 damaged texts: 16 replacements, one deletion and one
        // doubling of that byte.
        for (qsizetype i = 0; i < base.size(); ++i) {
            for (const char c : trocas) {
                QByteArray t = base;
                t[i] = c;
                confere(t);
            }
            // base is const and remove() and insert() change their object, so each works on a
            // fresh temporary copy.
            confere(QByteArray(base).remove(i, 1));
            confere(QByteArray(base).insert(i, base.at(i)));
        }
        // The first diverging text is printed percent-encoded, since it may hold control bytes or
        // bytes that are not UTF-8.
        QVERIFY2(divergencias == 0, primeira.toPercentEncoding().constData());
    }

    // A capped load keeps the first rows and builds nothing for the rest, which is still
    // checked: a tail that is no valid JSON refuses the whole answer before any row.
    void cappedLoad_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("elements");
        const QByteArray tres = R"([{"produto":"A"},{"produto":"B"},{"produto":"C"}])";
        // LoadFromJson returns the number of elements in the whole array, not the number of rows
        // kept. With a cap of 2 over three records, it keeps 2 rows and returns 3.
        QTest::newRow("longer than the cap") << tres << 2 << QString() << 2 << 3;
        QTest::newRow("as long as the cap") << tres << 3 << QString() << 3 << 3;
        QTest::newRow("shorter than the cap") << tres << 500 << QString() << 3 << 3;
        QTest::newRow("one row of many") << tres << 1 << QString() << 1 << 3;
        // A cap of -1 keeps every row.
        QTest::newRow("no cap") << tres << -1 << QString() << 3 << 3;
        QTest::newRow("empty array") << QByteArray(" [ ] ") << 1 << QString() << 0 << 0;
        // The text is cut off after the capped first record, yet nothing is kept: the whole text
        // is checked before any row is built.
        QTest::newRow("damaged beyond the cap")
            << QByteArray(R"([{"produto":"A"},{"produto":"B"},{"produto":)") << 1
            << QStringLiteral("Erro (API). Resposta inválida do servidor.") << 0 << 0;
        // Values past the cap are never converted, so the bool and the two scalar elements raise
        // no error, and all 4 elements are still counted.
        QTest::newRow("bad value beyond the cap")
            << QByteArray(R"([{"produto":"A"},{"aliq_icms":true},7,"x"])") << 1 << QString() << 1 << 4;
        // Within the cap, a bad record fails as in an uncapped load and keeps the rows before it.
        // The elements column is unused in these rows, because the count is compared only on
        // success.
        QTest::newRow("bad value within the cap")
            << QByteArray(R"([{"produto":"A"},{"aliq_icms":true},{"produto":"C"}])") << 2
            << QStringLiteral("aliq_icms") << 1 << 0;
        QTest::newRow("no object within the cap") << QByteArray(R"([{"produto":"A"},7,{"produto":"C"}])") << 2
                                                  << QStringLiteral("Registro 2") << 1 << 0;
        QTest::newRow("an object") << QByteArray(R"({"produto":"A"})") << 1
                                   << QStringLiteral(
                                          "Erro (API). Resposta inválida do servidor: lista JSON esperada.")
                                   << 0 << 0;
        // The byte-order mark, spaces and newlines around the array are skipped, and a cap of 1
        // over two records keeps 1 row and counts 2 elements.
        QTest::newRow("byte-order mark, spaces")
            << QByteArray("\xEF\xBB\xBF \n[{\"produto\":\"A\"} , {\"produto\":\"B\"}]\n") << 1 << QString()
            << 1 << 2;
    }
    void cappedLoad()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, cap);
        QFETCH(QString, error);
        QFETCH(int, rows);
        QFETCH(int, elements);
        TMemTable t = TMemTable::produtosConsLayout();
        t.Open();
        QString message;
        qsizetype count = 0;
        try {
            count = t.LoadFromJson(json, cap);
        } catch (const ZnError &e) {
            message = e.message();
        }
        if (error.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(error), qPrintable(message));
        QCOMPARE(t.RecordCount(), rows);
        // The returned count is only meaningful when the load did not throw.
        if (error.isEmpty())
            QCOMPARE(count, qsizetype(elements));
        if (rows) {
            QCOMPARE(t.value(0, QStringLiteral("produto")).toString(), QStringLiteral("A"));
            QCOMPARE(
                t.value(rows - 1, QStringLiteral("produto")).toString(), QString(QChar(u'A' + rows - 1)));
        }
    }

    // An answer of 350,000 records loaded with a cap of 500: one pass over the text, 500 rows.
    void cappedLoadOfAHugeAnswer()
    {
        QByteArray json;
        // About 48 bytes are reserved per record so the 350,000 appends do not keep growing the
        // buffer.
        json.reserve(350000 * 48);
        json += '[';
        for (int i = 0; i < 350000; ++i) {
            if (i)
                json += ',';
            // Barcodes run from 7891000000000 up to 7891000349999, so every one keeps 13 digits.
            json += "{\"barras\":\"" + QByteArray::number(7891000000000LL + i) + "\",\"produto\":\"P"
                + QByteArray::number(i) + "\"}";
        }
        json += ']';
        zn4::http::Response answer;
        answer.status = 200;
        answer.contentType = "application/json";
        answer.body = json;
        TMemTable t = TMemTable::catalogoLayout(u'A');
        t.Open();
        QElapsedTimer clock;
        clock.start();
        // The third argument caps the load at 500 rows. The test only measures the time; no bound
        // on it is asserted.
        zn4::resposta::carrega(answer, t, 500);
        const qint64 ms = clock.elapsed();
        // Only the first 500 records become rows, so the last row is record 499.
        QCOMPARE(t.RecordCount(), 500);
        QCOMPARE(t.value(499, QStringLiteral("produto")).toString(), QStringLiteral("P499"));
        qInfo("%lld KiB, 350000 records: 500 rows kept in %lld ms", qint64(json.size() / 1024), ms);
    }

    void loadsManyRowsQuickly()
    {
        QByteArray json = "[";
        for (int i = 0; i < 5000; ++i) {
            if (i)
                json += ',';
            // '@' in the template is replaced with the record number, which gives "PRODUTO 0" to
            // "PRODUTO 4999".
            json += QByteArray(
                R"({"nota":"S000000","produto":"PRODUTO @","barras":"7891234567890","ncm":"10063021","aliq_icms":18,"cfop_nota":"5102","cst_sai":"01"})")
                        .replace('@', QByteArray::number(i));
        }
        json += ']';
        TMemTable t = TMemTable::catalogoLayout(u'A');
        QElapsedTimer clock;
        clock.start();
        // load() opens the table itself, so the catalogue layout is not opened here first.
        QCOMPARE(load(t, json), QString());
        const qint64 ms = clock.elapsed();
        QCOMPARE(t.RecordCount(), 5000);
        QCOMPARE(t.value(4999, QStringLiteral("produto")).toString(), QStringLiteral("PRODUTO 4999"));
        qInfo("5000 rows (%lld KiB) loaded in %lld ms", qint64(json.size() / 1024), ms);
    }

    void cursorAndLifecycle()
    {
        TMemTable t = TMemTable::usuarioLayout();
        QVERIFY(!t.Active());
        // A freshly built layout is not active, and Append on it throws a ZnError.
        QVERIFY_THROWS_EXCEPTION(ZnError, t.Append({ QStringLiteral("x") }));
        t.Open();
        QVERIFY(t.IsEmpty());
        // On an open, empty table, Eof is already true, RecNo is 0 and FieldByName returns null.
        QVERIFY(t.Eof());
        QCOMPARE(t.RecNo(), 0);
        QVERIFY(t.FieldByName(QStringLiteral("email")).isNull());
        // Append takes values in field order, and fields past the last value given stay null. The
        // third field, "aparelho", is an Integer, so the string "8" in the next call is stored as
        // 8.
        t.Append({ QStringLiteral("ZN4"), QStringLiteral("Ana"), 7 });
        t.Append({ QStringLiteral("ZN4"), QStringLiteral("Bia"), QStringLiteral("8") });
        QCOMPARE(t.RecordCount(), 2);
        t.First();
        // RecNo counts from 1 once the cursor is on a record.
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("usuario_aparelho")).toString(), QStringLiteral("Ana"));
        QVERIFY(t.FieldByName(QStringLiteral("email")).isNull()); // values not given are null
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("aparelho")), QVariant(8));
        t.Next();
        QVERIFY(t.Eof());
        // Calling Next at the end keeps Eof true without throwing, and fields read there are null.
        t.Next();
        QVERIFY(t.Eof());
        QVERIFY(t.FieldByName(QStringLiteral("usuario_aparelho")).isNull());

        // After the copy, emptying the original leaves the copy's two rows intact.
        const TMemTable copy = t; // copies are independent
        // EmptyDataSet removes the rows but keeps the table active.
        t.EmptyDataSet();
        QVERIFY(t.Active());
        QVERIFY(t.IsEmpty());
        QCOMPARE(copy.RecordCount(), 2);
        QCOMPARE(copy.value(1, QStringLiteral("usuario_aparelho")).toString(), QStringLiteral("Bia"));
        // value() returns null for a row past the end or for an unknown field name, rather than
        // throwing.
        QVERIFY(copy.value(2, QStringLiteral("usuario_aparelho")).isNull());
        QVERIFY(copy.value(0, QStringLiteral("nada")).isNull());

        TMemTable closed = copy;
        // Close both deactivates and empties the table. A load into it then throws, as an Append
        // did before Open.
        closed.Close();
        QVERIFY(!closed.Active());
        QVERIFY(closed.IsEmpty());
        QVERIFY_THROWS_EXCEPTION(ZnError, closed.LoadFromJson(QByteArray("[]")));
    }

    void usuarioJson_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("json");
        // Every one of the ten keys is always written, in this fixed order, with "" for empty
        // values.
        QTest::newRow("empty record")
            << false
            << QStringLiteral(
                   R"({"email":"","usuario":"","licenca":"","senha":"","celular":"","empresa":"","ramo":"","regime":"","origem":"","cep":""})");
        QTest::newRow("escapes") << true
                                 << QString::fromUtf8(
                                        "{\"email\":\"ana@loja.com.br\",\"usuario\":\"Ana \\\"Zé\\\" \\\\ "
                                        "São\",\"licenca\":\"402\","
                                        "\"senha\":\"a\\nb\\u0001\",\"celular\":\"(11) "
                                        "98888-7777\",\"empresa\":\"Padaria Pão & Cia\","
                                        "\"ramo\":\"Padaria\",\"regime\":\"Simples "
                                        "Nacional\",\"origem\":\"Revenda\",\"cep\":\"01310-100\"}");
    }
    void usuarioJson()
    {
        QFETCH(bool, filled);
        QFETCH(QString, json);
        TUsuario u;
        if (filled) {
            u.EMAIL = QStringLiteral("ana@loja.com.br");
            u.USUARIO = QString::fromUtf8("Ana \"Zé\" \\ São");
            u.LICENCA = QStringLiteral("402");
            u.SENHA = QStringLiteral("a\nb\u0001");
            u.CELULAR = QStringLiteral("(11) 98888-7777");
            u.EMPRESA = QString::fromUtf8("Padaria Pão & Cia");
            u.RAMO = QStringLiteral("Padaria");
            u.REGIME = QStringLiteral("Simples Nacional");
            u.ORIGEM = QStringLiteral("Revenda");
            u.CEP = QStringLiteral("01310-100");
        }
        QCOMPARE(u.AsJsonString(), json);
        // Any JSON reader gets the same values back.
        const QJsonObject o = QJsonDocument::fromJson(u.AsJsonString().toUtf8()).object();
        QCOMPARE(o.size(), 10);
        QCOMPARE(o.value(QStringLiteral("usuario")).toString(), u.USUARIO);
        QCOMPARE(o.value(QStringLiteral("senha")).toString(), u.SENHA);
    }

    void textHelpers_data()
    {
        // fn selects the helper. For "sub", a and b are the old and new text; for "rem", a is the
        // set of characters to drop; "moeda" uses neither.
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("out");
        QTest::newRow("rate comma") << "sub"
                                    << "18.00"
                                    << "."
                                    << ","
                                    << "18,00";
        QTest::newRow("nothing to replace") << "sub"
                                            << "18"
                                            << "."
                                            << ","
                                            << "18";
        // Replaced text is not searched again: each of the three "a"s becomes "aa", giving six.
        QTest::newRow("replacement not rescanned") << "sub"
                                                   << "aaa"
                                                   << "a"
                                                   << "aa"
                                                   << "aaaaaa";
        // Matches are taken left to right without overlap, so "aaaa" holds two matches of "aa",
        // not three.
        QTest::newRow("non-overlapping") << "sub"
                                         << "aaaa"
                                         << "aa"
                                         << "b"
                                         << "bb";
        QTest::newRow("case significant") << "sub"
                                          << "Aa"
                                          << "a"
                                          << "x"
                                          << "Ax";
        // An empty search text leaves the input unchanged.
        QTest::newRow("empty old") << "sub"
                                   << "abc"
                                   << ""
                                   << "x"
                                   << "abc";
        // Limpa_Moeda drops "R$ " and the thousands dots but keeps the decimal comma. Without the
        // space after "R$", the prefix stays and only the dot goes, as the next row shows.
        QTest::newRow("money") << "moeda"
                               << "R$ 1.234,50"
                               << ""
                               << ""
                               << "1234,50";
        QTest::newRow("money without space") << "moeda"
                                             << "R$1.000"
                                             << ""
                                             << ""
                                             << "R$1000";
        // Every occurrence of each character in the set is removed, whatever its position.
        QTest::newRow("remove .,") << "rem"
                                   << "a.b,c"
                                   << ".,"
                                   << ""
                                   << "abc";
        QTest::newRow("remove thousands") << "rem"
                                          << "1.250"
                                          << ".,"
                                          << ""
                                          << "1250";
        QTest::newRow("remove cents comma") << "rem"
                                            << "2,50"
                                            << ".,"
                                            << ""
                                            << "250";
        QTest::newRow("remove from empty") << "rem"
                                           << ""
                                           << ".,"
                                           << ""
                                           << "";
        QTest::newRow("remove nothing") << "rem"
                                        << "1.5"
                                        << ""
                                        << ""
                                        << "1.5";
    }
    void textHelpers()
    {
        QFETCH(QString, fn);
        QFETCH(QString, in);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, out);
        if (fn == QLatin1String("sub"))
            QCOMPARE(Substitui_Texto(in, a, b), out);
        else if (fn == QLatin1String("moeda"))
            QCOMPARE(Limpa_Moeda(in), out);
        else
            QCOMPARE(Remove_Caracteres(in, a), out);
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, which the task and event machinery
// need. The .moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstCoreTables)
#include "tst_core_tables.moc"

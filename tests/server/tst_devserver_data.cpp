// The development server's seed data against the official tables (NCM, CEST segment 17,
// CFOP, PIS/COFINS revenue natures), the invoice-rule table, the text helpers, and the
// database's reload of a changed seed.
#include "Avisos.h"
#include "InvoiceRules.h"
#include "Store.h"
#include "TextUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zn4dev;

namespace {

// rows of a tab-separated official table, without comment lines and header
QList<QStringList> readTsv(const QString &name)
{
    // The folder comes from the ZN4_OFFICIAL_DATA_DIR build macro joined to the file name as a
    // string literal; an unreadable table ends the whole test run through qFatal instead of
    // failing one test.
    QFile f(QStringLiteral(ZN4_OFFICIAL_DATA_DIR "/") + name);
    QList<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly))
        qFatal("official table %s cannot be read: %s", qPrintable(f.fileName()), qPrintable(f.errorString()));
    // Only the first line that is neither a '#' comment nor blank counts as the header and is
    // dropped; comment and blank lines are skipped wherever they appear.
    bool header = true;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (header) {
            header = false;
            continue;
        }
        // Fields are split on tabs with empty fields kept, so column positions stay fixed for
        // callers reading r.at(2).
        rows.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    }
    return rows;
}

// True when the NCM begins with any listed prefix after trimming and removing dots, or with that
// prefix behind a zero: "02.04" becomes "0204", and "204" also matches "02041000" as "0204". Empty
// entries are skipped, so a list holding only blanks gives false.
bool ncmHasPrefix(const QString &ncm, const QStringList &prefixes)
{
    // Taken by value so the trimmed, dot-free form can be built in place without touching the
    // caller's list.
    for (QString p : prefixes) {
        p = p.trimmed().remove(QLatin1Char('.'));
        if (p.isEmpty())
            continue;
        // some prefixes of the published table lost their leading zero ("204" is 0204)
        if (ncm.startsWith(p) || ncm.startsWith(QLatin1Char('0') + p))
            return true;
    }
    return false;
}

// Joins the PIS and COFINS rates into one text, so a single comparison checks both and a failure
// shows both values.
const QString kRates = QStringLiteral("%1;%2");

} // namespace

// Checks the seeded catalogue, the official-table lookups, the invoice rules and the pure text and
// parsing helpers, plus two tests that build their own Store from a changed copy of the seed.
class TestDevServerData : public QObject
{
    Q_OBJECT

private:
    // Holds the shared seed database for the whole test case; the reload tests use their own
    // directories.
    QTemporaryDir m_dir;
    std::unique_ptr<Store> m_store;
    // Loaded once in initTestCase; the reload test also uses its size as the full catalogue count.
    QList<Product> m_products;

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_store = std::make_unique<Store>(m_dir.filePath(QStringLiteral("seed.sqlite")));
        // seeded() is true here because the database file is new; the reload test shows it is
        // false when an unchanged seed meets an existing database.
        QVERIFY(m_store->seeded());
        m_products = m_store->allProducts();
    }

    void catalogueSizes()
    {
        // operator[] inserts a zero for an unseen group before the increment, so every group seen
        // gets a count.
        QHash<QString, int> perGroup;
        for (const Product &p : std::as_const(m_products))
            ++perGroup[p.grupo];
        QVERIFY(m_products.size() >= 300);
        QVERIFY(perGroup.value(QStringLiteral("A")) >= 60);
        QVERIFY(perGroup.value(QStringLiteral("H")) >= 60);
        QVERIFY(perGroup.value(QStringLiteral("P")) >= 60);
        // Products with an empty group still have to exist in numbers, for the barcode-only
        // lookup.
        QVERIFY(perGroup.value(QString()) >= 20); // grocery, reachable by barcode only
    }

    void barcodesAndCodeFormats()
    {
        // NCM is exactly eight digits, CEST is written as NN.NNN.NN, and CST is an origin digit
        // 0-8 followed by one of the listed codes, e.g. "060" or "500".
        const QRegularExpression ncm(QStringLiteral("^[0-9]{8}$"));
        const QRegularExpression cest(QStringLiteral("^[0-9]{2}\\.[0-9]{3}\\.[0-9]{2}$"));
        const QRegularExpression cst(QStringLiteral("^[0-8](00|10|20|30|40|41|50|51|60|70|90)$"));
        QSet<QString> barcodes;
        for (const Product &p : std::as_const(m_products)) {
            const char *name = qPrintable(p.produto);
            // Only 13-digit codes pass here, although isValidGtin also accepts 8-digit ones (see
            // gtin_data).
            QVERIFY2(p.barras.size() == 13 && isValidGtin(p.barras), name);
            QVERIFY2(
                p.barras.startsWith(QLatin1String("789")) || p.barras.startsWith(QLatin1String("790")), name);
            // Checked before insert, so the second product with a barcode already seen fails.
            QVERIFY2(!barcodes.contains(p.barras), name);
            barcodes.insert(p.barras);
            QVERIFY2(ncm.match(p.ncm).hasMatch(), name);
            QVERIFY2(p.cest.isEmpty() || cest.match(p.cest).hasMatch(), name);
            QVERIFY2(cst.match(p.profile.cst).hasMatch(), name);
            QVERIFY2(p.produto.size() <= 70 && !p.produto.isEmpty(), name);
        }
    }

    void taxDataIsConsistent()
    {
        QSet<double> rates;
        bool monophasic = false, zeroRate = false, taxed = false, exemptProduce = false, noPhoto = false;
        for (const Product &p : std::as_const(m_products)) {
            const Profile &f = p.profile;
            const char *name = qPrintable(p.produto);
            // CEST only for tax substitution, and tax substitution always with CST 60 and a CEST
            QCOMPARE_EQ(!p.cest.isEmpty(), f.classe == QLatin1String("S"));
            QVERIFY2((f.classe == QLatin1String("S")) == f.cst.endsWith(QLatin1String("60")), name);
            QVERIFY2(
                (f.classe == QLatin1String("I")) == (f.cst.endsWith(QLatin1String("40")) && f.aliqIcms == 0),
                name);
            QVERIFY2((f.classe == QLatin1String("R"))
                    == (f.cst.endsWith(QLatin1String("20")) && f.reducao != QLatin1String("0,00")),
                name);
            // Only classes T and R carry a rate worth collecting; the set must end up holding 7,
            // 12 and 18.
            if (f.classe == QLatin1String("T") || f.classe == QLatin1String("R"))
                rates.insert(f.aliqIcms);
            // produce in natura (chapters 07 and 08) is exempt
            if (p.grupo == QLatin1String("H")
                && (p.ncm.startsWith(QLatin1String("07")) || p.ncm.startsWith(QLatin1String("08")))
                && p.profile.perfil == QLatin1String("HORTI")) {
                // A group H product in chapters 07 or 08 with the HORTI profile must be class I.
                QCOMPARE(f.classe, QStringLiteral("I"));
                exemptProduce = true;
            }
            // PIS/COFINS: the CST pair decides the rates and whether a revenue nature is needed
            const QString pair = f.cstSai + QLatin1Char('/') + f.cstEnt;
            // "01/50" is taxed at 1,65 and 7,60 with no revenue nature; "06/73" and "04/70" are
            // zero-rated and need a nature code, and the ternary picks which flag to set by the
            // leading "04".
            if (pair == QLatin1String("01/50")) {
                QCOMPARE(kRates.arg(f.aliqPis, f.aliqCofins), QStringLiteral("1,65;7,60"));
                QVERIFY2(f.natRec.isEmpty(), name);
                taxed = true;
            } else if (pair == QLatin1String("06/73") || pair == QLatin1String("04/70")) {
                QCOMPARE(kRates.arg(f.aliqPis, f.aliqCofins), QStringLiteral("0,00;0,00"));
                QVERIFY2(!f.natRec.isEmpty(), name);
                (pair.startsWith(QLatin1String("04")) ? monophasic : zeroRate) = true;
            } else {
                // Any other output/input CST pair fails the test outright.
                QFAIL(qPrintable(QStringLiteral("%1: unexpected PIS/COFINS CSTs %2").arg(p.produto, pair)));
            }
            noPhoto = noPhoto || !p.foto;
        }
        // Besides checking each product, the seed must hold at least one product of each kind, so
        // every branch above was taken.
        QVERIFY(rates.contains(7) && rates.contains(12) && rates.contains(18));
        QVERIFY(monophasic && zeroRate && taxed && exemptProduce);
        QVERIFY(noPhoto); // the program's no-photo path has something to show
    }

    void codesExistInTheOfficialTables()
    {
        QSet<QString> ncms;
        for (const QStringList &r : readTsv(QStringLiteral("ncm-8digit.tsv")))
            ncms.insert(r.first());
        // The CEST table gives code in column 0 and comma-separated NCM prefixes in column 2; rows
        // with fewer than three fields are ignored.
        QHash<QString, QStringList> cestPrefixes;
        for (const QStringList &r : readTsv(QStringLiteral("cest-17-alimentos.tsv")))
            if (r.size() >= 3)
                cestPrefixes.insert(r.at(0), r.at(2).split(QLatin1Char(',')));
        // A multi-hash because one revenue nature can appear on several rows, each with its own
        // ';'-separated prefix list.
        QMultiHash<QString, QStringList> natPrefixes;
        for (const QStringList &r : readTsv(QStringLiteral("pis-cofins-natureza-receita.tsv")))
            if (r.size() >= 3)
                natPrefixes.insert(r.at(0), r.at(2).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        // Guards against a truncated or wrongly split table, where the membership checks below
        // could fail for the wrong reason.
        QVERIFY(ncms.size() > 10000 && cestPrefixes.size() > 200 && natPrefixes.size() > 200);

        for (const Product &p : std::as_const(m_products)) {
            const char *name = qPrintable(p.produto + QLatin1Char(' ') + p.ncm);
            QVERIFY2(ncms.contains(p.ncm), name);
            if (!p.cest.isEmpty()) {
                QVERIFY2(cestPrefixes.contains(p.cest), name);
                QVERIFY2(ncmHasPrefix(p.ncm, cestPrefixes.value(p.cest)), name); // the CEST covers this NCM
            }
            if (!p.profile.natRec.isEmpty()) {
                QVERIFY2(natPrefixes.contains(p.profile.natRec), name);
                bool covered = false;
                for (const QStringList &prefixes : natPrefixes.values(p.profile.natRec))
                    covered = covered || prefixes.isEmpty() || ncmHasPrefix(p.ncm, prefixes);
                QVERIFY2(covered, name); // the revenue nature covers this NCM
            }
        }

        QHash<QString, QString> cfops;
        for (const QStringList &r : readTsv(QStringLiteral("cfop.tsv")))
            if (r.size() >= 2)
                cfops.insert(r.at(0), r.at(1).trimmed());
        QVERIFY(!m_store->cfops().isEmpty());
        // Every CFOP the store knows must carry the official description exactly; a code missing
        // from the table compares against an empty string and fails.
        for (auto it = m_store->cfops().cbegin(); it != m_store->cfops().cend(); ++it)
            QCOMPARE(it.value(), cfops.value(it.key()));
    }

    void rulesAnswerEveryCodeAndClass()
    {
        const InvoiceRules &rules = m_store->invoiceRules();
        const QStringList outgoing { QStringLiteral("0000"), QStringLiteral("0101"), QStringLiteral("0102"),
            QStringLiteral("0201"), QStringLiteral("0207"), QStringLiteral("0203"), QStringLiteral("0209"),
            QStringLiteral("0301"), QStringLiteral("0303"), QStringLiteral("0323"), QStringLiteral("0326"),
            QStringLiteral("0401"), QStringLiteral("0501"), QStringLiteral("0504"), QStringLiteral("0506"),
            QStringLiteral("0701"), QStringLiteral("0703"), QStringLiteral("0704"), QStringLiteral("0706") };
        const QStringList incoming { QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
            QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("13"), QStringLiteral("20") };
        // 19 outgoing purposes times 4 regimes times 4 clients make 304 codes, plus 9 incoming
        // ones, 313 in all, each then checked for 4 classes.
        QList<InvoiceCode> codes;
        for (const QString &f : outgoing)
            for (const char *reg : { "0", "1", "2", "" })
                for (const char *cli : { "0", "1", "2", "" })
                    codes.append({ QStringLiteral("S"), QLatin1String(reg), QLatin1String(cli), f });
        for (const QString &f : incoming)
            codes.append({ QStringLiteral("E"), QString(), QString(), f });
        for (const InvoiceCode &c : std::as_const(codes)) {
            const InvoiceType *type = rules.typeFor(c);
            QVERIFY(type);
            // The type found carries the asked purpose, so none of these listed purposes falls
            // back to the general rows.
            QVERIFY2(type->finalidade == c.finalidade, qPrintable(c.direcao + c.finalidade)); // its own name
            QVERIFY(!type->nome.isEmpty() && type->nome.size() <= 30);
            for (const char *classe : { "T", "R", "I", "S" }) {
                const InvoiceRule *rule = rules.ruleFor(c, QLatin1String(classe));
                QVERIFY(rule);
                QVERIFY2(rule->finalidade == c.finalidade,
                    qPrintable(c.direcao + c.finalidade + QLatin1String(classe)));
                QVERIFY(!m_store->cfopDescription(rule->cfop).isEmpty());
                // operations inside the state: 5xxx going out, 1xxx coming in
                QVERIFY(rule->cfop.startsWith(QLatin1Char('5')) || rule->cfop.startsWith(QLatin1Char('1')));
                // Incoming rules must stay inside the state on the entry side, 1xxx only.
                if (c.direcao == QLatin1String("E"))
                    QVERIFY(rule->cfop.startsWith(QLatin1Char('1')));
                QVERIFY(rule->icmsNota.size() <= 10);
            }
        }
        // sales of taxed goods and of tax-substitution goods differ
        const InvoiceCode sale { QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("0101") };
        // For sale S120101 the class T and class S rows must name different CFOPs.
        QVERIFY(
            rules.ruleFor(sale, QStringLiteral("T"))->cfop != rules.ruleFor(sale, QStringLiteral("S"))->cfop);
        // any other purpose falls back to the general rows
        const InvoiceCode other { QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("9999") };
        // Purpose 9999 has no own rows, so the general ones answer: CFOP 5949 and the type "Saída
        // - Outras".
        QCOMPARE(rules.ruleFor(other, QStringLiteral("T"))->cfop, QStringLiteral("5949"));
        QCOMPARE(rules.typeFor(other)->nome, QStringLiteral("Saída - Outras"));
    }

    void parseInvoiceCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("parsed"); // direction|regime|client|purpose
        // Seven characters give direction, regime, client and a four-digit purpose; five give
        // direction and four digits, parsed for "S0101" as purpose 0101 and for "E2000" as purpose
        // 20.
        QTest::newRow("default") << "S000000" << true << "S|0|0|0000";
        QTest::newRow("sale") << "S120101" << true << "S|1|2|0101";
        QTest::newRow("half way") << "S0101" << true << "S|||0101";
        QTest::newRow("incoming") << "E2000" << true << "E|||20";
        QTest::newRow("lower case") << "e1100" << true << "E|||11";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("too short") << "S12" << false << "";
        QTest::newRow("too long") << "S1201011" << false << "";
        QTest::newRow("letters") << "S12AB01" << false << "";
        QTest::newRow("other direction") << "X120101" << false << "";
        // Digits that are not ASCII are refused even though they are digits in Unicode.
        QTest::newRow("arabic-indic digits")
            << QString::fromUtf8("S\u0661\u0662\u0660\u0661\u0660\u0661") << false << "";
    }
    void parseInvoiceCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QFETCH(QString, parsed);
        const auto c = zn4dev::parseInvoiceCode(code);
        QCOMPARE(c.has_value(), valid);
        if (c) {
            const QString joined = c->direcao + QLatin1Char('|') + c->regime + QLatin1Char('|') + c->cliente
                + QLatin1Char('|') + c->finalidade;
            QCOMPARE(joined, parsed);
        }
    }

    void foldForSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Folding upper-cases, removes accents (precomposed or combining, as the last row shows)
        // and collapses and trims blanks.
        QTest::newRow("accents and case") << QString::fromUtf8("açúcar") << "ACUCAR";
        QTest::newRow("capitals with accents") << QString::fromUtf8("AÇÚCAR") << "ACUCAR";
        QTest::newRow("tilde") << QString::fromUtf8("Pão Francês") << "PAO FRANCES";
        QTest::newRow("blanks") << QStringLiteral("  filé \t  mignon ") << "FILE MIGNON";
        QTest::newRow("decomposed input") << QString::fromUtf8("Lima\u0303o") << "LIMAO";
    }
    void foldForSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(zn4dev::foldForSearch(text), folded);
    }

    void splitTarget_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("plain") << QByteArray("/api/trib/x") << QStringList { "api", "trib", "x" };
        QTest::newRow("empty last") << QByteArray("/a/b/") << QStringList { "a", "b", "" };
        QTest::newRow("empty middle") << QByteArray("/a//b") << QStringList { "a", "", "b" };
        QTest::newRow("utf-8") << QByteArray("/S%C3%A3o") << QStringList { QString::fromUtf8("São") };
        // Splitting comes before decoding, so an encoded slash becomes part of one segment instead
        // of a separator.
        QTest::newRow("encoded slash stays inside") << QByteArray("/a%2Fb/c") << QStringList { "a/b", "c" };
        QTest::newRow("plus is a plus") << QByteArray("/a+b") << QStringList { "a+b" };
        // Escapes that are not a valid percent pair stay as written instead of failing the whole
        // target.
        QTest::newRow("broken escape kept")
            << QByteArray("/100%/%zz/%4") << QStringList { "100%", "%zz", "%4" };
        QTest::newRow("query dropped") << QByteArray("/a/b?x=1/2") << QStringList { "a", "b" };
        // "." and ".." written as such are steps; encoded they are the segment's text
        QTest::newRow("dot steps") << QByteArray("/a/./b/../c") << QStringList { "a", "c" };
        QTest::newRow("dot-dot above the root") << QByteArray("/../../a") << QStringList { "a" };
        QTest::newRow("ends in a step") << QByteArray("/a/b/..") << QStringList { "a", "" };
        QTest::newRow("encoded dots are text")
            << QByteArray("/a/%2E%2E/%2e/b") << QStringList { "a", "..", ".", "b" };
        // Decoding happens once: "%2541" becomes the text "%41", not "A".
        QTest::newRow("decoded once") << QByteArray("/ab%2541/%252F") << QStringList { "ab%41", "%2F" };
    }
    void splitTarget()
    {
        QFETCH(QByteArray, target);
        QFETCH(QStringList, segments);
        QCOMPARE(zn4dev::splitTarget(target), segments);
    }

    void gtin_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Both lengths are checked by their check digit; changing only the last digit makes the
        // code invalid.
        QTest::newRow("EAN-13") << "7891000100103" << true;
        QTest::newRow("EAN-13 wrong digit") << "7891000100104" << false;
        QTest::newRow("EAN-8") << "96385074" << true;
        QTest::newRow("EAN-8 wrong digit") << "96385075" << false;
        QTest::newRow("letters") << "789100010010A" << false;
        QTest::newRow("length 11") << "78910001001" << false;
    }
    void gtin()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidGtin(code), valid);
    }

    void csvQuotesAndComments()
    {
        // Fields split on ';', '#' lines and blank lines are dropped, quoted fields may hold ';'
        // and doubled quotes, and a trailing ';' yields an empty last field.
        const QList<QStringList> rows
            = parseCsv(QStringLiteral("# comment\na;b\n\"x;y\";\"say \"\"hi\"\"\"\n\nlast;\n"));
        QCOMPARE(rows, (QList<QStringList> { { "a", "b" }, { "x;y", "say \"hi\"" }, { "last", "" } }));
        // An unterminated quote throws std::runtime_error instead of returning partial rows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseCsv(QStringLiteral("a;\"open\n")));
    }

    void changedSeedReloadsTheCatalogueAndKeepsAccounts()
    {
        // a copy of the seed files that the test can change
        QTemporaryDir dir;
        const QString seed = dir.filePath(QStringLiteral("seed"));
        QDir().mkpath(seed);
        QDirIterator it(QStringLiteral(":/zn4dev/data"), QDir::Files);
        while (it.hasNext()) {
            it.next();
            QVERIFY(QFile::copy(it.filePath(), seed + QLatin1Char('/') + it.fileName()));
            // Files copied out of Qt resources come out read-only; owner write is needed so the
            // test can rewrite produtos.csv.
            QFile::setPermissions(
                seed + QLatin1Char('/') + it.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const QString db = dir.filePath(QStringLiteral("x.sqlite"));
        Account mine;
        mine.email = QStringLiteral("minha@loja.com");
        mine.codigo = QStringLiteral("segredo");
        QString removed;
        {
            Store store(db, seed);
            QVERIFY(store.seeded());
            QVERIFY(store.insertAccount(mine, {}));
            // The first product's barcode is the one removed from the seed below; the account is
            // inserted before any reload so its survival can be checked.
            removed = store.allProducts().first().barras;
        }
        {
            // Same database and same seed: seeded() false means the catalogue was not loaded
            // again.
            Store again(db, seed); // unchanged seed: nothing reloaded
            QVERIFY(!again.seeded());
        }
        // drop one product from the seed
        QFile f(seed + QStringLiteral("/produtos.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray csv = f.readAll();
        f.close();
        // at > 0 because the barcode cannot sit at the file's very start; the line from there
        // through its newline is removed.
        const qsizetype at = csv.indexOf(removed.toLatin1());
        QVERIFY(at > 0);
        csv.remove(at, csv.indexOf('\n', at) - at + 1);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(csv);
        f.close();
        Store reloaded(db, seed);
        QVERIFY(reloaded.seeded());
        QVERIFY(!reloaded.productByBarcode(removed, QString()));
        // Compared with the built-in seed's count, so the copied seed must match the one
        // initTestCase loaded.
        QCOMPARE(reloaded.allProducts().size(), m_products.size() - 1);
        QCOMPARE(reloaded.account(mine.email)->codigo, QStringLiteral("segredo"));
        // The account inserted earlier keeps its password and the demo account is still present
        // after the catalogue reload.
        QVERIFY(reloaded.account(QStringLiteral("demo@zn4.com.br")));
    }

    void brokenSeedIsRefusedWithoutLeavingAFile()
    {
        QTemporaryDir dir;
        const QString seed = dir.filePath(QStringLiteral("seed"));
        QDir().mkpath(seed);
        QDirIterator it(QStringLiteral(":/zn4dev/data"), QDir::Files);
        while (it.hasNext()) {
            it.next();
            QVERIFY(QFile::copy(it.filePath(), seed + QLatin1Char('/') + it.fileName()));
            QFile::setPermissions(
                seed + QLatin1Char('/') + it.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QFile f(seed + QStringLiteral("/produtos.csv"));
        QVERIFY(f.open(QIODevice::Append));
        // The appended barcode fails its check digit (the same code as the "EAN-13 wrong digit"
        // row), so the whole seed must be refused.
        f.write("7891000100104;Produto com dígito errado;A;02013000;;CARNE;0;1;carne;#B23A2E;\n");
        f.close();
        const QString db = dir.filePath(QStringLiteral("x.sqlite"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Store(db, seed));
        // A refused seed must leave no database file behind, and the listing, which also covers
        // hidden files, shows no temporary either; the seed folder is a directory and not counted.
        QVERIFY(!QFile::exists(db));
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0); // no temporary left either
    }
};

// QTEST_MAIN runs every private slot; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestDevServerData)
#include "tst_devserver_data.moc"

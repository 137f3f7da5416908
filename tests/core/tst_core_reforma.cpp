// The IBS/CBS classification of the tax reform: NCM -> annex item, cClassTrib and the
// conditions to check, the rates by year and the texts every screen shows, from the
// compiled-in tables and from a replaced data folder.
#include "Avisos.h"
#include "TReformClassifier.h"
#include "TReformTexts.h"
#include "TTsvTable.h"
#include "ZnError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <thread>
#include <vector>

namespace {

// The cClassTrib of each food annex, in the order the law lets them win: Anexo VII's items
// give way to "os produtos relacionados nos Anexos I e XV".
const QList<std::pair<QString, QString>> kFoodAnnexes { { QStringLiteral("lc214_anexo_I_cesta_basica.tsv"),
                                                            QStringLiteral("200003") },
    { QStringLiteral("lc214_anexo_XV_horticolas_frutas_ovos.tsv"), QStringLiteral("200014") },
    { QStringLiteral("lc214_anexo_VII_alimentos_reducao60.tsv"), QStringLiteral("200034") },
    { QStringLiteral("lc214_anexo_VIII_higiene_limpeza_reducao60.tsv"), QStringLiteral("200035") } };

// What each annex's item texts except, written as the law writes it ("exceto os produtos dos
// códigos 0207.43.00 e 0207.53.00", "excetuadas as posições 07.11, 08.12 e 0814.00.00",
// "exceto os cogumelos e trufas classificados na subposição 0709.5 e no código 0710.80.00",
// the species of fish in 0304.4, .5, .7, .8 and .9).
const QHash<QString, QStringList> kLawExceptions {
    { QStringLiteral("200003"),
        { QStringLiteral("0207.43.00"), QStringLiteral("0207.53.00"), QStringLiteral("0302.1"),
            QStringLiteral("0302.3"), QStringLiteral("0302.51.00"), QStringLiteral("0302.52.00"),
            QStringLiteral("0302.53.00"), QStringLiteral("0302.9"), QStringLiteral("0303.1"),
            QStringLiteral("0303.4"), QStringLiteral("0303.63.00"), QStringLiteral("0303.64.00"),
            QStringLiteral("0303.65.00"), QStringLiteral("0303.9"), QStringLiteral("0304.4"),
            QStringLiteral("0304.5"), QStringLiteral("0304.7"), QStringLiteral("0304.8"),
            QStringLiteral("0304.9") } },
    { QStringLiteral("200014"), { QStringLiteral("0709.5"), QStringLiteral("0710.80.00") } },
    { QStringLiteral("200034"),
        { QStringLiteral("0306.11"), QStringLiteral("0306.15.00"), QStringLiteral("0306.31.00"),
            QStringLiteral("0306.34.00"), QStringLiteral("0306.39.10"), QStringLiteral("07.11"),
            QStringLiteral("08.12"), QStringLiteral("0814.00.00") } },
};

// Keeps only the digits of a code as the law writes it, so "0207.43.00" becomes "02074300" and can
// be compared as a prefix of a digits-only NCM; a code starting with "Cap" is a chapter, and its
// digits are padded to two, so "Cap 7" gives "07".
QString digitsOf(const QString &lawCode)
{
    QString digits;
    for (const QChar c : lawCode) {
        if (c.isDigit())
            digits.append(c);
    }
    // Without the padding a one-digit chapter would be the prefix "7" and would match no NCM of
    // chapter 07, since those begin with "0".
    return lawCode.startsWith(QLatin1String("Cap")) ? digits.rightJustified(2, u'0') : digits;
}

// True when the NCM begins with the digits of any listed code, so a position such as "07.11"
// covers every NCM under 0711; an empty list gives false.
bool startsWithAny(const QString &ncm, const QStringList &lawCodes)
{
    // The prefix test is on digits only, so the NCM passed in must already be written without dots
    // to match anything.
    return std::any_of(
        lawCodes.cbegin(), lawCodes.cend(), [&](const QString &c) { return ncm.startsWith(digitsOf(c)); });
}

// The first column of a table file (its comment lines and header skipped).
QStringList firstColumn(const QString &path, QChar separator, const QString &header)
{
    // A file that cannot be opened yields an empty list, which the callers' size or emptiness
    // checks then catch.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList values;
    // Stays -1 until a row holding a cell equal to `header` is met; a row without that name leaves
    // it at -1, so the next row is tried as the header in turn.
    int column = -1;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Comment lines starting with '#' and blank lines are skipped both before and after the
        // header.
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        const QStringList cells = line.split(separator);
        // The header row itself sets the column and is not added as a value.
        if (column < 0)
            column = int(cells.indexOf(header));
        else if (column < cells.size())
            values.append(cells.at(column).trimmed());
    }
    return values;
}

// A failed QVERIFY here marks the test failed but returns only from this helper, so the calling
// test carries on with a file left unchanged.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Truncate replaces the whole content, so the text given is the complete new file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A file that cannot be opened reads as an empty string, which makes a later `contains` check
// fail.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A copy of the compiled-in tables in `dir`, to be changed by a test.
void copyTables(const QString &dir)
{
    // Every file in the resource folder is copied, so the temporary folder is a complete data
    // folder that TReformData::load can read.
    for (const QString &name : QDir(QStringLiteral(":/reforma")).entryList(QDir::Files)) {
        const QString target = dir + u'/' + name;
        QVERIFY(QFile::copy(QStringLiteral(":/reforma/") + name, target));
        // Copies of Qt resource files keep the resource's read-only permissions, and writeFile
        // must be able to open them for writing.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    }
}

// Looks a detail line up by its label, so the tests do not depend on the order of the lines
// `detail` returns.
QString lineText(const QList<TReformDetailLine> &lines, const QString &label)
{
    for (const TReformDetailLine &line : lines) {
        if (line.label == label)
            return line.text;
    }
    // A missing label yields a text naming it instead of an empty string, so a failing QCOMPARE
    // shows which line was absent.
    return QStringLiteral("<no line %1>").arg(label);
}

} // namespace

// QtTest runs the private slots in the order they are declared, which is why the thread test is
// declared first.
class TstCoreReforma : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so falhaEmAviso is called afresh for each one
    // and for each data row.
    void init() { falhaEmAviso(); }

    // First, so the tables are built by several threads asking at once.
    void classifiesFromManyThreadsAtOnce();
    // QtTest pairs each X_data with X and runs X once for every row the data function adds.
    void classifiesByTheLawsCodes_data();
    void classifiesByTheLawsCodes();
    void textsOfARow_data();
    void textsOfARow();
    void noNcmNoClassification_data();
    void noNcmNoClassification();
    void everyNcmOfTheOfficialTable();
    void everyProductOfTheDevelopmentCatalogue();
    void ratesByYear_data();
    void ratesByYear();
    void regimeNotes_data();
    void regimeNotes();
    void detailSheet();
    void replacedTablesAreRead();
    void brokenTablesAreNamed_data();
    void brokenTablesAreNamed();
};

// The first use of TReformClassifier::instance() happens here, from four threads at once, and each
// thread's answers must equal those of a later run on one thread.
void TstCoreReforma::classifiesFromManyThreadsAtOnce()
{
    // ZN4_OFFICIAL_DIR is joined to a string literal, so it must expand to a string literal
    // itself.
    const QStringList ncms
        = firstColumn(QStringLiteral(ZN4_OFFICIAL_DIR "/ncm-8digit.tsv"), u'\t', QStringLiteral("ncm"));
    // Guards against a missing or truncated table, which would let every later check pass over too
    // few codes.
    QVERIFY(ncms.size() > 10000);
    // One string per NCM, the summary followed by the check text, so that two runs can be compared
    // element by element.
    const auto summaries = [](const QStringList &list) {
        QStringList texts;
        for (const QString &ncm : list) {
            const TReformClassification c = TReformClassifier::instance().classify(ncm);
            texts.append(TReformTexts::summary(c) + TReformTexts::checkText(c));
        }
        return texts;
    };
    // Four threads start together on the first use, each classifying the whole table.
    std::array<QStringList, 4> results;
    // Each thread writes only its own element of `results`, so no lock is needed; all threads are
    // joined before any result is read.
    std::vector<std::thread> threads;
    for (QStringList &result : results)
        threads.emplace_back([&result, &summaries, &ncms] { result = summaries(ncms); });
    for (std::thread &thread : threads)
        thread.join();
    // Made after the threads finish, on tables that are by then built, so any answer that differs
    // because of the concurrent first build fails the QCOMPARE below.
    const QStringList alone = summaries(ncms);
    for (const QStringList &result : results)
        QCOMPARE(result, alone);

    // Time per classification, over the whole table and over the codes some annex covers
    // (most of the table gets the general rule at once).
    qsizetype characters = 0; // of the texts made, so none is left out
    // Returns microseconds per NCM: for example, 20,000,000 ns over 10,000 NCM gives 20,000,000 /
    // 1000 / 10,000 = 2 µs.
    const auto timePerNcm = [&characters](const QStringList &list, bool withTexts) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &ncm : list) {
            const TReformClassification c = TReformClassifier::instance().classify(ncm);
            // `characters` grows only on the runs with texts, and the total is printed so that the
            // text-making calls have an observable use.
            characters += withTexts ? TReformTexts::summary(c).size() + TReformTexts::checkText(c).size() : 0;
        }
        return double(timer.nsecsElapsed()) / 1000 / double(list.size());
    };
    // The codes that reach an annex, a condition or the Imposto Seletivo, where the classifier
    // does more work than returning the general rule.
    QStringList covered;
    for (const QString &ncm : ncms) {
        const TReformClassification c = TReformClassifier::instance().classify(ncm);
        if (!c.treatment.annex.isEmpty() || c.needsCheck() || c.selectiveTax)
            covered.append(ncm);
    }
    // The runs without texts come first, so their figures measure the classification alone.
    const double microseconds = timePerNcm(ncms, false);
    const double coveredMicroseconds = timePerNcm(covered, false);
    const double withTexts = timePerNcm(ncms, true);
    const double coveredWithTexts = timePerNcm(covered, true);
    // Only reported; the single timing check is the bound on the covered codes below.
    qInfo("Classification: %.2f µs per NCM over %lld, %.2f µs over the %lld an annex covers; with the row's "
          "texts "
          "(%lld characters) %.2f and %.2f µs",
        microseconds, qlonglong(ncms.size()), coveredMicroseconds, qlonglong(covered.size()),
        qlonglong(characters), withTexts, coveredWithTexts);
    QElapsedTimer building;
    building.start();
    // A second classifier built from the resources only to time reading and indexing; the shared
    // instance used by the tests is a separate object.
    const TReformClassifier again(TReformData::load(QStringLiteral(":/reforma")));
    qInfo("Tables read and indexed in %.1f ms", double(building.nsecsElapsed()) / 1e6);
    // A bound far above the figure (about 1 µs here, 40 µs under ThreadSanitizer) that still
    // fails when a classification reads or indexes the tables again (1.5 ms).
    QVERIFY2(coveredMicroseconds < 1000, qPrintable(QString::number(coveredMicroseconds)));
}

// Each row gives an NCM in any of the law's spellings, the expected cClassTrib, words the check
// text must contain, and whether an Imposto Seletivo applies.
void TstCoreReforma::classifiesByTheLawsCodes_data()
{
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QString>("cClassTrib");
    QTest::addColumn<QString>("check"); // words the text to check must hold; empty: nothing to check
    QTest::addColumn<bool>("selectiveTax");

    // Anexo I, Cesta Básica: subposition, full code, position, 5-digit subposition.
    QTest::newRow("arroz, subposição 1006.20") << "1006.20.10"
                                               << "200003"
                                               << "" << false;
    // Written without dots, so both spellings of an NCM must be accepted.
    QTest::newRow("arroz, código 1006.40.00") << "10064000"
                                              << "200003"
                                              << "" << false;
    QTest::newRow("café, posição 09.01") << "0901.21.00"
                                         << "200003"
                                         << "" << false;
    QTest::newRow("café solúvel, subposição 2101.1") << "2101.11.10"
                                                     << "200003"
                                                     << "" << false;
    // 1902.19.00 is also item 25's (low-protein pasta): item 15 covers it without a condition.
    QTest::newRow("massas, subposição 1902.1") << "1902.19.00"
                                               << "200003"
                                               << "" << false;
    QTest::newRow("carne bovina, posição 02.01") << "0201.30.00"
                                                 << "200003"
                                                 << "" << false;
    QTest::newRow("frango, posição 02.07") << "0207.13.00"
                                           << "200003"
                                           << "" << false;
    // Inside Anexo I's position 02.07, but the item's text excepts this code, so it falls back to
    // the general 000001.
    QTest::newRow("fígado gordo, exceto 0207.43.00") << "0207.43.00"
                                                     << "000001"
                                                     << "" << false;
    // The exception "0303.1" is a subposition, so it covers 0303.11.00 by prefix.
    QTest::newRow("salmão, 0303.1 excetuado") << "0303.11.00"
                                              << "000001"
                                              << "" << false;
    QTest::newRow("atum, 0303.4 excetuado") << "0303.41.00"
                                            << "000001"
                                            << "" << false;
    QTest::newRow("outro peixe congelado, 03.03") << "0303.89.90"
                                                  << "200003"
                                                  << "" << false;
    // The exception here depends on the species, which the NCM cannot show, so the answer is
    // 000001 and it still carries a text to check.
    QTest::newRow("filé de salmão, espécie excluída em 0304.4")
        << "0304.41.00"
        << "000001"
        << "salmonídeos, atuns, bacalhaus, hadoque e saithe" << false;
    QTest::newRow("filé de tilápia, 03.04") << "0304.61.00"
                                            << "200003"
                                            << "" << false;
    // Conditions the NCM cannot decide.
    QTest::newRow("leite conforme a legislação") << "0401.10.10"
                                                 << "200003"
                                                 << "legislação específica" << false;
    QTest::newRow("só o pão francês") << "1905.90.90"
                                      << "200003"
                                      << "pão francês" << false;
    QTest::newRow("pré-mistura do pão francês") << "1901.20.10"
                                                << "200003"
                                                << "pré-mistura" << false;
    // The check text names the other cClassTrib, 200034, that applies when the condition is not
    // met.
    QTest::newRow("farinha de aveia, senão Anexo VII") << "1102.90.00"
                                                       << "200003"
                                                       << "200034" << false;
    QTest::newRow("óleo de babaçu") << "1513.21.20"
                                    << "200003"
                                    << "babaçu" << false;
    QTest::newRow("só carne caprina em 0210.99.90") << "0210.99.90"
                                                    << "200003"
                                                    << "carne caprina" << false;
    // Anexo I wins over Anexo VII ("ressalvados os produtos relacionados no Anexo I").
    QTest::newRow("fubá: Anexo I e Anexo VII (11.02)") << "1102.20.00"
                                                       << "200003"
                                                       << "" << false;
    QTest::newRow("feijão: Anexo I e capítulo 7") << "0713.33.19"
                                                  << "200003"
                                                  << "" << false;
    // Anexo XV.
    QTest::newRow("ovos, subposição 0407.2") << "0407.21.00"
                                             << "200014"
                                             << "" << false;
    QTest::newRow("pimentões, posição 07.09") << "0709.60.00"
                                              << "200014"
                                              << "" << false;
    QTest::newRow("morangos congelados") << "0811.10.00"
                                         << "200014"
                                         << "sem adição de açúcar" << false;
    // Excepted from Anexo XV by subposition 0709.5, so the next annex in the law's order, Anexo
    // VII, gives the answer, with a check about the exclusion.
    QTest::newRow("cogumelos frescos, fora do Anexo XV")
        << "0709.51.00"
        << "200034"
        << "exclui deste código os cogumelos e trufas" << false;
    QTest::newRow("congelados 0710.80.00, fora do Anexo XV") << "0710.80.00"
                                                             << "200034"
                                                             << "cogumelos e trufas" << false;
    // Anexo VII.
    QTest::newRow("ervilhas secas, capítulo 7") << "0713.10.90"
                                                << "200034"
                                                << "sem adição de açúcar" << false;
    QTest::newRow("pão de forma, 1905.90.10") << "1905.90.10"
                                              << "200034"
                                              << "" << false;
    QTest::newRow("castanhas 2008.19: sal e açúcar") << "2008.19.00"
                                                     << "200034"
                                                     << "sem adição de sal" << false;
    QTest::newRow("camarão, 0306.1 (não lagosta)") << "0306.17.90"
                                                   << "200034"
                                                   << "lagosta" << false;
    // Lobster is excepted from Anexo VII by 0306.11, and no other annex covers it, so it gets the
    // general rule.
    QTest::newRow("lagosta, exceto 0306.11") << "0306.11.90"
                                             << "000001"
                                             << "" << false;
    QTest::newRow("mel, 0409.00.00") << "0409.00.00"
                                     << "200034"
                                     << "" << false;
    // Anexo VIII.
    QTest::newRow("creme dental") << "3306.10.00"
                                  << "200035"
                                  << "" << false;
    // No annex; the Imposto Seletivo is informative.
    QTest::newRow("refrigerante açucarado") << "2202.10.00"
                                            << "000001"
                                            << "" << true;
    QTest::newRow("cerveja") << "2203.00.00"
                             << "000001"
                             << "" << true;
    QTest::newRow("rum") << "2208.40.00"
                         << "000001"
                         << "" << true;
    QTest::newRow("cigarros") << "2402.20.00"
                              << "000001"
                              << "" << true;
    // No annex and no Imposto Seletivo: the plain general rule, with nothing to check.
    QTest::newRow("computador portátil") << "8471.30.12"
                                         << "000001"
                                         << "" << false;
}

// Checks the cClassTrib, whether a condition must be checked and what its text says, the Imposto
// Seletivo flag, and that the category agrees with needsCheck.
void TstCoreReforma::classifiesByTheLawsCodes()
{
    QFETCH(QString, ncm);
    QFETCH(QString, cClassTrib);
    QFETCH(QString, check);
    QFETCH(bool, selectiveTax);
    const TReformClassification c = TReformClassifier::instance().classify(ncm);
    QVERIFY(c.valid);
    QCOMPARE(c.treatment.classification.code, cClassTrib);
    QCOMPARE(c.needsCheck(), !check.isEmpty());
    const QString checkText = TReformTexts::checkText(c);
    // An empty `check` is contained in any text, so for rows without a condition only the
    // needsCheck comparison above constrains the text.
    QVERIFY2(checkText.contains(check), qPrintable(checkText));
    // `selectiveTax` holds a value only when an Imposto Seletivo applies to the NCM.
    QCOMPARE(c.selectiveTax.has_value(), selectiveTax);
    QCOMPARE(c.category() == TReformCategory::ToCheck, c.needsCheck());
}

// The summary reads "cClassTrib · label — treatment", with "(confira)" added when a condition must
// be checked and "· Imposto Seletivo" when that tax applies.
void TstCoreReforma::textsOfARow_data()
{
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("category");
    QTest::newRow("cesta básica") << "0405.10.00"
                                  << "200003 · Cesta Básica — alíquota zero"
                                  << "alíquota zero";
    QTest::newRow("hortícolas") << "0701.90.00"
                                << "200014 · Hortícolas, frutas e ovos (Anexo XV) — alíquota zero"
                                << "alíquota zero";
    QTest::newRow("alimentos") << "1108.12.00"
                               << "200034 · Alimentos (Anexo VII) — redução de 60 %"
                               << "redução de 60 %";
    QTest::newRow("higiene") << "4818.10.00"
                             << "200035 · Higiene e limpeza (Anexo VIII) — redução de 60 %"
                             << "redução de 60 %";
    QTest::newRow("integral") << "8471.30.12"
                              << "000001 · tributação integral"
                              << "integral";
    // Milk is classified 200003 but carries a condition, so its category is "a conferir" rather
    // than "alíquota zero".
    QTest::newRow("a conferir") << "0401.10.10"
                                << "200003 · Cesta Básica — alíquota zero (confira)"
                                << "a conferir";
    // The Imposto Seletivo adds to the summary but leaves the category at "integral".
    QTest::newRow("seletivo") << "2202.10.00"
                              << "000001 · tributação integral · Imposto Seletivo"
                              << "integral";
}

void TstCoreReforma::textsOfARow()
{
    QFETCH(QString, ncm);
    QFETCH(QString, summary);
    QFETCH(QString, category);
    const TReformClassification c = TReformClassifier::instance().classify(ncm);
    QCOMPARE(TReformTexts::summary(c), summary);
    QCOMPARE(TReformTexts::category(c), category);
}

// Input that is not an 8-digit NCM gives an invalid classification, whose texts quote the input as
// it was given.
void TstCoreReforma::noNcmNoClassification_data()
{
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("check");
    const QString invalid = QStringLiteral("Sem classificação: NCM inválido (confira)");
    // Input that is only blanks counts as having no NCM, which gets its own wording, not the
    // "invalid" one.
    QTest::newRow("vazio") << "  "
                           << "Sem classificação: produto sem NCM (confira)"
                           << "Confira: o produto não tem NCM; sem ele não há classificação.";
    QTest::newRow("posição só")
        << "0401" << invalid << "Confira: \"0401\" não é um NCM de 8 dígitos; sem ele não há classificação.";
    // Nine digits are rejected, not cut down to eight.
    QTest::newRow("nove dígitos")
        << "040110101" << invalid
        << "Confira: \"040110101\" não é um NCM de 8 dígitos; sem ele não há classificação.";
    QTest::newRow("letra")
        << "0401.10.1A" << invalid
        << "Confira: \"0401.10.1A\" não é um NCM de 8 dígitos; sem ele não há classificação.";
    // Arabic-Indic digits are rejected, so the NCM check accepts only ASCII digits, not every
    // character Unicode counts as a digit.
    QTest::newRow("dígitos arábicos")
        << QStringLiteral("٠٤٠١١٠١٠") << invalid
        << QStringLiteral("Confira: \"٠٤٠١١٠١٠\" não é um NCM de 8 dígitos; sem ele não "
                          "há classificação.");
}

void TstCoreReforma::noNcmNoClassification()
{
    QFETCH(QString, ncm);
    QFETCH(QString, summary);
    QFETCH(QString, check);
    const TReformClassification c = TReformClassifier::instance().classify(ncm);
    QVERIFY(!c.valid);
    // An invalid classification is always in the ToCheck category, whatever the input was.
    QCOMPARE(c.category(), TReformCategory::ToCheck);
    QCOMPARE(TReformTexts::summary(c), summary);
    QCOMPARE(TReformTexts::checkText(c), check);
}

// Every 8-digit NCM of the official table: each gets an answer, and each under a food
// annex's code gets that annex's cClassTrib (the first annex in the law's order) unless
// the item's own text excepts it.
void TstCoreReforma::everyNcmOfTheOfficialTable()
{
    const QStringList ncms
        = firstColumn(QStringLiteral(ZN4_OFFICIAL_DIR "/ncm-8digit.tsv"), u'\t', QStringLiteral("ncm"));
    // A list rather than a hash, so the annexes keep the law's order and the first annex that
    // matches wins.
    QList<std::pair<QString, QStringList>> annexCodes;
    for (const auto &[file, cClassTrib] : kFoodAnnexes) {
        annexCodes.append(
            { cClassTrib, firstColumn(QStringLiteral(":/reforma/") + file, u'\t', QStringLiteral("ncm")) });
        // An annex table read as empty would silently turn all its codes into expected 000001, so
        // it is caught here.
        QVERIFY(!annexCodes.last().second.isEmpty());
    }
    QStringList wrong;
    QHash<QString, int> count;
    for (const QString &ncm : ncms) {
        // The general rule, used when no food annex covers the NCM.
        QString expected = QStringLiteral("000001");
        for (const auto &[cClassTrib, codes] : std::as_const(annexCodes)) {
            if (startsWithAny(ncm, codes) && !startsWithAny(ncm, kLawExceptions.value(cClassTrib))) {
                expected = cClassTrib;
                break;
            }
        }
        const TReformClassification c = TReformClassifier::instance().classify(ncm);
        // An empty summary also counts as wrong, because every valid NCM must show some text.
        if (!c.valid || c.treatment.classification.code != expected || TReformTexts::summary(c).isEmpty())
            wrong.append(QStringLiteral("%1: %2, expected %3").arg(ncm, TReformTexts::summary(c), expected));
        // Counts by the expected cClassTrib, so the printed figures describe the law's tables
        // rather than the classifier.
        ++count[expected];
    }
    // Only the first ten failures are printed, to keep the message readable.
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringList(wrong.mid(0, 10)).join(u'\n')));
    qInfo("%lld NCM: %d at 200003, %d at 200014, %d at 200034, %d at 200035, %d at 000001",
        qlonglong(ncms.size()), count.value(QStringLiteral("200003")), count.value(QStringLiteral("200014")),
        count.value(QStringLiteral("200034")), count.value(QStringLiteral("200035")),
        count.value(QStringLiteral("000001")));
    // Lower bounds for three annexes and an exact count of 7 for Anexo VIII.
    QVERIFY(count.value(QStringLiteral("200003")) > 100 && count.value(QStringLiteral("200014")) > 50
        && count.value(QStringLiteral("200034")) > 100 && count.value(QStringLiteral("200035")) == 7);
}

// The development catalogue is a semicolon-separated file; every product's NCM must get both a
// cClassTrib and a CST.
void TstCoreReforma::everyProductOfTheDevelopmentCatalogue()
{
    const QStringList ncms
        = firstColumn(QStringLiteral(ZN4_SEED_DIR "/produtos.csv"), u';', QStringLiteral("ncm"));
    // Guards against a missing file or one whose "ncm" column is not found.
    QVERIFY(ncms.size() > 300);
    QStringList unanswered;
    for (const QString &ncm : ncms) {
        const TReformClassification c = TReformClassifier::instance().classify(ncm);
        if (!c.valid || c.treatment.classification.code.isEmpty() || c.treatment.classification.cst.isEmpty())
            unanswered.append(ncm);
    }
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(u' ')));
}

// Worked figures: under the 60 % reduction, 40 % of CBS 0,9 % is 0,36 %, 40 % of IBS 0,1 % is 0,04
// %, and 40 % of each 0,05 % IBS share is 0,02 %.
void TstCoreReforma::ratesByYear_data()
{
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QString>("rates2026");
    QTest::addColumn<QString>("rates2027");
    // The note appears on the 2026 line only.
    const QString note
        = QStringLiteral(" — informativas: compensadas com PIS/COFINS; não se aplicam ao Simples Nacional");
    QTest::newRow("integral")
        << "8471.30.12"
        << "CBS 0,9 % + IBS 0,1 %" + note
        << "CBS aguardando publicação (alíquota de referência − 0,1 p.p.) + IBS 0,05 % estadual "
           "+ 0,05 % municipal";
    QTest::newRow("redução de 60 %")
        << "1108.12.00"
        << "CBS 0,36 % + IBS 0,04 %" + note
        << "CBS aguardando publicação (40 % de: alíquota de referência − 0,1 p.p.) + IBS "
           "0,02 % estadual + 0,02 % municipal";
    QTest::newRow("alíquota zero") << "0405.10.00"
                                   << "CBS 0 % + IBS 0 %" + note
                                   << "CBS 0 % + IBS 0 % estadual + 0 % municipal";
}

// With the compiled-in rates, rateLines must give exactly two lines, labelled "2026" and
// "2027–2028" with an en dash.
void TstCoreReforma::ratesByYear()
{
    QFETCH(QString, ncm);
    QFETCH(QString, rates2026);
    QFETCH(QString, rates2027);
    const TReformClassifier &classifier = TReformClassifier::instance();
    const QList<TReformDetailLine> lines
        = TReformTexts::rateLines(classifier.classify(ncm).treatment, classifier.rates());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).label, QStringLiteral("2026"));
    QCOMPARE(lines.at(0).text, rates2026);
    QCOMPARE(lines.at(1).label, QStringLiteral("2027–2028"));
    QCOMPARE(lines.at(1).text, rates2027);
}

// The regime is matched without regard to case, and both Lucro Real and Lucro Presumido fall under
// "Regime regular".
void TstCoreReforma::regimeNotes_data()
{
    QTest::addColumn<QString>("regime");
    QTest::addColumn<QString>("start");
    QTest::newRow("simples") << "SIMPLES NACIONAL"
                             << "Simples Nacional: a CBS e o IBS são pagos dentro do DAS";
    QTest::newRow("simples, minúsculas") << "Simples Nacional"
                                         << "Simples Nacional: a CBS e o IBS são pagos dentro do DAS";
    QTest::newRow("lucro real") << "LUCRO REAL"
                                << "Regime regular";
    QTest::newRow("lucro presumido") << "LUCRO PRESUMIDO"
                                     << "Regime regular";
    // An empty regime gets its own note rather than being treated as the regular regime.
    QTest::newRow("vazio") << ""
                           << "Regime não informado";
}

void TstCoreReforma::regimeNotes()
{
    QFETCH(QString, regime);
    QFETCH(QString, start);
    const QString note = TReformTexts::regimeNote(regime);
    // Only the start of the note is compared, so the wording that follows may change without
    // failing this test.
    QVERIFY2(note.startsWith(start), qPrintable(note));
}

// A product with a condition under the Simples Nacional: every line of the detail sheet is looked
// up by its label.
void TstCoreReforma::detailSheet()
{
    const TReformClassification c = TReformClassifier::instance().classify(QStringLiteral("0401.10.10"));
    const QList<TReformDetailLine> lines = TReformTexts::detail(c, QStringLiteral("SIMPLES NACIONAL"));
    QCOMPARE(lineText(lines, QStringLiteral("NCM")), QStringLiteral("0401.10.10"));
    QCOMPARE(lineText(lines, QStringLiteral("cClassTrib")),
        QStringLiteral("200003 — Vendas de produtos destinados à alimentação humana (Anexo I)"));
    QCOMPARE(lineText(lines, QStringLiteral("CST IBS/CBS")), QStringLiteral("200 — Alíquota reduzida"));
    QCOMPARE(
        lineText(lines, QStringLiteral("Redução")), QStringLiteral("IBS 100 % e CBS 100 % — alíquota zero"));
    QCOMPARE(lineText(lines, QStringLiteral("Enquadramento")),
        QStringLiteral("LC 214/2025, Anexo I, item 2 (art. 125)"));
    QVERIFY(
        lineText(lines, QStringLiteral("Texto da lei")).startsWith(QLatin1String("Leite, em conformidade")));
    // The check line ends with what applies when the condition is not met, here the general rule.
    QCOMPARE(lineText(lines, QStringLiteral("Confira")),
        QStringLiteral(
            "leite em conformidade com os requisitos da legislação específica relativos ao consumo direto "
            "pela população (Anexo I, item 2).\nSe não for: 000001 · tributação integral."));
    QVERIFY(lineText(lines, QStringLiteral("Regime")).startsWith(QLatin1String("Simples Nacional")));
    QCOMPARE(
        lineText(lines, QStringLiteral("PIS/COFINS")), QStringLiteral("PIS/COFINS extintos em 1º/1/2027"));
    // The table versions come from the data, and replacedTablesAreRead relies on that when it
    // changes the first one.
    QCOMPARE(lineText(lines, QStringLiteral("Tabelas")),
        QStringLiteral(
            "Tabela cClassTrib de 23/06/2026 · LC 214/2025 com a redação da LC 227/2026 (13/01/2026) · "
            "Alíquotas da CBS de 12/05/2026"));
    QVERIFY(lineText(lines, QStringLiteral("2026")).startsWith(QLatin1String("CBS 0 %")));

    const QList<TReformDetailLine> drink
        = TReformTexts::detail(TReformClassifier::instance().classify(QStringLiteral("22021000")), QString());
    QCOMPARE(lineText(drink, QStringLiteral("Enquadramento")),
        QStringLiteral("nenhum anexo da LC 214/2025 abrange este NCM"));
    QVERIFY(lineText(drink, QStringLiteral("Imposto Seletivo"))
                .startsWith(QStringLiteral("Anexo XVII (Bebidas açucaradas)")));
}

// A newer official table replaces the data without touching code: columns are found by
// name, the version comes from the data and a published reference rate is shown.
void TstCoreReforma::replacedTablesAreRead()
{
    // QTemporaryDir removes the folder and its files when it goes out of scope at the end of the
    // test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    copyTables(dir.path());
    // The cClassTrib table with its columns in the opposite order.
    QStringList reversed;
    // Comment lines and empty lines are copied as they are; every other line has its cells
    // reversed, so the loader can only find the columns by their names.
    for (const QString &line :
        readFile(dir.filePath(QStringLiteral("cclasstrib_oficial_2026-06-23.tsv"))).split(u'\n')) {
        if (line.startsWith(u'#') || line.isEmpty()) {
            reversed.append(line);
            continue;
        }
        QStringList cells = line.split(u'\t');
        std::reverse(cells.begin(), cells.end());
        reversed.append(cells.join(u'\t'));
    }
    // Written under a new name; only the entry in tabelas.tsv below points the loader at it.
    writeFile(dir.filePath(QStringLiteral("cclasstrib_nova.tsv")), reversed.join(u'\n'));
    // The entry in tabelas.tsv is the file name, "cClassTrib", four empty cells and the version
    // text, and both the name and the date are swapped in one replacement.
    writeFile(dir.filePath(QStringLiteral("tabelas.tsv")),
        readFile(dir.filePath(QStringLiteral("tabelas.tsv")))
            .replace(
                QStringLiteral(
                    "cclasstrib_oficial_2026-06-23.tsv\tcClassTrib\t\t\t\tTabela cClassTrib de 23/06/2026"),
                QStringLiteral("cclasstrib_nova.tsv\tcClassTrib\t\t\t\tTabela cClassTrib de 01/12/2026")));
    // The Senate has published the 2027 reference rate (written with a decimal comma, saved
    // by a spreadsheet: byte-order mark, CRLF).
    writeFile(dir.filePath(QStringLiteral("aliquotas.tsv")),
        QStringLiteral("\uFEFFano\ttributo\tesfera\taliquota\treferencia\tdeducao_pp\r\n"
                       "2027\tCBS\t\t\t8,8\t0.1\r\n"
                       "2027\tIBS\testadual\t0.05\t\t\r\n"
                       "2027\tIBS\tmunicipal\t0.05\t\t\r\n"));

    // Loaded from the changed folder, so a failure to read any of the changed files throws here.
    const TReformClassifier classifier(TReformData::load(dir.path()));
    QVERIFY(
        classifier.versionText().startsWith(QStringLiteral("Tabela cClassTrib de 01/12/2026 · LC 214/2025")));
    // The classification must be unchanged with the columns reversed.
    QCOMPARE(classifier.classify(QStringLiteral("04051000")).treatment.classification.code,
        QStringLiteral("200003"));
    // With only 2027 rows in the rate table, rateLines must give a single line labelled "2027";
    // any other shape yields an empty string, which fails the comparisons.
    const auto rates2027 = [&](const QString &ncm) {
        const QList<TReformDetailLine> lines
            = TReformTexts::rateLines(classifier.classify(ncm).treatment, classifier.rates());
        return lines.size() == 1 && lines.first().label == QLatin1String("2027") ? lines.first().text
                                                                                 : QString();
    };
    QCOMPARE(rates2027(QStringLiteral("8471.30.12")),
        QStringLiteral("CBS 8,7 % + IBS 0,05 % estadual + 0,05 % municipal"));
    QCOMPARE(rates2027(QStringLiteral("1108.12.00")),
        QStringLiteral("CBS 3,48 % + IBS 0,02 % estadual + 0,02 % municipal"));
    QCOMPARE(rates2027(QStringLiteral("0405.10.00")),
        QStringLiteral("CBS 0 % + IBS 0 % estadual + 0 % municipal"));
}

// Each row replaces the text `from` with `to` in one copied file, and loading must then throw with
// a message that names the table at fault.
void TstCoreReforma::brokenTablesAreNamed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("anexo sem a coluna ncm")
        << "lc214_anexo_I_cesta_basica.tsv"
        << "ncm\tdescricao"
        << "codigo\tdescricao"
        << "A tabela lc214_anexo_I_cesta_basica.tsv não tem a coluna \"ncm\".";
    // Renaming Anexo VIII to XIX leaves an annex that no cClassTrib refers to, and the message
    // names the cClassTrib table.
    QTest::newRow("anexo sem cClassTrib")
        << "tabelas.tsv"
        << "anexo\tVIII\t"
        << "anexo\tXIX\t"
        << "A tabela cclasstrib_oficial_2026-06-23.tsv da reforma tributária não "
           "liga nenhum cClassTrib ao Anexo XIX.";
    QTest::newRow("alíquota ilegível")
        << "aliquotas.tsv"
        << "0.9"
        << "0.9%"
        << "A tabela aliquotas.tsv da reforma tributária tem um número ilegível na "
           "coluna \"aliquota\": \"0.9%\".";
    // Pointing tabelas.tsv at a file that does not exist must yield a read error naming that file.
    QTest::newRow("arquivo que falta")
        << "tabelas.tsv"
        << "condicoes.tsv\t"
        << "condicoes-2027.tsv\t"
        << "A tabela condicoes-2027.tsv não pôde ser lida (arquivo ou pasta não encontrado).";
}

void TstCoreReforma::brokenTablesAreNamed()
{
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    copyTables(dir.path());
    const QString text = readFile(dir.filePath(file));
    // Ensures the replacement actually changes the file, so the row cannot pass or fail on
    // unchanged tables.
    QVERIFY(text.contains(from));
    // QString::replace changes every occurrence of `from` in the file, not only the first.
    writeFile(dir.filePath(file), QString(text).replace(from, to));
    try {
        TReformData::load(dir.path());
        // Reached only if loading returned normally.
        QFAIL("the tables were read");
    } catch (const ZnError &e) {
        QCOMPARE(e.message(), message);
    }
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstCoreReforma)
#include "tst_core_reforma.moc"

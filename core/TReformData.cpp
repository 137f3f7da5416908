/*
 * Reads the reform tables from one folder and builds TReformData. The manifest tabelas.tsv comes
 * first: it names each file by its content and lists the annexes in order, and each annex's index
 * is its position in that order. Next, the cClassTrib table (with CST descriptions) supplies the
 * general rule. It also ties each annex, through its Roman numeral's value, to its preferred code.
 * Then each annex table is read into items, and the exception clauses are taken from the law text.
 * Conditions and rates are appended last. Faulty data throws a ZnError built by dataError(), which
 * names the file.
 */
#include "TReformData.h"

#include "TTsvTable.h"
#include "ZnError.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The general rule's code in the official table: goods under no annex are taxed in full.
const QString kGeneralRule = QStringLiteral("000001");

// `table`: a file's name or path.
ZnError dataError(const QString &table, const QString &what)
{
    // Only the file name appears in the message, not the folder.
    return ZnError(
        QStringLiteral("A tabela %1 da reforma tributária %2.").arg(QFileInfo(table).fileName(), what));
}

// Subtractive notation: a smaller numeral before a larger one counts negative. "IV" gives -1 + 5 =
// 4 and "XVII" gives 10 + 5 + 1 + 1 = 17. Letters are case-insensitive. Any other character gives
// -1, and an empty numeral gives 0.
int romanValue(const QString &numeral)
{
    static const QHash<QChar, int> digits { { u'I', 1 }, { u'V', 5 }, { u'X', 10 }, { u'L', 50 } };
    int total = 0;
    for (qsizetype i = 0; i < numeral.size(); ++i) {
        const int value = digits.value(numeral.at(i).toUpper(), -1);
        if (value < 0)
            return -1;
        const int next = i + 1 < numeral.size() ? digits.value(numeral.at(i + 1).toUpper(), 0) : 0;
        total += value < next ? -value : value;
    }
    return total;
}

// A percentage written with a decimal point or comma; empty cells are no number.
std::optional<double> readNumber(const TTsvTable &table, qsizetype row, const QString &header)
{
    // Example: "60,5" becomes "60.5" and reads as 60.5 in the C locale. Infinity and NaN are
    // rejected, and the message quotes the cell as written, before the comma was replaced.
    QString text = table.cell(row, table.column(header));
    if (text.isEmpty())
        return std::nullopt;
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        throw dataError(table.name(),
            QStringLiteral("tem um número ilegível na coluna \"%1\": \"%2\"")
                .arg(header, table.cell(row, table.column(header))));
    return value;
}

QHash<QString, QString> readCstDescriptions(const QString &path)
{
    const TTsvTable table = TTsvTable::read(path);
    const int code = table.column(QStringLiteral("CST-IBS/CBS"));
    const int description = table.column(QStringLiteral("Descrição CST-IBS/CBS"));
    QHash<QString, QString> descriptions;
    // When a CST appears twice, the later row replaces the earlier one.
    for (qsizetype row = 0; row < table.rowCount(); ++row)
        descriptions.insert(table.cell(row, code), table.cell(row, description));
    return descriptions;
}

// The official cClassTrib table: every code, and the codes each annex number is tied to.
struct ClassTable
{
    QHash<QString, TReformClass> byCode;
    // Keyed by the ANEXO cell's integer value, which load() compares with romanValue() of each
    // annex numeral.
    QHash<int, QList<TReformClass>> byAnnex; // the preferred first
};

ClassTable readClasses(const QString &path, const QHash<QString, QString> &cstDescriptions)
{
    const TTsvTable table = TTsvTable::read(path);
    const int code = table.column(QStringLiteral("cClassTrib"));
    const int name = table.column(QStringLiteral("Nome cClassTrib"));
    const int cst = table.column(QStringLiteral("CST-IBS/CBS"));
    const int annex = table.column(QStringLiteral("ANEXO"));
    const int article = table.findColumn(QStringLiteral("LC 214/25"));
    const int nfce = table.findColumn(QStringLiteral("indNFCe"));
    const int validUntil = table.findColumn(QStringLiteral("dFimVig"));
    ClassTable classes;
    QHash<int, QList<std::pair<int, TReformClass>>> ranked;
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        TReformClass c;
        c.code = table.cell(row, code);
        c.name = table.cell(row, name);
        c.cst = table.cell(row, cst);
        c.cstDescription = cstDescriptions.value(c.cst);
        c.article = table.cell(row, article);
        // An empty reduction cell counts as 0, i.e. no reduction, taxed in full.
        c.reductionIbs = readNumber(table, row, QStringLiteral("pRedIBS")).value_or(0);
        c.reductionCbs = readNumber(table, row, QStringLiteral("pRedCBS")).value_or(0);
        classes.byCode.insert(c.code, c);
        bool isNumber = false;
        // Rows whose ANEXO cell is not an integer are kept only in byCode.
        const int annexNumber = table.cell(row, annex).toInt(&isNumber);
        if (!isNumber)
            continue;
        // Where the table ties an annex to several codes (sales to the public administration
        // have their own), the one still in force and used on the retail invoice (NFC-e) wins.
        const int rank = (table.cell(row, validUntil).isEmpty() ? 0 : 2)
            + (table.cell(row, nfce) == QLatin1String("1") ? 0 : 1);
        ranked[annexNumber].append({ rank, c });
    }
    for (auto it = ranked.begin(); it != ranked.end(); ++it) {
        // stable_sort keeps table order within a rank, so the earliest row of the best rank
        // becomes byAnnex.first().
        std::stable_sort(
            it->begin(), it->end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &entry : std::as_const(*it))
            classes.byAnnex[it.key()].append(entry.second);
    }
    return classes;
}

// The codes an item's own text takes out: every code written in an "exceto ..." or
// "excetuadas ..." clause (up to the next ';' or ')') that lies under one of the item's codes.
// A clause that names a kind of product before its codes ("exceto os salmonídeos ...
// classificados nas subposições ...") takes out only that kind: the code alone cannot tell.
void readExceptions(TReformItem &item)
{
    // Matches "exceto", "excetuado", "excetuada" and their plurals. The clause body runs up to the
    // next ';' or ')', or to the end of the text.
    static const QRegularExpression clauseExpression(QStringLiteral("\\bexcet(?:o|uad[oa]s?)\\b([^;)]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A code has at least two digits, optionally followed by dotted groups such as "0302.11". Lone
    // digits are not taken as codes.
    static const QRegularExpression codeExpression(QStringLiteral("\\d{2,}(?:\\.\\d+)*"));
    for (const QRegularExpressionMatch &clause : clauseExpression.globalMatch(item.lawText)) {
        const QString body = clause.captured(1);
        QStringList prefixes;
        qsizetype firstCode = -1;
        for (const QRegularExpressionMatch &code : codeExpression.globalMatch(body)) {
            if (firstCode < 0)
                firstCode = code.capturedStart();
            const QString digits = reformCodeDigits(code.captured());
            // Only codes under one of the item's own prefixes are kept. Codes the clause cites
            // from elsewhere would otherwise except nothing or something unrelated.
            const bool underItem = std::any_of(item.prefixes.cbegin(), item.prefixes.cend(),
                [&](const QString &prefix) { return digits.startsWith(prefix); });
            if (underItem)
                prefixes.append(digits);
        }
        if (prefixes.isEmpty())
            continue;
        // Example: body " os salmonídeos classificados nas subposições 0302.11 ..." has a lead
        // that holds "classificad". The kind becomes "os salmonídeos", and its codes become a kind
        // exclusion instead of a plain one.
        const QString lead = body.left(firstCode);
        const qsizetype kindEnd = lead.indexOf(QLatin1String("classificad"), 0, Qt::CaseInsensitive);
        if (kindEnd < 0)
            item.excluded += prefixes;
        else
            item.kindExclusions.append({ lead.left(kindEnd).trimmed(), prefixes });
    }
}

void readAnnexItems(const QString &path, int annexIndex, QList<TReformItem> &items)
{
    // The item number comes from the observacao column ("item 12"). Without a match, captured(1)
    // is empty and toInt() gives 0, i.e. an unnumbered item.
    static const QRegularExpression itemNumber(
        QStringLiteral("\\bitem\\s+(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const TTsvTable table = TTsvTable::read(path);
    const int code = table.column(QStringLiteral("ncm"));
    const int text = table.column(QStringLiteral("descricao"));
    const int note = table.findColumn(QStringLiteral("observacao"));
    // One row per code; the rows of one item carry the item's text.
    QHash<QString, qsizetype> itemByText;
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const QString digits = reformCodeDigits(table.cell(row, code));
        // Cells that reformCodeDigits() cannot reduce to a code are skipped.
        if (digits.isEmpty())
            continue;
        const QString lawText = table.cell(row, text);
        qsizetype index = itemByText.value(lawText, -1);
        if (index < 0) {
            TReformItem item;
            item.annex = annexIndex;
            item.number = itemNumber.match(table.cell(row, note)).captured(1).toInt();
            item.lawText = lawText;
            index = items.size();
            items.append(item);
            itemByText.insert(lawText, index);
        }
        // `codes` keeps the law's spelling; `prefixes` keeps the digits the classifier indexes.
        items[index].codes.append(table.cell(row, code));
        items[index].prefixes.append(digits);
    }
    // The list also holds earlier annexes' items, which were already processed when their own
    // table was read, so only this annex's items are scanned for exceptions.
    for (TReformItem &item : items) {
        if (item.annex == annexIndex)
            readExceptions(item);
    }
}

int annexIndexOf(const QList<TReformAnnex> &annexes, const QString &numeral)
{
    for (int i = 0; i < annexes.size(); ++i) {
        if (annexes.at(i).numeral.compare(numeral, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void readConditions(const QString &path, TReformData &data)
{
    const TTsvTable table = TTsvTable::read(path);
    const int annex = table.column(QStringLiteral("anexo"));
    const int item = table.column(QStringLiteral("item"));
    const int code = table.column(QStringLiteral("ncm"));
    const int text = table.column(QStringLiteral("confira"));
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        TReformCondition condition;
        condition.annex = annexIndexOf(data.annexes, table.cell(row, annex));
        // A condition must name an annex listed in the manifest, because the classifier matches
        // conditions to items by annex index.
        if (condition.annex < 0)
            throw dataError(table.name(),
                QStringLiteral("cita o Anexo %1, que não está em tabelas.tsv").arg(table.cell(row, annex)));
        // A non-numeric item cell gives 0, which matches unnumbered items.
        condition.item = table.cell(row, item).toInt();
        // An empty code gives an empty prefix, which the classifier treats as matching every NCM
        // of the item.
        condition.prefix = reformCodeDigits(table.cell(row, code));
        condition.text = table.cell(row, text);
        data.conditions.append(condition);
    }
}

void readRates(const QString &path, TReformData &data)
{
    const TTsvTable table = TTsvTable::read(path);
    const int year = table.column(QStringLiteral("ano"));
    const int tax = table.column(QStringLiteral("tributo"));
    const int sphere = table.column(QStringLiteral("esfera"));
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        TReformRateRow rate;
        rate.year = table.cell(row, year).toInt();
        // Upper-casing accepts "cbs" or "ibs" in any letter case.
        rate.tax = table.cell(row, tax).toUpper();
        rate.sphere = table.cell(row, sphere);
        rate.fixed = readNumber(table, row, QStringLiteral("aliquota"));
        rate.reference = readNumber(table, row, QStringLiteral("referencia"));
        rate.deduction = readNumber(table, row, QStringLiteral("deducao_pp")).value_or(0);
        // Checked after the numbers are read, so an unreadable number is reported first.
        if (rate.year <= 0 || (rate.tax != QLatin1String("CBS") && rate.tax != QLatin1String("IBS")))
            throw dataError(
                table.name(), QStringLiteral("tem uma linha sem ano ou sem tributo (CBS ou IBS)"));
        data.rates.append(rate);
    }
}

} // namespace

// Examples: "Capítulo 7" gives "07" and "0401.10.10" gives "04011010". "0401 10" gives empty,
// because an inner blank is neither digit nor dot, and so does "Capítulo" with no digits.
QString reformCodeDigits(const QString &lawCode)
{
    const QString code = lawCode.trimmed();
    QString digits;
    for (const QChar c : code) {
        if (c.isDigit())
            digits.append(c);
    }
    // "Capítulo 7", as the law writes a chapter
    if (code.startsWith(QLatin1String("cap"), Qt::CaseInsensitive))
        return digits.isEmpty() ? QString() : digits.rightJustified(2, u'0');
    const bool onlyCode
        = std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit() || c == u'.'; });
    return onlyCode ? digits : QString();
}

TReformData TReformData::load(const QString &folder)
{
    const TTsvTable manifest = TTsvTable::read(folder + QStringLiteral("/tabelas.tsv"));
    const int file = manifest.column(QStringLiteral("arquivo"));
    const int content = manifest.column(QStringLiteral("conteudo"));
    const int annex = manifest.column(QStringLiteral("anexo"));
    const int shortName = manifest.column(QStringLiteral("nome"));
    const int priority = manifest.column(QStringLiteral("prioridade"));
    const int version = manifest.column(QStringLiteral("versao"));

    TReformData data;
    QHash<QString, QString> files; // content -> path, for the tables there is one of
    QList<std::pair<int, QString>> annexFiles;
    for (qsizetype row = 0; row < manifest.rowCount(); ++row) {
        const QString path = folder + u'/' + manifest.cell(row, file);
        const QString kind = manifest.cell(row, content).toLower();
        // Each annex or seletivo row becomes one annex. Its index is its position in data.annexes,
        // which the item tables and conditions refer to.
        if (kind == QLatin1String("anexo") || kind == QLatin1String("seletivo")) {
            TReformAnnex a;
            a.numeral = manifest.cell(row, annex);
            a.shortName = manifest.cell(row, shortName);
            a.selectiveTax = kind == QLatin1String("seletivo");
            a.priority = manifest.cell(row, priority).toInt();
            // The numeral must have a positive value: an empty cell or unknown letters are
            // rejected here.
            if (romanValue(a.numeral) <= 0)
                throw dataError(manifest.name(), QStringLiteral("não diz o número do anexo de %1").arg(path));
            annexFiles.append({ int(data.annexes.size()), path });
            data.annexes.append(a);
        } else {
            // Other contents are keyed in lower case; when a content is listed twice, the later
            // file wins.
            files.insert(kind, path);
        }
        const QString v = manifest.cell(row, version);
        // Versions are deduplicated and kept in manifest order, which versionText() relies on.
        if (!v.isEmpty() && !data.versions.contains(v))
            data.versions.append(v);
    }
    // The condicoes table is optional; these three are required.
    for (const char *required : { "cclasstrib", "cst", "aliquotas" }) {
        if (!files.contains(QLatin1String(required)))
            throw dataError(
                manifest.name(), QStringLiteral("não diz o arquivo de %1").arg(QLatin1String(required)));
    }

    const ClassTable classes = readClasses(
        files.value(QStringLiteral("cclasstrib")), readCstDescriptions(files.value(QStringLiteral("cst"))));
    // The general rule is the treatment for every NCM under no annex, so the table must contain
    // it.
    if (!classes.byCode.contains(kGeneralRule))
        throw dataError(files.value(QStringLiteral("cclasstrib")),
            QStringLiteral("não tem o código %1").arg(kGeneralRule));
    data.generalRule = classes.byCode.value(kGeneralRule);
    for (TReformAnnex &a : data.annexes) {
        // Selective-tax annexes get no treatment: the classifier reports their items apart.
        if (a.selectiveTax)
            continue;
        // Example: numeral "VII" gives 7, which is matched against rows whose ANEXO cell is 7.
        const QList<TReformClass> tied = classes.byAnnex.value(romanValue(a.numeral));
        if (tied.isEmpty())
            throw dataError(files.value(QStringLiteral("cclasstrib")),
                QStringLiteral("não liga nenhum cClassTrib ao Anexo %1").arg(a.numeral));
        a.treatment = tied.first();
    }
    // Items of every annex go into one list, each recording its annex index. They are read in
    // manifest order.
    for (const auto &[index, path] : std::as_const(annexFiles))
        readAnnexItems(path, index, data.items);
    // Read after every annex is known, so that annexIndexOf() can resolve each numeral.
    if (files.contains(QStringLiteral("condicoes")))
        readConditions(files.value(QStringLiteral("condicoes")), data);
    readRates(files.value(QStringLiteral("aliquotas")), data);
    return data;
}

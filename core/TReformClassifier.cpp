/*
 * Builds an index once and then answers each classify() call by only reading it. The constructor
 * hashes every digit prefix written in the annex items (covering codes, codes an item's text
 * excepts outright, and codes it excepts only for a kind of product) and links each item to its
 * conditions. classify() reduces the NCM to 8 digits. itemStates() looks up its 8 prefixes and
 * merges the hits per item. coveringByAnnex() keeps the items that cover it with no exception and
 * groups them by annex in priority order. applyAnnexes() turns the first group into the treatment
 * and collects later groups as alternatives until one has no condition.
 */
#include "TReformClassifier.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

constexpr int kNcmLength = 8;

// One hash key per digit prefix: "0901" and "09010" differ, so the length goes in too
// (8 digits stay below 2^27).
quint32 prefixKey(int length, quint32 value)
{
    // Example: "0901" gives (4 << 27) | 901 and "09010" gives (5 << 27) | 9010. Values of the same
    // number but different length therefore never share a key. 99999999 is below 2^27 = 134217728,
    // so the value never reaches the length bits.
    return (quint32(length) << 27) | value;
}

QString itemName(const QString &annex, int number)
{
    // Number 0 marks an annex that numbers no items, so the annex alone names it.
    return number > 0 ? QStringLiteral("Anexo %1, item %2").arg(annex).arg(number)
                      : QStringLiteral("Anexo %1").arg(annex);
}

} // namespace

// m_rates copies m_data.rates after the move into m_data. This works because m_data is declared
// before m_rates and is therefore initialised first.
TReformClassifier::TReformClassifier(TReformData data)
    : m_data(std::move(data))
    , m_rates(m_data.rates)
{
    m_generalRule.classification = m_data.generalRule;
    // One list per item, so treatmentOf() can index the item's conditions by the item's position
    // in m_data.items.
    m_itemConditions.resize(m_data.items.size());
    for (int i = 0; i < m_data.items.size(); ++i) {
        const TReformItem &item = m_data.items.at(i);
        for (const QString &prefix : item.prefixes)
            addToIndex(prefix, { i, kCovers });
        for (const QString &prefix : item.excluded)
            addToIndex(prefix, { i, kExcluded });
        for (int k = 0; k < item.kindExclusions.size(); ++k) {
            for (const QString &prefix : item.kindExclusions.at(k).prefixes)
                addToIndex(prefix, { i, k });
        }
        // Conditions are matched to items by annex index and item number. Each item scans every
        // condition, which costs items × conditions once, at build time.
        for (int c = 0; c < m_data.conditions.size(); ++c) {
            const TReformCondition &condition = m_data.conditions.at(c);
            if (condition.annex == item.annex && condition.item == item.number)
                m_itemConditions[i].append(c);
        }
    }
}

const TReformClassifier &TReformClassifier::instance()
{
    // Function-local static: C++ runs the initialisation once, even when several threads call at
    // the same time. If load() throws, nothing is stored and the next call tries again.
    static const TReformClassifier classifier(TReformData::load(QStringLiteral(":/reforma")));
    return classifier;
}

void TReformClassifier::addToIndex(const QString &prefix, Entry entry)
{
    // Prefixes come from reformCodeDigits(), so they hold digits only. Longer ones could never be
    // a prefix of an 8-digit NCM.
    if (prefix.isEmpty() || prefix.size() > kNcmLength)
        return; // no code of an 8-digit NCM
    m_index[prefixKey(int(prefix.size()), prefix.toUInt())].append(entry);
}

QString TReformClassifier::ncmDigits(const QString &ncm)
{
    QString digits;
    for (const QChar c : ncm) {
        // QChar::isDigit() also accepts non-ASCII decimal digits, hence the < 128 test. Dots and
        // whitespace are skipped; any other character rejects the whole text. Example:
        // "0401.10.10" gives "04011010", while "0401-10-10" gives an empty string.
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (c != u'.' && !c.isSpace())
            return {};
    }
    return digits.size() == kNcmLength ? digits : QString();
}

TReformClassification TReformClassifier::classify(const QString &ncm) const
{
    TReformClassification result;
    const QString digits = ncmDigits(ncm);
    // With no usable NCM, `valid` stays false and one check is added, so category() reports
    // ToCheck.
    if (digits.isEmpty()) {
        result.ncm = ncm.trimmed();
        result.checks.append(result.ncm.isEmpty()
                ? QStringLiteral("Confira: o produto não tem NCM; sem ele não há classificação.")
                : QStringLiteral("Confira: \"%1\" não é um NCM de 8 dígitos; sem ele não há classificação.")
                      .arg(result.ncm));
        return result;
    }
    result.ncm = digits;
    result.valid = true;

    QStringList kindChecks;
    // Kind checks are kept apart so that they follow the treatment's own condition check in
    // result.checks.
    const AnnexItems byAnnex = coveringByAnnex(itemStates(digits), result, kindChecks);
    applyAnnexes(byAnnex, digits, result);
    if (!result.treatment.conditions.isEmpty())
        result.checks.append(
            QStringLiteral("Confira: %1.").arg(result.treatment.conditions.join(QStringLiteral(" ou "))));
    result.checks += kindChecks;
    return result;
}

TReformClassifier::ItemStates TReformClassifier::itemStates(const QString &digits) const
{
    ItemStates states;
    quint32 value = 0;
    // The value grows by one digit per step: for "04011010" the lookups are 0, 4, 40, 401, 4011,
    // 40110, 401101 and 4011010, each tagged with its length. Every hit is a code that the NCM
    // starts with.
    for (int length = 1; length <= kNcmLength; ++length) {
        value = value * 10 + quint32(digits.at(length - 1).digitValue());
        const auto found = m_index.constFind(prefixKey(length, value));
        if (found == m_index.cend())
            continue;
        for (const Entry &entry : *found) {
            // One state per item gathers hits across all lengths. An item that covers "0401" and
            // excepts "040110" ends up both covered and excluded.
            auto state = std::find_if(
                states.begin(), states.end(), [&](const ItemState &s) { return s.item == entry.item; });
            if (state == states.end()) {
                states.append({ entry.item, false, false, {} });
                state = states.end() - 1;
            }
            if (entry.exclusion == kCovers)
                state->covered = true;
            else if (entry.exclusion == kExcluded)
                state->excluded = true;
            else
                state->kindExclusions.append(entry.exclusion);
        }
    }
    return states;
}

// The covering items, by annex in priority order; the selective tax's item goes to `result`
// and the kind exclusions met on the way to `kindChecks`.
TReformClassifier::AnnexItems TReformClassifier::coveringByAnnex(
    const ItemStates &states, TReformClassification &result, QStringList &kindChecks) const
{
    AnnexItems byAnnex;
    for (const ItemState &state : states) {
        // Items met only through an exception are skipped (covered is false), as are items whose
        // text excepts the code outright.
        if (!state.covered || state.excluded)
            continue;
        const TReformItem &item = m_data.items.at(state.item);
        // An item that excepts this code for a kind of product neither applies nor stays silent:
        // it yields one check per kind and joins no annex group.
        if (!state.kindExclusions.isEmpty()) {
            for (const int k : state.kindExclusions)
                kindChecks.append(kindCheck(state.item, k));
            continue;
        }
        // Selective-tax items never form a treatment. When several such items cover the NCM, each
        // assignment replaces the previous one, so the last item met is kept.
        if (m_data.annexes.at(item.annex).selectiveTax) {
            result.selectiveTax
                = TReformItemRef { m_data.annexes.at(item.annex).numeral, item.number, item.lawText };
            continue;
        }
        auto group = std::find_if(
            byAnnex.begin(), byAnnex.end(), [&](const auto &g) { return g.first == item.annex; });
        if (group == byAnnex.end())
            byAnnex.append({ item.annex, { state.item } });
        else
            group->second.append(state.item);
    }
    // A lower priority value comes first. stable_sort keeps the order in which annexes were met
    // when their priorities are equal.
    std::stable_sort(byAnnex.begin(), byAnnex.end(), [this](const auto &a, const auto &b) {
        return m_data.annexes.at(a.first).priority < m_data.annexes.at(b.first).priority;
    });
    return byAnnex;
}

// The first annex applies; when it sets a condition, the next ones are what applies
// otherwise, down to one that sets none, and the general rule when every one sets one.
void TReformClassifier::applyAnnexes(
    const AnnexItems &byAnnex, const QString &digits, TReformClassification &result) const
{
    bool decided = false;
    for (const auto &[annex, items] : byAnnex) {
        TReformTreatment treatment = treatmentOf(annex, items, digits);
        decided = treatment.conditions.isEmpty();
        // An empty code marks that no treatment has been set yet. The annex treatments come from
        // the cClassTrib table with their code.
        if (result.treatment.classification.code.isEmpty())
            result.treatment = std::move(treatment);
        else
            result.alternatives.append(std::move(treatment));
        if (decided)
            break;
    }
    if (result.treatment.classification.code.isEmpty())
        result.treatment = m_generalRule;
    else if (!decided)
        result.alternatives.append(m_generalRule);
}

TReformTreatment TReformClassifier::treatmentOf(int annex, const QList<int> &items, const QString &ncm) const
{
    const TReformAnnex &a = m_data.annexes.at(annex);
    TReformTreatment treatment;
    treatment.classification = a.treatment;
    treatment.annex = a.numeral;
    treatment.shortName = a.shortName;
    bool unconditional = false;
    for (const int i : items) {
        const TReformItem &item = m_data.items.at(i);
        treatment.items.append({ a.numeral, item.number, item.lawText });
        QStringList texts;
        for (const int c : m_itemConditions.at(i)) {
            const TReformCondition &condition = m_data.conditions.at(c);
            // A condition applies only under its own prefix. An empty prefix matches every NCM the
            // item covers.
            if (ncm.startsWith(condition.prefix))
                texts.append(condition.text);
        }
        // An item none of whose conditions reaches this NCM covers it unconditionally.
        if (texts.isEmpty())
            unconditional = true;
        else
            treatment.conditions.append(QStringLiteral("%1 (%2)").arg(
                texts.join(QStringLiteral("; ")), itemName(a.numeral, item.number)));
    }
    // One item that covers the NCM without a condition is enough for the annex to apply.
    if (unconditional)
        treatment.conditions.clear();
    return treatment;
}

QString TReformClassifier::kindCheck(int itemIndex, int kindExclusion) const
{
    const TReformItem &item = m_data.items.at(itemIndex);
    const TReformAnnex &annex = m_data.annexes.at(item.annex);
    // Builds the kind-exclusion check text, naming the item, or the annex when the item is
    // unnumbered.
    const QString where = item.number > 0
        ? QStringLiteral("o item %1 do Anexo %2").arg(item.number).arg(annex.numeral)
        : QStringLiteral("o Anexo %1").arg(annex.numeral);
    return QStringLiteral("Confira: %1 exclui deste código %2; os demais produtos dele têm cClassTrib %3.")
        .arg(where, item.kindExclusions.at(kindExclusion).kinds, annex.treatment.code);
}

QString TReformClassifier::versionText() const
{
    // Versions appear in the order the manifest first lists them.
    return m_data.versions.join(QStringLiteral(" · "));
}

#pragma once
// NCM -> IBS/CBS classification under LC 214/2025: the annex items whose codes cover the
// NCM (a chapter, position, subposition or full code covers every 8-digit NCM that starts
// with its digits, less the exceptions the item's own text names), the cClassTrib the
// official table ties to the annex, and the conditions the NCM cannot decide. Built once
// from the tables (TReformData); then classify() only reads it, from any number of threads.

#include "TReformClassification.h"
#include "TReformData.h"
#include "TReformRates.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <utility>

class TReformClassifier
{
public:
    explicit TReformClassifier(TReformData data);

    // The classifier of the compiled-in tables (":/reforma"), built by the first call from
    // whichever thread makes it; every later call returns the same one. Throws ZnError
    // only when those tables are unreadable (a broken build), and tries again next time.
    static const TReformClassifier &instance();

    // The 8 digits of an NCM as the product record writes it ("0401.10.10", "04011010",
    // blanks and dots ignored); empty when it is not 8 digits.
    static QString ncmDigits(const QString &ncm);

    // The classification of a product's NCM. An NCM under no annex gets the general rule
    // (000001, taxed in full); text that is no 8-digit NCM gets no classification
    // (`valid` false) and a check saying so. Takes about a microsecond.
    TReformClassification classify(const QString &ncm) const;

    const TReformData &data() const { return m_data; }
    const TReformRates &rates() const { return m_rates; }
    // The tables' versions in one line: "Tabela cClassTrib de 23/06/2026 · LC 214/2025 ...".
    QString versionText() const;

private:
    // An index entry: an item's code, or one of the codes its text excepts.
    struct Entry
    {
        int item = 0;
        int exclusion = kCovers; // kCovers, kExcluded or the index of a kind exclusion
    };
    static constexpr int kCovers = -1;
    static constexpr int kExcluded = -2;

    // What the index says about each item whose codes meet an NCM.
    struct ItemState
    {
        int item = 0;
        bool covered = false;
        bool excluded = false;
        QVarLengthArray<int, 2> kindExclusions;
    };
    using ItemStates = QVarLengthArray<ItemState, 8>;
    // The covering items of one annex.
    using AnnexItems = QVarLengthArray<std::pair<int, QList<int>>, 4>;

    void addToIndex(const QString &prefix, Entry entry);
    ItemStates itemStates(const QString &digits) const;
    AnnexItems coveringByAnnex(
        const ItemStates &states, TReformClassification &result, QStringList &kindChecks) const;
    void applyAnnexes(const AnnexItems &byAnnex, const QString &digits, TReformClassification &result) const;
    TReformTreatment treatmentOf(int annex, const QList<int> &items, const QString &ncm) const;
    QString kindCheck(int item, int kindExclusion) const;

    TReformData m_data;
    TReformRates m_rates;
    TReformTreatment m_generalRule;
    // Key: the prefix's length and value (see prefixKey); the entries of the codes written so.
    QHash<quint32, QList<Entry>> m_index;
    QList<QList<int>> m_itemConditions; // per item, its entries in m_data.conditions
};

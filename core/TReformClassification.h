#pragma once
// The IBS/CBS classification of one NCM (TReformClassifier::classify): a plain value,
// safe to copy to and read on any thread.

#include "TReformData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the batch summary counts a classification.
enum class TReformCategory {
    ZeroRate, // "alíquota zero"
    Reduced, // "redução de 60 %"
    Full, // "integral"
    ToCheck, // "a conferir": a condition the NCM cannot decide, or no usable NCM
};

// An annex item that covers the NCM.
struct TReformItemRef
{
    QString annex; // "I"
    int number = 0; // 0 where the annex numbers no items (Anexo XVII)
    QString lawText; // the item's text in the law
};

// One treatment: an annex's cClassTrib with the items that lead to it, or the general rule.
struct TReformTreatment
{
    TReformClass classification; // cClassTrib, its official name, CST, reductions, article
    QString annex; // "I"; empty for the general rule
    QString shortName; // "Cesta Básica"; empty for the general rule
    QList<TReformItemRef> items;
    // What the product must be for the items to apply, each followed by its item
    // ("leite em conformidade com ... (Anexo I, item 2)"); empty when the NCM decides.
    QStringList conditions;

    bool isZeroRate() const
    {
        return classification.reductionIbs >= 100 && classification.reductionCbs >= 100;
    }
    bool isFullRate() const { return classification.reductionIbs <= 0 && classification.reductionCbs <= 0; }
};

struct TReformClassification
{
    QString ncm; // the 8 digits classified; the text as given when it is no NCM
    bool valid = false; // false: no 8-digit NCM, nothing was classified
    TReformTreatment treatment; // what applies (under `conditions` when it has any)
    // When the treatment depends on a condition: what applies otherwise, in order, down to
    // the first one without a condition (the general rule when every annex sets one).
    QList<TReformTreatment> alternatives;
    // The texts to check, each starting "Confira: ": the treatment's conditions, the kinds of
    // product an item excludes from this very code, or the missing NCM. Empty when the NCM
    // decides alone.
    QStringList checks;
    // The Imposto Seletivo's item (Anexo XVII) when it covers the NCM: informative, it is
    // charged once, on the first supply, not by the retailer.
    std::optional<TReformItemRef> selectiveTax;

    bool needsCheck() const { return !checks.isEmpty(); }
    TReformCategory category() const
    {
        if (!valid || needsCheck())
            return TReformCategory::ToCheck;
        if (treatment.isZeroRate())
            return TReformCategory::ZeroRate;
        return treatment.isFullRate() ? TReformCategory::Full : TReformCategory::Reduced;
    }
};

#pragma once
// The IBS and CBS rates of each year of the transition, from the rates file, applied to a
// treatment's reductions. Nothing is guessed: a reference rate not yet published stays
// awaited.

#include "TReformData.h"

#include <QList>
#include <QString>

#include <optional>

// One tax of one year for one treatment.
struct TReformTaxRate
{
    QString tax; // "CBS" or "IBS"
    QString sphere; // "", "estadual", "municipal"
    std::optional<double> percent; // the rate after the reduction, in %; empty while awaited
    // While awaited: the rate is `share` % of (the reference rate less `deduction` points).
    double deduction = 0;
    double share = 100;
};

class TReformRates
{
public:
    explicit TReformRates(QList<TReformRateRow> rows);

    // The years the file holds, in order.
    QList<int> years() const;
    // The year's taxes in the file's order, with the treatment's reductions applied (a 60 %
    // reduction leaves 40 % of the rate; a zero rate is 0 even while the reference is awaited).
    QList<TReformTaxRate> forYear(int year, const TReformClass &treatment) const;

private:
    QList<TReformRateRow> m_rows;
};

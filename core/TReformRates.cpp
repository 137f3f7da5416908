/*
 * Keeps the rates file's rows and answers two questions: which years they cover, in ascending
 * order and each year once, and each year's taxes in file order scaled by one treatment's IBS or
 * CBS reduction.
 */
#include "TReformRates.h"

#include <algorithm>

TReformRates::TReformRates(QList<TReformRateRow> rows)
    : m_rows(std::move(rows))
{
}

QList<int> TReformRates::years() const
{
    QList<int> years;
    for (const TReformRateRow &row : m_rows) {
        if (!years.contains(row.year))
            years.append(row.year);
    }
    std::sort(years.begin(), years.end());
    return years;
}

QList<TReformTaxRate> TReformRates::forYear(int year, const TReformClass &treatment) const
{
    QList<TReformTaxRate> rates;
    for (const TReformRateRow &row : m_rows) {
        if (row.year != year)
            continue;
        const double reduction
            = row.tax == QLatin1String("CBS") ? treatment.reductionCbs : treatment.reductionIbs;
        TReformTaxRate rate;
        rate.tax = row.tax;
        rate.sphere = row.sphere;
        rate.deduction = row.deduction;
        // A reduction of 60 leaves a share of 40; values outside 0–100 are clamped. A reference of
        // 10 with a deduction of 1 then gives (10 − 1) × 40 / 100 = 3.6. With neither rate and a
        // nonzero share, percent stays empty.
        rate.share = std::clamp(100 - reduction, 0.0, 100.0);
        if (row.fixed)
            rate.percent = *row.fixed * rate.share / 100;
        else if (row.reference)
            rate.percent = (*row.reference - row.deduction) * rate.share / 100;
        else if (rate.share == 0)
            rate.percent = 0;
        rates.append(rate);
    }
    return rates;
}

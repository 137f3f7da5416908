#pragma once
// The words of the IBS/CBS classification, in Portuguese with decimal commas, so the
// product panel, the detail window, the batch table and its export all say the same.

#include "TReformClassification.h"
#include "TReformClassifier.h"

#include <QList>
#include <QString>
#include <QStringList>

// One line of the detail sheet: a title and its text (which may hold several lines).
struct TReformDetailLine
{
    QString label;
    QString text;
};

class TReformTexts
{
public:
    // The one-line summary for a panel row: "200003 · Cesta Básica — alíquota zero",
    // "000001 · tributação integral"; " · Imposto Seletivo" when Anexo XVII covers the
    // NCM and " (confira)" when something is to be checked.
    static QString summary(const TReformClassification &classification);
    // The batch summary's category: "alíquota zero", "redução de 60 %", "integral", "a conferir".
    static QString category(const TReformClassification &classification);
    // Every check, then what applies when the condition does not hold ("Se não for: ...");
    // empty when there is nothing to check.
    static QString checkText(const TReformClassification &classification);
    // The whole answer for a detail sheet: NCM, cClassTrib and its official name, CST and
    // its description, reductions, annex items with the law's text, the checks, the
    // Imposto Seletivo, the rates year by year, the note for the account's regime (the
    // account record's `regime`, e.g. "SIMPLES NACIONAL"), the end of PIS/COFINS and the
    // tables' version.
    static QList<TReformDetailLine> detail(const TReformClassification &classification, const QString &regime,
        const TReformClassifier &classifier = TReformClassifier::instance());
    // The detail sheet as plain text, one "title: text" per line.
    static QString detailText(const QList<TReformDetailLine> &lines);
    // What changes for a shop on 1 January 2027, in plain words: the end of PIS/COFINS, the
    // CBS and the IBS with the full rates year by year, the annexes' reductions, the NFC-e's
    // IBS/CBS group, the Simples Nacional, what the program shows and where it comes from,
    // and the tables' versions, one a line.
    static QList<TReformDetailLine> explanation(
        const TReformClassifier &classifier = TReformClassifier::instance());

    // "200003 · Cesta Básica — alíquota zero" for one treatment.
    static QString treatmentSummary(const TReformTreatment &treatment);
    // "alíquota zero", "redução de 60 %", "tributação integral".
    static QString treatmentText(const TReformTreatment &treatment);
    // One line per year, years with the same rates and notes joined: "2026: CBS 0,9 % +
    // IBS 0,1 % — informativas: ...", "2027–2028: CBS aguardando publicação (...) + ...".
    static QList<TReformDetailLine> rateLines(const TReformTreatment &treatment, const TReformRates &rates);
    // What the account's tax regime means for IBS and CBS.
    static QString regimeNote(const QString &regime);
    static QString selectiveTaxNote(const TReformItemRef &item);
    // "PIS/COFINS extintos em 1º/1/2027"
    static QString pisCofinsNote();
    // "0,9 %", "0,05 %", "3,48 %", "0 %": up to four decimals, no trailing zeros.
    static QString percent(double value);
};

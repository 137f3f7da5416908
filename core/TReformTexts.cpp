/*
 * Turns classifications, treatments and rate rows into Portuguese text with Brazilian number
 * formatting. Private helpers format numbers and NCMs, build each year's rate phrase and the "Se
 * não for" fallback for alternatives. The public methods build on one another: treatmentSummary
 * uses treatmentText, summary and checkText use those, and detail assembles labelled lines from
 * the classification, the classifier's rates and versions, and the regime note. explanation reuses
 * rateLines with a default-constructed treatment to show the rates without reduction. The only
 * state is the locale, built once and cached.
 */
#include "TReformTexts.h"

#include <QLocale>

#include <cmath>

namespace {

// Texts shown to the user follow Brazilian usage whatever the system's locale.
const QLocale &brazil()
{
    // Built once on first use. Without grouping, 1234.5 reads "1234,5" rather than "1234.5" with a
    // thousands separator.
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

QString number(double value)
{
    // Rounds to four decimals, then strips trailing zeros and a bare decimal comma: 0.9 gives
    // "0,9000" and then "0,9"; 3 gives "3,0000", then "3," and then "3". A tiny negative such as
    // −0.00001 prints as "-0,0000", is reduced to "-0", and the return turns it into "0".
    QString text = brazil().toString(std::round(value * 10000) / 10000, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(brazil().decimalPoint()))
        text.chop(brazil().decimalPoint().size());
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString dottedNcm(const QString &digits)
{
    // Expects the eight digits of a full NCM: "10064000" becomes "1006.40.00".
    return QStringLiteral("%1.%2.%3").arg(digits.left(4), digits.mid(4, 2), digits.mid(6, 2));
}

// The 2026 rates are a test of the new taxes (LC 214/2025, art. 348).
QString yearNote(int year)
{
    return year == 2026
        ? QStringLiteral("informativas: compensadas com PIS/COFINS; não se aplicam ao Simples Nacional")
        : QString();
}

QString rateText(const TReformTaxRate &rate)
{
    // A known rate prints as a percentage. An awaited one spells out how it will be computed: with
    // deduction 1 and share 40 it reads "aguardando publicação (40 % de: alíquota de referência −
    // 1 p.p.)". The sphere, when present, follows either form.
    QString text;
    if (rate.percent) {
        text = TReformTexts::percent(*rate.percent);
    } else {
        QString formula = QStringLiteral("alíquota de referência");
        if (rate.deduction != 0)
            formula += QStringLiteral(" − %1 p.p.").arg(number(rate.deduction));
        if (rate.share < 100)
            formula = QStringLiteral("%1 de: %2").arg(TReformTexts::percent(rate.share), formula);
        text = QStringLiteral("aguardando publicação (%1)").arg(formula);
    }
    return rate.sphere.isEmpty() ? text : text + u' ' + rate.sphere;
}

// "CBS 0,9 % + IBS 0,05 % estadual + 0,05 % municipal": the rates of each tax together.
QString yearRatesText(const QList<TReformTaxRate> &rates)
{
    // taxes and parts are parallel lists. Each tax keeps the position where it first appears, and
    // its rows keep file order, so the IBS spheres stay together even if another tax's row falls
    // between them.
    QStringList taxes;
    QList<QStringList> parts;
    for (const TReformTaxRate &rate : rates) {
        qsizetype index = taxes.indexOf(rate.tax);
        if (index < 0) {
            index = taxes.size();
            taxes.append(rate.tax);
            parts.append(QStringList());
        }
        parts[index].append(rateText(rate));
    }
    QStringList texts;
    for (qsizetype i = 0; i < taxes.size(); ++i)
        texts.append(taxes.at(i) + u' ' + parts.at(i).join(QStringLiteral(" + ")));
    return texts.join(QStringLiteral(" + "));
}

QString withoutAccents(const QString &text)
{
    // Decomposition splits "É" into "E" plus a combining accent; dropping the non-spacing marks
    // keeps only the base letters.
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    }
    return plain;
}

// "Se não for: 200034 · Alimentos (Anexo VII) — redução de 60 %, se for ...; senão, 000001 ·
// tributação integral."; empty when the treatment sets no condition.
QString otherwiseText(const TReformClassification &classification)
{
    // Alternatives are kept in the classification's order and read as a chain of fallbacks joined
    // by "; senão, ". An alternative's several conditions are joined with " ou ".
    QStringList otherwise;
    for (const TReformTreatment &alternative : classification.alternatives) {
        QString part = TReformTexts::treatmentSummary(alternative);
        if (!alternative.conditions.isEmpty())
            part += QStringLiteral(", se for %1").arg(alternative.conditions.join(QStringLiteral(" ou ")));
        otherwise.append(part);
    }
    return otherwise.isEmpty()
        ? QString()
        : QStringLiteral("Se não for: %1.").arg(otherwise.join(QStringLiteral("; senão, ")));
}

} // namespace

QString TReformTexts::percent(double value)
{
    return number(value) + QStringLiteral(" %");
}

QString TReformTexts::treatmentText(const TReformTreatment &treatment)
{
    const TReformClass &c = treatment.classification;
    if (treatment.isZeroRate())
        return QStringLiteral("alíquota zero");
    if (treatment.isFullRate())
        return QStringLiteral("tributação integral");
    if (c.reductionIbs == c.reductionCbs)
        return QStringLiteral("redução de %1").arg(percent(c.reductionIbs));
    return QStringLiteral("redução de %1 (IBS) e %2 (CBS)")
        .arg(percent(c.reductionIbs), percent(c.reductionCbs));
}

QString TReformTexts::treatmentSummary(const TReformTreatment &treatment)
{
    const QString code = treatment.classification.code;
    if (treatment.shortName.isEmpty())
        return QStringLiteral("%1 · %2").arg(code, treatmentText(treatment));
    return QStringLiteral("%1 · %2 — %3").arg(code, treatment.shortName, treatmentText(treatment));
}

QString TReformTexts::summary(const TReformClassification &classification)
{
    // Both suffixes apply to invalid classifications too, so an unclassified NCM can still show "
    // (confira)".
    QString text;
    if (classification.valid)
        text = treatmentSummary(classification.treatment);
    else if (classification.ncm.isEmpty())
        text = QStringLiteral("Sem classificação: produto sem NCM");
    else
        text = QStringLiteral("Sem classificação: NCM inválido");
    if (classification.selectiveTax)
        text += QStringLiteral(" · Imposto Seletivo");
    if (classification.needsCheck())
        text += QStringLiteral(" (confira)");
    return text;
}

QString TReformTexts::category(const TReformClassification &classification)
{
    // ToCheck breaks out to the return after the switch, which also answers for any value the
    // cases do not list.
    switch (classification.category()) {
    case TReformCategory::ZeroRate:
        return QStringLiteral("alíquota zero");
    case TReformCategory::Full:
        return QStringLiteral("integral");
    case TReformCategory::Reduced:
        return treatmentText(classification.treatment);
    case TReformCategory::ToCheck:
        break;
    }
    return QStringLiteral("a conferir");
}

QString TReformTexts::checkText(const TReformClassification &classification)
{
    // Checks are joined with single spaces and the fallback is appended last; with no fallback,
    // the checks alone are returned.
    const QString otherwise = otherwiseText(classification);
    const QString checks = classification.checks.join(u' ');
    return otherwise.isEmpty() ? checks : checks + u' ' + otherwise;
}

QList<TReformDetailLine> TReformTexts::rateLines(const TReformTreatment &treatment, const TReformRates &rates)
{
    // Runs of consecutive years with identical text merge into one line. If 2027 and 2028 read the
    // same, they become "2027–2028". A later year with the same text after a missing year starts a
    // new line, because year ≠ lastYear + 1. firstYear 0 means no run is open yet.
    QList<TReformDetailLine> lines;
    int firstYear = 0;
    int lastYear = 0;
    QString lastText;
    const auto close = [&] {
        if (firstYear == 0)
            return;
        const QString years = firstYear == lastYear ? QString::number(firstYear)
                                                    : QStringLiteral("%1–%2").arg(firstYear).arg(lastYear);
        lines.append({ years, lastText });
    };
    for (const int year : rates.years()) {
        QString text = yearRatesText(rates.forYear(year, treatment.classification));
        // Appending the note before comparing keeps the year that has one from merging with
        // neighbours that have the same rates.
        const QString note = yearNote(year);
        if (!note.isEmpty())
            text += QStringLiteral(" — ") + note;
        if (text == lastText && year == lastYear + 1) {
            lastYear = year;
            continue;
        }
        close();
        firstYear = lastYear = year;
        lastText = text;
    }
    // Flushes the last open run, which no later year closes.
    close();
    return lines;
}

QString TReformTexts::regimeNote(const QString &regime)
{
    // Accents are stripped and the text uppercased so spelling and case do not matter. "SIMPLES"
    // is tested before "LUCRO", and anything else, including an empty regime, gets the generic
    // note.
    const QString plain = withoutAccents(regime).toUpper();
    if (plain.contains(QLatin1String("SIMPLES")))
        return QStringLiteral(
            "Simples Nacional: a CBS e o IBS são pagos dentro do DAS; o grupo IBS/CBS da NFC-e é "
            "exigido a partir de 04/01/2027.");
    if (plain.contains(QLatin1String("LUCRO")))
        return QStringLiteral(
            "Regime regular (Lucro Real ou Presumido): o grupo IBS/CBS da NFC-e é exigido desde "
            "03/08/2026.");
    return QStringLiteral(
        "Regime não informado na conta: no Simples Nacional a CBS e o IBS são pagos dentro do DAS.");
}

QString TReformTexts::selectiveTaxNote(const TReformItemRef &item)
{
    // The group is the law text before its first colon, so "A: B" gives "A". Without a colon,
    // section returns the whole text trimmed.
    const QString group = item.lawText.section(u':', 0, 0).trimmed();
    return QStringLiteral(
        "Anexo %1 (%2): cobrado uma única vez, no primeiro fornecimento; o varejista não o recolhe "
        "na revenda.")
        .arg(item.annex, group);
}

QString TReformTexts::pisCofinsNote()
{
    return QStringLiteral("PIS/COFINS extintos em 1º/1/2027");
}

QList<TReformDetailLine> TReformTexts::detail(
    const TReformClassification &classification, const QString &regime, const TReformClassifier &classifier)
{
    QList<TReformDetailLine> lines;
    // An invalid classification shows the NCM as received, since it may be empty or not eight
    // digits, and gets no rate lines. The regime, PIS/COFINS and tables lines are appended after
    // both branches.
    if (!classification.valid) {
        lines.append({ QStringLiteral("NCM"), classification.ncm });
        lines.append({ QStringLiteral("cClassTrib"), QStringLiteral("sem classificação") });
        lines.append({ QStringLiteral("Confira"), checkText(classification) });
    } else {
        const TReformTreatment &treatment = classification.treatment;
        const TReformClass &c = treatment.classification;
        lines.append({ QStringLiteral("NCM"), dottedNcm(classification.ncm) });
        lines.append({ QStringLiteral("cClassTrib"), QStringLiteral("%1 — %2").arg(c.code, c.name) });
        lines.append(
            { QStringLiteral("CST IBS/CBS"), QStringLiteral("%1 — %2").arg(c.cst, c.cstDescription) });
        lines.append({ QStringLiteral("Redução"),
            treatment.isFullRate()
                ? QStringLiteral("nenhuma — tributação integral")
                : QStringLiteral("IBS %1 e CBS %2 — %3")
                      .arg(percent(c.reductionIbs), percent(c.reductionCbs), treatmentText(treatment)) });
        QStringList where;
        QStringList lawTexts;
        for (const TReformItemRef &item : treatment.items) {
            // The article comes from the class, so every item gets the same one, lowercased: "Art.
            // 125" becomes "art. 125".
            const QString article
                = c.article.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(c.article.toLower());
            where.append(QStringLiteral("LC 214/2025, Anexo %1, item %2%3")
                             .arg(item.annex)
                             .arg(item.number)
                             .arg(article));
            // Each law text is prefixed with "Item n:" only when several items apply, so the lines
            // can be told apart.
            lawTexts.append(treatment.items.size() > 1
                    ? QStringLiteral("Item %1: %2").arg(item.number).arg(item.lawText)
                    : item.lawText);
        }
        lines.append({ QStringLiteral("Enquadramento"),
            where.isEmpty() ? QStringLiteral("nenhum anexo da LC 214/2025 abrange este NCM")
                            : where.join(u'\n') });
        if (!lawTexts.isEmpty())
            lines.append({ QStringLiteral("Texto da lei"), lawTexts.join(u'\n') });
        if (classification.needsCheck()) {
            // The title says "Confira"; each check is one line without it.
            QStringList checks;
            for (const QString &check : classification.checks)
                checks.append(check.mid(check.indexOf(u':') + 1).trimmed());
            const QString otherwise = otherwiseText(classification);
            if (!otherwise.isEmpty())
                checks.append(otherwise);
            lines.append({ QStringLiteral("Confira"), checks.join(u'\n') });
        }
        if (classification.selectiveTax)
            lines.append(
                { QStringLiteral("Imposto Seletivo"), selectiveTaxNote(*classification.selectiveTax) });
        lines += rateLines(treatment, classifier.rates());
    }
    lines.append({ QStringLiteral("Regime"), regimeNote(regime) });
    lines.append({ QStringLiteral("PIS/COFINS"), pisCofinsNote() });
    lines.append({ QStringLiteral("Tabelas"), classifier.versionText() });
    return lines;
}

QString TReformTexts::detailText(const QList<TReformDetailLine> &lines)
{
    // A text that already holds several lines keeps its line breaks, so only its first line
    // carries the label.
    QStringList texts;
    for (const TReformDetailLine &line : lines)
        texts.append(QStringLiteral("%1: %2").arg(line.label, line.text));
    return texts.join(u'\n');
}

QList<TReformDetailLine> TReformTexts::explanation(const TReformClassifier &classifier)
{
    QList<TReformDetailLine> lines;
    // The rate lines come from rateLines like a product's, with "Alíquotas de " prepended to each
    // year label.
    lines.append({ QStringLiteral("Em 1º/1/2027"),
        QStringLiteral("O PIS e a COFINS deixam de existir (LC 214/2025, art. 542 com o art. 544, III). "
                       "No lugar deles entra a CBS, federal, e ao lado dela o IBS, estadual e municipal.") });
    // The full rates, from the rates file: a product without reduction pays these.
    for (const TReformDetailLine &year : rateLines(TReformTreatment(), classifier.rates()))
        lines.append({ QStringLiteral("Alíquotas de ") + year.label, year.text });
    lines.append({ QStringLiteral("Alimentos"),
        QStringLiteral("A Cesta Básica (Anexo I) e os hortícolas, frutas e ovos (Anexo XV) têm alíquota "
                       "zero; outros alimentos (Anexo VII) e os produtos de higiene e limpeza (Anexo VIII) "
                       "têm redução de 60 %. Quando a lei põe uma condição que o NCM não decide (o leite, "
                       "o pão francês, sem adição de açúcar), o programa mostra \"Confira\".") });
    lines.append({ QStringLiteral("NFC-e"),
        QStringLiteral("Cada item da nota leva o grupo IBS/CBS com o código cClassTrib e o CST IBS/CBS: "
                       "no regime regular desde 03/08/2026, no Simples Nacional a partir de 04/01/2027.") });
    lines.append({ QStringLiteral("Simples Nacional"),
        QStringLiteral("A CBS e o IBS são pagos dentro do DAS, como hoje o PIS e a COFINS.") });
    lines.append({ QStringLiteral("Imposto Seletivo"),
        QStringLiteral("Bebidas açucaradas, bebidas alcoólicas e fumo (Anexo XVII): cobrado uma única vez, "
                       "no primeiro fornecimento; o varejista não o recolhe na revenda.") });
    lines.append({ QStringLiteral("No programa"),
        QStringLiteral("A linha \"Reforma (IBS/CBS)\" do produto mostra o cClassTrib e o tratamento; "
                       "clique nela, ou tecle Enter, para ver o CST, as reduções, o item da lei, o que "
                       "conferir, as alíquotas de cada ano e a nota do seu regime.") });
    lines.append({ QStringLiteral("De onde vem"),
        QStringLiteral("O programa classifica o produto pelo NCM que o servidor informa, com os anexos da "
                       "LC 214/2025 e as tabelas oficiais de cClassTrib e de CST; o servidor não envia "
                       "IBS nem CBS. Na dúvida, confirme com o seu contador.") });
    // Lists every version, one per line, unlike the detail sheet, which uses the classifier's
    // versionText.
    lines.append({ QStringLiteral("Tabelas"), classifier.data().versions.join(u'\n') });
    return lines;
}

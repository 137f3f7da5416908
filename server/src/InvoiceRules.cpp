#include "InvoiceRules.h"

#include <QRegularExpression>

namespace zn4dev {

std::optional<InvoiceCode> parseInvoiceCode(const QString &text)
{
    static const QRegularExpression full(QStringLiteral("^S([0-9])([0-9])([0-9]{4})$"));
    static const QRegularExpression partial(QStringLiteral("^S([0-9]{4})$"));
    static const QRegularExpression incoming(QStringLiteral("^E([0-9]{2})[0-9]{2}$"));
    const QString code = text.trimmed().toUpper();
    if (auto m = full.match(code); m.hasMatch())
        return InvoiceCode{QStringLiteral("S"), m.captured(1), m.captured(2), m.captured(3)};
    if (auto m = partial.match(code); m.hasMatch())
        return InvoiceCode{QStringLiteral("S"), QString(), QString(), m.captured(1)};
    if (auto m = incoming.match(code); m.hasMatch())
        return InvoiceCode{QStringLiteral("E"), QString(), QString(), m.captured(1)};
    return std::nullopt;
}

namespace {

// -1 when the pattern does not match, otherwise how many fields it pins down
int score(const QString &pattern, const QString &value)
{
    if (pattern == QLatin1String("*"))
        return 0;
    return pattern == value ? 1 : -1;
}

int matchScore(const QStringList &patterns, const QStringList &values)
{
    int total = 0;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const int s = score(patterns.at(i), values.at(i));
        if (s < 0)
            return -1;
        total += s;
    }
    return total;
}

template <typename Row, typename Fields>
const Row *bestMatch(const QList<Row> &rows, const QStringList &values, Fields fields)
{
    const Row *best = nullptr;
    int bestScore = -1;
    for (const Row &row : rows) {
        const int s = matchScore(fields(row), values);
        if (s > bestScore) {
            best = &row;
            bestScore = s;
        }
    }
    return best;
}

} // namespace

const InvoiceType *InvoiceRules::typeFor(const InvoiceCode &code) const
{
    return bestMatch(m_types, {code.direcao, code.regime, code.cliente, code.finalidade},
                     [](const InvoiceType &t) {
                         return QStringList{t.direcao, t.regime, t.cliente, t.finalidade};
                     });
}

const InvoiceRule *InvoiceRules::ruleFor(const InvoiceCode &code, const QString &classe) const
{
    return bestMatch(m_rules, {code.direcao, code.regime, code.cliente, code.finalidade, classe},
                     [](const InvoiceRule &r) {
                         return QStringList{r.direcao, r.regime, r.cliente, r.finalidade, r.classe};
                     });
}

} // namespace zn4dev

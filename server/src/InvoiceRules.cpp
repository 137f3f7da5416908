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
        return InvoiceCode { QStringLiteral("S"), m.captured(1), m.captured(2), m.captured(3) };
    if (auto m = partial.match(code); m.hasMatch())
        return InvoiceCode { QStringLiteral("S"), QString(), QString(), m.captured(1) };
    if (auto m = incoming.match(code); m.hasMatch())
        return InvoiceCode { QStringLiteral("E"), QString(), QString(), m.captured(1) };
    return std::nullopt;
}

namespace {

    // Weight of a pinned field, in the order direction, regime, client type, purpose, class: a row
    // that names the purpose beats any row that does not, then regime and client type count, and
    // the product class decides last.
    constexpr int kWeights[] = { 1, 10, 10, 100, 1 };

    // -1 when the row does not match, otherwise how specific it is
    int matchScore(const QStringList &patterns, const QStringList &values)
    {
        int total = 0;
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            if (patterns.at(i) == QLatin1String("*"))
                continue;
            if (patterns.at(i) != values.at(i))
                return -1;
            total += kWeights[i];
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
    return bestMatch(
        m_types, { code.direcao, code.regime, code.cliente, code.finalidade }, [](const InvoiceType &t) {
            return QStringList { t.direcao, t.regime, t.cliente, t.finalidade };
        });
}

const InvoiceRule *InvoiceRules::ruleFor(const InvoiceCode &code, const QString &classe) const
{
    return bestMatch(m_rules, { code.direcao, code.regime, code.cliente, code.finalidade, classe },
        [](const InvoiceRule &r) {
            return QStringList { r.direcao, r.regime, r.cliente, r.finalidade, r.classe };
        });
}

} // namespace zn4dev

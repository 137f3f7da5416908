// The invoice-type vocabulary and the rule table that turns a product's ICMS class and an
// invoice type into the CFOP, CST, rate and reduction to put on that invoice. Both are plain
// tables loaded from the seed files; a row field "*" matches any value and the most
// specific matching row wins (the earlier row on a tie).
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zn4dev {

// "S" + regime + client type + four-digit purpose, "S" + purpose (a choice left half way),
// or "E" + two-digit purpose + two digits. Regime and client type are empty when not given.
struct InvoiceCode
{
    QString direcao, regime, cliente, finalidade;
};

std::optional<InvoiceCode> parseInvoiceCode(const QString &code);

struct InvoiceType
{
    QString direcao, regime, cliente, finalidade, nome;
};

struct InvoiceRule
{
    QString direcao, regime, cliente, finalidade, classe;
    QString cfop, cfopPropria, cst, aliq, reducao, icmsNota;
};

class InvoiceRules
{
public:
    void setTypes(QList<InvoiceType> types) { m_types = std::move(types); }
    void setRules(QList<InvoiceRule> rules) { m_rules = std::move(rules); }
    const QList<InvoiceType> &types() const { return m_types; }
    const QList<InvoiceRule> &rules() const { return m_rules; }

    const InvoiceType *typeFor(const InvoiceCode &code) const;
    const InvoiceRule *ruleFor(const InvoiceCode &code, const QString &classe) const;

private:
    QList<InvoiceType> m_types;
    QList<InvoiceRule> m_rules;
};

} // namespace zn4dev

/*
 * Turns one record of a product answer into the texts the panels show. fromTable reads each field
 * by name through texto, which gives an empty string for a null field, and sends the rate fields
 * through Formata_Duas_Casas. Both overloads of Formata_Duas_Casas end in numeroDuasCasas, which
 * prints under the default locale with two decimals, no grouping and no minus sign on a zero.
 */
#include "TDadosProduto.h"

#include "TMemTable.h"
#include "TextHelpers.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

QString numeroDuasCasas(double valor)
{
    // "nan" and "inf" read as numbers under the regional reader; a rate is never either.
    if (!std::isfinite(valor))
        valor = 0.0;
    QLocale local;
    // Grouping is left out, so under the Brazilian locale 1234.5 prints as "1234,50" rather than
    // "1234.567,50"-style text.
    local.setNumberOptions(local.numberOptions() | QLocale::OmitGroupSeparator);
    // -0,00 would read oddly: a rate that rounds to zero shows as zero, whatever its sign.
    QString mostrado = local.toString(valor, 'f', 2);
    static const QRegularExpression digitoNaoZero(QStringLiteral("[1-9]"));
    // Example: -0.004 prints as "-0,00". It has no digit from 1 to 9, so it loses its sign and
    // shows "0,00", while "-0,01" keeps its sign.
    if (mostrado.startsWith(QLatin1Char('-')) && !mostrado.contains(digitoNaoZero))
        mostrado.remove(0, 1);
    return mostrado;
}

QString texto(const TMemTable &t, const char *campo)
{
    const QVariant v = t.FieldByName(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString Formata_Duas_Casas(const QString &texto)
{
    bool ok = false;
    // Text that the default locale cannot read, such as "abc" or a blank, counts as 0 and shows as
    // "0,00".
    const double valor = QLocale().toDouble(texto.trimmed(), &ok);
    return numeroDuasCasas(ok ? valor : 0.0);
}

QString Formata_Duas_Casas(const QVariant &valor)
{
    if (valor.isNull())
        return numeroDuasCasas(0.0);
    // Numeric variants are formatted straight from their value. Any other type, such as a string
    // field, is read as text under the default locale.
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return numeroDuasCasas(valor.toDouble());
    default:
        return Formata_Duas_Casas(valor.toString());
    }
}

TDadosProduto TDadosProduto::fromTable(const TMemTable &t)
{
    TDadosProduto d;
    d.produto = texto(t, "produto");
    d.barras = texto(t, "barras");
    d.ncm = texto(t, "ncm");
    d.cest = texto(t, "cest");
    // A missing or empty CEST shows as seven zeros instead of a blank.
    if (d.cest.isEmpty())
        d.cest = QStringLiteral("0000000");
    d.icms = texto(t, "icms");
    d.aliqIcms = Formata_Duas_Casas(t.FieldByName(QStringLiteral("aliq_icms")));
    d.cst = texto(t, "cst");
    // A dot decimal point is turned into a comma before parsing, so "33.33" reads as 33.33 under a
    // comma-decimal locale and shows as "33,33".
    d.reducao
        = Formata_Duas_Casas(Substitui_Texto(texto(t, "reducao"), QStringLiteral("."), QStringLiteral(",")));
    d.aliqPis = texto(t, "aliq_pis");
    d.aliqCofins = texto(t, "aliq_cofins");
    d.cstSai = texto(t, "cst_sai");
    d.cstEnt = texto(t, "cst_ent");
    d.pisCofins = d.aliqPis + QStringLiteral(" / ") + d.aliqCofins;
    d.cstEntSai = d.cstSai + QStringLiteral(" / ") + d.cstEnt;
    d.natReceita = texto(t, "nat_rec");
    d.descPisCofins = texto(t, "desc_pis_cof");

    d.cfopNota = texto(t, "cfop_nota").left(4);
    const QString aliqNota = texto(t, "aliq_icms_nota");
    // An empty invoice rate stays empty instead of becoming "0,00", so the invoice panel can tell
    // "no value" apart from zero.
    d.aliqIcmsNota = aliqNota.isEmpty() ? QString() : Formata_Duas_Casas(aliqNota);
    d.cstNota = texto(t, "cst_nota");
    d.reducaoNota = texto(t, "reducao_nota");
    d.nota = texto(t, "nota");

    d.propagandaImg = texto(t, "propaganda_img");
    // A missing or non-numeric display time converts to 0.
    d.propagandaTempo = t.FieldByName(QStringLiteral("propaganda_tempo")).toInt();
    return d;
}

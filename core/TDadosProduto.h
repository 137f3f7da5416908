#pragma once
// The texts of the tax panel and of the invoice panel, computed from one record
// of a product answer. The consultation window, the product detail window and the
// batch lookup's table and export show a product through this one mapping.

#include <QString>
#include <QVariant>

class TMemTable;

struct TDadosProduto
{
    // product panel
    QString produto; // description
    QString barras; // as received
    QString ncm; // as received
    QString cest; // "0000000" when the answer has none
    QString icms; // as received
    QString aliqIcms; // two-decimal format
    QString cst; // as received
    QString reducao; // "." read as ",", then two-decimal format
    QString pisCofins; // aliq_pis + " / " + aliq_cofins
    QString aliqPis; // as received
    QString aliqCofins; // as received
    QString cstSai; // as received
    QString cstEnt; // as received
    QString cstEntSai; // cst_sai + " / " + cst_ent (outgoing first)
    QString natReceita; // as received
    QString descPisCofins; // as received
    // invoice panel
    QString cfopNota; // first four characters
    QString aliqIcmsNota; // empty when empty, else two-decimal format
    QString cstNota; // as received
    QString reducaoNota; // as received
    QString nota; // the server's name of the invoice type
    // advertisement carried by the answer
    QString propagandaImg;
    int propagandaTempo = 0;

    // Reads the current record of a product table (field names of the product layout;
    // absent fields read as empty).
    static TDadosProduto fromTable(const TMemTable &tabela);
};

// A number text shown with exactly two decimals under the default locale (in Brazil
// "18" -> "18,00", "33,33" -> "33,33"); text that does not read as a finite number under
// the default locale counts as 0. No thousands separator, no sign on a zero.
QString Formata_Duas_Casas(const QString &texto);
// The same for a value that is already a number (a float field); null, NaN and infinity
// count as 0.
QString Formata_Duas_Casas(const QVariant &valor);

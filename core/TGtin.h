#pragma once

#include <QString>

// Checks a barcode read from a product list: GTIN-8 (EAN-8), GTIN-12 (UPC-A), GTIN-13
// (EAN-13) and GTIN-14. Pure, safe on any thread.
struct TGtin
{
    bool valido = false;
    QString codigo; // what is sent: digits only; a GTIN-14 with indicator 0 as its 13-digit EAN
    QString motivo; // why an invalid code is refused, in Portuguese; empty when valid

    // The code as a number: the same item written with or without leading zeros has one key.
    // Computed, not kept: a list holds a million of these.
    qint64 chave() const { return codigo.toLongLong(); }

    // Spaces (a code typed or printed in groups) are dropped; nothing else is forgiven.
    static TGtin verifica(const QString &texto);

    // The check digit of `corpo` (the digits before it), mod 10 with weights 3 and 1 from the right.
    static int digitoVerificador(QStringView corpo);
};

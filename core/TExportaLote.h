#pragma once

#include "TLote.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a batch's results for a Brazilian spreadsheet: one row per line of the list, in
// the list's order, the texts formatted as the product page shows them (decimal comma).
class TExportaLote
{
public:
    // The header row; the current-value columns only when the list brought them.
    static QStringList colunas(const TLote &lote);
    // One row of cells for line `linha` (plain texts, no spreadsheet quoting).
    static QStringList celulas(const TLote &lote, int linha);
    // Cells of codes (barcode, NCM, CEST, CST, CFOP, ...) whose leading zeros must survive.
    static bool colunaDeCodigo(const TLote &lote, int coluna);
    // The names of the differing fields ("NCM, CST"); empty when none.
    static QString textoDivergencias(unsigned divergencias);
    static QString textoSituacao(TSituacaoLote s);

    // CSV: UTF-8 with a byte-order mark, ";" between cells, CRLF, RFC 4180 quoting; code
    // cells written ="..." so the spreadsheet keeps them as text.
    static QByteArray csv(const TLote &lote);
    // Writes `bytes` to `caminho` whole or not at all. Returns an error text, empty on success.
    static QString grava(const QString &caminho, const QByteArray &bytes);
};

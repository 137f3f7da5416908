#pragma once

#include "TLote.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Writes a batch's results: one row per line of the list, in the list's order, the texts
// formatted as the product page shows them (decimal comma), with the shop's own cells.
class TExportaLote
{
public:
    // The header row: ours, each of the list's compared values and its description right after
    // the answer it goes with ("NCM", "NCM na lista"), then the list's other columns in its order.
    static QStringList colunas(const TLote &lote);
    // One row of cells for line `linha` (plain texts, no spreadsheet quoting).
    static QStringList celulas(const TLote &lote, int linha);
    // One of those cells, and one column's cells line by line: a table shows a few cells at a
    // time and sorts by one column, and neither needs whole rows.
    static QString celula(const TLote &lote, int linha, int coluna);
    static QStringList coluna(const TLote &lote, int coluna);
    // The same for lines [de, ate) alone: a long list's column made a piece at a time.
    static QStringList coluna(const TLote &lote, int coluna, int de, int ate);
    // Cells of codes (barcode, NCM, CEST, CST, CFOP, ...) whose leading zeros must survive.
    static bool colunaDeCodigo(const TLote &lote, int coluna);
    // Cells that hold a number: the line number and the rates and reductions shown with two
    // decimals. A spreadsheet gets them as numbers; a table sorts them as numbers.
    static bool colunaNumerica(const TLote &lote, int coluna);
    // Cells of the list alone (its line number, its code, the shop's own values): a run's
    // answers never change them.
    static bool colunaDaLista(const TLote &lote, int coluna);
    // True on a cell of line `linha` that shows a field differing from the list's value: the
    // answer's cell and the list's own (the CST on the invoice block's CST, or the product's
    // when the block has none).
    static bool difere(const TLote &lote, int linha, int coluna);
    // The names of the differing fields ("NCM, CST"); empty when none.
    static QString textoDivergencias(unsigned divergencias);
    static QString textoSituacao(TSituacaoLote s);

    // `texto` as a spreadsheet must get it to show it and never run it: a text that starts
    // the way a formula does (=, +, -, @, tab, a line break, or their full-width forms), other
    // than a plain negative number, gets an apostrophe in front.
    static QString semFormula(const QString &texto);

    // CSV, plain text for programs: UTF-8 with a byte-order mark, ";" between cells, CRLF,
    // every cell that holds something in double quotes (so no comma, semicolon or tab inside
    // one splits it, whichever separators the reading program takes), codes as their digits,
    // decimal commas, and no cell that a spreadsheet would run (`semFormula`). A spreadsheet
    // opening it drops the leading zeros of codes: the spreadsheet format is XLSX.
    static QByteArray csv(const TLote &lote);
    // The same CSV written to `destino` a line at a time, never held whole.
    static void escreveCsv(const TLote &lote, QIODevice &destino);
    // XLSX: the same rows and cells as the CSV on one sheet, the header row bold and frozen
    // with a filter, numeric cells as numbers with two decimals, every other cell as text
    // (never a formula) and the differing cells filled. Throws ZnError when it cannot be built
    // (no library, too many lines for a sheet).
    static QByteArray xlsx(const TLote &lote);
    // The most lines a sheet holds below its header.
    static constexpr int kMaximoLinhasXlsx = 1048575;

    // Why `caminho` cannot be written (its folder missing or closed to new files, a folder by
    // that name, a file that cannot be replaced), naming it; empty when it can. Asked before a
    // long run, so that its results are not left with nowhere to go.
    static QString recusaDestino(const QString &caminho);
    // Writes `bytes` to `caminho` whole or not at all. Returns an error text, empty on success.
    static QString grava(const QString &caminho, const QByteArray &bytes);
    // The same with the bytes written by `escreve` as they are made.
    static QString gravaCom(const QString &caminho, const std::function<void(QIODevice &)> &escreve);
    // Writes the results as XLSX when `caminho` ends in ".xlsx", else as CSV. Returns an error
    // text, empty on success.
    static QString exporta(const QString &caminho, const TLote &lote);
    static bool ehXlsx(const QString &caminho);
};

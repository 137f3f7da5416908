#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

// One product of a list: the barcode cell as written and, when the list has those columns,
// the shop's current values.
struct TItemLista
{
    int linha = 0; // line of the file where the record starts (1-based)
    QString codigo;
    QString ncm;
    QString cest;
    QString cst;
    QString cfop;
};

// A record that could not be read as a product.
struct TLinhaIgnorada
{
    int linha = 0;
    QString motivo;
};

// Optional columns with the shop's current values.
enum TColunaAtual : unsigned { ColNcm = 1, ColCest = 2, ColCst = 4, ColCfop = 8 };

struct TListaLida
{
    bool ok = false;
    QString erro; // why the input cannot be read at all (ok false)
    QString codificacao; // "UTF-8", "UTF-8 com BOM", "UTF-16", "Windows-1252"
    QChar delimitador; // null: one column, no delimiter
    bool cabecalho = false;
    int colunaCodigo = 0;
    unsigned colunasAtuais = 0; // TColunaAtual flags
    QList<TItemLista> itens;
    QList<TLinhaIgnorada> ignoradas;
};

// Reads a product list: a CSV/TSV/TXT file exported from a point-of-sale system or a
// spreadsheet, or a column pasted from one. Pure, safe on any thread.
//
// - Text: UTF-8 with or without a byte-order mark, UTF-16 with one, otherwise Windows-1252
//   (a superset of ISO-8859-1 in every printable character).
// - Delimiter: ";", "," or tab, whichever splits the first records into the same number of
//   cells; none for a single column.
// - Cells: RFC 4180 quoting (doubled quotes, line breaks inside quotes); a cell written
//   ="..." (how spreadsheets are told to keep leading zeros) reads as its inside.
// - Header: a first row naming the barcode column (código de barras, cod_barras, barras,
//   ean, gtin, ... in any case, with or without accents); without one, the barcode column
//   is the one whose cells look like barcodes, and a first row whose cell there has letters
//   is taken as a header. Columns NCM, CEST, CST (or CSOSN) and CFOP are recognised by name.
class TLeitorLista
{
public:
    static constexpr qint64 kTamanhoMaximo = 64 * 1024 * 1024;

    static TListaLida lerArquivo(const QString &caminho);
    static TListaLida lerBytes(const QByteArray &bytes);
    static TListaLida lerTexto(const QString &texto); // pasted text

    // The text of `bytes` by the rules above; `codificacao` receives the name of the encoding.
    static QString decodifica(const QByteArray &bytes, QString *codificacao = nullptr);
    // A header cell reduced for comparison: lower case, accents dropped, letters and digits only.
    static QString normalizaNome(const QString &nome);
};

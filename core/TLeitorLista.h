#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One product of a list: the barcode cell as written and, when the list has those columns,
// the shop's current values, its description and its other columns. Kept small: a list of a
// million codes holds a million of these, so a list of codes only keeps no more than its codes.
struct TItemLista
{
    // The shop's values, in `celulas` at these places; its other columns follow them.
    enum Campo { Ncm, Cest, Cst, Cfop, ClassTrib, Descricao, Outras };

    int linha = 0; // line of the file where the record starts (1-based)
    QString codigo;
    QStringList celulas; // empty when the list has no column but the codes

    QString campo(Campo c) const { return celulas.value(c); }
    QString ncm() const { return campo(Ncm); }
    QString cest() const { return campo(Cest); }
    QString cst() const { return campo(Cst); }
    QString cfop() const { return campo(Cfop); }
    QString cClassTrib() const
    {
        return campo(ClassTrib);
    } // the IBS/CBS classification code the shop uses now
    QString descricao() const { return campo(Descricao); }
    // The cells of TListaLida::colunasOutras, in that order.
    QString outra(qsizetype k) const { return celulas.value(Outras + k); }
    QStringList outras() const { return celulas.mid(Outras); }

    void setCampo(Campo c, const QString &valor);
    void setOutras(const QStringList &valores);
};

// A record that could not be read as a product.
struct TLinhaIgnorada
{
    int linha = 0;
    QString motivo;
};

// Optional columns with the shop's current values.
enum TColunaAtual : unsigned { ColNcm = 1, ColCest = 2, ColCst = 4, ColCfop = 8, ColClassTrib = 16 };
// The TColunaAtual flags in the order their indexes take in TListaLida::colunaAtual.
inline constexpr std::array<unsigned, 5> kColunasAtuais { ColNcm, ColCest, ColCst, ColCfop, ColClassTrib };

struct TListaLida
{
    bool ok = false;
    QString erro; // why the input cannot be read at all (ok false)
    QString codificacao; // "UTF-8", "UTF-8 com BOM", "UTF-16", "UTF-16 sem BOM", "Windows-1252"
    QChar delimitador; // null: one column, no delimiter
    bool cabecalho = false;
    int linhaCabecalho = 0; // line of the header in the file, 0 without one
    QStringList nomes; // the header's cells as written; empty without a header
    int colunaCodigo = 0;
    unsigned colunasAtuais = 0; // TColunaAtual flags
    // The column of each kColunasAtuais flag, -1 none.
    std::array<int, kColunasAtuais.size()> colunaAtual { -1, -1, -1, -1, -1 };
    int colunaDescricao = -1;
    QList<int> colunasOutras; // every other column holding something, in the list's order
    QStringList nomesOutras; // their names: the header's, or "Coluna C" without one
    QList<TItemLista> itens;
    QList<TLinhaIgnorada> ignoradas;
};

// Reads a product list: a CSV/TSV/TXT file exported from a point-of-sale system or a
// spreadsheet, or a column pasted from one. Safe on any thread; linear in the input on every
// input, whatever its quotes; a few hundred bytes per line, at most kMaximoLinhas lines. On a
// task that is cancelled (CancelToken::current()) it stops within a few thousand lines.
//
// - Text: UTF-8 with or without a byte-order mark, UTF-16 with one or without (told by its
//   zero bytes), otherwise Windows-1252 (a superset of ISO-8859-1 in every printable
//   character).
// - Delimiter: a first line "sep=;" (Excel's) names it; else ";", "," or tab, whichever splits
//   the first records into the same number of cells; none for a single column.
// - Cells: RFC 4180 quoting (doubled quotes, line breaks inside quotes); a cell written
//   ="..." (how spreadsheets are told to keep leading zeros) reads as its inside. A quote
//   never closed loses the line it opened on; reading goes on with the next one.
// - Header: within the first 10 records, before the first record holding a barcode, the one
//   naming the most known columns (barcode, NCM, CEST, CST, CFOP, cClassTrib, description, in the spellings
//   of `papelDoNome`); without names, the barcode column is the one whose cells look like
//   barcodes and the record right above the first barcode is the header when its cell there
//   is mostly letters. Records above the header (a title) are listed as ignored.
class TLeitorLista
{
public:
    static constexpr qint64 kTamanhoMaximo = 64 * 1024 * 1024;
    // Records (products and lines ignored) a list may have: a sheet's rows less its header.
    // Bytes alone do not bound the memory: 64 MiB of one-character lines are 32 million lines.
    static constexpr qsizetype kMaximoLinhas = 1'048'575;
    // Why a longer list is refused.
    static QString textoLongaDemais();
    // The header is looked for in this many non-empty records at the top.
    static constexpr int kLinhasAteCabecalho = 10;

    static TListaLida lerArquivo(const QString &caminho);
    static TListaLida lerBytes(const QByteArray &bytes);
    static TListaLida lerTexto(const QString &texto); // pasted text

    // The text of `bytes` by the rules above; `codificacao` receives the name of the encoding.
    static QString decodifica(const QByteArray &bytes, QString *codificacao = nullptr);

    // What a header cell names.
    // Ncm to ClassTrib in the order of kColunasAtuais.
    enum class Papel { Nenhum, Codigo, Ncm, Cest, Cst, Cfop, ClassTrib, Descricao };
    // Accents, case, dots and filler words ("de", "do", "nº", "atual") aside: "Cód. NCM",
    // "Classificação Fiscal", "Sit. Trib.", "ICMS CST", "Código de Barras", "Descrição do
    // Produto", "cClassTrib", "Classificação Tributária"... A name with PIS, COFINS or IPI in
    // it names none of them ("CST PIS"); one with IBS or CBS in it names the cClassTrib or
    // nothing ("cClassTrib IBS/CBS" is the cClassTrib, "CST IBS/CBS" is not the ICMS CST).
    static Papel papelDoNome(const QString &nome);

    // The sentence that says, before a run, which of the list's columns are compared with
    // the answers: "Colunas comparadas: NCM (coluna "Cód. NCM") e CST (coluna "Sit. Trib.")."
    // or why none is.
    static QString textoColunasComparadas(const TListaLida &lida);
};

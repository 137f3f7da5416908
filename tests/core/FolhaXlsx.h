/*
 * Reads the first sheet of an .xlsx file back, so tests can check cell values, number formats,
 * fills, bold fonts, the frozen header row and the autofilter. leXlsx pulls three members out of
 * the archive with parteDoZip and reads them in a fixed order: shared strings, then styles, then
 * sheet1. Each cell element names a shared-string index and a style index, so both tables must be
 * complete before the sheet is read. Each style is resolved into plain fields of CelulaXlsx when
 * its cell element is met. The value comes from that cell's v child, and the result is stored in
 * FolhaXlsx under a zero-based (row, column) key.
 */
#pragma once
// Reading back an .xlsx for the batch export's suites.

#include <QHash>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// What a spreadsheet program reads out of an .xlsx: the first sheet's cells, their styles'
// fills and bold fonts, and whether the header row is frozen. Unpacked with unzip.
struct CelulaXlsx
{
    // For a cell of type "s" this is the shared string its index points to; otherwise it is the
    // raw text of its v element.
    QString valor; // the text, or the number as written
    // True when the cell's t attribute is absent or "n"; strings, booleans and formula strings are
    // not numbers.
    bool numero = false;
    QString formato; // the style's number format code ("0.00", "@"); empty for General
    QString preenchimento; // the style's fill colour (ARGB hex), empty when none
    bool negrito = false;
    bool formula = false; // the cell holds a formula
};

struct FolhaXlsx
{
    // Keys come from the cell reference, so "B3" is stored under (2, 1).
    QHash<QPair<int, int>, CelulaXlsx> celulas; // (row, column), both from 0
    bool cabecalhoCongelado = false;
    QString filtro; // the autofilter's range
    // A cell that was never read comes back default-constructed: empty text, not a number, no
    // format, fill or bold.
    CelulaXlsx at(int linha, int coluna) const { return celulas.value({ linha, coluna }); }
};

// Runs unzip -p so that one archive member is printed to standard output, and waits up to 30
// seconds. On a time-out or a non-zero exit, such as a missing member, it returns an empty array,
// and the XML loops below then find no elements and leave their lists empty.
inline QByteArray parteDoZip(const QString &arquivo, const QString &parte)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), arquivo, parte });
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

inline FolhaXlsx leXlsx(const QString &arquivo)
{
    FolhaXlsx folha;
    QStringList compartilhadas;
    {
        // Each si opens a new entry, and every t inside it is appended to that entry, so text
        // split across several runs joins into one string.
        QXmlStreamReader x(parteDoZip(arquivo, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                compartilhadas << QString();
            else if (x.isStartElement() && x.name() == QLatin1String("t") && !compartilhadas.isEmpty())
                compartilhadas.last() += x.readElementText();
        }
    }
    // styles: number formats by id, fills, fonts, and each cell format's choice of them.
    QHash<int, QString> formatos { { 2, QStringLiteral("0.00") }, { 1, QStringLiteral("0") },
        { 49, QStringLiteral("@") } };
    // One entry per fill element in document order, so a style's fillId indexes it directly.
    QStringList fills;
    QList<bool> fontes;
    struct Xf
    {
        // Indexes into formatos, fills and fontes; a missing attribute reads as 0.
        int numFmt = 0, fill = 0, font = 0;
    };
    // Only records under cellXfs are kept, so a cell's s attribute indexes this list directly.
    QList<Xf> xfs;
    {
        QXmlStreamReader x(parteDoZip(arquivo, QStringLiteral("xl/styles.xml")));
        // Name of the last container opened among fonts, fills, cellXfs and cellStyleXfs. It keeps
        // xf records of cellStyleXfs out of xfs, and b elements outside fonts out of fontes.
        QString secao;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            // Seeded above with built-in ids 1, 2 and 49; an explicit numFmt with the same id
            // replaces the seed.
            if (n == QLatin1String("numFmt"))
                formatos.insert(a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("formatCode")).toString());
            else if (n == QLatin1String("fonts") || n == QLatin1String("fills")
                || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                secao = n.toString();
            else if (n == QLatin1String("font") && secao == QLatin1String("fonts"))
                fontes << false;
            else if (n == QLatin1String("b") && secao == QLatin1String("fonts") && !fontes.isEmpty())
                fontes.last() = true;
            else if (n == QLatin1String("fill"))
                fills << QString();
            else if (n == QLatin1String("fgColor") && !fills.isEmpty())
                fills.last() = a.value(QLatin1String("rgb")).toString();
            else if (n == QLatin1String("xf") && secao == QLatin1String("cellXfs"))
                xfs << Xf { a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("fillId")).toInt(), a.value(QLatin1String("fontId")).toInt() };
        }
    }
    // Read last because each cell looks up both the shared strings and the styles gathered above.
    QXmlStreamReader x(parteDoZip(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Points at the entry of the cell being read, so its later f and v children update that same
    // entry.
    CelulaXlsx *atual = nullptr;
    QString tipo;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        // Counts as frozen only when exactly one row is split off, the header.
        if (x.name() == QLatin1String("pane"))
            folha.cabecalhoCongelado = a.value(QLatin1String("state")) == QLatin1String("frozen")
                && a.value(QLatin1String("ySplit")) == QLatin1String("1");
        else if (x.name() == QLatin1String("autoFilter"))
            folha.filtro = a.value(QLatin1String("ref")).toString();
        else if (x.name() == QLatin1String("c")) {
            const QString ref = a.value(QLatin1String("r")).toString();
            int coluna = 0;
            qsizetype i = 0;
            // Column letters are read in base 26 with A as 1: "AB12" gives 1×26 + 2 = 28, stored
            // as column 27, and the digits "12" give row 11.
            for (; i < ref.size() && ref.at(i).isLetter(); ++i)
                coluna = coluna * 26 + (ref.at(i).unicode() - u'A' + 1);
            atual = &folha.celulas[{ ref.mid(i).toInt() - 1, coluna - 1 }];
            tipo = a.value(QLatin1String("t")).toString();
            // A missing s attribute reads as style 0; an index past the list yields a default Xf,
            // whose ids are all 0.
            const Xf xf = xfs.value(a.value(QLatin1String("s")).toInt());
            // Id 0 has no entry in formatos, so General comes out as an empty format.
            atual->formato = formatos.value(xf.numFmt);
            atual->preenchimento = fills.value(xf.fill);
            atual->negrito = fontes.value(xf.font);
        } else if (x.name() == QLatin1String("f") && atual) {
            atual->formula = true;
        } else if (x.name() == QLatin1String("v") && atual) {
            const QString v = x.readElementText();
            atual->numero = tipo.isEmpty() || tipo == QLatin1String("n");
            // The v text of a shared-string cell is an index; an index out of range yields empty
            // text.
            atual->valor = tipo == QLatin1String("s") ? compartilhadas.value(v.toInt()) : v;
        }
    }
    return folha;
}

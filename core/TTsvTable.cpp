/*
 * Loads a tab-separated table from a file or from text and answers lookups by column name. read
 * opens the file and hands its UTF-8 content to parse, which skips blank and '#' lines, takes the
 * first remaining line as the headers and each later line as a row of trimmed cells. column and
 * findColumn turn a header into an index, and cell reads a row at that index.
 */
#include "TTsvTable.h"

#include "SystemFailure.h"
#include "ZnError.h"

#include <QFile>
#include <QFileInfo>

TTsvTable TTsvTable::read(const QString &path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw ZnError(
            QStringLiteral("A tabela %1 não pôde ser lida (%2).").arg(name, zn4::fileFailureText(file)));
    return parse(QString::fromUtf8(file.readAll()), name);
}

TTsvTable TTsvTable::parse(const QString &text, const QString &name)
{
    TTsvTable table;
    table.m_name = name;
    bool headerRead = false;
    // Lines are split on '\n' only and a trailing '\r' is dropped below, so "a\tb\r\n" gives the
    // cells "a" and "b".
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) // a table saved on Windows
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList cells;
        for (const QStringView cell : line.split(u'\t'))
            cells.append(cell.trimmed().toString());
        if (headerRead) {
            table.m_rows.append(cells);
        } else {
            table.m_headers = cells;
            headerRead = true;
        }
    }
    // Text holding only comments or blank lines has no header line, so it is refused instead of
    // giving a table with no columns.
    if (!headerRead)
        throw ZnError(QStringLiteral("A tabela %1 está vazia.").arg(name));
    return table;
}

int TTsvTable::findColumn(const QString &header) const
{
    for (int i = 0; i < m_headers.size(); ++i) {
        if (m_headers.at(i).compare(header.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TTsvTable::column(const QString &header) const
{
    const int index = findColumn(header);
    if (index < 0)
        throw ZnError(QStringLiteral("A tabela %1 não tem a coluna \"%2\".").arg(m_name, header));
    return index;
}

QString TTsvTable::cell(qsizetype row, int column) const
{
    const QStringList &cells = m_rows.at(row);
    // A column of -1 from findColumn, or one past the end of a short row, gives an empty string;
    // the row index is not checked here.
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
}

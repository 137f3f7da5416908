#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A tab-separated table as the official tax tables are kept: lines that start with '#' are
// comments (the table's sources), the first other line names the columns and every further
// line is one row. Columns are found by name, so a newer table may add or reorder them.
class TTsvTable
{
public:
    // Reads a UTF-8 file (a resource path too); throws ZnError when it cannot be read.
    static TTsvTable read(const QString &path);
    // `name` is what messages call the table (its file name).
    static TTsvTable parse(const QString &text, const QString &name);

    QString name() const { return m_name; }
    qsizetype rowCount() const { return m_rows.size(); }
    // The column with this name (letter case and blanks around it ignored); throws ZnError
    // naming the table and the column when there is none.
    int column(const QString &header) const;
    // The same, -1 when there is none.
    int findColumn(const QString &header) const;
    // The cell without the blanks around it; empty when the row is shorter.
    QString cell(qsizetype row, int column) const;

private:
    QString m_name;
    QStringList m_headers;
    QList<QStringList> m_rows;
};

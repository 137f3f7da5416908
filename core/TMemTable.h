#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

// One field of an in-memory table. `size` is the declared length of a text field; a longer
// text is kept whole (nothing relies on the limit). Numbers ignore it.
struct TField
{
    QString name;
    enum Kind { Text, Integer, Float } kind = Text;
    int size = 0;
};

// A small in-memory table: fixed fields, rows of nullable values, a cursor. A plain value
// type: copies are independent. Not thread-safe by itself; the data module hands out copies.
//
// Values are held as QVariant: a null field is a null QVariant; text as QString, integer as
// int, float as double.
class TMemTable
{
public:
    TMemTable() = default;
    TMemTable(QString name, QList<TField> fields);

    QString name() const { return m_name; }
    const QList<TField> &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const; // -1 when the table has no such field

    // Open makes the table usable (rows kept); Close drops the rows and the cursor.
    void Open();
    void Close();
    bool Active() const { return m_active; }
    void EmptyDataSet(); // removes every row, the table stays open

    // Appends one row, values in field order (missing ones are null), each converted to its
    // field's kind with the JSON loader's rules; the new row becomes the current one.
    // Throws ZnError when the table is closed or a value cannot be converted.
    void Append(const QVariantList &values);

    // Loads a JSON array of flat objects, one row per element, keys matched with letter case
    // against the field names. Throws ZnError(zn4::msg::invalidBody()) for empty or invalid text, a
    // ZnError when the JSON is not an array, and a ZnError naming the field when a value
    // cannot be converted (rows appended before the failing one stay). The table must be open.
    //
    // With `maxRows` >= 1 only the first `maxRows` elements become rows: the rest of the text
    // is checked to be valid JSON but builds nothing and is not converted, so an answer of any
    // length costs at most `maxRows` rows of memory and work. Returns the number of elements
    // of the array (kept or not).
    qsizetype LoadFromJson(const QString &text, qsizetype maxRows = -1);
    qsizetype LoadFromJson(const QByteArray &utf8, qsizetype maxRows = -1);

    int RecordCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }

    // Cursor: First() moves to row 1 (Eof when empty), Next() moves on, past the last row Eof()
    // is true. RecNo() is 1-based, 0 when there is no current row.
    void First();
    void Next();
    bool Eof() const;
    int RecNo() const;

    // Value of the current row; a null QVariant when the field is null, the field is unknown
    // or there is no current row.
    QVariant FieldByName(const QString &field) const;
    // Value of row `row` (0-based); null when out of range or unknown.
    QVariant value(int row, const QString &field) const;

    // Converts `value` to the kind of `field` (null stays null). Throws ZnError on failure.
    static QVariant convert(const TField &field, const QVariant &value);

    // The layouts of the data module's tables.
    static TMemTable usuarioLayout();
    static TMemTable produtosConsLayout();
    static TMemTable catalogoLayout(QChar grupo); // 'A' butcher, 'H' produce, 'P' bakery

private:
    QString m_name;
    QList<TField> m_fields;
    QList<QVariantList> m_rows;
    int m_cursor = 0; // 0-based row index; == rows when past the end
    bool m_active = false;
};

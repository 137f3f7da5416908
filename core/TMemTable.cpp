/*
 * TMemTable keeps rows of QVariant cells for a fixed list of typed fields, with a cursor moved by
 * First and Next and read through FieldByName. Rows enter through Append or LoadFromJson, which
 * both throw while the table is closed. Every value passes through convert or convertText, so a
 * cell ends up null, a QString, an int or a finite double, according to its field's kind.
 * LoadFromJson parses the answer, first scanning and trimming it when a cap is given, then finds
 * each field in every record through RecordLayout and converts it with cellOf. After any append
 * the cursor rests on the last row, and static factories build the fixed layouts.
 */
#include "TMemTable.h"

#include "JsonArrayScan.h"
#include "ZnError.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>
#include <limits>

TMemTable::TMemTable(QString name, QList<TField> fields)
    : m_name(std::move(name))
    , m_fields(std::move(fields))
{
}

// Linear search by exact, case-sensitive name; the first match wins, and -1 for an unknown name
// makes value() return null.
int TMemTable::fieldIndex(const QString &field) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name == field)
            return int(i);
    }
    return -1;
}

void TMemTable::Open()
{
    // Only marks the table active; rows are cleared by Close, so reopening after Close starts
    // empty.
    m_active = true;
}

void TMemTable::Close()
{
    m_active = false;
    m_rows.clear();
    m_cursor = 0;
}

// Clears the rows but keeps the open state, so appends still work afterwards.
void TMemTable::EmptyDataSet()
{
    m_rows.clear();
    m_cursor = 0;
}

void TMemTable::First()
{
    m_cursor = 0;
}

void TMemTable::Next()
{
    // Stops one past the last row, which is where Eof turns true; it never moves further.
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

bool TMemTable::Eof() const
{
    return m_cursor >= m_rows.size();
}

int TMemTable::RecNo() const
{
    // One-based: cursor 0 gives 1, and 0 means the cursor is past the end or the table is empty.
    return Eof() ? 0 : m_cursor + 1;
}

QVariant TMemTable::FieldByName(const QString &field) const
{
    return value(m_cursor, field);
}

QVariant TMemTable::value(int row, const QString &field) const
{
    const int col = fieldIndex(field);
    // An unknown field or a row out of range gives an invalid QVariant instead of throwing, so
    // FieldByName at Eof reads as null.
    if (col < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).at(col);
}

namespace {

// Always throws; the message carries the field name, its kind in Portuguese and the refused value.
[[noreturn]] void conversionError(const TField &field, const QString &what)
{
    const char *kind = field.kind == TField::Text ? "texto"
        : field.kind == TField::Integer           ? "inteiro"
                                                  : "número";
    throw ZnError(QStringLiteral("Valor inválido para o campo \"%1\" (%2): %3")
                      .arg(field.name, QString::fromUtf8(kind), what));
}

QString describe(const QString &s)
{
    // Quotes the value and cuts it at 40 characters plus an ellipsis, so a 50-character text shows
    // only its first 40.
    return QLatin1Char('"') + (s.size() > 40 ? s.left(40) + QStringLiteral("…") : s) + QLatin1Char('"');
}

const QLocale &cLocale()
{
    // Built once; with RejectGroupSeparator, "1,000" fails to parse instead of being read as 1000.
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    return c;
}

constexpr double kExactIntegers = 9007199254740992.0; // 2^53

QString textOfNumber(double d)
{
    // Whole values up to 2^53 print as plain digits, e.g. 1e15 gives "1000000000000000" and 5.0
    // gives "5"; other values use the shortest form that reads back the same double, e.g. "0.1".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= kExactIntegers)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QVariant toInteger(const TField &field, double d, const QString &shown)
{
    // Accepts only finite whole values within 32 bits: 3.0 gives 3, while 3.5 or 3e9 throw with
    // `shown` in the message.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<qint32>::min())
        || d > double(std::numeric_limits<qint32>::max()))
        conversionError(field, shown);
    return QVariant(int(d));
}

} // namespace

namespace {

// A text value into a field: kept as is for text, parsed with the C locale for numbers
// (surrounding blanks allowed, an empty text is null).
QVariant convertText(const TField &field, const QString &text)
{
    switch (field.kind) {
    case TField::Text:
        // Text fields keep the text untrimmed, blanks included.
        return QVariant(text);

    case TField::Integer: {
        const QString s = text.trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        // Integer syntax is tried first; only if it fails is the text read as a double, so "1e3"
        // gives 1000, "2.0" gives 2 and "2.5" is refused by toInteger.
        const qlonglong v = cLocale().toLongLong(s, &ok);
        if (ok) {
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                conversionError(field, describe(s));
            return QVariant(int(v));
        }
        const double d = cLocale().toDouble(s, &ok);
        if (!ok)
            conversionError(field, describe(s));
        return toInteger(field, d, describe(s));
    }

    case TField::Float: {
        const QString s = text.trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        const double d = cLocale().toDouble(s, &ok);
        // Text that parses but gives a non-finite value is refused like unparsable text.
        if (!ok || !std::isfinite(d))
            conversionError(field, describe(s));
        return QVariant(d);
    }
    }
    return {};
}

} // namespace

QVariant TMemTable::convert(const TField &field, const QVariant &value)
{
    // Invalid and null variants both become a null cell, whatever the field's kind.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    const bool isText = type == QMetaType::QString || type == QMetaType::QChar;
    const bool isInteger = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
        || type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort
        || type == QMetaType::Long || type == QMetaType::ULong;
    const bool isFloat = type == QMetaType::Double || type == QMetaType::Float;

    // Only text, integer and floating types are accepted; a bool, a list or a map throws with its
    // type name.
    if (!isText && !isInteger && !isFloat)
        conversionError(field, QStringLiteral("tipo %1 não suportado").arg(QLatin1String(value.typeName())));
    if (isText)
        return convertText(field, value.toString());

    switch (field.kind) {
    case TField::Text:
        // ULongLong is printed from its unsigned value, so values above the signed 64-bit range
        // keep their digits.
        if (isInteger)
            return QVariant(type == QMetaType::ULongLong ? QString::number(value.toULongLong())
                                                         : QString::number(value.toLongLong()));
        // A floating value stored as text goes through textOfNumber, so 5.0 becomes "5".
        return QVariant(textOfNumber(value.toDouble()));

    case TField::Integer: {
        if (isInteger) {
            // ULongLong is checked as unsigned first, so a large value is refused before it passes
            // through the signed conversion below.
            if (type == QMetaType::ULongLong
                && value.toULongLong() > quint64(std::numeric_limits<qint32>::max()))
                conversionError(field, value.toString());
            const qlonglong v = value.toLongLong();
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                conversionError(field, value.toString());
            return QVariant(int(v));
        }
        // A double becomes an integer only when whole and within 32 bits: 7.0 gives 7.
        return toInteger(field, value.toDouble(), textOfNumber(value.toDouble()));
    }

    case TField::Float: {
        if (isInteger)
            return QVariant(value.toDouble());
        const double d = value.toDouble();
        if (!std::isfinite(d))
            conversionError(field, textOfNumber(d));
        return QVariant(d);
    }
    }
    return {};
}

void TMemTable::Append(const QVariantList &values)
{
    // The row is built in full before it is appended, so a conversion that throws leaves the table
    // unchanged.
    if (!m_active)
        throw ZnError(QStringLiteral("Tabela %1 fechada.").arg(m_name));
    QVariantList row;
    row.reserve(m_fields.size());
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        row.append(i < values.size() ? convert(m_fields.at(i), values.at(i)) : QVariant());
    m_rows.append(std::move(row));
    // The cursor moves to the new row.
    m_cursor = int(m_rows.size()) - 1;
}

qsizetype TMemTable::LoadFromJson(const QString &text, qsizetype maxRows)
{
    return LoadFromJson(text.toUtf8(), maxRows);
}

namespace {

// The answer's array, checked; with a cap, the whole text is checked first without building
// anything, and only the kept elements are then parsed, from the same bytes closed after the
// last of them. `elements` is the number of elements of the whole answer, or -1 without a cap.
QJsonArray parseAnswer(const QByteArray &utf8, qsizetype maxRows, qsizetype &elements)
{
    // An empty body is reported as invalid before any parsing.
    if (utf8.isEmpty())
        throw ZnError(zn4::msg::invalidBody());
    QByteArray kept = utf8;
    elements = -1;
    // The scan runs only with a positive cap; if it reports a cut, the bytes before the cut are
    // closed with ']' and only that part is parsed.
    if (maxRows > 0) {
        const zn4::json::ArrayScan scan = zn4::json::scanArray(utf8, maxRows);
        if (scan.verdict == zn4::json::ArrayScan::Invalid)
            throw ZnError(zn4::msg::invalidBody());
        if (scan.verdict == zn4::json::ArrayScan::NotArray)
            throw ZnError(zn4::msg::arrayExpected());
        elements = scan.elements;
        if (scan.cut > 0)
            kept = utf8.first(scan.cut) + ']';
    }
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(kept, &error);
    // Without a cap, the parse error and the not-an-array error come only from QJsonDocument here.
    if (error.error != QJsonParseError::NoError || doc.isNull())
        throw ZnError(zn4::msg::invalidBody());
    if (!doc.isArray())
        throw ZnError(zn4::msg::arrayExpected());
    return doc.array();
}

// Where each field sits in a record. The keys are the field names in lower case, worked out
// once per load; field names are plain ASCII, so the look-ups compare Latin-1 keys and build
// no string per record. The records of an answer usually carry the same keys, and an
// object's keys come sorted, so the positions worked out for one record are reused while the
// next records have exactly the same keys (checked key by key).
class RecordLayout
{
public:
    // Each field gets a lower-cased key, and an ASCII-only name also gets a Latin-1 byte key;
    // every position starts at -1.
    explicit RecordLayout(const QList<TField> &fields)
        : m_position(fields.size(), -1)
    {
        m_keys.reserve(fields.size());
        for (const TField &field : fields) {
            const QString lower = field.name.toLower();
            bool isLatin1 = true;
            for (const QChar c : lower)
                isLatin1 = isLatin1 && c.unicode() < 0x80;
            m_keys.append({ isLatin1 ? lower.toLatin1() : QByteArray(), lower, isLatin1 });
        }
    }

    // The position of each field in object (-1: absent).
    const QList<qsizetype> &positionsIn(const QJsonObject &object)
    {
        // If this record's keys match the previous record's one by one, the cached positions are
        // returned unchanged; otherwise the keys are saved and each field is looked up again.
        const QCborMap record = QCborMap::fromJsonObject(object); // shares the object's data
        if (sameKeys(record))
            return m_position;
        m_layoutKeys.clear();
        for (auto it = record.constBegin(), end = record.constEnd(); it != end; ++it)
            m_layoutKeys.append(QCborValue(it.key()));
        for (qsizetype f = 0; f < m_keys.size(); ++f) {
            const Key &key = m_keys.at(f);
            const auto it
                = key.isLatin1 ? object.constFind(QLatin1StringView(key.latin1)) : object.constFind(key.text);
            // The position is the index in the object's iteration order, which LoadFromJson adds
            // to constBegin() to reach the value.
            m_position[f] = it == object.constEnd() ? -1 : it - object.constBegin();
        }
        return m_position;
    }

private:
    // Equal only with the same count and the same key at every index, so any added, missing or
    // renamed key forces a new look-up.
    bool sameKeys(const QCborMap &record) const
    {
        if (record.size() != m_layoutKeys.size())
            return false;
        qsizetype k = 0;
        for (auto it = record.constBegin(), end = record.constEnd(); it != end; ++it, ++k)
            if (!(it.key() == m_layoutKeys.at(k)))
                return false;
        return true;
    }

    struct Key
    {
        QByteArray latin1;
        QString text;
        bool isLatin1;
    };
    QList<Key> m_keys;
    // The keys of the record the positions were worked out for, held as CBOR values that
    // point into the parsed document: comparing them builds no string.
    QList<QCborValue> m_layoutKeys;
    QList<qsizetype> m_position;
};

// One cell from a JSON value: null stays null, a text or a number is converted to the field's
// kind, anything else is refused.
QVariant cellOf(const TField &field, QJsonValueConstRef value)
{
    // Bool, array and object values throw through conversionError, which never returns, so these
    // cases cannot fall through to the next.
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return convertText(field, value.toString());
    case QJsonValue::Double:
        // Numbers keep the variant's integer/float distinction of the parser.
        return TMemTable::convert(field, value.toVariant());
    case QJsonValue::Bool:
        conversionError(field, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QJsonValue::Array:
        conversionError(field, QStringLiteral("array"));
    case QJsonValue::Object:
        conversionError(field, QStringLiteral("object"));
    }
    return {};
}

} // namespace

qsizetype TMemTable::LoadFromJson(const QByteArray &utf8, qsizetype maxRows)
{
    // Records are appended after any existing rows; nothing is cleared first.
    if (!m_active)
        throw ZnError(QStringLiteral("Tabela %1 fechada.").arg(m_name));
    qsizetype elements = -1;
    const QJsonArray array = parseAnswer(utf8, maxRows, elements);
    RecordLayout layout(m_fields);
    m_rows.reserve(m_rows.size() + array.size());
    qsizetype index = 0;
    // A failure partway through leaves the records already converted in the table, with the cursor
    // on the last of them.
    for (const QJsonValue element : array) {
        if (!element.isObject())
            throw ZnError(QStringLiteral("Registro %1 inválido: objeto JSON esperado.").arg(index + 1));
        const QJsonObject object = element.toObject();
        const QList<qsizetype> &position = layout.positionsIn(object);
        const auto begin = object.constBegin();
        // Fields absent from the record stay as null cells.
        QVariantList row(m_fields.size()); // null cells; the fields present are filled in
        QVariant *cells = row.data();
        for (qsizetype f = 0; f < m_fields.size(); ++f)
            if (position.at(f) >= 0)
                cells[f] = cellOf(m_fields.at(f), *(begin + position.at(f)));
        m_rows.append(std::move(row));
        m_cursor = int(m_rows.size()) - 1;
        ++index;
    }
    // Without a cap, this is the number of records loaded; with a cap, it is the scan's count for
    // the whole answer, which can exceed the rows kept.
    return elements < 0 ? index : elements;
}

// ---- Layouts ----------------------------------------------------------------------------

namespace {

// Twenty fields, all text except aliq_icms; the parameter changes only cfop_nota's third value.
QList<TField> productFields(int cfopNotaSize)
{
    return {
        { QStringLiteral("nota"), TField::Text, 30 },
        { QStringLiteral("produto"), TField::Text, 70 },
        { QStringLiteral("barras"), TField::Text, 20 },
        { QStringLiteral("ncm"), TField::Text, 8 },
        { QStringLiteral("cest"), TField::Text, 10 },
        { QStringLiteral("icms"), TField::Text, 10 },
        { QStringLiteral("aliq_icms"), TField::Float, 0 },
        { QStringLiteral("cst"), TField::Text, 5 },
        { QStringLiteral("reducao"), TField::Text, 10 },
        { QStringLiteral("icms_nota"), TField::Text, 10 },
        { QStringLiteral("cfop_nota"), TField::Text, cfopNotaSize },
        { QStringLiteral("aliq_icms_nota"), TField::Text, 10 },
        { QStringLiteral("cst_nota"), TField::Text, 10 },
        { QStringLiteral("reducao_nota"), TField::Text, 10 },
        { QStringLiteral("aliq_pis"), TField::Text, 10 },
        { QStringLiteral("aliq_cofins"), TField::Text, 10 },
        { QStringLiteral("cst_sai"), TField::Text, 5 },
        { QStringLiteral("cst_ent"), TField::Text, 5 },
        { QStringLiteral("nat_rec"), TField::Text, 10 },
        { QStringLiteral("desc_pis_cof"), TField::Text, 70 },
    };
}

} // namespace

// Fifteen fields, with aparelho and propaganda as integers and the rest as text.
TMemTable TMemTable::usuarioLayout()
{
    return TMemTable(QStringLiteral("tmpUsuario"),
        {
            { QStringLiteral("programa"), TField::Text, 50 },
            { QStringLiteral("usuario_aparelho"), TField::Text, 40 },
            { QStringLiteral("aparelho"), TField::Integer, 0 },
            { QStringLiteral("email"), TField::Text, 100 },
            { QStringLiteral("codigo"), TField::Text, 20 },
            { QStringLiteral("empresa"), TField::Text, 60 },
            { QStringLiteral("ramo"), TField::Text, 30 },
            { QStringLiteral("regime"), TField::Text, 20 },
            { QStringLiteral("origem"), TField::Text, 20 },
            { QStringLiteral("celular"), TField::Text, 20 },
            { QStringLiteral("cep"), TField::Text, 10 },
            { QStringLiteral("propaganda"), TField::Integer, 0 },
            { QStringLiteral("permissoes"), TField::Text, 100 },
            { QStringLiteral("foto1"), TField::Text, 100 },
            { QStringLiteral("foto2"), TField::Text, 100 },
        });
}

TMemTable TMemTable::produtosConsLayout()
{
    // The product fields with cfop_nota at 100, plus an image text and an integer time field.
    QList<TField> fields = productFields(100);
    fields.append({ QStringLiteral("propaganda_img"), TField::Text, 200 });
    fields.append({ QStringLiteral("propaganda_tempo"), TField::Integer, 0 });
    return TMemTable(QStringLiteral("tmpProdutosCons"), fields);
}

TMemTable TMemTable::catalogoLayout(QChar grupo)
{
    // The match is case-sensitive on 'A', 'H' and 'P', and only 'P' gives cfop_nota 10; any other
    // character gets the generic catalog table.
    switch (grupo.unicode()) {
    case u'A':
        return TMemTable(QStringLiteral("tmpAcougueCons"), productFields(100));
    case u'H':
        return TMemTable(QStringLiteral("tmpHortiCons"), productFields(100));
    case u'P':
        return TMemTable(QStringLiteral("tmpPadariaCons"), productFields(10));
    default:
        return TMemTable(QStringLiteral("tmpCatalogoCons"), productFields(100));
    }
}

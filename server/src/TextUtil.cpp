/*
 * Text helpers for the server. They fold text for case- and accent-insensitive search, parse CSV
 * with quoted fields and '#' comment lines, split a request target into percent-decoded path
 * segments with dot steps resolved, and check GTIN barcode check digits. splitTarget runs
 * rawSegments and then decodeSegment on each segment, and isValidGtin builds on gtinCheckDigit and
 * isAllDigits. No state is shared between calls.
 */
#include "TextUtil.h"

#include <stdexcept>

namespace zn4dev {

QString foldForSearch(const QString &text)
{
    // Compatibility decomposition splits an accented letter into its base letter plus combining
    // marks, so the loop can drop the marks. For example, "ção" ends up as "CAO".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
            || cat == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    // simplified() trims the ends and collapses each run of whitespace into one space.
    return out.toUpper().simplified();
}

QList<QStringList> parseCsv(const QString &text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false;
    bool lineIsComment = false;
    int line = 1;

    // A record is kept only if something was read on its line. A line holding only whitespace, or
    // flagged as a comment, is dropped.
    auto endRecord = [&]() {
        if (fieldStarted || !record.isEmpty()) {
            record.append(field);
            bool blank = record.size() == 1 && record.first().trimmed().isEmpty();
            if (!blank && !lineIsComment)
                records.append(record);
        }
        record.clear();
        field.clear();
        fieldStarted = false;
        lineIsComment = false;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is a literal quote, so "a""b" gives a"b.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // A newline inside quotes stays in the field. The counter is only for the error
                // message.
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
            continue;
        }
        // Dropping '\r' outside quotes makes CRLF files parse like LF files.
        if (c == QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
            continue;
        }
        // '#' marks a comment only as the very first character of a line.
        if (!fieldStarted && record.isEmpty() && c == QLatin1Char('#'))
            lineIsComment = true;
        fieldStarted = true;
        if (c == separator) {
            record.append(field);
            field.clear();
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            inQuotes = true;
        } else {
            field.append(c);
        }
    }
    if (inQuotes)
        throw std::runtime_error("CSV: unterminated quote near line " + std::to_string(line));
    // Flushes a last record that has no trailing newline.
    endRecord();
    return records;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString decodeSegment(const QByteArray &raw)
{
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        // The bound check ensures both hex digits exist. "%41" becomes 'A', while "%4" or "%zz" is
        // copied literally.
        if (c == '%' && i + 2 < raw.size()) {
            const int hi = hexValue(raw.at(i + 1));
            const int lo = hexValue(raw.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                bytes.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.append(c);
    }
    // Decoded bytes are read as UTF-8, so "%C3%A9" becomes "é".
    return QString::fromUtf8(bytes);
}

QList<QByteArray> rawSegments(const QByteArray &target)
{
    // The query and fragment are cut before splitting, so "/a/b?x=1" gives "a" and "b".
    QByteArray path = target;
    const qsizetype q = path.indexOf('?');
    if (q >= 0)
        path.truncate(q);
    const qsizetype h = path.indexOf('#');
    if (h >= 0)
        path.truncate(h);
    if (path.startsWith('/'))
        path.remove(0, 1);
    QList<QByteArray> out;
    const QList<QByteArray> parts = path.split('/');
    for (const QByteArray &part : parts) {
        // ".." removes the previous segment but never goes above the root, so "/../a" gives "a".
        if (part == "..") {
            if (!out.isEmpty())
                out.removeLast();
        } else if (part != ".") {
            out.append(part);
        }
    }
    // a path that ends in a step ends in a folder: "/a/b/.." is "/a/"
    if (parts.last() == "." || parts.last() == "..")
        out.append(QByteArray());
    return out;
}

QStringList splitTarget(const QByteArray &target)
{
    QStringList out;
    for (const QByteArray &part : rawSegments(target))
        out.append(decodeSegment(part));
    return out;
}

bool isAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int gtinCheckDigit(const QString &digits)
{
    if (!isAllDigits(digits))
        return -1;
    int sum = 0;
    // weights 3,1,3,1... from the right-most digit before the check digit
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Index 0 is the right-most digit and takes weight 3. For "12": 3×2 + 1 = 7, so the check
        // digit is 3.
        const int d = digits.at(digits.size() - 1 - i).unicode() - '0';
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    // The outer modulo turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - sum % 10) % 10;
}

bool isValidGtin(const QString &code)
{
    // Only the GTIN-8, GTIN-12, EAN-13 and GTIN-14 lengths are accepted.
    if (!isAllDigits(code)
        || (code.size() != 8 && code.size() != 12 && code.size() != 13 && code.size() != 14))
        return false;
    return gtinCheckDigit(code.left(code.size() - 1)) == code.back().unicode() - '0';
}

} // namespace zn4dev

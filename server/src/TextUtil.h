// Small text helpers of the development server: search folding, CSV reading,
// path-segment decoding and barcode check digits.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zn4dev {

// Upper case without accents and with single blanks: "  açúcar  Cristal" -> "ACUCAR CRISTAL".
// Searches compare folded texts, so "AÇÚCAR" typed by a user finds "Açúcar".
QString foldForSearch(const QString &text);

// One CSV record per list entry; fields separated by `separator`, double quotes around a
// field allow separators, line breaks and doubled quotes inside it. Blank lines and lines
// starting with '#' are skipped. Throws std::runtime_error on an unterminated quote.
QList<QStringList> parseCsv(const QString &text, QChar separator = QLatin1Char(';'));

// Decodes %XX escapes of one path segment into UTF-8 text; a '%' not followed by two hex
// digits is kept as it is. '+' stays a plus sign (it is a path, not a form).
QString decodeSegment(const QByteArray &raw);

// The path of a raw request target split at "/" as it came ("/a/b%20c/?x" -> ["a", "b%20c",
// ""]), the query string dropped and the "." and ".." segments written as such resolved the
// way a URL resolves them ("/a/../b" -> ["b"]). An encoded dot ("%2E") is not a step: it is
// data of its segment.
QList<QByteArray> rawSegments(const QByteArray &target);

// rawSegments() with each segment decoded once ("/a/b%20c/?x" -> ["a", "b c", ""]), so an
// encoded slash stays inside its segment.
QStringList splitTarget(const QByteArray &target);

// EAN-8/EAN-13/GTIN check digit of the digits before the last one; -1 if not all digits.
int gtinCheckDigit(const QString &digitsWithoutCheck);
bool isValidGtin(const QString &code);

bool isAllDigits(const QString &text);

} // namespace zn4dev

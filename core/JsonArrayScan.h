#pragma once

#include <QByteArrayView>

// A check of a whole JSON text that builds nothing: it tells whether the text is a valid
// JSON document (with the same verdict as QJsonDocument::fromJson), whether its top level is
// an array, how many elements that array holds and where its first `keep` elements end. The
// table loader uses it to parse only the elements it keeps, so a huge answer costs one pass
// over its bytes instead of a document tree many times its size.
namespace zn4::json {

struct ArrayScan
{
    enum Verdict { Invalid, NotArray, Array } verdict = Invalid;
    qsizetype elements = 0; // elements of the top-level array
    qsizetype cut = -1; // offset just past the `keep`-th element when the array holds more
};

// `keep` < 1: no cut is looked for.
ArrayScan scanArray(QByteArrayView json, qsizetype keep);

} // namespace zn4::json

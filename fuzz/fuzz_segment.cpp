// The segment encoder only ever emits printable ASCII without the characters it must escape
// (nothing that ends a segment or the path), never a bare "." or ".." segment, and decoding
// its output once gives back the parameter's UTF-8, whatever "%" the parameter held.
#include "HttpClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString param = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString out = zn4::http::encodeParam(param);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (c <= 32 || c >= 127)
            __builtin_trap();
        if (QStringView(u"<>#\"{}|\\^[]`*/?").contains(QChar(c)))
            __builtin_trap();
    }
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        __builtin_trap();
    const QByteArray decoded = QByteArray::fromPercentEncoding(out.toLatin1());
    if (decoded != param.toUtf8())
        __builtin_trap();
    return 0;
}

// The segment encoder only ever emits printable ASCII without the characters it must escape,
// and decoding its output gives back the parameter's UTF-8 whenever the parameter held no
// "%XX" of its own.
#include "HttpClient.h"

#include <QRegularExpression>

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
        if (QStringView(u"<>#\"{}|\\^[]`*").contains(QChar(c)))
            __builtin_trap();
    }
    static const QRegularExpression escape(QStringLiteral("%[0-9A-Fa-f]{2}"));
    if (!param.contains(escape)) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(out.toLatin1());
        if (decoded != param.toUtf8())
            __builtin_trap();
    }
    return 0;
}

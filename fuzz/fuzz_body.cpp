// Any body with any Content-Encoding and Content-Type: decoding either yields at most the cap
// or raises TransportError; text decoding never fails.
#include "HttpClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte picks the coding, the second the charset; the rest is the body.
    static const char *const codings[]
        = { "gzip", "deflate", "identity", "", "gzip, deflate", "br", "x-gzip" };
    static const char *const types[] = { "text/plain", "text/plain; charset=iso-8859-1",
        "text/plain; charset=windows-1252", "application/json; charset=\"utf-8\"",
        "text/plain; charset=utf-16", "text/plain; charset=nonsense" };
    const QByteArray coding = codings[data[0] % (sizeof codings / sizeof *codings)];
    const QByteArray type = types[data[1] % (sizeof types / sizeof *types)];
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    constexpr qint64 cap = 1 << 20;
    try {
        const QByteArray plain = zn4::http::decodeContent(body, coding, cap);
        if (plain.size() > cap)
            __builtin_trap();
        (void)zn4::http::decodeText(plain, type);
    } catch (const zn4::http::TransportError &) {
    }
    return 0;
}

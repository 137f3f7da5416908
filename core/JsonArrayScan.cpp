#include "JsonArrayScan.h"

#include <QByteArray>
#include <QVarLengthArray>

namespace zn4::json {

namespace {

    // The same limits and leniencies as Qt's JSON parser, so that both agree on every text:
    // containers nest at most 1024 deep; an unknown escape stands for its character; control
    // characters may appear raw in strings; a number is what QByteArray::toDouble reads from
    // the characters the grammar takes (so "1." and ".5" pass, "1e999" does not).
    constexpr int kNestingLimit = 1024;

    class Scanner
    {
    public:
        explicit Scanner(QByteArrayView json)
            : m_begin(reinterpret_cast<const uchar *>(json.data()))
            , m_p(m_begin)
            , m_end(m_begin + json.size())
        {
        }

        ArrayScan run(qsizetype keep)
        {
            ArrayScan result;
            if (m_end - m_p > 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
                m_p += 3; // byte-order mark
            if (!space() || (*m_p != '[' && *m_p != '{'))
                return result;
            const bool isArray = *m_p == '[';
            if (!open())
                return result;
            for (;;) {
                if (m_expectValue) {
                    if (!value())
                        return result;
                    continue;
                }
                // A value has just ended.
                if (m_stack.isEmpty()) {
                    space();
                    if (m_p == m_end)
                        result.verdict = isArray ? ArrayScan::Array : ArrayScan::NotArray;
                    return result;
                }
                if (m_stack.size() == 1 && m_stack.last()) {
                    ++result.elements;
                    if (result.elements == keep)
                        m_cut = m_p - m_begin;
                }
                if (!afterValue())
                    return result;
            }
        }

        qsizetype cut() const { return m_cut; }

    private:
        bool space()
        {
            while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
                ++m_p;
            return m_p < m_end;
        }

        // Where a value is due: a container opens, or a scalar is read.
        bool value()
        {
            if (!space())
                return false;
            if (*m_p == '[' || *m_p == '{')
                return open();
            if (!scalar())
                return false;
            m_expectValue = false;
            return true;
        }

        // At '[' or '{': enters the container; an empty one is closed at once.
        bool open()
        {
            const bool array = *m_p++ == '[';
            if (m_stack.size() >= kNestingLimit)
                return false;
            m_stack.append(array);
            if (!space())
                return false;
            if (uchar(*m_p) == uchar(array ? ']' : '}')) {
                ++m_p;
                m_stack.removeLast();
                m_expectValue = false;
                return true;
            }
            m_expectValue = true;
            return array || key();
        }

        // After a value inside a container: a comma and the next member's start, or the
        // container's end.
        bool afterValue()
        {
            if (!space())
                return false;
            const uchar c = *m_p++;
            if (c == ',') {
                if (!space())
                    return false;
                if (m_stack.last()) {
                    if (*m_p == ']')
                        return false; // a comma before the end
                } else if (!key()) {
                    return false;
                }
                m_expectValue = true;
                return true;
            }
            if (c != uchar(m_stack.last() ? ']' : '}'))
                return false;
            m_stack.removeLast();
            return true;
        }

        // A member's name and the colon after it.
        bool key()
        {
            if (!space() || *m_p != '"')
                return false;
            ++m_p;
            if (!string() || !space() || *m_p != ':')
                return false;
            ++m_p;
            return true;
        }

        bool scalar()
        {
            switch (*m_p) {
            case '"':
                ++m_p;
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            case ',':
            case ']':
            case '}':
                return false;
            default:
                return number();
            }
        }

        bool literal(const char *word)
        {
            for (const char *w = word; *w; ++w, ++m_p) {
                if (m_p >= m_end || *m_p != uchar(*w))
                    return false;
            }
            return true;
        }

        static bool digit(uchar c) { return c >= '0' && c <= '9'; }
        static bool hex(uchar c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

        bool number()
        {
            const uchar *start = m_p;
            if (m_p < m_end && *m_p == '-')
                ++m_p;
            if (m_p < m_end && *m_p == '0') {
                ++m_p;
            } else {
                while (m_p < m_end && digit(*m_p))
                    ++m_p;
            }
            if (m_p < m_end && *m_p == '.') {
                ++m_p;
                while (m_p < m_end && digit(*m_p))
                    ++m_p;
            }
            if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
                ++m_p;
                if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
                    ++m_p;
                while (m_p < m_end && digit(*m_p))
                    ++m_p;
            }
            bool ok = false;
            QByteArray::fromRawData(reinterpret_cast<const char *>(start), m_p - start).toDouble(&ok);
            return ok;
        }

        // After the opening quote, up to and past the closing one.
        bool string()
        {
            while (m_p < m_end) {
                const uchar c = *m_p++;
                if (c == '"')
                    return true;
                if (c == '\\') {
                    if (m_p >= m_end)
                        return false;
                    if (*m_p++ == 'u') {
                        for (int i = 0; i < 4; ++i, ++m_p) {
                            if (m_p >= m_end || !hex(*m_p))
                                return false;
                        }
                    }
                } else if (c >= 0x80 && !utf8(c)) {
                    return false;
                }
            }
            return false;
        }

        // The rest of a UTF-8 sequence whose first byte `lead` was just read: shortest form,
        // no surrogates, nothing above U+10FFFF.
        bool utf8(uchar lead)
        {
            int more = 0;
            uchar low = 0x80, high = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                more = 1;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                more = 2;
                if (lead == 0xE0)
                    low = 0xA0;
                else if (lead == 0xED)
                    high = 0x9F;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                more = 3;
                if (lead == 0xF0)
                    low = 0x90;
                else if (lead == 0xF4)
                    high = 0x8F;
            } else {
                return false;
            }
            if (m_end - m_p < more || m_p[0] < low || m_p[0] > high)
                return false;
            for (int i = 1; i < more; ++i) {
                if (m_p[i] < 0x80 || m_p[i] > 0xBF)
                    return false;
            }
            m_p += more;
            return true;
        }

        const uchar *m_begin;
        const uchar *m_p;
        const uchar *m_end;
        qsizetype m_cut = -1;
        QVarLengthArray<bool, 64> m_stack; // the open containers, innermost last; true: array
        bool m_expectValue = true;
    };

} // namespace

ArrayScan scanArray(QByteArrayView json, qsizetype keep)
{
    Scanner scanner(json);
    ArrayScan result = scanner.run(keep);
    if (result.verdict == ArrayScan::Array && keep > 0 && result.elements > keep)
        result.cut = scanner.cut();
    return result;
}

} // namespace zn4::json

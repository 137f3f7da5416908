/*
 * Finds where a request head ends, then checks it line by line. headEnd() locates the end of the
 * head. judgeRequestHead() walks its CRLF lines and reads the framing headers. It returns either a
 * refusal status, or the body length, the 100-continue flag and the rebuilt head to hand on.
 */
#include "RequestFraming.h"

#include <algorithm>
#include <cctype>

namespace zn4dev {

namespace {

    // Only `a` is folded to lower case, so `b` must already be written in lower case:
    // "Content-Length" matches "content-length".
    bool sameName(const std::string &a, const char *b)
    {
        const std::string lower(b);
        return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == y;
        });
    }

    std::string trimmed(const std::string &s)
    {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    // A Content-Length value: digits only, short enough to be a number.
    bool readLength(const std::string &value, std::size_t *out)
    {
        // At most 18 digits keeps the number below 10^18, so stoull neither overflows nor throws;
        // empty values, signs and inner blanks are refused.
        if (value.empty() || value.size() > 18
            || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        *out = std::stoull(value);
        return true;
    }

    RequestFraming refused(int status)
    {
        RequestFraming f;
        f.refusal = status;
        return f;
    }

} // namespace

// For "GET / HTTP/1.1\r\n\r\nxyz" the CRLF CRLF starts at 14, so this gives 18, where the body
// starts.
std::size_t headEnd(const std::string &data)
{
    const std::size_t at = data.find("\r\n\r\n");
    return at == std::string::npos ? 0 : at + 4;
}

RequestFraming judgeRequestHead(const std::string &head, std::size_t maxBody)
{
    RequestFraming f;
    f.headSize = head.size();
    bool haveLength = false;
    bool chunkedOrOther = false;
    std::size_t lineStart = 0;
    bool requestLine = true;
    while (lineStart < head.size()) {
        const std::size_t lf = head.find('\n', lineStart);
        // lf == lineStart catches a bare LF at the start of a line and keeps head[lf - 1] from
        // reading before the line.
        if (lf == std::string::npos || lf == lineStart || head[lf - 1] != '\r')
            return refused(400); // a line end that is not CRLF
        const std::string line = head.substr(lineStart, lf - 1 - lineStart);
        const std::size_t next = lf + 1;
        if (line.empty())
            break; // the empty line: end of the head
        if (requestLine) {
            requestLine = false;
            f.head += line + "\r\n";
            lineStart = next;
            continue;
        }
        if (line.front() == ' ' || line.front() == '\t')
            return refused(400); // obsolete line folding
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return refused(400);
        const std::string name = line.substr(0, colon);
        if (name.find_first_of(" \t") != std::string::npos)
            return refused(400);
        const std::string value = trimmed(line.substr(colon + 1));
        if (sameName(name, "content-length")) {
            std::size_t length = 0;
            // A repeated Content-Length passes only with the same number: "5" then "5" is kept,
            // "5" then "6" is refused.
            if (!readLength(value, &length) || (haveLength && length != f.bodySize))
                return refused(400);
            haveLength = true;
            f.bodySize = length;
        } else if (sameName(name, "transfer-encoding")) {
            // The refusal waits until every line is read, so a Content-Length anywhere in the head
            // turns it into 400 instead of 411.
            chunkedOrOther = true;
        } else if (sameName(name, "expect")) {
            if (!sameName(value, "100-continue"))
                return refused(417);
            f.expectsContinue = true;
            lineStart = next;
            continue; // answered by the front, not handed on
        }
        f.head += line + "\r\n";
        lineStart = next;
    }
    if (chunkedOrOther)
        return refused(haveLength ? 400 : 411);
    if (f.bodySize > maxBody)
        return refused(413);
    f.head += "\r\n";
    return f;
}

} // namespace zn4dev

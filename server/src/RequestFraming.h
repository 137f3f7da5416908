// How a request head frames what follows it, judged before any worker sees the request:
// where its body ends, whether the client waits for "100 Continue", or why the request is
// refused. One reading for the whole server, so no request can be framed one way here and
// another way by the HTTP library behind it.
#pragma once

#include <cstddef>
#include <string>

namespace zn4dev {

struct RequestFraming
{
    int refusal = 0; // an HTTP status when the request is refused, else 0
    std::size_t headSize = 0; // up to and including the empty line
    std::size_t bodySize = 0;
    bool expectsContinue = false; // "Expect: 100-continue"
    // The head as handed on: the Expect line is answered here and left out.
    std::string head;
};

// `head` is a complete head: the request line and header lines, each ending in CRLF, and the
// empty line. Refuses (RFC 9112): bare LF line ends and folded lines (400), a header name with
// spaces (400), two Content-Length values that differ or one that is no number (400),
// Transfer-Encoding with Content-Length (400) or alone (411: this server takes bodies of a
// stated length only), an expectation other than 100-continue (417) and a body over
// `maxBody` (413), which is refused before the client sends it.
RequestFraming judgeRequestHead(const std::string &head, std::size_t maxBody);

// Where the head in `data` ends (just past its empty line), or 0 while it is incomplete.
std::size_t headEnd(const std::string &data);

} // namespace zn4dev

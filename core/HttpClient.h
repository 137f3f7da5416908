#pragma once

#include "CancelToken.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The libcurl layer under the data module. Each thread keeps one libcurl handle and its open
// connections between its calls, so consecutive requests to one server reuse a connection; a
// call starts from the handle's defaults, so nothing of a request (credentials, headers,
// limits) reaches the next one. Calls may run on any threads at once. libcurl is loaded and
// initialised by the first call (CurlLibrary); a thread's handle is freed when the thread ends.
namespace zn4::http {

// Encodes one path parameter so that it arrives as exactly one segment and decodes back to
// the text typed: space, controls (<= 32 and DEL), characters >= 128 and
// * < > # % " { } | \ ^ [ ] ` / ? become their UTF-8 bytes as %XX (upper case), every "%" too
// (an escape the user typed is text, not an escape); a parameter that is exactly "." or ".."
// becomes %2E or %2E%2E. Everything else is copied unchanged.
QString encodeParam(const QString &param);

// base + path + "/" + encoded parameter, for each parameter in order.
QString buildUrl(const QString &base, const QString &path, const QStringList &params);

// No answer arrived (connect, send, receive, time-out, size cap, bad encoding...).
class TransportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Request
{
    enum Method { Get, Post, Head } method = Get;
    QString url;
    QList<QByteArray> headers; // "Name: value"
    QByteArray body; // POST only
    bool basicAuth = false; // pre-emptive Basic credentials
    QByteArray user, password;
    int connectTimeoutMs = 10000;
    // > 0: give up when no byte moves for this long. Bytes of the status line and headers
    // count as well as those of the body, and so do bytes still inside a header line.
    int receiveTimeoutMs = 0;
    int totalTimeoutMs = 0; // > 0: give up when the whole request takes longer
    int maxRedirects = 10;
    qint64 maxBodyBytes = 16 * 1024 * 1024; // raw and decoded
    // Give up at the next step once cancelled. The token of the task running the request
    // (CancelToken::current()) is honoured as well, without being set here.
    CancelToken cancel;
};

struct Response
{
    int status = 0;
    QString statusText; // reason phrase of the status line (the code when none)
    QByteArray contentType; // of the final answer
    QByteArray retryAfter; // the final answer's Retry-After header, as sent
    QByteArray body; // already decoded from gzip/deflate
    bool failed = false; // the status line arrived but the message broke off after it
};

// Sends the request and returns the answer of any status. Throws TransportError when no
// answer could be obtained (idle time-out, deadline, cancelled...), when the body exceeds the
// cap, or when it carries a Content-Encoding other than gzip, deflate or identity. Throws ZnError when
// libcurl cannot be loaded (CurlLibrary): no request could ever be made, whatever the network does.
Response perform(const Request &request);

// Makes every transfer running now give up at its next 50 ms step, with a TransportError;
// transfers started afterwards run normally. The program calls it on its way out, so it
// does not linger for a server that answers slowly.
void abortAllTransfers();

// Undoes a Content-Encoding list ("gzip", "deflate", "identity", comma separated, applied in
// order). Throws TransportError for another coding, corrupt data or more than `cap` bytes.
QByteArray decodeContent(const QByteArray &body, const QByteArray &contentEncoding, qint64 cap);

// Decodes a body with the charset of its Content-Type (UTF-8 when none or unknown).
// Invalid sequences become replacement characters.
QString decodeText(const QByteArray &body, const QByteArray &contentType);

// True when the Content-Type names UTF-8 or no charset at all.
bool declaresUtf8(const QByteArray &contentType);

} // namespace zn4::http

#include "HttpClient.h"

#include "CurlLibrary.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <zlib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/tcp.h> // TCP_INFO with tcpi_bytes_received
#endif

namespace zn4::http {

namespace {

    bool mustEscape(char16_t c)
    {
        // DEL is a control character too: sent raw it would make the request line invalid.
        if (c <= 32 || c >= 127)
            return true;
        // "/", "?" and "#" would end the segment or the path; "%" would be read as an escape.
        switch (c) {
        case u'*':
        case u'<':
        case u'>':
        case u'#':
        case u'%':
        case u'"':
        case u'{':
        case u'}':
        case u'|':
        case u'\\':
        case u'^':
        case u'[':
        case u']':
        case u'`':
        case u'/':
        case u'?':
            return true;
        default:
            return false;
        }
    }

    void appendPercent(QString &out, const QByteArray &bytes)
    {
        static const char hex[] = "0123456789ABCDEF";
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }

} // namespace

QString encodeParam(const QString &param)
{
    // A segment that is exactly "." or ".." would be taken as a step in the path.
    if (param == QLatin1String("."))
        return QStringLiteral("%2E");
    if (param == QLatin1String(".."))
        return QStringLiteral("%2E%2E");
    QString out;
    out.reserve(param.size() * 3);
    const qsizetype n = param.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = param.at(i);
        if (!mustEscape(c.unicode())) {
            out += c;
            continue;
        }
        // A surrogate pair is one character: encode both halves together.
        if (c.isHighSurrogate() && i + 1 < n && param.at(i + 1).isLowSurrogate()) {
            appendPercent(out, param.mid(i, 2).toUtf8());
            ++i;
        } else {
            appendPercent(out, QString(c).toUtf8());
        }
    }
    return out;
}

QString buildUrl(const QString &base, const QString &path, const QStringList &params)
{
    QString url = base + path;
    for (const QString &p : params)
        url += QLatin1Char('/') + encodeParam(p);
    return url;
}

// ---------------------------------------------------------------------------------------

namespace {

    struct Transfer
    {
        const Request *request = nullptr;
        CancelToken task; // the token of the task that runs the request
        QByteArray body;
        bool tooLarge = false;
        int status = 0;
        QString statusText;
        QByteArray contentType;
        QByteArray retryAfter;
        QByteArray contentEncoding;
        QElapsedTimer started;
        QElapsedTimer idle;
        curl_off_t lastDown = -1;
        curl_off_t lastUp = -1;
        quint64 lastSocketBytes = 0;
        bool timedOut = false;
        bool cancelled = false;

        bool cancelRequested() const { return request->cancel.cancelled() || task.cancelled(); }
    };

    // The calling thread's libcurl handles, kept from one request to the next: the multi handle
    // holds the connection cache, so consecutive requests to one server share a connection,
    // and its wake-up socket pair is made once per thread, not once per request. Every
    // request starts from the easy handle's defaults (`Lease`): no option outlives its request.
    // Freed when the thread ends.
    class ThreadHandles
    {
    public:
        ThreadHandles(const ThreadHandles &) = delete;
        ThreadHandles &operator=(const ThreadHandles &) = delete;
        ~ThreadHandles()
        {
            // The cache's connections close here, through onSocketClose: `sockets` is still alive.
            if (multi)
                curl.multi_cleanup(multi);
            if (easy)
                curl.easy_cleanup(easy);
        }

        static ThreadHandles &ofThisThread()
        {
            thread_local ThreadHandles handles;
            if (!handles.easy || !handles.multi)
                throw TransportError("curl_easy_init failed");
            return handles;
        }

        const CurlLibrary &curl = CurlLibrary::get();
        CURL *easy = curl.easy_init();
        CURLM *multi = curl.multi_init();
        // The connections of the cache, whichever request opened them: a request that reuses
        // one watches its bytes as much as one that opens it.
        QList<curl_socket_t> sockets;

    private:
        ThreadHandles() = default;
    };

    // Bytes received so far on the thread's connections, headers and bytes of a header line
    // still incomplete included (libcurl reports only body bytes, and headers by whole lines).
    quint64 socketBytes(const ThreadHandles &handles)
    {
        quint64 sum = 0;
#if defined(__linux__)
        for (const curl_socket_t fd : handles.sockets) {
            tcp_info info {};
            socklen_t len = sizeof info;
            if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0
                && len
                    >= socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received))
                sum += info.tcpi_bytes_received;
        }
#else
        Q_UNUSED(handles)
#endif
        return sum;
    }

    // A connection keeps the close callback and its pointer it was opened with, and may be
    // closed during a later request or when the thread ends: the pointer is the thread's
    // handles, never a request's.
    int onSocketOpened(void *user, curl_socket_t fd, curlsocktype purpose)
    {
        if (purpose == CURLSOCKTYPE_IPCXN)
            static_cast<ThreadHandles *>(user)->sockets.append(fd);
        return CURL_SOCKOPT_OK;
    }

    int onSocketClose(void *user, curl_socket_t fd)
    {
        static_cast<ThreadHandles *>(user)->sockets.removeAll(fd);
        return ::close(fd);
    }

    size_t onWrite(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        const size_t n = size * count;
        if (t->body.size() + qint64(n) > t->request->maxBodyBytes) {
            t->tooLarge = true;
            return 0; // aborts the transfer
        }
        t->body.append(data, qsizetype(n));
        return n;
    }

    size_t onHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        const size_t n = size * count;
        t->idle.restart(); // a header line is progress as much as body bytes are
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new answer (after a redirect or a 100 Continue): forget the previous headers.
            t->contentType.clear();
            t->contentEncoding.clear();
            t->retryAfter.clear();
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            t->status = parts.size() > 1 ? parts.at(1).toInt(&ok) : 0;
            if (!ok)
                t->status = 0;
            const int sp = line.indexOf(' ', line.indexOf(' ') + 1);
            t->statusText = sp > 0 ? QString::fromLatin1(line.mid(sp + 1)).trimmed() : QString();
            if (t->statusText.isEmpty() && t->status > 0)
                t->statusText = QString::number(t->status);
            return n;
        }
        const int colon = line.indexOf(':');
        if (colon > 0) {
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-type")
                t->contentType = value;
            else if (name == "retry-after")
                t->retryAfter = value;
            else if (name == "content-encoding")
                t->contentEncoding = t->contentEncoding.isEmpty() ? value : t->contentEncoding + ", " + value;
        }
        return n;
    }

    int onProgress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
    {
        auto *t = static_cast<Transfer *>(user);
        if (dlnow != t->lastDown || ulnow != t->lastUp) {
            t->lastDown = dlnow;
            t->lastUp = ulnow;
            t->idle.restart();
        }
        // The time-outs and the cancel are checked by `run` between steps.
        return 0;
    }

    struct SlistDeleter
    {
        void operator()(curl_slist *l) const { CurlLibrary::get().slist_free_all(l); }
    };

    // The whole stream decoded; nothing when the data is no complete stream of this kind.
    std::optional<QByteArray> inflateAll(const QByteArray &in, int windowBits, qint64 cap)
    {
        z_stream zs {};
        if (inflateInit2(&zs, windowBits) != Z_OK)
            return std::nullopt;
        QByteArray out;
        char buf[16384];
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        zs.avail_in = uInt(in.size());
        int rc = Z_OK;
        while (true) {
            zs.next_out = reinterpret_cast<Bytef *>(buf);
            zs.avail_out = sizeof buf;
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                break;
            out.append(buf, qsizetype(sizeof buf - zs.avail_out));
            if (out.size() > cap) {
                inflateEnd(&zs);
                throw TransportError("decoded body too large");
            }
            if (rc == Z_STREAM_END) {
                // Concatenated gzip members are one body.
                if (zs.avail_in > 0 && windowBits > 15) {
                    if (inflateReset(&zs) != Z_OK)
                        break;
                    continue;
                }
                break;
            }
            if (zs.avail_in == 0 && zs.avail_out != 0)
                break; // input ended before the stream did
        }
        inflateEnd(&zs);
        if (rc != Z_STREAM_END)
            return std::nullopt;
        return out;
    }

} // namespace

QByteArray decodeContent(const QByteArray &body, const QByteArray &contentEncoding, qint64 cap)
{
    QByteArray data = body;
    const QList<QByteArray> codings = contentEncoding.split(',');
    // Codings are listed in the order they were applied: undo them from the last one.
    for (qsizetype i = codings.size() - 1; i >= 0; --i) {
        const QByteArray coding = codings.at(i).trimmed().toLower();
        if (coding.isEmpty() || coding == "identity")
            continue;
        std::optional<QByteArray> decoded;
        if (coding == "gzip" || coding == "x-gzip") {
            decoded = inflateAll(data, 15 + 16, cap);
        } else if (coding == "deflate") {
            // Properly a zlib stream; some servers send raw deflate.
            decoded = inflateAll(data, 15, cap);
            if (!decoded)
                decoded = inflateAll(data, -15, cap);
        } else {
            throw TransportError("unsupported content encoding");
        }
        if (!decoded)
            throw TransportError("corrupt compressed body");
        data = std::move(*decoded);
    }
    if (data.size() > cap)
        throw TransportError("body too large");
    return data;
}

namespace {

    QString decodeWindows1252(const QByteArray &bytes)
    {
        // 0x80..0x9F differ from Latin-1; 0xFFFD marks the five unassigned codes.
        static const char16_t high[32] = { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C,
            0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178 };
        QString out;
        out.reserve(bytes.size());
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            out += (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(char16_t(b));
        }
        return out;
    }

    QByteArray charsetOf(const QByteArray &contentType)
    {
        const QList<QByteArray> parts = contentType.split(';');
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray p = parts.at(i).trimmed();
            const int eq = p.indexOf('=');
            if (eq > 0 && p.left(eq).trimmed().toLower() == "charset") {
                QByteArray v = p.mid(eq + 1).trimmed();
                if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                    v = v.mid(1, v.size() - 2);
                return v.trimmed().toLower();
            }
        }
        return {};
    }

} // namespace

bool declaresUtf8(const QByteArray &contentType)
{
    const QByteArray cs = charsetOf(contentType);
    return cs.isEmpty() || cs == "utf-8" || cs == "utf8";
}

QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    if (declaresUtf8(contentType))
        return QString::fromUtf8(body);
    const QByteArray cs = charsetOf(contentType);
    if (cs == "iso-8859-1" || cs == "iso8859-1" || cs == "latin1" || cs == "latin-1" || cs == "l1"
        || cs == "us-ascii" || cs == "ascii")
        return QString::fromLatin1(body);
    if (cs == "windows-1252" || cs == "cp1252" || cs == "x-cp1252")
        return decodeWindows1252(body);
    QStringDecoder decoder(cs.constData());
    if (decoder.isValid())
        return decoder.decode(body);
    return QString::fromUtf8(body);
}

namespace {

    // Bumped by abortAllTransfers; a transfer gives up when it no longer matches its start value.
    std::atomic<unsigned> abortGeneration { 0 };

    // Drives the transfer in short steps so the idle time-out, the deadline and the cancel are
    // checked every 50 ms (an easy perform only reports progress about once a second). Leaving
    // the loop early removes the handle and closes its connection at once; a transfer that
    // ends leaves its connection in the thread's cache for the next request.
    CURLcode run(ThreadHandles &handles, Transfer &t)
    {
        const CurlLibrary &curl = handles.curl;
        CURL *c = handles.easy;
        CURLM *multi = handles.multi;
        const unsigned generation = abortGeneration.load(std::memory_order_relaxed);
        if (curl.multi_add_handle(multi, c) != CURLM_OK)
            return CURLE_OUT_OF_MEMORY;
        t.lastSocketBytes = socketBytes(handles);
        CURLcode result = CURLE_OK;
        int running = 1;
        while (running) {
            if (curl.multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            if (!running)
                break;
            if (abortGeneration.load(std::memory_order_relaxed) != generation || t.cancelRequested()) {
                t.cancelled = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            const quint64 received = socketBytes(handles);
            if (received != t.lastSocketBytes) {
                t.lastSocketBytes = received;
                t.idle.restart();
            }
            if ((t.request->receiveTimeoutMs > 0 && t.idle.elapsed() > t.request->receiveTimeoutMs)
                || (t.request->totalTimeoutMs > 0 && t.started.elapsed() > t.request->totalTimeoutMs)) {
                t.timedOut = true;
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            curl.multi_poll(multi, nullptr, 0, 50, nullptr);
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg *msg = curl.multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c)
                    result = msg->data.result;
            }
        }
        curl.multi_remove_handle(multi, c);
        return result;
    }

} // namespace

void abortAllTransfers()
{
    abortGeneration.fetch_add(1, std::memory_order_relaxed);
}

namespace {

    // The transfer's options: where, how (method, body, credentials), its limits, and the
    // callbacks that fill t. headers and errbuf must outlive the transfer.
    void configure(ThreadHandles &handles, const Request &request, Transfer &t, const QByteArray &url,
        curl_slist *headers, char *errbuf)
    {
        const CurlLibrary &curl = handles.curl;
        CURL *c = handles.easy;
        curl.easy_setopt(c, CURLOPT_URL, url.constData());
        curl.easy_setopt(c, CURLOPT_PATH_AS_IS, 1L); // ".." in a parameter is data, not a step back
        curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
        curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
        curl.easy_setopt(c, CURLOPT_MAXREDIRS, long(request.maxRedirects));
        curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        // We undo gzip/deflate ourselves so that any other coding can be refused.
        curl.easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
        if (request.totalTimeoutMs > 0)
            curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
        curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, &onWrite);
        curl.easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
        curl.easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl.easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl.easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, &onSocketOpened);
        curl.easy_setopt(c, CURLOPT_SOCKOPTDATA, &handles);
        curl.easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &onSocketClose);
        curl.easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &handles);
        if (request.basicAuth) {
            curl.easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl.easy_setopt(c, CURLOPT_USERNAME, request.user.constData());
            curl.easy_setopt(c, CURLOPT_PASSWORD, request.password.constData());
        }
        switch (request.method) {
        case Request::Get:
            curl.easy_setopt(c, CURLOPT_HTTPGET, 1L);
            break;
        case Request::Head:
            curl.easy_setopt(c, CURLOPT_NOBODY, 1L);
            break;
        case Request::Post:
            curl.easy_setopt(c, CURLOPT_POST, 1L);
            curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl.easy_setopt(c, CURLOPT_COPYPOSTFIELDS, request.body.constData());
            break;
        }
    }

    // What the transfer ended with, as an answer or a transport error.
    Response answerOf(
        const CurlLibrary &curl, const Request &request, const Transfer &t, CURLcode rc, const char *errbuf)
    {
        Response r;
        r.status = t.status;
        r.statusText = t.statusText;
        r.contentType = t.contentType;
        r.retryAfter = t.retryAfter;
        if (rc != CURLE_OK) {
            const bool brokeAfterStatus = t.status > 0 && !t.tooLarge && !t.timedOut && !t.cancelled
                && (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR);
            if (t.cancelled)
                throw TransportError("cancelled");
            if (!brokeAfterStatus)
                throw TransportError(errbuf[0] ? errbuf : curl.easy_strerror(rc));
            r.failed = true;
            return r;
        }
        if (t.status <= 0)
            throw TransportError("no HTTP status");
        r.body = decodeContent(t.body, t.contentEncoding, request.maxBodyBytes);
        return r;
    }

} // namespace

namespace {

    // The thread's easy handle for one request: back to its defaults when the request ends,
    // however it ends, so that nothing of it (credentials, headers, limits, pointers to its
    // buffers) reaches the next one. The connection cache is not an option and stays.
    class Lease
    {
    public:
        explicit Lease(ThreadHandles &handles)
            : m_handles(handles)
        {
        }
        ~Lease() { m_handles.curl.easy_reset(m_handles.easy); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

    private:
        ThreadHandles &m_handles;
    };

} // namespace

Response perform(const Request &request)
{
    ThreadHandles &handles = ThreadHandles::ofThisThread();
    const CurlLibrary &curl = handles.curl;

    Transfer t;
    t.request = &request;
    t.task = CancelToken::current();
    if (t.cancelRequested())
        throw TransportError("cancelled");
    t.started.start();
    t.idle.start();

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const QByteArray &h : request.headers)
        headers.reset(curl.slist_append(headers.release(), h.constData()));
    // Without this curl waits for a 100 Continue before sending larger POST bodies.
    headers.reset(curl.slist_append(headers.release(), "Expect:"));

    const QByteArray url = request.url.toUtf8();
    char errbuf[CURL_ERROR_SIZE] = { 0 };
    CURLcode rc = CURLE_OK;
    {
        const Lease lease(handles);
        configure(handles, request, t, url, headers.get(), errbuf);
        rc = run(handles, t);
    }
    return answerOf(curl, request, t, rc, errbuf);
}

} // namespace zn4::http

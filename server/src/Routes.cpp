/*
 * Turns request targets into routes and renders them for the request log. readTarget() splits and
 * decodes the path and matches the decoded leading segments against a fixed table. logPath()
 * rebuilds the path from the raw segments, masking a login password.
 */
#include "Routes.h"

#include "TextUtil.h"

namespace zn4dev {

namespace {

    struct Known
    {
        Route route;
        QList<QByteArray> path;
    };

    const QList<Known> &knownRoutes()
    {
        // Each path is matched as a prefix of the decoded segments, and what follows becomes the
        // parameters: /api/trib/login/a/b gives a and b.
        static const QList<Known> routes {
            { Route::Images, { "imagens" } },
            { Route::Version, { "api", "trib", "versao" } },
            { Route::Login, { "api", "trib", "login" } },
            { Route::Account, { "api", "trib", "usuario" } },
            { Route::Product, { "api", "trib", "v1", "produto" } },
            { Route::Catalogue, { "api", "trib", "produtos" } },
        };
        return routes;
    }

    QByteArray printable(const QByteArray &raw)
    {
        static const char hex[] = "0123456789ABCDEF";
        QByteArray out;
        for (const char ch : raw) {
            const auto b = static_cast<unsigned char>(ch);
            // Keeps bytes 33 to 126 and writes any other byte as %XX in upper-case hex: a space
            // becomes %20, byte 0xC3 becomes %C3, and a '%' stays.
            if (b > 32 && b < 127) {
                out += ch;
            } else {
                out += '%';
                out += hex[b >> 4];
                out += hex[b & 0x0F];
            }
        }
        return out;
    }

} // namespace

Target readTarget(const QByteArray &target)
{
    Target t;
    t.originForm = target.startsWith('/');
    if (!t.originForm)
        return t;
    const QList<QByteArray> raw = rawSegments(target);
    QStringList decoded;
    for (const QByteArray &part : raw)
        decoded.append(decodeSegment(part));
    // Decoded segments that are just one empty string make the probe, which has no parameters.
    if (decoded == QStringList { QString() }) {
        t.route = Route::Probe;
        t.prefix = "/";
        return t;
    }
    for (const Known &known : knownRoutes()) {
        if (decoded.size() < known.path.size())
            continue;
        bool match = true;
        for (qsizetype i = 0; match && i < known.path.size(); ++i)
            match = decoded.at(i) == QLatin1String(known.path.at(i));
        if (!match)
            continue;
        t.route = known.route;
        t.prefix = '/' + known.path.join('/');
        t.rawParams = raw.mid(known.path.size());
        t.params = decoded.mid(known.path.size());
        return t;
    }
    return t;
}

QByteArray logPath(const Target &target, const QByteArray &rawTarget)
{
    if (target.route == Route::Unknown)
        return "(no route, " + QByteArray::number(rawTarget.size()) + " bytes)";
    if (target.route == Route::Probe)
        return "/";
    QList<QByteArray> params = target.rawParams;
    if (target.route == Route::Login && !params.isEmpty()) {
        // {e-mail}/{password}/{device}: shows the e-mail only when something follows it and
        // the device only when something stands before it; all else is hidden
        const QList<QByteArray> email = params.size() >= 2 ? params.mid(0, 1) : QList<QByteArray>();
        const QList<QByteArray> device
            = params.size() >= 3 ? params.mid(params.size() - 1) : QList<QByteArray>();
        params = email + QList<QByteArray> { "***" } + device;
    }
    QByteArray out = target.prefix;
    for (const QByteArray &p : params)
        out += '/' + printable(p);
    return out;
}

} // namespace zn4dev

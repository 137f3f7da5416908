// How the server reads a request target. Everything that depends on the path (the
// credential check, the answer, the log line) reads it through readTarget(), so a spelling
// that one of them would take for a route is the same route for all of them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zn4dev {

enum class Route {
    Unknown, // no route: 404 before anything else
    Probe, // "/"
    Images, // /imagens/...
    Version, // /api/trib/versao/...
    Login, // /api/trib/login/...
    Account, // /api/trib/usuario/... (GET) and /api/trib/usuario (POST)
    Product, // /api/trib/v1/produto/...
    Catalogue, // /api/trib/produtos/...
};

struct Target
{
    Route route = Route::Unknown;
    bool originForm = false; // starts with "/": absolute-form, authority-form and "*" do not
    QByteArray prefix; // the route's own path, "/api/trib/login"
    QList<QByteArray> rawParams; // the segments after it, as they came (for the log)
    QStringList params; // the same, each decoded exactly once

    bool api() const { return route != Route::Unknown && route != Route::Probe && route != Route::Images; }
};

// Splits the path at "/" as it came on the wire, resolves "." and ".." segments written as
// such, decodes each segment once and matches the leading segments, letter case as
// written, against the routes. "%61pi", "//api", "/API" or "/api%2Ftrib" are no route.
Target readTarget(const QByteArray &target);

// The path as the request log shows it: the route and its parameters as they came, bytes
// outside printable ASCII as %XX, the password of a login as "***" (with a wrong number of
// parameters, everything but what is surely the e-mail and the device). A target that is no
// route shows no parameter at all (it may be a misspelt login).
QByteArray logPath(const Target &target, const QByteArray &rawTarget);

} // namespace zn4dev

#include "CurlLibrary.h"

#include "HttpClient.h"
#include "zn4_config.h"

#include <QLibrary>

namespace zn4::http {

namespace {

template <typename Function>
void resolve(QLibrary &library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        throw TransportError(std::string("libcurl without ") + name);
}

CurlLibrary load()
{
    // Never unloaded: QLibrary leaves the library in place when it goes out of scope.
    QLibrary library(QString::fromUtf8(config::curlLibrary));
    if (!library.load())
        throw TransportError("libcurl: " + library.errorString().toStdString());

    decltype(&::curl_global_init) global_init = nullptr;
    resolve(library, global_init, "curl_global_init");
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw TransportError("curl_global_init failed");

    CurlLibrary curl{};
#define ZN4_RESOLVE(entry) resolve(library, curl.entry, "curl_" #entry)
    ZN4_RESOLVE(easy_init);
    ZN4_RESOLVE(easy_cleanup);
    ZN4_RESOLVE(easy_setopt);
    ZN4_RESOLVE(easy_strerror);
    ZN4_RESOLVE(slist_append);
    ZN4_RESOLVE(slist_free_all);
    ZN4_RESOLVE(multi_init);
    ZN4_RESOLVE(multi_cleanup);
    ZN4_RESOLVE(multi_add_handle);
    ZN4_RESOLVE(multi_remove_handle);
    ZN4_RESOLVE(multi_perform);
    ZN4_RESOLVE(multi_poll);
    ZN4_RESOLVE(multi_info_read);
#undef ZN4_RESOLVE
    return curl;
}

} // namespace

const CurlLibrary &CurlLibrary::get()
{
    // A static initialised by a call that throws is initialised again on the next call.
    static const CurlLibrary curl = load();
    return curl;
}

} // namespace zn4::http

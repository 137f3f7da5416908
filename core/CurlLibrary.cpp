/*
 * Opens libcurl at run time, takes the functions the HTTP code calls into one table, and runs
 * curl_global_init; get keeps that table in a function-local static so this happens once per
 * process. A missing library or function raises a ZnError asking for a reinstall, and a failed
 * global set-up raises a TransportError.
 */
#include "CurlLibrary.h"

#include "HttpClient.h"
#include "RuntimeLibrary.h"
#include "SystemFailure.h"
#include "ZnError.h"
#include "zn4_config.h"

namespace zn4::http {

namespace {

    // A broken installation, not a network failure: the user is told what to do.
    [[noreturn]] void missing(const QString &why)
    {
        throw ZnError(
            QStringLiteral("Não foi possível carregar a biblioteca de comunicação (%1): reinstale o "
                           "programa. (%2)")
                .arg(QString::fromUtf8(config::curlLibrary), systemFailureText(why)));
    }

    CurlLibrary load()
    {
        RuntimeLibrary library(config::curlLibrary);
        if (const QString why = library.load(); !why.isEmpty())
            missing(why);

        // curl_global_init is needed only here, so it goes into a local rather than into the
        // table.
        decltype(&::curl_global_init) global_init = nullptr;
        CurlLibrary curl {};
        // The && chain stops at the first function not found, leaving the rest null; complete is
        // then false and no table is returned.
        const bool complete = library.take(global_init, "curl_global_init")
            && library.take(curl.easy_init, "curl_easy_init")
            && library.take(curl.easy_cleanup, "curl_easy_cleanup")
            && library.take(curl.easy_setopt, "curl_easy_setopt")
            && library.take(curl.easy_reset, "curl_easy_reset")
            && library.take(curl.easy_strerror, "curl_easy_strerror")
            && library.take(curl.slist_append, "curl_slist_append")
            && library.take(curl.slist_free_all, "curl_slist_free_all")
            && library.take(curl.multi_init, "curl_multi_init")
            && library.take(curl.multi_cleanup, "curl_multi_cleanup")
            && library.take(curl.multi_add_handle, "curl_multi_add_handle")
            && library.take(curl.multi_remove_handle, "curl_multi_remove_handle")
            && library.take(curl.multi_perform, "curl_multi_perform")
            && library.take(curl.multi_poll, "curl_multi_poll")
            && library.take(curl.multi_info_read, "curl_multi_info_read");
        if (!complete)
            missing(QStringLiteral("sem uma função necessária"));
        // This runs only after every function was found, so a partial library never reaches the
        // global set-up.
        if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw TransportError("curl_global_init failed");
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

#pragma once

#include <curl/curl.h>

namespace zn4::http {

// libcurl's entry points, taken from the library the first time a request needs them. The
// program is not linked against libcurl: it and the two dozen libraries it brings (TLS, LDAP,
// SSH, Kerberos, ...) would otherwise be loaded and relocated before the first window shows.
struct CurlLibrary
{
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;

    // Loads and initialises libcurl once for the whole process, from whichever thread asks
    // first. Throws ZnError, whose message tells the user to reinstall, when it cannot be
    // loaded (and tries again on the next call); TransportError when its set-up fails.
    static const CurlLibrary &get();
};

} // namespace zn4::http

#pragma once

// The floor for a request: a plain libcurl request of the same URL with the same headers
// and credentials, on a fresh easy handle (as each of the program's requests uses).

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace zn4bench {

inline size_t keepBody(char *data, size_t size, size_t n, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * n));
    return size * n;
}

// Returns the HTTP status (0 on a transport failure); the body lands in *body.
inline long plainCurl(const QString &url, bool head, QByteArray *body)
{
    CURL *curl = curl_easy_init();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_slist *headers = nullptr;
    if (head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        headers = curl_slist_append(headers, "Accept: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERPWD, "admin:tulipwren");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    }
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

} // namespace zn4bench

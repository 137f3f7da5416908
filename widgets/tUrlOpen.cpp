#include "tUrlOpen.h"

#include <QDesktopServices>
#include <QUrl>

bool tUrlOpen::isOpenable(const QString &URL)
{
    const QUrl url(URL.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void tUrlOpen::Open(const QString &URL)
{
    // The system's "open" runs whatever it is given; only web and mail
    // addresses go through, and a failure to open one is not reported.
    if (!isOpenable(URL))
        return;
    QDesktopServices::openUrl(QUrl(URL.trimmed(), QUrl::StrictMode));
}

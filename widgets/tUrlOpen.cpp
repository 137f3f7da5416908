/*
 * Allows only http or https addresses with a host, or mailto with a path, and hands each one to a
 * replaceable opener or else to QDesktopServices. The overload that takes a widget shows
 * mensagemFalha in a TFancyDialog that is a direct child of the widget's window when opening
 * fails.
 */
#include "tUrlOpen.h"

#include "TFancyDialog.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace {
std::function<bool(const QUrl &)> &opener()
{
    // A function-local static; while it is empty, Open uses QDesktopServices.
    static std::function<bool(const QUrl &)> f;
    return f;
}
} // namespace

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

bool tUrlOpen::Open(const QString &URL)
{
    // The system's "open" runs whatever it is given; only web and mail addresses go through.
    if (!isOpenable(URL))
        return false;
    const QUrl url(URL.trimmed(), QUrl::StrictMode);
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

bool tUrlOpen::Open(const QString &URL, QWidget *from)
{
    if (!isOpenable(URL))
        return false;
    if (Open(URL))
        return true;
    // With no widget, or no such dialog, a failure stays silent.
    QWidget *janela = from ? from->window() : nullptr;
    if (auto *fancy
        = janela ? janela->findChild<TFancyDialog *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), mensagemFalha(URL), QStringLiteral("OK"));
    return false;
}

QString tUrlOpen::mensagemFalha(const QString &URL)
{
    return QStringLiteral("Não foi possível abrir o navegador deste computador. Para ver a página, acesse "
                          "em um navegador o endereço:\n")
        + URL.trimmed();
}

void tUrlOpen::setOpener(std::function<bool(const QUrl &)> opener_)
{
    opener() = std::move(opener_);
}

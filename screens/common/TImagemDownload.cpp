#include "TImagemDownload.h"

#include "TFDM.h"
#include "Tasks.h"

#include <memory>

QImage Download_Imagem_Url(const QString &url)
{
    try {
        if (!FDM)
            return {};
        const QByteArray bytes = FDM->DownloadBytes(url);
        QImage imagem;
        if (!imagem.loadFromData(bytes))
            return {};
        return imagem;
    } catch (...) {
        return {};
    }
}

QString Url_Foto_Produto(const QString &barras)
{
    const QString base = FDM ? FDM->imageBaseUrl() : QString();
    return base + QStringLiteral("JPG/") + barras + QStringLiteral(".jpg");
}

QString Url_Propaganda(const QString &nome)
{
    const QString base = FDM ? FDM->imageBaseUrl() : QString();
    return base + QStringLiteral("ZN4_PROPAGANDA_REZOVA/") + nome + QStringLiteral(".png");
}

zn4::CancelToken Baixa_Imagem(QObject *context, const QString &url, std::function<void(const QImage &)> aplica)
{
    // A download stopped by its token calls nothing: a newer picture took its place.
    auto tarefa = std::make_shared<zn4::CancelToken>();
    *tarefa = zn4::runTask(
        context, [url]() { return Download_Imagem_Url(url); },
        [aplica = std::move(aplica), tarefa](zn4::TaskResult<QImage> r) {
            if (aplica && !tarefa->cancelled())
                aplica(r.ok ? r.value : QImage());
        });
    return *tarefa;
}

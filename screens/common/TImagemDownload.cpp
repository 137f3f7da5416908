#include "TImagemDownload.h"

#include "TFDM.h"
#include "Tasks.h"

#include <QBuffer>
#include <QImageReader>

#include <memory>

namespace {

// Pictures shown in a window are kept at most this large: the advertisement fills a 400 x 670
// window, at twice the pixels on a high-density screen. A larger photo would only cost memory
// and, on the UI thread, the time to turn it into a pixmap.
constexpr int kMaiorLadoTela = 1400;

} // namespace

QImage Download_Imagem_Url(const QString &url, int maiorLado)
{
    try {
        if (!FDM)
            return {};
        QByteArray bytes = FDM->DownloadBytes(url);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader leitor(&buffer);
        const QSize tamanho = leitor.size();
        // A JPEG decoder reads a reduced picture directly, without the full one in memory.
        if (maiorLado > 0 && tamanho.isValid()
            && (tamanho.width() > maiorLado || tamanho.height() > maiorLado))
            leitor.setScaledSize(tamanho.scaled(maiorLado, maiorLado, Qt::KeepAspectRatio));
        QImage imagem;
        if (!leitor.read(&imagem))
            return {};
        return imagem;
    } catch (...) {
        return {};
    }
}

QImage Prepara_Imagem_Tela(QImage imagem)
{
    if (imagem.isNull())
        return imagem;
    if (imagem.width() > kMaiorLadoTela || imagem.height() > kMaiorLadoTela)
        imagem = imagem.scaled(kMaiorLadoTela, kMaiorLadoTela, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The formats the window's pixmaps use, so that taking the picture over is a plain copy.
    return imagem.convertToFormat(
        imagem.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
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

zn4::CancelToken Baixa_Imagem(
    QObject *context, const QString &url, std::function<void(const QImage &)> aplica)
{
    // A download stopped by its token calls nothing: a newer picture took its place.
    auto tarefa = std::make_shared<zn4::CancelToken>();
    *tarefa = zn4::runTask(
        context, [url]() { return Prepara_Imagem_Tela(Download_Imagem_Url(url, kMaiorLadoTela)); },
        [aplica = std::move(aplica), tarefa](const zn4::TaskResult<QImage> &r) {
            if (aplica && !tarefa->cancelled())
                aplica(r.ok ? r.value : QImage());
        });
    return *tarefa;
}

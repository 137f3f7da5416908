/*
 * Encodes images into bytes in memory through a QBuffer, and builds solid one-colour PNGs from
 * them for tests.
 */
#include "Imagens.h"

#include <QBuffer>

QByteArray imagemCodificada(const QImage &img, const char *formato, int qualidade)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato, qualidade);
    return bytes;
}

QByteArray pngDe(const QColor &cor, QSize tamanho)
{
    QImage img(tamanho, QImage::Format_RGB32);
    img.fill(cor);
    return imagemCodificada(img);
}

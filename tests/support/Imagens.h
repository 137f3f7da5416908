#pragma once
// Pictures the scripted image store serves.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// `img` encoded as `formato` ("PNG", "JPG"...) at `qualidade` (-1: the format's default).
QByteArray imagemCodificada(const QImage &img, const char *formato = "PNG", int qualidade = -1);

// A solid PNG of one colour.
QByteArray pngDe(const QColor &cor, QSize tamanho = QSize(40, 30));

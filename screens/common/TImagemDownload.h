#pragma once
// Picture downloads from the image store: product photos and advertisement pictures.
//
//   Download_Imagem_Url(url, maiorLado) worker thread: bytes through FDM->DownloadBytes, decoded
//                                       into a QImage (at most `maiorLado` pixels a side when
//                                       given); every failure gives a null image.
//   Url_Foto_Produto(barras)            <image base>JPG/<barras>.jpg     (read on the UI thread)
//   Url_Propaganda(nome)                <image base>ZN4_PROPAGANDA_REZOVA/<nome>.png
//   Prepara_Imagem_Tela(imagem)         worker thread: bounded to what a window can show and in
//                                       the pixmaps' own format.
//   Baixa_Imagem(context, url, aplica)  runs the download and its preparation on a worker and
//                                       calls `aplica(image)`
//                                       on the UI thread, only while `context` is alive. The
//                                       image is null when the picture could not be fetched or
//                                       read; the caller then shows its no-photo picture. The
//                                       token it returns stops the download (a newer picture
//                                       replaces it) and `aplica` is then not called; the end
//                                       of `context` stops it too.

#include "CancelToken.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

// Fetches `url` into a picture, read at most `maiorLado` pixels on its longer side when
// `maiorLado` > 0. Never throws: no connection, an error status, bytes that are no picture
// all give a null image. Safe on any thread (no QPixmap, no widget).
QImage Download_Imagem_Url(const QString &url, int maiorLado = 0);
// A downloaded picture made ready for a window: scaled down to at most 1400 pixels a side and
// converted to the format pixmaps use, so the UI thread only copies it. Safe on any thread.
QImage Prepara_Imagem_Tela(QImage imagem);

QString Url_Foto_Produto(const QString &barras);
QString Url_Propaganda(const QString &nome);

zn4::CancelToken Baixa_Imagem(
    QObject *context, const QString &url, std::function<void(const QImage &)> aplica);

// Draws the pictures of the image store: a flat product picture (catalogue colour, a simple
// icon for the kind of product and its name) and the advertisement posters. Needs a
// QGuiApplication (fonts); drawing is serialised, so any thread may call these.
#pragma once

#include "Model.h"

#include <QByteArray>

namespace zn4dev {

QByteArray drawProductPhoto(const Product &product, int size); // JPEG
QByteArray drawAdvert(const Advert &advert); // PNG, 600 x 900

} // namespace zn4dev

#pragma once

// Pictures of the catalogue pages, rendered from the compiled-in SVGs at the screen's
// pixel ratio. Each picture is rendered once per size and pixel ratio and shared.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace zn4::catalog {

// Renders ":/assets/catalogo/<name>.svg" (or the resource path `name` when it starts with
// ":") at `size` (device-independent pixels).
QPixmap picture(const QString &name, QSize size);

QPixmap chevron(); // the item's arrow, 30 x 30
QPixmap semFoto(); // the no-photo picture, 70 x 70
QPixmap semFotoLarge(); // the no-photo picture as the detail window shows it

} // namespace zn4::catalog

#include "TCatalogPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace zn4::catalog {

QPixmap picture(const QString &name, QSize size)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString path
        = name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":/assets/catalogo/%1.svg").arg(name);
    // The three catalogue pages show the same pictures, and some carry text that is costly to
    // shape: each picture is rendered once per size and pixel ratio and the pixmap shared
    // (Qt's pixmap cache is process-wide and used on the UI thread only; elsewhere it
    // finds nothing and keeps nothing, so the picture is simply rendered).
    const QString key
        = QStringLiteral("zn4-catalogo|%1|%2x%3|%4").arg(path).arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap(size * dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(path);
    if (svg.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
    }
    pm.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap chevron()
{
    return picture(QStringLiteral("ok"), QSize(30, 30));
}

QPixmap semFoto()
{
    return picture(QStringLiteral(":/assets/common/sem_foto.svg"), QSize(70, 70));
}

QPixmap semFotoLarge()
{
    return picture(QStringLiteral(":/assets/common/sem_foto.svg"), QSize(170, 170));
}

} // namespace zn4::catalog

#include "TCatalogPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace zn4::catalog {

QPixmap picture(const QString &name, QSize size)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":/assets/catalogo/%1.svg").arg(name));
    if (svg.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
    }
    pm.setDevicePixelRatio(dpr);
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

/*
 * Shows either a pixmap or an SVG renderer, never both: each loader clears the old content first.
 * Painting scales the source's natural size to fit the widget, keeping the aspect ratio, and
 * centres it. A static SVG is drawn once into a pixmap at device pixels and reused until the
 * fitted size or the pixel ratio changes; clear drops that pixmap too.
 */
#include "TImage.h"

#include <QPainter>
#include <QSvgRenderer>

TImage::TImage(QWidget *parent)
    : TShape(parent)
{
}

TImage::~TImage() = default;

bool TImage::setSource(const QString &path)
{
    clear();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto *r = new QSvgRenderer(path, this);
        // An invalid renderer is deleted, so m_svg stays null and the image stays empty.
        if (!r->isValid()) {
            delete r;
            return false;
        }
        m_svg = r;
    } else {
        QPixmap pm(path);
        if (pm.isNull())
            return false;
        m_pixmap = pm;
    }
    update();
    return true;
}

bool TImage::loadSvg(const QByteArray &svg)
{
    clear();
    auto *r = new QSvgRenderer(svg, this);
    if (!r->isValid()) {
        delete r;
        return false;
    }
    m_svg = r;
    update();
    return true;
}

void TImage::setPixmap(const QPixmap &pm)
{
    clear();
    m_pixmap = pm;
    update();
}

bool TImage::isEmpty() const
{
    return !m_svg && m_pixmap.isNull();
}

void TImage::clear()
{
    delete m_svg;
    m_svg = nullptr;
    m_pixmap = QPixmap();
    m_renderizado = QPixmap();
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    const qreal op = paintOpacity();
    if (op <= 0 || isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(op);
    QSizeF src = m_svg ? QSizeF(m_svg->defaultSize()) : QSizeF(m_pixmap.deviceIndependentSize());
    // A source with no natural size fills the whole widget.
    if (src.isEmpty())
        src = QSizeF(size());
    const QSizeF fit = src.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A 200x100 source in a 300x300 widget fits as 300x150, placed at y = 75.
    const QRectF target(QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
    // An animated SVG is rendered straight onto the widget at each paint instead of into the kept
    // pixmap.
    if (m_svg && m_svg->animated()) {
        m_svg->render(&p, target);
    } else if (m_svg) {
        const qreal dpr = devicePixelRatioF();
        // A 300x150 fit at pixel ratio 2 gives a 600x300 pixmap.
        const QSize pixels = (fit * dpr).toSize();
        if (m_renderizado.size() != pixels || m_renderizado.devicePixelRatio() != dpr) {
            m_renderizado = QPixmap(pixels);
            m_renderizado.setDevicePixelRatio(dpr);
            m_renderizado.fill(Qt::transparent);
            QPainter r(&m_renderizado);
            r.setRenderHint(QPainter::Antialiasing);
            m_svg->render(&r, QRectF(QPointF(0, 0), fit));
        }
        p.drawPixmap(target, m_renderizado, QRectF(m_renderizado.rect()));
    } else {
        p.drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
    }
}

/*
 * Turns a QLabel into a tap target. A left press sets a down flag, and the matching release emits
 * released, then clicked if the pointer is still inside; a focused label also emits clicked for
 * Space or Enter. Painting falls back to QLabel's own when no picture, fill, text colour or fading
 * is set. Otherwise the label draws its fill, text, focus ring and SVG itself, tinting the picture
 * through an offscreen image. A free helper renders an SVG into a pixmap for a given screen scale.
 */
#include "TClickLabel.h"

#include "TKeyboardNavigation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

TClickLabel::TClickLabel(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

TClickLabel::TClickLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

TClickLabel::~TClickLabel() = default;

void TClickLabel::setSvg(const QString &svgPath)
{
    // The renderer is created on first use with the label as parent, and later calls reuse it.
    if (!m_svg)
        m_svg = new QSvgRenderer(this);
    m_svg->load(svgPath);
    update();
}

void TClickLabel::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void TClickLabel::setFill(const QColor &fill, qreal radius)
{
    m_fill = fill;
    m_radius = radius;
    update();
}

void TClickLabel::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void TClickLabel::setOpacity(qreal opacity)
{
    // Clamped so that, for example, 1.3 is stored as 1.0 and still allows the plain QLabel
    // painting path.
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_down = true;
        emit pressed();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // released and clicked follow only a left press on this label, and clicked also needs the
    // release point inside the label, so dragging out before releasing cancels the click.
    if (event->button() == Qt::LeftButton && m_down) {
        m_down = false;
        emit released();
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TClickLabel::keyPressEvent(QKeyEvent *event)
{
    // A focused tap target answers Space and Enter like a button.
    if (focusPolicy() != Qt::NoFocus
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        emit clicked();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TClickLabel::paintEvent(QPaintEvent *event)
{
    // With none of the custom settings, QLabel paints as usual and only the keyboard focus ring is
    // drawn over it.
    if (!m_svg && !m_fill.isValid() && !m_textColor.isValid() && m_opacity >= 1.0) {
        QLabel::paintEvent(event);
        QPainter ring(this);
        TKeyboardNavigation::paintRing(ring, this, QRectF(rect()), m_radius);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    if (m_fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    if (!text().isEmpty()) {
        // An unset text colour falls back to the palette's foreground colour.
        p.setPen(m_textColor.isValid() ? m_textColor : palette().color(foregroundRole()));
        p.setFont(font());
        int flags = int(alignment());
        if (wordWrap())
            flags |= Qt::TextWordWrap;
        p.drawText(contentsRect(), flags, text());
    }
    TKeyboardNavigation::paintRing(p, this, QRectF(rect()), m_radius);
    if (!m_svg)
        return;
    const QSize box = contentsRect().size();
    QSizeF svgSize = m_svg->defaultSize();
    // An SVG with no default size takes the whole contents box before scaling.
    if (svgSize.isEmpty())
        svgSize = QSizeF(box);
    svgSize.scale(QSizeF(box), Qt::KeepAspectRatio);
    // Centres the scaled picture: a 100x60 box with a square SVG gives 60x60 placed 20 pixels in
    // from the left.
    const QRectF target(contentsRect().x() + (box.width() - svgSize.width()) / 2.0,
        contentsRect().y() + (box.height() - svgSize.height()) / 2.0, svgSize.width(), svgSize.height());
    if (!m_tint.isValid()) {
        m_svg->render(&p, target);
        return;
    }
    // The tint is applied in an image at device pixels: the SVG is drawn first, then SourceIn
    // paints the tint only where the picture has alpha, keeping its shape and antialiased edges.
    const qreal dpr = devicePixelRatioF();
    QImage img((target.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        m_svg->render(&ip);
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), m_tint);
    }
    // With the ratio set, drawImage places the image at its logical size, matching target.
    img.setDevicePixelRatio(dpr);
    p.drawImage(target.topLeft(), img);
}

QPixmap zn4SvgPixmap(const QString &svgPath, const QSize &size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(svgPath);
    // The pixmap holds size times the scale in device pixels while the renderer draws in logical
    // units, so 24x24 at 2.0 is a 48x48 pixmap filled by a 24x24 drawing.
    QPixmap pm(size * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

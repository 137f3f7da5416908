/*
 * Draws one rectangle, either over the whole widget or as a free shape of its own size, offset and
 * rotation about the widget's centre. Each setter stores its value and asks for a repaint.
 * paintEvent works the drawn rectangle, brush, pen and corner radius out of those values, painting
 * at the opacity that TShape combines from this widget and its ancestors. It then paints the
 * keyboard focus ring over the widget.
 */
#include "TRectangle.h"

#include <QPainter>

TRectangle::TRectangle(QWidget *parent)
    : TShape(parent)
{
}

void TRectangle::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void TRectangle::setStroke(const QColor &c, qreal width)
{
    m_stroke = c;
    m_strokeWidth = width;
    update();
}

void TRectangle::setRadius(qreal r)
{
    m_radius = r;
    update();
}

void TRectangle::setShapeWidth(qreal w)
{
    m_shapeW = w;
    update();
}

void TRectangle::setShapeHeight(qreal h)
{
    m_shapeH = h;
    update();
}

void TRectangle::setShapeOffset(QPointF o)
{
    m_offset = o;
    update();
}

void TRectangle::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

void TRectangle::paintEvent(QPaintEvent *)
{
    const qreal op = paintOpacity();
    // A negative shape size, as by default (-1), falls back to the widget's own width or height.
    const qreal w = m_shapeW < 0 ? width() : m_shapeW;
    const qreal h = m_shapeH < 0 ? height() : m_shapeH;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (op > 0 && w > 0 && h > 0) {
        p.setOpacity(op);
        p.save();
        p.translate(QPointF(width() / 2.0, height() / 2.0) + m_offset);
        p.rotate(m_rotation);
        // The pen is centred on the rectangle's edge, so the rectangle shrinks by half the stroke
        // on each side to keep the border inside w × h. For example, w = 100 with a stroke of 4
        // gives x = -48 and a width of 96.
        const qreal inset = m_strokeWidth > 0 ? m_strokeWidth / 2 : 0;
        const QRectF r(-w / 2 + inset, -h / 2 + inset, w - 2 * inset, h - 2 * inset);
        // A fully transparent fill draws no brush at all.
        p.setBrush(m_fill.alpha() ? QBrush(m_fill) : QBrush(Qt::NoBrush));
        if (m_strokeWidth > 0 && m_stroke.isValid())
            p.setPen(QPen(m_stroke, m_strokeWidth));
        else
            p.setPen(Qt::NoPen);
        // Clamped to half the shorter side: a 96 × 20 rectangle with a radius of 30 is drawn with
        // 10.
        const qreal rad = qMin(m_radius, qMin(r.width(), r.height()) / 2);
        if (rad > 0)
            p.drawRoundedRect(r, rad, rad);
        else
            p.drawRect(r);
        p.restore();
    }
    // The opacity was set before save(), so restore() leaves it in place; the focus ring is
    // painted at full opacity.
    p.setOpacity(1.0);
    paintFocus(p, QRectF(rect()), m_radius);
}

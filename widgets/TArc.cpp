/*
 * Stores the arc's angles, colour and stroke width, with each setter scheduling a repaint, and
 * paints the arc centred in the largest square that fits the widget. Only the sweep setter skips a
 * value equal to the current one and emits endAngleChanged.
 */
#include "TArc.h"

#include <QPainter>

TArc::TArc(QWidget *parent)
    : TShape(parent)
{
}

void TArc::setStartAngle(qreal a)
{
    m_start = a;
    update();
}

void TArc::setEndAngle(qreal sweep)
{
    if (sweep == m_sweep)
        return;
    m_sweep = sweep;
    update();
    emit endAngleChanged(sweep);
}

void TArc::setRotationAngle(qreal a)
{
    m_rotation = a;
    update();
}

void TArc::setStrokeColor(const QColor &c)
{
    m_stroke = c;
    update();
}

void TArc::setStrokeWidth(qreal w)
{
    m_strokeWidth = w;
    update();
}

void TArc::paintEvent(QPaintEvent *)
{
    const qreal op = paintOpacity();
    if (op <= 0 || m_sweep == 0 || m_strokeWidth <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(op);
    // The pen is centred on the path, so the square is shrunk by one stroke width to keep the
    // outer half of the stroke inside; for example, a 40x30 widget with width 4 gives a 26-pixel
    // square.
    const qreal side = qMin(width(), height()) - m_strokeWidth;
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_rotation);
    QPen pen(m_stroke, m_strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF r(-side / 2, -side / 2, side, side);
    // A sweep of 360 degrees or more, either way, is drawn as a full ellipse instead of an arc.
    if (qAbs(m_sweep) >= 360) {
        p.drawEllipse(r);
        return;
    }
    // QPainter counts angles counter-clockwise in 1/16 degree.
    p.drawArc(r, qRound(-m_start * 16), qRound(-m_sweep * 16));
}

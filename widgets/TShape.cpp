/*
 * Gives the painted primitives their common behaviour. Own opacity is clamped and stored, and at
 * paint time it is multiplied with the "opacity" property of each ancestor up to the window.
 * Fill-parent mode watches the parent's resizes through an event filter. Left-button press and
 * release turn into pressed, released and clicked signals, and Return, Enter or Space give clicked
 * when the shape takes focus. Focus changes repaint the shape so that subclasses can draw the ring
 * through paintFocus.
 */
#include "TShape.h"

#include "TKeyboardNavigation.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget *parent)
    : QWidget(parent)
{
}

void TShape::setOpacity(qreal o)
{
    // Clamping comes before the comparison, so setOpacity(1.5) on an opaque shape returns without
    // a signal.
    o = qBound<qreal>(0.0, o, 1.0);
    if (o == m_opacity)
        return;
    m_opacity = o;
    update(); // children are repainted with the region
    emit opacityChanged(o);
}

qreal TShape::effectiveOpacity(const QWidget *w)
{
    qreal o = 1.0;
    // A 0.5 layer holding a 0.8 shape paints it at 0.4. Widgets whose "opacity" property is not
    // valid count as 1.
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property("opacity");
        if (v.isValid())
            o *= v.toReal();
        // Stops at the window, so a parent window's opacity is not multiplied in.
        if (w->isWindow())
            break;
    }
    return o;
}

qreal TShape::paintOpacity() const
{
    return effectiveOpacity(this);
}

void TShape::setFillParent(bool on)
{
    if (on == m_fillParent)
        return;
    m_fillParent = on;
    // Without a parent only the flag changes, and no filter is installed.
    if (QWidget *p = parentWidget()) {
        if (on) {
            p->installEventFilter(this);
            // The filter sees only later resizes, so the shape takes the parent's current size at
            // once.
            setGeometry(p->rect());
        } else {
            p->removeEventFilter(this);
        }
    }
}

bool TShape::eventFilter(QObject *watched, QEvent *event)
{
    if (m_fillParent && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Returns what QWidget::eventFilter returns, so watching the parent does not itself consume
    // its resize.
    return QWidget::eventFilter(watched, event);
}

void TShape::setHitTest(bool on)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

bool TShape::hitTest() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::setKeyboardActivation(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void TShape::mousePressEvent(QMouseEvent *e)
{
    // A shape that takes clicks keeps them: nothing below it sees them.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed();
}

void TShape::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // A release without a left press on this shape is ignored.
    if (e->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    // released is always emitted after a press; clicked follows only if the pointer is still
    // inside the shape.
    const bool inside = rect().contains(e->position().toPoint());
    emit released();
    if (inside)
        emit clicked();
}

void TShape::keyPressEvent(QKeyEvent *e)
{
    // Auto-repeat is excluded, so holding the key gives one click.
    if (focusPolicy() != Qt::NoFocus && !e->isAutoRepeat()
        && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TShape::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Repaints so that the focus ring drawn by paintFocus appears or disappears.
    update();
}

void TShape::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TShape::paintFocus(QPainter &p, const QRectF &rect, qreal radius) const
{
    TKeyboardNavigation::paintRing(p, this, rect, radius);
}

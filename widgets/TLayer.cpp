/*
 * Keeps a layer that fills its parent clickable only where its visible children lie. updateMask()
 * unites the geometry of the children that are shown and take mouse input, clips that to the layer
 * and sets it as the mask. When the union is empty, the whole layer lets the mouse through.
 * event() puts an event filter on each widget child as it is added, so the child's moves, resizes
 * and show or hide events run updateMask() again.
 */
#include "TLayer.h"

#include <QChildEvent>
#include <QEvent>

TLayer::TLayer(QWidget *parent)
    : TShape(parent)
{
    setFillParent(true);
    // Computed at construction, so a layer without children starts out letting the mouse through.
    updateMask();
}

void TLayer::watch(QObject *child)
{
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool TLayer::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(e)->child());
        updateMask();
        break;
    case QEvent::ChildRemoved:
    case QEvent::Resize:
        updateMask();
        break;
    default:
        break;
    }
    return TShape::event(e);
}

bool TLayer::eventFilter(QObject *watched, QEvent *event)
{
    // The parent's own events are skipped; the layer's resize reaches updateMask() through
    // event().
    if (watched != parentWidget()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            updateMask();
            break;
        default:
            break;
        }
    }
    return TShape::eventFilter(watched, event);
}

void TLayer::updateMask()
{
    // m_updating guards against a nested call while the mask and attribute are being set.
    if (m_updating)
        return;
    m_updating = true;
    QRegion r;
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Windows, hidden children and children that let the mouse through add nothing to the
        // clickable region.
        if (!w || w->isWindow() || w->isHidden() || w->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        r += w->geometry();
    }
    r &= rect();
    // An empty region is applied again even when unchanged, so the layer stays mouse-transparent.
    if (r != m_region || r.isEmpty()) {
        m_region = r;
        if (r.isEmpty()) {
            // An empty mask means "no mask" to Qt: with nothing to click the
            // whole layer lets mouse events through instead.
            clearMask();
            setAttribute(Qt::WA_TransparentForMouseEvents, true);
        } else {
            setAttribute(Qt::WA_TransparentForMouseEvents, false);
            setMask(r);
        }
    }
    m_updating = false;
}

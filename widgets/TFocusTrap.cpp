/*
 * Keeps every live trap in one shared list, so overlays that open one another can pass on the
 * control to return the keyboard to. capture remembers the focused control of the overlay's window
 * and moves the focus to the overlay; restore, run when the overlay closes, puts it back. The
 * event filter, installed by watch on each control, cycles Tab and Backtab through the visible
 * focusable items and turns Escape into the cancel callback.
 */
#include "TFocusTrap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Every trap alive, so that one can find the overlay that holds the keyboard.
QList<TFocusTrap *> &traps()
{
    static QList<TFocusTrap *> all;
    return all;
}

} // namespace

TFocusTrap::TFocusTrap(Items items, std::function<void()> onEscape, QObject *parent)
    : QObject(parent)
    , m_items(std::move(items))
    , m_onEscape(std::move(onEscape))
{
    traps().append(this);
}

TFocusTrap::~TFocusTrap()
{
    traps().removeOne(this);
}

bool TFocusTrap::holds(const QWidget *w) const
{
    return w && m_items && m_items().contains(const_cast<QWidget *>(w));
}

void TFocusTrap::watch(QWidget *w)
{
    if (w)
        w->installEventFilter(this);
}

void TFocusTrap::capture(QWidget *first)
{
    QWidget *f = QApplication::focusWidget();
    // Only a focus outside this overlay, in first's window, is remembered; if another trap holds
    // it, that trap's remembered control is taken over and cleared there, so only the last overlay
    // to close restores it.
    if (f && !holds(f) && first && f->window() == first->window()) {
        m_previous = f;
        for (TFocusTrap *t : std::as_const(traps()))
            if (t != this && t->holds(f)) {
                m_previous = t->m_previous;
                t->m_previous = nullptr;
                break;
            }
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void TFocusTrap::restore()
{
    QWidget *p = m_previous;
    // Cleared first, so a second restore does nothing.
    m_previous = nullptr;
    if (!p || !p->isVisible() || !p->isEnabled())
        return;
    QWidget *f = QApplication::focusWidget();
    // The focus already sits on another visible control of that window that this overlay does not
    // hold: it stays there.
    if (f && f->window() == p->window() && f->isVisible() && !holds(f))
        return;
    p->setFocus(Qt::OtherFocusReason);
}

bool TFocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    const int key = ke->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QList<QWidget *> items = m_items ? m_items() : QList<QWidget *>();
        items.removeIf([](QWidget *w) { return !w || !w->isVisible() || w->focusPolicy() == Qt::NoFocus; });
        if (!items.isEmpty()) {
            const bool back = key == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
            qsizetype i = items.indexOf(qobject_cast<QWidget *>(watched));
            // With three items and the watched control at 0, Backtab gives (0 + 2) % 3 = 2, the
            // last item; a watched control missing from the list starts at item 0.
            i = i < 0 ? 0 : (i + (back ? items.size() - 1 : 1)) % items.size();
            items.at(i)->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        // Tab is swallowed even when no item can take the focus, so it never leaves the overlay.
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_onEscape)
            m_onEscape();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

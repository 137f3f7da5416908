#include "TKeyboardNavigation.h"

#include "Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>

namespace {

const char *const kRing = "focusRing";

QPointer<TKeyboardNavigation> &theInstance()
{
    static QPointer<TKeyboardNavigation> p;
    return p;
}

// Controls that show their focus by themselves (a caret, a current item): no ring.
bool showsOwnFocus(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractItemView *>(w))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->isEditable();
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TKeyboardNavigation::TKeyboardNavigation(QObject *parent)
    : QObject(parent)
{
}

void TKeyboardNavigation::install()
{
    if (theInstance() || !qApp)
        return;
    auto *nav = new TKeyboardNavigation(qApp);
    qApp->installEventFilter(nav);
    theInstance() = nav;
}

bool TKeyboardNavigation::installed()
{
    return !theInstance().isNull();
}

bool TKeyboardNavigation::ringShown(const QWidget *w)
{
    return w && w->hasFocus() && w->property(kRing).toBool();
}

void TKeyboardNavigation::paintRing(QPainter &p, const QWidget *w, const QRectF &rect, qreal radius)
{
    if (!ringShown(w))
        return;
    p.save();
    p.setOpacity(1.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(Theme::FocusRing), Theme::FocusRingWidth));
    p.setBrush(Qt::NoBrush);
    const qreal inset = Theme::FocusRingWidth / 2.0 + 0.5;
    p.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    p.restore();
}

void TKeyboardNavigation::placeBefore(QWidget *w, QWidget *next)
{
    if (!w || !next || w == next)
        return;
    QWidget *prev = next->previousInFocusChain();
    if (prev == w)
        return;
    QWidget::setTabOrder(prev, w);
    QWidget::setTabOrder(w, next);
}

void TKeyboardNavigation::placeFirst(QWidget *w, QWidget *scope)
{
    if (!w || !scope)
        return;
    for (QWidget *n = scope->nextInFocusChain(); n && n != scope; n = n->nextInFocusChain()) {
        if (!scope->isAncestorOf(n))
            break;
        if (n != w && (n->focusPolicy() & Qt::TabFocus)) {
            placeBefore(w, n);
            return;
        }
    }
}

void TKeyboardNavigation::setRing(QWidget *w, bool on)
{
    if (!w || w->property(kRing).toBool() == on)
        return;
    w->setProperty(kRing, on);
    // Style sheets read the property when the control is polished.
    if (w->style()->inherits("QStyleSheetStyle")) {
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    w->update();
}

void TKeyboardNavigation::focusIn(QWidget *w, int reason)
{
    if (showsOwnFocus(w))
        return;
    bool ring = false;
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        ring = true;
        break;
    case Qt::MouseFocusReason:
        ring = false;
        break;
    default:
        // Put there by the program (a dialog opening, a window coming back): a ring only
        // when the user is working with the keyboard.
        ring = m_keyboard;
        break;
    }
    setRing(w, ring);
}

bool TKeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        m_keyboard = true;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (!isEnterKey(ke->key())
            || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            break;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            break;
        // At once, not animated: whatever the click opens must be up before the next key.
        if (!ke->isAutoRepeat())
            button->click();
        ke->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        m_keyboard = false;
        setRing(QApplication::focusWidget(), false);
        // The style's own focus cue (a dotted frame) follows the same rule as the ring.
        if (watched->isWidgetType())
            static_cast<QWidget *>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType())
            focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::FocusOut:
        if (watched->isWidgetType())
            setRing(static_cast<QWidget *>(watched), false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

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
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

namespace {

const char *const kRing = "focusRing";
const char *const kRingRadius = "ringRadius";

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
    p.setBrush(Qt::NoBrush);
    // The dark ring along the edge, a light line inside it: it shows on a light control and
    // on a dark one alike.
    const qreal t = Theme::FocusRingWidth;
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2);
    // Mitred: a square control's ring keeps its corners.
    p.setPen(QPen(QColor::fromRgba(Theme::FocusRing), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRoundedRect(
        rect.adjusted(t / 2, t / 2, -t / 2, -t / 2), qMax(0.0, r - t / 2), qMax(0.0, r - t / 2));
    p.setPen(QPen(QColor::fromRgba(Theme::FocusRingInner), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const qreal in = t + 0.5;
    p.drawRoundedRect(rect.adjusted(in, in, -in, -in), qMax(0.0, r - in), qMax(0.0, r - in));
    p.restore();
}

void TKeyboardNavigation::setRingRadius(QWidget *button, qreal radius)
{
    if (button)
        button->setProperty(kRingRadius, radius);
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
    // Qt passes the focus on with the Tab reason when the focused control hides: after a
    // click that is no keyboard use, so the reason alone does not decide.
    setRing(w, m_keyboard && reason != Qt::MouseFocusReason && w->focusPolicy() != Qt::NoFocus);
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
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType())
            focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::FocusOut:
        if (watched->isWidgetType())
            setRing(static_cast<QWidget *>(watched), false);
        break;
    case QEvent::Paint: {
        // The ring is the only focus cue: the style draws its own frame (square, whatever
        // the control's shape) only in a window marked as changing focus by keyboard.
        if (watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (window->testAttribute(Qt::WA_KeyboardFocusChange))
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        }
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (m_painting || !button || !ringShown(button))
            break;
        // The button paints itself first, then the ring goes over it, within the same paint.
        m_painting = true;
        QCoreApplication::sendEvent(button, event);
        m_painting = false;
        const QVariant radius = button->property(kRingRadius);
        const qreal byDefault
            = qobject_cast<QPushButton *>(button) ? Theme::ButtonRadius : Theme::FocusRingRadius;
        QPainter p(button);
        paintRing(p, button, QRectF(button->rect()), radius.isValid() ? radius.toReal() : byDefault);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

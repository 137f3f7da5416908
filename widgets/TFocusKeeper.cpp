#include "TFocusKeeper.h"

#include "TLoading.h"
#include "TSlideStack.h"
#include "Theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isTextInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Lists and scroll bars keep what the mouse gives them (a list is scrolled with the keys).
bool keepsMouseFocus(const QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QScrollBar *>(w))
            return true;
    return false;
}

bool isDigitKey(const QKeyEvent *ke)
{
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = ke->text();
    return t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9');
}

bool isEnterKey(const QKeyEvent *ke)
{
    return ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
}

bool isModifierKey(const QKeyEvent *ke)
{
    switch (ke->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

// The shortest barcode (EAN-8): fewer digits at scanner pace are not taken for a scan.
constexpr int kScanMinDigits = 8;

} // namespace

TFocusKeeper::TFocusKeeper(QWidget *window, TSlideStack *pages)
    : QObject(window)
    , m_window(window)
    , m_pages(pages)
{
    qApp->installEventFilter(this);
    // A page brought up by any means gives its field the keyboard.
    if (pages)
        connect(pages, &TSlideStack::currentChanged, this, &TFocusKeeper::returnHomeLater);
}

void TFocusKeeper::setHome(int index, QLineEdit *field)
{
    m_homes.insert(index, field);
}

void TFocusKeeper::addRegion(QWidget *region)
{
    m_regions.append(region);
}

void TFocusKeeper::setScanField(QLineEdit *field, std::function<void()> bringUp)
{
    m_scanHome = field;
    m_bringUpScanHome = std::move(bringUp);
}

void TFocusKeeper::addScanCloser(std::function<bool()> close)
{
    m_closers.append(std::move(close));
}

QLineEdit *TFocusKeeper::home() const
{
    return m_pages ? m_homes.value(m_pages->currentIndex()).data() : nullptr;
}

bool TFocusKeeper::inWindow(const QWidget *w) const
{
    return w && m_window && w->window() == m_window;
}

bool TFocusKeeper::ordinary(const QWidget *w) const
{
    if (!w || !m_window)
        return false;
    if (w == m_window)
        return true;
    if (m_pages && m_pages->isAncestorOf(w))
        return true;
    for (const QPointer<QWidget> &r : m_regions)
        if (r && (r == w || r->isAncestorOf(w)))
            return true;
    return false;
}

bool TFocusKeeper::isHomeField(const QWidget *w) const
{
    for (const QPointer<QLineEdit> &f : m_homes)
        if (f && f == w)
            return true;
    return false;
}

bool TFocusKeeper::loadingHere() const
{
    return TLoading::isShown() && m_window && TLoading::host() == m_window;
}

bool TFocusKeeper::scanOpen() const
{
    return m_scanField && m_lastDigit.isValid() && m_lastDigit.elapsed() < Theme::ScanKeyGap;
}

void TFocusKeeper::selectAll(QLineEdit *field)
{
    if (!field)
        return;
    // Its Enter selects the text once the scan is whole.
    if (scanOpen() && m_scanField == field)
        return;
    field->selectAll();
    m_caretClicked = nullptr;
}

void TFocusKeeper::returnHome()
{
    if (!m_window || loadingHere())
        return;
    QWidget *focus = m_window->focusWidget();
    // A dialog, menu or chooser over the window holds the keyboard while it is up.
    if (focus && focus != m_window && focus->isVisible() && !ordinary(focus))
        return;
    QLineEdit *field = home();
    if (!field || !field->isVisible() || !field->isEnabled() || focus == field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    selectAll(field);
}

void TFocusKeeper::returnHomeLater()
{
    QTimer::singleShot(0, this, &TFocusKeeper::returnHome);
}

void TFocusKeeper::deliver(QLineEdit *field, QKeyEvent *ke)
{
    // A whole scan typed where a click left the caret, in the middle or at the end of the
    // old code: the scan is the code. Fewer digits, or digits typed at a person's pace, are
    // an edit of the code and stay as typed.
    // Only after a click: without one the text was selected (the scan replaced it as typed),
    // and a scan whose first digits came late (a loaded machine) keeps them.
    if (isEnterKey(ke) && scanOpen() && m_scanField == field && m_caretClicked == field
        && m_scanDigits.size() >= kScanMinDigits && field->text() != m_scanDigits)
        field->setText(m_scanDigits);
    QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
    const QPointer<QLineEdit> alvo = field;
    m_forwarding = true;
    QCoreApplication::sendEvent(field, &copy);
    m_forwarding = false;
    if (isEnterKey(ke)) {
        // The scan is whole: the next one replaces it.
        m_scanField = nullptr;
        m_caretClicked = nullptr;
        m_lastDigit.invalidate();
        if (alvo)
            alvo->selectAll();
    }
}

void TFocusKeeper::noteDigit(QLineEdit *field, QKeyEvent *ke)
{
    if (!scanOpen() || m_scanField != field)
        m_scanDigits.clear();
    m_scanDigits += ke->text();
    m_scanField = field;
    m_lastDigit.restart();
}

void TFocusKeeper::deliverDigit(QLineEdit *field, QKeyEvent *ke)
{
    if (!scanOpen() || m_scanField != field)
        field->selectAll();
    noteDigit(field, ke);
    deliver(field, ke);
}

bool TFocusKeeper::toScanField(QKeyEvent *ke)
{
    // The rest of a scan whose first digit went to another window's field follows it there.
    QLineEdit *field = scanOpen() && m_scanField && !inWindow(m_scanField) ? m_scanField.data() : home();
    if (!field && m_scanHome) {
        if (m_bringUpScanHome)
            m_bringUpScanHome();
        field = m_scanHome;
    }
    if (!field || !field->isEnabled())
        return false;
    field->setFocus(Qt::OtherFocusReason);
    deliverDigit(field, ke);
    return true;
}

bool TFocusKeeper::closeForScan()
{
    bool closed = false;
    for (const auto &close : std::as_const(m_closers))
        if (close && close())
            closed = true;
    return closed;
}

bool TFocusKeeper::reroute(QWidget *now, QKeyEvent *ke)
{
    if (isHomeField(now)) {
        deliverDigit(static_cast<QLineEdit *>(now), ke);
        return true;
    }
    if (!now || (ordinary(now) && !isTextInput(now)))
        return toScanField(ke);
    return false;
}

bool TFocusKeeper::keyPress(QWidget *receiver, QKeyEvent *ke)
{
    // Only the first delivery, to the control with the focus (or to the window when
    // nothing has it): not the same key passed on to the parents.
    QWidget *focus = m_window->focusWidget();
    if (receiver != focus && !(receiver == m_window && !focus))
        return false;

    const bool digit = isDigitKey(ke);
    const bool enter = isEnterKey(ke);
    m_userTab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;

    // A scan starts: what it closes goes first. A notice that held the keys has given them
    // back by now, so the digit goes where they went.
    if (digit && !scanOpen() && closeForScan()) {
        QWidget *now = m_window->focusWidget();
        if (now != receiver)
            return reroute(now, ke);
    }

    if (isHomeField(receiver)) {
        auto *field = static_cast<QLineEdit *>(receiver);
        if (digit) {
            noteDigit(field, ke);
            return false;
        }
        if (enter) {
            deliver(field, ke);
            return true;
        }
        // Any other key (a correction, a move of the caret) ends what looked like a scan.
        if (!isModifierKey(ke))
            m_scanField = nullptr;
        return false;
    }

    // The overlay takes no keys, but a scan typed meanwhile goes to the field, whose own
    // rule then decides (a lookup that runs drops the second request). A scan field of
    // another window is brought up as from any control (below).
    QLineEdit *field = home() ? home() : m_scanHome.data();
    if (loadingHere() && field && inWindow(field)) {
        if (digit) {
            deliverDigit(field, ke);
            return true;
        }
        if (enter && m_scanField == field) {
            deliver(field, ke);
            return true;
        }
        return false;
    }

    if (!ordinary(receiver) || isTextInput(receiver))
        return false;

    if (digit)
        return toScanField(ke);
    // The Enter that ends a scan whose digits went to a field that does not have the keys
    // (another window's, still coming to the front) goes there too, not to this control.
    if (enter && scanOpen() && m_scanField && m_scanField != receiver) {
        deliver(m_scanField, ke);
        return true;
    }
    // A button or page entry activated with Enter: the field takes the keys back once it
    // has done its work. Space clicks a button when it is released: see the release.
    if (enter && !ke->isAutoRepeat())
        returnHomeLater();
    return false;
}

bool TFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (m_forwarding || !m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!watched->isWidgetType())
            break;
        auto *w = static_cast<QWidget *>(watched);
        if (inWindow(w))
            return keyPress(w, static_cast<QKeyEvent *>(event));
        break;
    }
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() != Qt::Key_Space || ke->isAutoRepeat() || !watched->isWidgetType())
            break;
        auto *w = static_cast<QWidget *>(watched);
        if (inWindow(w) && w == m_window->focusWidget() && ordinary(w) && !isTextInput(w))
            returnHomeLater();
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched->isWidgetType() && inWindow(static_cast<QWidget *>(watched))) {
            auto *w = static_cast<QWidget *>(watched);
            m_userTab = false;
            m_scanField = nullptr;
            m_caretClicked = isHomeField(w) ? static_cast<QLineEdit *>(w) : nullptr;
        }
        break;
    case QEvent::MouseButtonRelease: {
        if (!watched->isWidgetType())
            break;
        auto *w = static_cast<QWidget *>(watched);
        // A click on the page (a button, a tab, the page itself): the keys go back to the
        // field once the click has done its work. A click into a text box or a list stays.
        if (inWindow(w) && ordinary(w) && !isTextInput(w) && !keepsMouseFocus(w))
            returnHomeLater();
        break;
    }
    case QEvent::FocusIn: {
        if (!watched->isWidgetType())
            break;
        auto *w = static_cast<QWidget *>(watched);
        if (!inWindow(w))
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool user = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason
            || ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && m_userTab);
        if (isHomeField(w)) {
            // Back in the field after a dialog, the overlay or another window: the next scan
            // replaces the text (the field lost its selection when it lost the focus).
            if (!user)
                selectAll(static_cast<QLineEdit *>(w));
        } else if (!user && ordinary(w) && !isTextInput(w) && !keepsMouseFocus(w)) {
            // Put on a control by the program (a dialog or menu that closed gave it back, a
            // control that was hidden passed it on): back to the field.
            returnHomeLater();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

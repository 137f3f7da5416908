#pragma once

#include <QObject>

class QPainter;
class QRectF;
class QWidget;

// The keyboard rules every window follows, installed once on the application:
// - Enter and Return activate the focused button as Space does (QPushButton, QToolButton,
//   check boxes: any QAbstractButton; our painted controls answer Enter themselves).
// - The focus ring shows only while the user works with the keyboard: the focus came by a
//   key (Tab, Backtab, a shortcut) or was put there by the program (a dialog, menu or window
//   that took it, a control that hid and passed it on) after a key. A mouse press hides it
//   until the next key. A control the user cannot reach (no focus policy: the loading
//   overlay's text, which only holds the keys) and a text box (its caret says enough) never
//   show it. The focused control then carries the dynamic property "focusRing" = true.
// - There is one ring, drawn by paintRing() to the control's shape: the painted controls
//   call it in their paint event, and it is drawn over every button (QAbstractButton) here,
//   with the corner radius set by setRingRadius().
class TKeyboardNavigation : public QObject
{
    Q_OBJECT
public:
    // Installs the rules on the running application; later calls do nothing.
    static void install();
    static bool installed();

    // True while w shows its focus ring.
    static bool ringShown(const QWidget *w);
    // Draws the ring over `rect` of w when w shows it.
    static void paintRing(QPainter &p, const QWidget *w, const QRectF &rect, qreal radius);
    // The corner radius of a button's ring (its style sheet's corners); Theme::ButtonRadius
    // for a push button without one, Theme::FocusRingRadius for other buttons.
    static void setRingRadius(QWidget *button, qreal radius);

    // Tab order: `w` comes right before `next`; `w` becomes the first control of `scope`
    // that Tab reaches (a header's back button before the form under it).
    static void placeBefore(QWidget *w, QWidget *next);
    static void placeFirst(QWidget *w, QWidget *scope);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TKeyboardNavigation(QObject *parent);
    void setRing(QWidget *w, bool on);
    void focusIn(QWidget *w, int reason);

    bool m_keyboard = false; // the last input was a key, not a mouse press
    bool m_painting = false; // a button's own painting runs, before its ring
};

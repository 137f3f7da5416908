#pragma once

#include <QObject>

class QPainter;
class QRectF;
class QWidget;

// The keyboard rules every window follows, installed once on the application:
// - Enter and Return activate the focused button as Space does (QPushButton, QToolButton,
//   check boxes: any QAbstractButton; our painted controls answer Enter themselves).
// - The focus ring shows only when the focus came from the keyboard (Tab, Backtab, a
//   shortcut, or a window, dialog or menu that put it there after a key). A mouse press
//   hides it until the next key. The focused control then carries the dynamic property
//   "focusRing" = true: style sheets match it (`QPushButton[focusRing="true"]`) and the
//   painted controls draw the ring with paintRing().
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
};

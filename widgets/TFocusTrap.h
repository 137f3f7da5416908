#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps the keyboard inside an overlay while it is up: Tab and Backtab cycle
// through the overlay's own controls only, Escape runs the overlay's cancel
// action. Installed as an event filter on each of the overlay's controls.
//
// Overlays that open one another (a menu whose option opens a chooser, whose
// option opens the next menu) hand the keyboard on: the keyboard goes back,
// when the last of them closes, to the control that had it before the first.
class TFocusTrap : public QObject
{
    Q_OBJECT
public:
    using Items = std::function<QList<QWidget *>()>;
    TFocusTrap(Items items, std::function<void()> onEscape, QObject *parent);
    ~TFocusTrap() override;

    void watch(QWidget *w);

    // Remembers the focus of first's window and moves it to first. When that
    // focus is on another overlay's control (that overlay opened this one), the
    // control that overlay will not give the keyboard back to any more is taken over.
    void capture(QWidget *first);
    // Puts the remembered focus back, if that control is still on screen and the
    // keyboard is still ours (an overlay opened meanwhile keeps it).
    void restore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool holds(const QWidget *w) const;

    Items m_items;
    std::function<void()> m_onEscape;
    QPointer<QWidget> m_previous;
};

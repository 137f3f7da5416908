#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps the keyboard inside an overlay while it is up: Tab and Backtab cycle
// through the overlay's own controls only, Escape runs the overlay's cancel
// action. Installed as an event filter on each of the overlay's controls.
class TFocusTrap : public QObject
{
    Q_OBJECT
public:
    using Items = std::function<QList<QWidget *>()>;
    TFocusTrap(Items items, std::function<void()> onEscape, QObject *parent);

    void watch(QWidget *w);

    // Remembers the focus of w's window (unless it is one of ours) and moves
    // it to first; restore() puts it back if that control still exists.
    void capture(QWidget *first);
    void restore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Items m_items;
    std::function<void()> m_onEscape;
    QPointer<QWidget> m_previous;
};

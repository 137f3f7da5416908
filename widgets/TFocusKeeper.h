#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;
class TSlideStack;

// Keeps the keyboard of a window with pages on the search field of the page on display,
// so that a barcode scanner (digits typed fast, then Enter) always lands there:
// - after a button, a page change, a dialog or menu that closes, or a click anywhere on the
//   page, the field takes the focus back with its text selected (the next scan replaces it);
// - digits typed while some other control of the pages has the focus go to the field; on a
//   page without a field they go to the scan page's field, which is shown first;
// - digits and Enter typed while the window's loading overlay is up go to the field too,
//   so the field holds the latest scan (its Enter reaches the field's own handler);
// - after Enter in the field its text is selected;
// - a scan (at least eight digits at scanner pace, then Enter) typed into a field whose
//   caret a click has put somewhere in the old code replaces that code;
// - a scan first closes what the window says a scan closes (a notice, an advertisement).
// Dialogs, menus and choosers over the window keep the keyboard while they are up, and
// keys typed while they are up go to them.
class TFocusKeeper : public QObject
{
    Q_OBJECT
public:
    // `pages`: the window's page stack; the keeper lives as long as `window`.
    TFocusKeeper(QWidget *window, TSlideStack *pages);

    // `field` owns the keyboard while page `index` is on display.
    void setHome(int index, QLineEdit *field);
    // Controls outside the pages that belong to the window itself (a navigation bar).
    void addRegion(QWidget *region);
    // A scan typed on a page without a field goes to `field` (of this window or another);
    // `bringUp` shows it first (its page, its window).
    void setScanField(QLineEdit *field, std::function<void()> bringUp);
    // Run when a scan starts; closes what it stands for if that is up (and a scan may close
    // it) and says whether it did. A closed dialog gives the keyboard back, so the scan goes
    // on where the keyboard went.
    void addScanCloser(std::function<bool()> close);

    // The field of the page on display, or null.
    QLineEdit *home() const;
    // Gives the field of the page on display the focus with its text selected, unless a
    // dialog, menu or the loading overlay holds the keyboard.
    void returnHome();
    // Selects the whole text of `field`; while a scan is being typed into it the text is
    // selected after the scan's Enter instead, so the scan is not cut in two.
    void selectAll(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inWindow(const QWidget *w) const;
    // A control of the pages or of a region (or the window itself), not of an overlay.
    bool ordinary(const QWidget *w) const;
    bool isHomeField(const QWidget *w) const;
    bool loadingHere() const;
    bool scanOpen() const;
    bool keyPress(QWidget *receiver, QKeyEvent *ke);
    // The digit of a scan that started while `now` had the keyboard, after the closers
    // took down what held it before.
    bool reroute(QWidget *now, QKeyEvent *ke);
    bool closeForScan();
    void deliver(QLineEdit *field, QKeyEvent *ke);
    // A scan's digit typed elsewhere, handed to field (its text selected when a scan starts).
    void deliverDigit(QLineEdit *field, QKeyEvent *ke);
    // A digit typed on a control that is not a search field: to the field of the page on
    // display, else to the scan field, brought up.
    bool toScanField(QKeyEvent *ke);
    // Notes a digit of the scan typed into `field`.
    void noteDigit(QLineEdit *field, QKeyEvent *ke);
    void returnHomeLater();

    QPointer<QWidget> m_window;
    QPointer<TSlideStack> m_pages;
    QMap<int, QPointer<QLineEdit>> m_homes;
    QList<QPointer<QWidget>> m_regions;
    QPointer<QLineEdit> m_scanHome;
    std::function<void()> m_bringUpScanHome;
    QList<std::function<bool()>> m_closers;

    // The field a click last put the caret into (inside its code, not selected), until the
    // text is selected again or a scan ends.
    QPointer<QLineEdit> m_caretClicked;
    QPointer<QLineEdit> m_scanField; // the field the digits of the scan being typed went to
    QString m_scanDigits; // those digits
    QElapsedTimer m_lastDigit;
    bool m_userTab = false; // the last key was Tab or Backtab
    bool m_forwarding = false;
};

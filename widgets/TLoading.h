#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The busy overlay: a veil over a whole screen, a small spinning ring in the
// middle and a line of text under it. One overlay for the whole program,
// built by Show() on the given screen (which owns its controls) and released
// by Hide(). While it is up the screen below takes no clicks and no keys.
class TLoading : public QObject
{
    Q_OBJECT
public:
    // Builds and shows the overlay on Frm. While an overlay is already up on
    // Frm only its text changes; one up on another screen is released first.
    static void Show(QWidget *Frm, const QString &msg);
    // Releases the overlay, if any; never fails.
    static void Hide();
    // Changes the text of the overlay that is up; nothing when none is.
    static void ChangeText(const QString &NewText);

    static bool isShown();
    static QString text();
    // The screen the overlay is on (null when none is up).
    static QWidget *host();
    // The overlay is fading in (the spinner's turning is not a transition).
    static bool isAnimating();
    // The one object that emits the overlay's signals.
    static TLoading *instance();

signals:
    // The fade-in has ended, or Hide() has released an overlay that was up.
    void animationFinished();

private:
    TLoading() = default;
};

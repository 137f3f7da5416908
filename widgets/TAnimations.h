#pragma once

class QAbstractAnimation;

// One switch for every animation of every widget. With animations off, an
// animation started through start() jumps to its end state at once (its
// finished() handlers run before start() returns), and turning the switch off
// finishes the ones that are running. Looping animations (spinners) do not run
// while animations are off.
//
// Animations are off when the switch is off (tests, tools) or when the desktop
// asks for no motion: the application style's SH_Widget_Animate hint, or an
// animation duration of 0 (SH_Widget_Animation_Duration), as KDE's "instant"
// animation speed sets them.
class TAnimations
{
public:
    static void setEnabled(bool on);
    // The switch and the desktop's setting together.
    static bool enabled();

    // Starts anim, or moves it to its end at once when animations are off.
    static void start(QAbstractAnimation *anim);
    // Moves a running (or stopped) finite animation to its end and stops it.
    static void finish(QAbstractAnimation *anim);
};

#pragma once

class QAbstractAnimation;

// One switch for every animation of every widget. With animations off, an
// animation started through start() jumps to its end state at once (its
// finished() handlers run before start() returns), and turning the switch off
// finishes the ones that are running. Looping animations (spinners) do not run
// while the switch is off.
class TAnimations
{
public:
    static void setEnabled(bool on);
    static bool enabled();

    // Starts anim, honouring the switch.
    static void start(QAbstractAnimation *anim);
    // Moves a running (or stopped) finite animation to its end and stops it.
    static void finish(QAbstractAnimation *anim);
};

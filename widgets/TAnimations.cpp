#include "TAnimations.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStyle>

namespace {
bool g_enabled = true;
QList<QPointer<QAbstractAnimation>> &tracked()
{
    static QList<QPointer<QAbstractAnimation>> list;
    return list;
}

// Read at every start: the user may change the setting while the program runs.
bool desktopAllows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QStyle *style = QApplication::style();
    return style->styleHint(QStyle::SH_Widget_Animate) != 0
        && style->styleHint(QStyle::SH_Widget_Animation_Duration) > 0;
}
} // namespace

void TAnimations::setEnabled(bool on)
{
    g_enabled = on;
    if (on)
        return;
    // Copy first: finishing runs handlers that may start more animations.
    const auto running = tracked();
    tracked().clear();
    for (const auto &a : running) {
        if (!a || a->state() == QAbstractAnimation::Stopped)
            continue;
        if (a->totalDuration() < 0)
            a->stop();
        else
            finish(a);
    }
}

bool TAnimations::enabled()
{
    return g_enabled && desktopAllows();
}

void TAnimations::finish(QAbstractAnimation *anim)
{
    if (!anim || anim->totalDuration() < 0)
        return;
    const bool forward = anim->direction() == QAbstractAnimation::Forward;
    if (anim->state() == QAbstractAnimation::Stopped)
        anim->start();
    // Reaching the last frame of a running animation stops it and emits
    // finished(), so completion handlers run as they would at the end.
    if (anim->state() != QAbstractAnimation::Stopped)
        anim->setCurrentTime(forward ? anim->totalDuration() : 0);
}

void TAnimations::start(QAbstractAnimation *anim)
{
    if (!anim)
        return;
    auto &list = tracked();
    list.removeIf([](const QPointer<QAbstractAnimation> &a) {
        return !a || a->state() == QAbstractAnimation::Stopped;
    });
    if (enabled()) {
        anim->start();
        list.append(anim);
        return;
    }
    if (anim->totalDuration() < 0) {
        anim->stop();
        return;
    }
    anim->stop();
    finish(anim);
}

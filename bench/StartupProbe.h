#pragma once

// Detects the first paint of a window from outside it: an application-wide event filter
// sees the first paint event of the window or of any widget inside it (a window fully
// covered by opaque children gets none itself), then an event posted at high priority,
// which is handled once the whole paint and its flush are done and ahead of the work the
// program queues from the same paint, prints "SHOWN <ms since t0>"; the event loop ends
// once the calls queued before the end (work the program defers past the paint) have run.

#include "BenchUtil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace zn4bench {

// Takes "--t0 <CLOCK_MONOTONIC ns>" out of argv; 0 when absent (the probe then times
// from its own construction).
inline long long takeT0(int &argc, char **argv)
{
    long long t0 = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--t0") == 0) {
            t0 = std::atoll(argv[i + 1]);
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    }
    return t0;
}

class FirstPaintProbe : public QObject
{
public:
    // `after` runs once the figure is printed, before the event loop ends (not timed).
    FirstPaintProbe(QWidget *window, long long t0, std::function<void()> after = {})
        : m_window(window)
        , m_t0(t0 ? t0 : nowNs())
        , m_after(std::move(after))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(kShownEvent), Qt::HighEventPriority);
        }
        return false;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kShownEvent)
            return QObject::event(event);
        std::printf("SHOWN %.3f\n", double(nowNs() - m_t0) / 1e6);
        std::printf("RSS_KB %ld\n", rssKb());
        std::fflush(stdout);
        if (m_after)
            m_after();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }

private:
    static constexpr QEvent::Type kShownEvent = QEvent::Type(QEvent::User + 1);
    QWidget *m_window;
    long long m_t0;
    std::function<void()> m_after;
    bool m_seen = false;
};

} // namespace zn4bench

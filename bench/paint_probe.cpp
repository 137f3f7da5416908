// Loaded into a Qt program with LD_PRELOAD, it reports that program's first frame without
// changing the program: when the application object is created it installs an event filter
// that sees the first paint event of any widget; an event posted at high priority is handled
// once that paint and its flush are done, and writes "FRAME <ms since ZN4_PROBE_T0>" and
// "RSS_KB <resident KiB>" to the file descriptor ZN4_PROBE_FD. The program then runs on, or,
// with ZN4_PROBE_EXIT set, ends there at once (an instruction count to the first frame, under
// valgrind, counts nothing after it).

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long residentKb()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Probe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(kFrame), Qt::HighEventPriority);
        }
        return false;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kFrame)
            return QObject::event(event);
        const char *fd = std::getenv("ZN4_PROBE_FD");
        const char *t0 = std::getenv("ZN4_PROBE_T0");
        if (fd && t0) {
            char line[128];
            const int n = std::snprintf(line, sizeof line, "FRAME %.3f\nRSS_KB %ld\n",
                double(nowNs() - std::atoll(t0)) / 1e6, residentKb());
            if (n > 0 && ::write(std::atoi(fd), line, size_t(n)) < 0)
                std::perror("paint probe");
        }
        if (std::getenv("ZN4_PROBE_EXIT"))
            std::_Exit(0);
        return true;
    }

private:
    static constexpr QEvent::Type kFrame = QEvent::Type(QEvent::User + 917);
    bool m_seen = false;
};

void installProbe()
{
    if (!std::getenv("ZN4_PROBE_FD") && !std::getenv("ZN4_PROBE_EXIT"))
        return;
    auto *probe = new Probe;
    probe->moveToThread(QCoreApplication::instance()->thread());
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

#pragma once

// Small timing and memory helpers shared by the measurement programs.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

namespace zn4bench {

inline double nowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// CPU time of the calling thread: other processes and threads do not count.
inline double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CPU time of this whole process (every thread), and of another process by its id (Linux,
// /proc/<pid>/stat: user + system time of all its threads); -1 where it cannot be read.
inline double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
inline double processCpuMs(long long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", pid);
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command name (which may hold spaces) start after its closing parenthesis;
    // utime and stime are the 14th and 15th fields of the line.
    const char *p = std::strrchr(buf, ')');
    if (!p)
        return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Turns the event loop until `pronto` holds or `ms` pass; false on time-out. It sleeps while
// no event comes (processEvents with a time limit would spin, taking a processor from the run
// it measures); a 50 ms timer wakes it to look at the clock.
template <typename Cond> bool espera(Cond pronto, int ms)
{
    QDeadlineTimer prazo(ms);
    QTimer despertador;
    despertador.start(50);
    while (!pronto()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline double quantile(QList<double> v, double q)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = std::min<qsizetype>(v.size() - 1, qsizetype(q * double(v.size() - 1) + 0.5));
    return v.at(i);
}

inline double median(const QList<double> &v)
{
    return quantile(v, 0.5);
}

// Resident set size now and at its peak, in KiB (from /proc/self/status).
inline long statusKb(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::char_traits<char>::length(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::char_traits<char>::compare(line, key, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}
inline long rssKb()
{
    return statusKb("VmRSS");
}
inline long peakRssKb()
{
    return statusKb("VmHWM");
}

// One machine-readable figure per line; bench/run-all collects them.
inline void result(const char *key, double value)
{
    std::printf("RESULT %s %.4f\n", key, value);
    std::fflush(stdout);
}
inline void result(const QByteArray &key, double value)
{
    result(key.constData(), value);
}

} // namespace zn4bench

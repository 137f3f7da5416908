/*
 * Holds each thread's current cancel token in a thread-local that CancelScope swaps in and
 * restores, and sleeps in 50 ms steps that check it.
 */
#include "CancelToken.h"

#include <QThread>

#include <algorithm>

namespace zn4 {

namespace {
    thread_local CancelToken t_current;
} // namespace

CancelToken CancelToken::current()
{
    return t_current;
}

CancelScope::CancelScope(CancelToken token)
    : m_previous(std::move(t_current))
{
    t_current = std::move(token);
}

CancelScope::~CancelScope()
{
    t_current = std::move(m_previous);
}

bool interruptibleSleep(int ms)
{
    const CancelToken token = CancelToken::current();
    constexpr int step = 50;
    // For 120 ms this sleeps 50, 50, then 20, checking the token before each step and once after.
    for (int left = ms; left > 0; left -= step) {
        if (token.cancelled())
            return false;
        QThread::msleep(ulong(std::min(left, step)));
    }
    return !token.cancelled();
}

} // namespace zn4

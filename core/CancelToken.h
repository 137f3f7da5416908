#pragma once

#include <atomic>
#include <memory>

namespace zn4 {

// A flag shared between whoever started a piece of background work and the work itself:
// the starter calls cancel(), the work looks at cancelled() at its own steps and gives up.
// Copies share the flag. A default token is inert: it is never cancelled and cancel() on it
// does nothing. Safe on any thread.
class CancelToken
{
public:
    CancelToken() = default;

    static CancelToken create() { return CancelToken(std::make_shared<std::atomic<bool>>(false)); }

    void cancel() const
    {
        if (m_flag)
            m_flag->store(true, std::memory_order_release);
    }
    bool cancelled() const { return m_flag && m_flag->load(std::memory_order_acquire); }
    bool valid() const { return bool(m_flag); }

    // The token of the task running on this thread (inert outside a task). The task runner
    // sets it around the task's work, so the HTTP transfers and pauses the work makes stop
    // when the task is cancelled, without passing the token through every call.
    static CancelToken current();

private:
    explicit CancelToken(std::shared_ptr<std::atomic<bool>> flag)
        : m_flag(std::move(flag))
    {
    }
    std::shared_ptr<std::atomic<bool>> m_flag;
};

// Makes `token` the current one of this thread for its lifetime, then restores the previous.
class CancelScope
{
public:
    explicit CancelScope(CancelToken token);
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

private:
    CancelToken m_previous;
};

// Sleeps `ms` in short steps; returns false as soon as the current task is cancelled.
bool interruptibleSleep(int ms);

} // namespace zn4

#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace zn4 {

// A value that the UI thread and workers share. Every access takes its lock: a reader gets a
// whole copy, a writer changes it in one step, so nobody ever sees half of a change.
template <typename T> class Guarded
{
public:
    Guarded() = default;
    explicit Guarded(T value)
        : m_value(std::move(value))
    {
    }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    T get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }
    void set(T value)
    {
        QMutexLocker lock(&m_mutex);
        m_value = std::move(value);
    }
    // Reads one part without copying the rest: `read(&T::field)`.
    template <typename V> V read(V T::*field) const
    {
        QMutexLocker lock(&m_mutex);
        return m_value.*field;
    }
    template <typename V> void write(V T::*field, V value)
    {
        QMutexLocker lock(&m_mutex);
        m_value.*field = std::move(value);
    }
    // Several parts in one step, e.g. a server's host and port together.
    template <typename Change> void update(Change change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_value);
    }

private:
    mutable QMutex m_mutex;
    T m_value {};
};

} // namespace zn4

// The server's workers. cpp-httplib gives each connection a worker for as long as it stays
// open, so a fixed handful of workers is used up by a few idle connections and every other
// request waits in line behind them. This pool starts a new worker whenever a connection
// arrives and none is free, up to `max`; the connections' short time-outs give the workers
// back soon. Workers that were started stay until the server stops.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zn4dev {

class WorkerPool final : public httplib::TaskQueue
{
public:
    explicit WorkerPool(size_t max)
        : m_max(max)
    {
    }
    ~WorkerPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            if (!m_stopping && m_idle < m_jobs.size() && m_threads.size() < m_max) {
                ++m_idle; // the new worker counts as free until it takes a job
                m_threads.emplace_back([this] { work(); });
            }
        }
        m_wake.notify_one();
    }

    void shutdown() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            threads.swap(m_threads);
        }
        m_wake.notify_all();
        for (std::thread &t : threads)
            t.join();
    }

    size_t workers() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads.size();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to do
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            --m_idle;
            lock.unlock();
            job();
            lock.lock();
            ++m_idle;
        }
    }

    const size_t m_max;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace zn4dev

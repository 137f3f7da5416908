#pragma once

#include "CancelToken.h"
#include "ZnError.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QRunnable>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace zn4 {

// How a background task ended: ok, or the message of the exception that ended it.
template <typename R> struct TaskResult
{
    bool ok = false;
    QString error;
    R value {};
};

template <> struct TaskResult<void>
{
    bool ok = false;
    QString error;
};

namespace detail {
    // Any exception but ZnError is a fault of the program (memory exhausted, a broken
    // invariant), never the network's: the user is told the program failed instead of being
    // sent to check the server, and it is logged as a warning, not as critical, because the
    // suites' warning check (QTest::failOnWarning) fails on warnings only.
    inline QString programFault(const char *what)
    {
        qWarning("Unexpected exception in a background task: %s", what);
        return msg::interno();
    }
    template <typename Work> auto runCaught(Work &work) -> TaskResult<std::invoke_result_t<Work &>>
    {
        using R = std::invoke_result_t<Work &>;
        TaskResult<R> result;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
            } else {
                result.value = work();
            }
            result.ok = true;
        } catch (const ZnError &e) {
            result.error = e.message(); // an expected failure: its message is for the user
        } catch (const std::exception &e) {
            result.error = programFault(e.what());
        } catch (...) {
            result.error = programFault("an exception of no standard type");
        }
        return result;
    }
    // The tasks' own pool. They spend their time waiting on the network (up to the receive
    // time-out), so the pool is far wider than the core count; idle threads expire after 30 s.
    // Qt's global pool stays as Qt sizes it: its raster painter splits large fills across it
    // and the UI thread waits for those pieces, and the application object waits for its
    // jobs when it goes. Never destroyed: a pool's destructor waits for its tasks without a
    // limit, and a task still running when the program leaves must not hold the exit up.
    inline QThreadPool *taskPool()
    {
        static QThreadPool *const pool = [] {
            auto *p = new QThreadPool;
            p->setObjectName(QStringLiteral("zn4-tarefas"));
            p->setMaxThreadCount(32);
            return p;
        }();
        return pool;
    }
    // Qt's pool and event queue synchronise inside Qt, which ThreadSanitizer cannot see in a
    // Qt that was not built for it. The task announces its two hand-overs itself: the job
    // built here to the worker, and the worker's result back to the completion.
    inline void handOver([[maybe_unused]] void *key)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(key);
#endif
    }
    inline void takeOver([[maybe_unused]] void *key)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(key);
#endif
    }

    // What every watcher carries besides its result: the token of its task.
    class TaskCancel
    {
    public:
        explicit TaskCancel(CancelToken token)
            : m_token(std::move(token))
        {
        }
        virtual ~TaskCancel() = default;
        const CancelToken &token() const { return m_token; }

    private:
        CancelToken m_token;
    };

    // The completion's watcher. When its context goes first, the watcher dies with it and frees
    // the worker's result without the completion having taken it over: it takes it over then,
    // and tells the task to stop (nobody will read what it brings).
    template <typename Result> class Watcher : public QFutureWatcher<Result>, public TaskCancel
    {
    public:
        Watcher(QObject *context, CancelToken token)
            : QFutureWatcher<Result>(context)
            , TaskCancel(std::move(token))
        {
        }
        ~Watcher() override
        {
            token().cancel();
            takeOver(static_cast<QFutureWatcher<Result> *>(this));
        }
    };

    template <typename Work, typename Result> class Job : public QRunnable
    {
    public:
        Job(Work work, void *resultKey, CancelToken token)
            : m_work(std::move(work))
            , m_resultKey(resultKey)
            , m_token(std::move(token))
        {
        }
        QFuture<Result> future() { return m_promise.future(); }
        void run() override
        {
            takeOver(this);
            m_promise.start();
            if (m_token.cancelled()) {
                Result skipped; // cancelled while it waited for a thread: the work never starts
                skipped.error = msg::servidor();
                m_promise.addResult(std::move(skipped));
            } else {
                const CancelScope scope(m_token);
                m_promise.addResult(runCaught(m_work));
            }
            handOver(m_resultKey);
            handOver(taskPool()); // for waitForTasks, when no completion takes the result over
            m_promise.finish();
        }

    private:
        Work m_work;
        void *m_resultKey;
        CancelToken m_token;
        QPromise<Result> m_promise;
    };
} // namespace detail

// Runs `work()` on the tasks' thread pool and then `done(TaskResult<R>)` on the thread of
// `context` (call runTask from that thread, normally the UI thread). When `context` is
// destroyed before the work ends, `done` is never called: the watcher that carries the
// completion is a child of `context` and dies with it, and the task is cancelled then.
// `work` must capture values only (it outlives the caller's frame).
// The returned token cancels the task: its HTTP transfers and pauses stop at their next
// step (CancelToken::current() inside `work`); `done` still runs, with a failure, unless
// the context is gone.
template <typename Work, typename Done> CancelToken runTask(QObject *context, Work work, Done done)
{
    using R = std::invoke_result_t<Work &>;
    using Result = TaskResult<R>;
    CancelToken token = CancelToken::create();
    QFutureWatcher<Result> *watcher = new detail::Watcher<Result>(context, token);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
            detail::takeOver(watcher);
            Result result = watcher->result();
            // `done` may destroy the context (close the window): detach the
            // watcher first so it is not deleted while it emits.
            watcher->setParent(nullptr);
            watcher->deleteLater();
            done(std::move(result));
        });
    auto *job = new detail::Job<Work, Result>(std::move(work), watcher, token); // the pool deletes it
    watcher->setFuture(job->future());
    detail::handOver(job);
    detail::taskPool()->start(job);
    return token;
}

// Cancels every task whose completion is bound to `context` or to one of its descendants
// (a window that closes ends the transfers it started). Their completions still arrive
// while the context lives, with a failure.
inline void cancelTasks(QObject *context)
{
    if (!context)
        return;
    for (QFutureWatcherBase *w : context->findChildren<QFutureWatcherBase *>()) {
        if (auto *task = dynamic_cast<detail::TaskCancel *>(w))
            task->token().cancel();
    }
}

// How many tasks are running now (their completions may still be queued).
inline int runningTasks()
{
    return detail::taskPool()->activeThreadCount();
}

// The longest waitForTasks waits when not told: more than any one task may take (a
// connectivity probe and an API request at their deadlines), never without a limit.
inline constexpr int kTaskWaitMs = 60000;

// Waits until every background task has ended, at most `msecs`; true when they all have.
// Their completions may still be queued. Used before the data they read goes away: when it
// returns false, some task may still read them.
inline bool waitForTasks(int msecs = kTaskWaitMs)
{
    const bool done = detail::taskPool()->waitForDone(qMax(msecs, 0));
    if (done)
        detail::takeOver(detail::taskPool());
    return done;
}

} // namespace zn4

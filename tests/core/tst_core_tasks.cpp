#include "Avisos.h"
#include "Tasks.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <new>
#include <optional>
#include <stdexcept>

class TstCoreTasks : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }
    void deliversValueOnTheContextThread()
    {
        QObject context;
        QThread *workThread = nullptr;
        bool called = false;
        zn4::TaskResult<int> got;
        zn4::runTask(
            &context,
            [&workThread] {
                workThread = QThread::currentThread();
                return 42;
            },
            [&](zn4::TaskResult<int> r) {
                QCOMPARE(QThread::currentThread(), context.thread());
                got = r;
                called = true;
            });
        QTRY_VERIFY(called);
        QVERIFY(workThread && workThread != QThread::currentThread());
        QVERIFY(got.ok);
        QVERIFY(got.error.isEmpty());
        QCOMPARE(got.value, 42);
    }

    // A ZnError is an expected failure and carries the user's text; anything else is a fault
    // of the program: logged as a warning (with what() when it has one), which fails a suite
    // that does not expect it, and never told to the user as a server that does not answer.
    void reportsTheException_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        const QString interno = zn4::msg::interno();
        QTest::newRow("ZnError") << 0 << QStringLiteral("ERRO(404) Senha Inválida.") << QString();
        QTest::newRow("logic error") << 1 << interno << QStringLiteral("índice fora da lista");
        QTest::newRow("out of memory") << 2 << interno << QStringLiteral("std::bad_alloc");
        QTest::newRow("non-std throw") << 3 << interno << QStringLiteral("an exception of no standard type");
    }
    void reportsTheException()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        QVERIFY(message != zn4::msg::servidor());
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                qPrintable(QStringLiteral("Unexpected exception in a background task: ") + logged));
        QObject context;
        std::optional<zn4::TaskResult<void>> got;
        zn4::runTask(
            &context,
            [kind] {
                if (kind == 0)
                    throw ZnError(QStringLiteral("ERRO(404) Senha Inválida."));
                if (kind == 1)
                    throw std::out_of_range("índice fora da lista");
                if (kind == 2)
                    throw std::bad_alloc();
                throw 7;
            },
            [&got](zn4::TaskResult<void> r) { got = r; });
        QTRY_VERIFY(got.has_value());
        QVERIFY(!got->ok);
        QCOMPARE(got->error, message);
    }

    void dropsCompletionOfDestroyedContext()
    {
        auto *context = new QObject;
        QSemaphore started, release;
        bool called = false;
        zn4::runTask(
            context,
            [&started, &release] {
                started.release();
                release.acquire();
                return QStringLiteral("late");
            },
            [&called](zn4::TaskResult<QString>) { called = true; });
        QVERIFY(started.tryAcquire(1, 5000));
        delete context; // the window closes while its task runs
        release.release();
        QVERIFY(zn4::waitForTasks(5000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!called);
    }

    void completionMayDestroyItsContext()
    {
        auto *context = new QObject;
        QPointer<QObject> guard(context);
        bool called = false;
        zn4::runTask(
            context, [] { return 1; },
            [&called, context](zn4::TaskResult<int> r) {
                called = r.ok;
                delete context; // e.g. the completion closes its window
            });
        QTRY_VERIFY(called);
        QVERIFY(guard.isNull());
        // The detached watcher is collected later without touching the context.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The work learns it is no longer wanted: when its context goes, when the context's
    // owner cancels the tasks of a subtree (a window closing), or through its own token.
    // An inert token (outside a task) never reports a cancel.
    void cancelReachesTheWork_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("completionRuns");
        QTest::newRow("context destroyed") << QStringLiteral("destroy") << false;
        QTest::newRow("tasks of a parent cancelled") << QStringLiteral("parent") << true;
        QTest::newRow("the task's own token") << QStringLiteral("token") << true;
    }
    void cancelReachesTheWork()
    {
        QFETCH(QString, how);
        QFETCH(bool, completionRuns);
        QVERIFY(!zn4::CancelToken::current().valid());
        auto *window = new QObject;
        auto *context = new QObject(window); // e.g. a page of the window
        QSemaphore started;
        std::atomic<bool> sawCancel { false };
        std::optional<zn4::TaskResult<int>> got;
        const zn4::CancelToken token = zn4::runTask(
            context,
            [&started, &sawCancel] {
                started.release();
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < 10000) {
                    if (zn4::CancelToken::current().cancelled()) {
                        sawCancel = true;
                        throw ZnError(QStringLiteral("stopped"));
                    }
                    QThread::msleep(5); // a step of the work, between two looks at the token
                }
                return 1;
            },
            [&got](zn4::TaskResult<int> r) { got = r; });
        QVERIFY(started.tryAcquire(1, 5000));
        QVERIFY(!token.cancelled());
        QElapsedTimer clock;
        clock.start();
        if (how == QLatin1String("destroy"))
            delete window;
        else if (how == QLatin1String("parent"))
            zn4::cancelTasks(window);
        else
            token.cancel();
        QVERIFY(token.cancelled());
        QVERIFY(zn4::waitForTasks(5000));
        QVERIFY(sawCancel);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        if (completionRuns) {
            QTRY_VERIFY(got.has_value());
            QVERIFY(!got->ok);
            QCOMPARE(got->error, QStringLiteral("stopped"));
            delete window;
        } else {
            QCoreApplication::processEvents();
            QVERIFY(!got.has_value());
        }
        QVERIFY(!zn4::CancelToken::current().valid()); // the worker's token stayed on the worker
    }

    // A task cancelled before a thread took it never starts its work.
    void cancelledBeforeStartSkipsTheWork()
    {
        QObject context;
        QSemaphore release;
        // Hold every thread of the pool so the next task has to wait for one.
        const int threads = zn4::detail::taskPool()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            zn4::runTask(
                &context, [&release] { release.acquire(); }, [](zn4::TaskResult<void>) {});
        std::atomic<bool> ran { false };
        std::optional<zn4::TaskResult<void>> got;
        const zn4::CancelToken token = zn4::runTask(
            &context, [&ran] { ran = true; }, [&got](zn4::TaskResult<void> r) { got = r; });
        token.cancel();
        release.release(threads);
        QTRY_VERIFY(got.has_value());
        QVERIFY(!ran);
        QVERIFY(!got->ok);
        QVERIFY(zn4::waitForTasks(5000));
    }

    // The tasks have a pool of their own: Qt's global pool keeps its size, and Qt's own waits
    // on it (the application object's, when it goes) never wait for a task.
    void tasksLeaveQtsPoolAlone()
    {
        const int qtThreads = QThreadPool::globalInstance()->maxThreadCount();
        QObject context;
        QSemaphore release;
        zn4::runTask(
            &context, [&release] { release.acquire(); }, [](zn4::TaskResult<void>) {});
        QTRY_COMPARE(zn4::runningTasks(), 1);
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(100));
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), qtThreads);
        release.release();
        QVERIFY(zn4::waitForTasks(5000));
        QCOMPARE(zn4::runningTasks(), 0);
    }

    // A task that does not end is waited for no longer than asked.
    void waitIsBounded()
    {
        QObject context;
        QSemaphore release;
        zn4::runTask(
            &context, [&release] { release.acquire(); }, [](zn4::TaskResult<void>) {});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!zn4::waitForTasks(200));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!zn4::waitForTasks(-1)); // a negative limit is no limit-less wait
        release.release();
        QVERIFY(zn4::waitForTasks(5000));
    }

    void interruptibleSleepEndsOnCancel()
    {
        QObject context;
        std::optional<zn4::TaskResult<bool>> got;
        QElapsedTimer clock;
        clock.start();
        const zn4::CancelToken token = zn4::runTask(
            &context, [] { return zn4::interruptibleSleep(10000); },
            [&got](zn4::TaskResult<bool> r) { got = r; });
        QThread::msleep(100); // the task is well inside its sleep: the cancel cuts it short
        token.cancel();
        QTRY_VERIFY(got.has_value());
        QVERIFY(got->ok);
        QCOMPARE(got->value, false);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(zn4::interruptibleSleep(20)); // outside a task: sleeps it out
    }
};

QTEST_GUILESS_MAIN(TstCoreTasks)
#include "tst_core_tasks.moc"

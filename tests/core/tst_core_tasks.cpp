#include "Tasks.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <stdexcept>

class TstCoreTasks : public QObject
{
    Q_OBJECT

private slots:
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

    void reportsTheException_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("ZnError") << 0 << QStringLiteral("ERRO(404) Senha Inválida.");
        QTest::newRow("other exception") << 1 << QStringLiteral("Erro (API). Servidor não respondendo.");
        QTest::newRow("non-std throw") << 2 << QStringLiteral("Erro (API). Servidor não respondendo.");
    }
    void reportsTheException()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QObject context;
        std::optional<zn4::TaskResult<void>> got;
        zn4::runTask(
            &context,
            [kind] {
                if (kind == 0)
                    throw ZnError(QStringLiteral("ERRO(404) Senha Inválida."));
                if (kind == 1)
                    throw std::runtime_error("boom");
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
};

QTEST_GUILESS_MAIN(TstCoreTasks)
#include "tst_core_tasks.moc"

#pragma once
// Waiting for the background tasks in a test: their end on the pool first, then what they
// leave queued for this thread (their completions, then the deleteLater of the watchers and
// of any window a completion closed). A wait past its limit fails the test: a task still
// running would read data the test is about to free.

#include "Tasks.h"

#include <QCoreApplication>
#include <QEvent>

// True when every task ended within `msecs` and its completion has been delivered; call it
// as QVERIFY(esperaTarefas()).
[[nodiscard]] inline bool esperaTarefas(int msecs = 5000)
{
    if (!zn4::waitForTasks(msecs))
        return false;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return true;
}

// The suites' wait for the background tasks: false while a task outlives it, so the test that
// waits fails; once the tasks end, their completions and the deferred deletes are delivered.

#include "Avisos.h"
#include "Tarefas.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>

#include <memory>

class TstSuporteTarefas : public QObject
{
    Q_OBJECT
private slots:
    void init() { falhaEmAviso(); }

    void esperaPelasTarefas_data()
    {
        QTest::addColumn<bool>("terminaAntes");
        QTest::newRow("task still running") << false;
        QTest::newRow("task ended") << true;
    }
    void esperaPelasTarefas()
    {
        QFETCH(bool, terminaAntes);
        QObject contexto;
        // The task holds until released; released in any case before the test ends.
        const auto libera = std::make_shared<QSemaphore>();
        const auto soltaNoFim = qScopeGuard([libera] { libera->release(); });
        bool entregue = false;
        QPointer<QObject> adiada = new QObject;
        zn4::runTask(
            &contexto, [libera] { libera->acquire(); },
            [&](const zn4::TaskResult<void> &) {
                entregue = true;
                adiada->deleteLater();
            });
        if (terminaAntes)
            libera->release();
        QCOMPARE(esperaTarefas(100), terminaAntes);
        QCOMPARE(entregue, terminaAntes);
        QCOMPARE(adiada.isNull(), terminaAntes);
        if (!terminaAntes) {
            libera->release();
            QVERIFY(esperaTarefas());
            QVERIFY(entregue);
            QVERIFY(adiada.isNull());
        }
    }
};

QTEST_GUILESS_MAIN(TstSuporteTarefas)
#include "tst_suporte_tarefas.moc"

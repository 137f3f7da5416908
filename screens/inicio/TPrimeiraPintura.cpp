/*
 * Runs a callback once any widget inside a given window has first been painted. A helper object,
 * parented to the window, filters every application event. On the first paint that belongs to that
 * window it unhooks itself, queues the callback on the window and deletes itself.
 */
#include "TPrimeiraPintura.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// A child of the window, so it goes away with it.
class PrimeiraPintura : public QObject
{
public:
    PrimeiraPintura(QWidget *janela, std::function<void()> acao)
        : QObject(janela)
        , m_janela(janela)
        , m_acao(std::move(acao))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_janela) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(m_janela, std::move(m_acao), Qt::QueuedConnection);
            deleteLater();
        }
        // Returning false lets every event, the awaited paint included, reach its widget as usual:
        // the filter only watches.
        return false;
    }

private:
    QWidget *m_janela;
    std::function<void()> m_acao;
};

} // namespace

void Apos_Primeira_Pintura(QWidget *janela, std::function<void()> acao)
{
    new PrimeiraPintura(janela, std::move(acao));
}

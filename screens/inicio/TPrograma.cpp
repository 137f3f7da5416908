#include "TPrograma.h"

#include "HttpClient.h"
#include "TFDM.h"
#include "Tasks.h"
#include "common/TMemoriaLivre.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TFrm_tributacao.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace TPrograma {

namespace {

// Watches the whole application for the first paint of anything inside one window (a
// window covered by opaque children gets no paint event of its own), then queues the
// creation of the hidden windows, which runs once that paint has been flushed. A child of
// the window, so it goes away with it.
class PrimeiraPintura : public QObject
{
public:
    explicit PrimeiraPintura(QWidget *janela)
        : QObject(janela), m_janela(janela)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_janela) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &Cria_Janelas_Ocultas, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_janela;
};

} // namespace

void Prepara_Processo()
{
    Limita_Arenas_De_Memoria();
}

void Cria_Dados()
{
    FDM = new TFDM;
}

void Cria_Janela_Inicial()
{
    Frm_inicio = new TFrm_inicio;
}

void Cria_Janelas_Ocultas()
{
    if (!Frm_edicao)
        Frm_edicao = new TFrm_edicao;
    if (!Frm_tributacao)
        Frm_tributacao = new TFrm_tributacao;
    if (!Frm_produtos)
        Frm_produtos = new TFrm_produtos;
}

void Cria_Janelas_Ocultas_Apos_Pintura(QWidget *janela)
{
    new PrimeiraPintura(janela);
}

void Libera()
{
    delete Frm_produtos;
    delete Frm_tributacao;
    delete Frm_edicao;
    delete Frm_inicio;
    zn4::http::abortAllTransfers();
    zn4::waitForTasks();
    delete FDM;
}

} // namespace TPrograma

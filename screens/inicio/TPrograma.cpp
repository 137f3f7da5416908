#include "TPrograma.h"

#include "HttpClient.h"
#include "TFDM.h"
#include "TKeyboardNavigation.h"
#include "TMemoriaLivre.h"
#include "Tasks.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

namespace TPrograma {

QIcon Icone()
{
    // Scalable: the window system's sizes are rendered from the picture when asked for.
    return QIcon(QStringLiteral(":/assets/zn4-tributacao.svg"));
}

void Define_Icone()
{
    QApplication::setWindowIcon(Icone());
}

void Prepara_Processo()
{
    Ajusta_Alocador_De_Memoria();
}

void Cria_Dados()
{
    FDM = new TFDM;
}

void Cria_Janela_Inicial()
{
    // Enter activates the focused button; the focus ring follows the keyboard.
    TKeyboardNavigation::install();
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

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

#include "TClickLabel.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

namespace TPrograma {

QIcon Icone()
{
    // Rendered at the sizes window systems ask for, so no picture is scaled from another.
    QIcon icone;
    for (const int lado : { 16, 24, 32, 48, 64, 128, 256 })
        icone.addPixmap(zn4SvgPixmap(QStringLiteral(":/assets/zn4-tributacao.svg"), QSize(lado, lado)));
    return icone;
}

void Define_Icone()
{
    QApplication::setWindowIcon(Icone());
}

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

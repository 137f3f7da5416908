/*
 * Builds the invoice page as a white page under a toolbar with a back button, whose scrolling
 * column holds one TPainelNota. The back, copy and invoice-type buttons go straight to the
 * window's handlers, so the page keeps no state but the panel pointer.
 */
#include "TPaginaNota.h"

#include "TFrm_tributacao.h"
#include "TTributacaoPecas.h"
#include "common/TPainelNota.h"
#include "common/TToolbar.h"

#include "TKeyboardNavigation.h"

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TPaginaNota::TPaginaNota(TFrm_tributacao *janela)
{
    auto *toolbar = new TToolbar(QStringLiteral("Produto (SP)"));
    QVBoxLayout *pagina = zn4::tributacao::montaPagina(this, QStringLiteral("Tab_produto_nota"), toolbar);
    QToolButton *voltar = toolbar->adicionaVoltar(QStringLiteral("Sbt_pro_voltar"));
    connect(voltar, &QToolButton::clicked, janela, &TFrm_tributacao::Img_nota_voltarClick);
    m_painel = new TPainelNota;
    connect(m_painel->Rct_copia2, &QPushButton::clicked, janela, &TFrm_tributacao::Img_copia1Click);
    connect(m_painel->Rct_tipo_nota, &QPushButton::clicked, janela, &TFrm_tributacao::Img_tipo_notaClick);
    auto *conteudo = new QWidget;
    auto *l = new QVBoxLayout(conteudo);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_painel);
    // The stretch keeps the panel at the top of the scroll area.
    l->addStretch(1);
    pagina->addWidget(zn4::tributacao::criaRolagem(this, conteudo), 1);
    // Tab starts at the toolbar's back button, then goes down the page.
    TKeyboardNavigation::placeFirst(voltar, this);
}

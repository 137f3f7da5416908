/*
 * Lays out the product page's result area as one column: the not-found picture, the help picture,
 * the promotional picture and the product panel, with a stretch below. The three mostra* methods
 * switch between states by hiding and showing these parts, and semProduto reports whether the
 * not-found picture is up. The panel's copy and invoice buttons and the promotional picture's
 * click are wired straight to the window's handlers.
 */
#include "TResultadoProduto.h"

#include "TFrm_tributacao.h"
#include "common/TFoto.h"
#include "common/TPainelProduto.h"

#include "Theme.h"

#include <QPushButton>
#include <QVBoxLayout>

TResultadoProduto::TResultadoProduto(TFrm_tributacao *janela)
{
    setObjectName(QStringLiteral("Lyt_pro_resultado"));
    auto *lr = new QVBoxLayout(this);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(0);

    // Starts hidden like the panel, so a new area shows only the two start pictures.
    Img_SemProduto = new TFoto(this);
    Img_SemProduto->setObjectName(QStringLiteral("Img_SemProduto"));
    Img_SemProduto->setRecurso(QStringLiteral(":/assets/tributacao/sem_produto.svg"));
    Img_SemProduto->setFixedHeight(240);
    Img_SemProduto->setContentsMargins(20, 20, 20, 0);
    Img_SemProduto->setAccessibleName(
        QStringLiteral("Produto não encontrado. Verifique se o código de barras foi digitado corretamente."));
    Img_SemProduto->hide();
    lr->addWidget(Img_SemProduto);

    Lyt_inicialPro_ajuda = new QWidget(this);
    Lyt_inicialPro_ajuda->setObjectName(QStringLiteral("Lyt_inicialPro_ajuda"));
    auto *la = new QVBoxLayout(Lyt_inicialPro_ajuda);
    la->setContentsMargins(20, 20, 20, 10);
    auto *ajuda = new TFoto(Lyt_inicialPro_ajuda);
    ajuda->setObjectName(QStringLiteral("Img_inicialPro_ajuda"));
    ajuda->setRecurso(QStringLiteral(":/assets/tributacao/ajuda_produto.svg"));
    ajuda->setFixedHeight(190);
    ajuda->setAccessibleName(QStringLiteral("Digite o código de barras e toque em Buscar"));
    la->addWidget(ajuda);
    lr->addWidget(Lyt_inicialPro_ajuda);

    Lyt_inicialPro_zn4 = new QWidget(this);
    Lyt_inicialPro_zn4->setObjectName(QStringLiteral("Lyt_inicialPro_zn4"));
    auto *lz = new QVBoxLayout(Lyt_inicialPro_zn4);
    lz->setContentsMargins(20, 10, 20, 10);
    auto *promo = new TFoto(Lyt_inicialPro_zn4);
    promo->setObjectName(QStringLiteral("Img_inicialPro_zn4"));
    promo->setRecurso(QStringLiteral(":/assets/common/zn4_promo.svg"));
    promo->setFixedHeight(120);
    promo->setClicavel(true);
    promo->setAccessibleName(QStringLiteral("Site da ZN4"));
    connect(promo, &TFoto::clicked, janela, &TFrm_tributacao::openMakerSite);
    lz->addWidget(promo);
    lr->addWidget(Lyt_inicialPro_zn4);

    Lyt_central = new TPainelProduto(Theme::ProductPhotoSize, this);
    Lyt_central->hide();
    connect(Lyt_central->Rct_copia1, &QPushButton::clicked, janela, &TFrm_tributacao::Img_copia1Click);
    connect(Lyt_central->Rct_nota, &QPushButton::clicked, janela, &TFrm_tributacao::Img_notaClick);
    lr->addWidget(Lyt_central);
    lr->addStretch(1);
}

void TResultadoProduto::mostraInicio()
{
    Lyt_central->hide();
    Lyt_inicialPro_ajuda->show();
    Lyt_inicialPro_zn4->show();
    Img_SemProduto->hide();
}

void TResultadoProduto::mostraSemProduto()
{
    Lyt_inicialPro_ajuda->hide();
    Lyt_inicialPro_zn4->hide();
    Lyt_central->hide();
    Img_SemProduto->show();
}

void TResultadoProduto::mostraProduto()
{
    Img_SemProduto->hide();
    Lyt_central->show();
    Lyt_inicialPro_ajuda->hide();
    Lyt_inicialPro_zn4->hide();
}

// Hides only the not-found picture. After mostraSemProduto this leaves nothing shown until another
// mostra* call.
void TResultadoProduto::escondeSemProduto()
{
    Img_SemProduto->hide();
}

// isHidden rather than isVisible, so the answer holds while the page is off screen.
bool TResultadoProduto::semProduto() const
{
    return !Img_SemProduto->isHidden();
}

/*
 * Builds the terms row of a new account and keeps its accepted state in which of two check
 * pictures is shown. A tap on either picture or on the leading text flips that state, the
 * underlined label opens the privacy page, and aceito reads the state back from the pictures; the
 * note below the row wraps to the widget's width.
 */
#include "TContratoConta.h"

#include "TClickLabel.h"
#include "TInicioPecas.h"
#include "Theme.h"
#include "tUrlOpen.h"
#include "zn4_config.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace zn4::inicio;

TContratoConta::TContratoConta(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Lyt_contrato"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(6);
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    Img_tab3_contrato_nao = icone(QStringLiteral("Img_tab3_contrato_nao"),
        QStringLiteral(":/assets/inicio/check_nao.svg"), QStringLiteral("Aceitar os termos"), 22, this);
    Img_tab3_contrato_sim = icone(QStringLiteral("Img_tab3_contrato_sim"),
        QStringLiteral(":/assets/inicio/check_sim.svg"), QStringLiteral("Termos aceitos"), 22, this);
    // Starts unaccepted: only the empty box shows, so aceito is false until the first tap.
    Img_tab3_contrato_sim->hide();
    Lbl_aceito = link(QStringLiteral("Lbl_aceito"), QStringLiteral("Eu li e concordo com os"), 11,
        QColor(Theme::Value), this);
    Lbl_aceito->setFocusPolicy(Qt::NoFocus);
    Lbl_contrato = link(QStringLiteral("Lbl_contrato"), QStringLiteral("Termos e Política de Privacidade."),
        11, QColor(Theme::Brand), this);
    QFont f = Lbl_contrato->font();
    f.setUnderline(true);
    Lbl_contrato->setFont(f);
    h->addWidget(Img_tab3_contrato_nao);
    h->addWidget(Img_tab3_contrato_sim);
    h->addWidget(Lbl_aceito);
    h->addWidget(Lbl_contrato);
    h->addStretch(1);
    v->addLayout(h);
    Lbl_inf = rotulo(QStringLiteral("Lbl_inf"),
        QStringLiteral("Asseguramos, como empresa privada e sem vínculo governamental, a precisão das "
                       "informações fiscais em aproximadamente 90%."),
        10, QColor(Theme::Tomato), this, Qt::AlignLeft | Qt::AlignTop);
    Lbl_inf->setWordWrap(true);
    v->addWidget(Lbl_inf);

    // The two pictures and the leading text act as one toggle, so a tap on any of them flips the
    // box.
    for (TClickLabel *alvo : { Img_tab3_contrato_nao, Img_tab3_contrato_sim, Lbl_aceito })
        connect(alvo, &TClickLabel::clicked, this, [this] { Lbl_aceitoClick(); });
    connect(Lbl_contrato, &TClickLabel::clicked, this,
        [this] { tUrlOpen::Open(QString::fromLatin1(zn4::config::privacyUrl), this); });
}

bool TContratoConta::aceito() const
{
    // isHidden reflects the explicit hide even before the window is on screen, where isVisible
    // would still be false, so the state reads correctly on a form not yet shown.
    return !Img_tab3_contrato_sim->isHidden();
}

void TContratoConta::Lbl_aceitoClick()
{
    // Flips by the empty box: when it shows, the ticked one appears, otherwise the ticked one
    // goes; the next line then keeps exactly one of the two shown.
    if (!Img_tab3_contrato_nao->isHidden())
        Img_tab3_contrato_sim->show();
    else
        Img_tab3_contrato_sim->hide();
    Img_tab3_contrato_nao->setVisible(Img_tab3_contrato_sim->isHidden());
}

/*
 * Builds the welcome tab: the brand background, with the clickable logo and the greeting centred
 * between stretches of 3 above and 4 below, so the pair sits a little above the middle.
 */
#include "TAbaBoasVindas.h"

#include "TClickLabel.h"
#include "TInicioPecas.h"
#include "Theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace zn4::inicio;

TAbaBoasVindas::TAbaBoasVindas(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab_inicio"));
    pintarFundo(this, QColor(Theme::Brand));
    auto *v = new QVBoxLayout(this);
    v->addStretch(3);
    Img_tab1_logo = icone(QStringLiteral("Img_tab1_logo"), QStringLiteral(":/assets/inicio/logo_branco.svg"),
        QStringLiteral("Entrar"), 160, this);
    v->addWidget(Img_tab1_logo, 0, Qt::AlignHCenter);
    v->addSpacing(24);
    v->addWidget(rotulo(QStringLiteral("Lbl_tab1_bemvindo"), QStringLiteral("Seja bem-vindo(a)!"), 24,
        QColor(Theme::White), this, Qt::AlignCenter, true));
    v->addStretch(4);
    // A tap on the logo only re-emits logoClicado; the tab does nothing else with it.
    connect(Img_tab1_logo, &TClickLabel::clicked, this, &TAbaBoasVindas::logoClicado);
}

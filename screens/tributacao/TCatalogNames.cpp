/*
 * Holds one fixed set of names and texts for each catalogue kind and returns a reference to it.
 * The sets are const objects built at static initialisation, so callers may keep the reference.
 */
#include "TCatalogNames.h"

namespace {

// Values follow the member order of TCatalogNames: page, title text, toolbar, labels, search edit
// and button, list, item prefixes, nothing-found picture, start views, group letter, result table
// and help picture.
const TCatalogNames kAcougue {
    QStringLiteral("Tab_acougue"),
    QStringLiteral("Açougue (SP)"),
    QStringLiteral("Rct_aco_toolbar"),
    QStringLiteral("Lbl_aco_zn4"),
    QStringLiteral("Lbl_aco_titulo"),
    QStringLiteral("Edt_aco_buscar"),
    QStringLiteral("Sbt_aco_buscar"),
    QStringLiteral("Lvw_acougue"),
    QStringLiteral("txtAcougue"),
    QStringLiteral("imgAcougue"),
    QStringLiteral("Img_SemAcougue"),
    QStringLiteral("Lyt_inicialAco_ajuda"),
    QStringLiteral("Lyt_inicialAco_zn4"),
    QStringLiteral("A"),
    QStringLiteral("tmpAcougueCons"),
    QStringLiteral("ajuda_acougue"),
};

// Same member order as kAcougue.
const TCatalogNames kHorti {
    QStringLiteral("Tab_horti"),
    QStringLiteral("Hortifrúti (SP)"),
    QStringLiteral("Rct_hor_toolbar"),
    QStringLiteral("Lbl_hor_zn4"),
    QStringLiteral("Lbl_hor_titulo"),
    QStringLiteral("Edt_hor_buscar"),
    QStringLiteral("Sbt_hor_buscar"),
    QStringLiteral("Lvw_hortifruti"),
    QStringLiteral("txtHorti"),
    QStringLiteral("imgHorti"),
    QStringLiteral("Img_SemHorti"),
    QStringLiteral("Lyt_inicialHor_ajuda"),
    QStringLiteral("Lyt_inicialHor_zn4"),
    QStringLiteral("H"),
    QStringLiteral("tmpHortiCons"),
    QStringLiteral("ajuda_horti"),
};

const TCatalogNames kPadaria {
    QStringLiteral("Tab_padaria"),
    QStringLiteral("Padaria (SP)"),
    QStringLiteral("Rct_pad_toolbar"),
    QStringLiteral("Lbl_pad_zn4"),
    QStringLiteral("Lbl_pad_titulo"),
    QStringLiteral("Edt_pad_buscar"),
    QStringLiteral("Sbt_pad_buscar"),
    QStringLiteral("Lvw_padaria"),
    QStringLiteral("txtPadaria"),
    QStringLiteral("imgPadaria"),
    QStringLiteral("Img_SemPadaria"),
    QStringLiteral("Lyt_inicialPad_ajuda"),
    QStringLiteral("Lyt_inicialPad_zn4"),
    QStringLiteral("P"),
    QStringLiteral("tmpPadariaCons"),
    QStringLiteral("ajuda_padaria"),
};

} // namespace

const TCatalogNames &catalogNames(TCatalogKind kind)
{
    switch (kind) {
    case TCatalogKind::Acougue:
        return kAcougue;
    case TCatalogKind::Horti:
        return kHorti;
    case TCatalogKind::Padaria:
        // Padaria breaks out of the switch, so it and any value outside the enum share the final
        // return.
        break;
    }
    return kPadaria;
}

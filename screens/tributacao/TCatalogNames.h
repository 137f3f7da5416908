#pragma once

// What differs between the three catalogue pages (butcher, produce, bakery): object names,
// texts, group letter, result table and start picture.

#include <QString>

enum class TCatalogKind { Acougue, Horti, Padaria };

// Names and texts of one catalogue page.
struct TCatalogNames
{
    QString page; // Tab_acougue
    QString titleText; // "Açougue (SP)"
    QString toolbar; // Rct_aco_toolbar
    QString zn4Label; // Lbl_aco_zn4
    QString titleLabel; // Lbl_aco_titulo
    QString searchEdit; // Edt_aco_buscar
    QString searchButton; // Sbt_aco_buscar
    QString list; // Lvw_acougue
    QString txtPrefix; // txtAcougue
    QString imgPrefix; // imgAcougue
    QString nothingFound; // Img_SemAcougue
    QString startHelp; // Lyt_inicialAco_ajuda
    QString startZn4; // Lyt_inicialAco_zn4
    QString grupo; // "A"
    QString resultTable; // tmpAcougueCons
    QString helpPicture; // the start picture, its example search one of the page's own products

    // Item object names: prefix + suffix.
    QString txtTitle() const { return txtPrefix; }
    QString txtNcmTit() const { return txtPrefix + QStringLiteral("NCMTit"); }
    QString txtNcm() const { return txtPrefix + QStringLiteral("NCM"); }
    QString txtCestTit() const { return txtPrefix + QStringLiteral("CESTTit"); }
    QString txtCest() const { return txtPrefix + QStringLiteral("CEST"); }
    QString txtIcmsTit() const { return txtPrefix + QStringLiteral("ICMSTit"); }
    QString txtIcms() const { return txtPrefix + QStringLiteral("ICMS"); }
    QString imgPhoto() const { return imgPrefix; }
    QString imgOk() const { return imgPrefix + QStringLiteral("Ok"); }
};

const TCatalogNames &catalogNames(TCatalogKind kind);

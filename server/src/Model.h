// Records the development server keeps in its database and answers with.
#pragma once

#include <QList>
#include <QString>

namespace zn4dev {

struct Account
{
    QString email, usuario, codigo, programa;
    qint64 aparelho = 0;
    QString empresa, ramo, regime, origem, celular, cep;
    int propaganda = 0;
    QString permissoes, foto1, foto2;
};

// Tax profile shared by products that are taxed alike. `classe` is the ICMS class the
// invoice rules are keyed by: T taxed in full, R reduced base, I exempt, S tax substitution.
struct Profile
{
    QString perfil, classe, icms;
    double aliqIcms = 0;
    QString cst, reducao, aliqPis, aliqCofins, cstSai, cstEnt, natRec, descPisCof;
};

struct Product
{
    QString barras, produto, grupo, ncm, cest, perfil;
    bool propria = false; // made by the shop itself (bakery, butcher's preparations)
    bool foto = true; // has a photo in the image store
    QString icone, cor, propaganda;
    Profile profile;
};

struct Advert
{
    QString nome;
    int tempo = 0;
    QString titulo, texto, cor;
};

} // namespace zn4dev

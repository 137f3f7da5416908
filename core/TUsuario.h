#pragma once

#include <QString>

// The account record sent to the server when an account is created or saved.
struct TUsuario
{
    QString EMAIL, USUARIO, LICENCA, SENHA, CELULAR, EMPRESA, RAMO, REGIME, ORIGEM, CEP;

    // One compact JSON object, keys in lower case and in the order above, every value a
    // JSON string (also when empty): {"email":"","usuario":"",...,"cep":""}
    QString AsJsonString() const;
};

#include "TValidacao.h"

namespace zn4::validacao {

namespace {

    // Whether every character is one of `permitidos`, and how many digits the text holds.
    bool soPermitidos(const QString &texto, const QString &permitidos, int *digitos)
    {
        int n = 0;
        for (const QChar c : texto) {
            if (!permitidos.contains(c))
                return false;
            if (c.isDigit())
                ++n;
        }
        *digitos = n;
        return true;
    }

} // namespace

bool celularValido(const QString &texto)
{
    int digitos = 0;
    return soPermitidos(texto, QStringLiteral("1234567890.-( )"), &digitos) && digitos >= 10 && digitos <= 15;
}

bool cepValido(const QString &texto)
{
    int digitos = 0;
    return soPermitidos(texto, QStringLiteral("1234567890.-"), &digitos) && digitos == 8;
}

} // namespace zn4::validacao

// The account form's phone and postal-code checks on any text, against a plain restatement of
// the rules: a phone is digits, point, hyphen, parentheses and spaces with 10 to 15 digits; a
// postal code is digits, point and hyphen with exactly 8. Separators never change the verdict;
// any other character (a letter, a digit of another script) always refuses.
#include "inicio/TValidacao.h"

#include <cstddef>
#include <cstdint>

namespace {

bool regra(const QString &texto, QStringView separadores, int minimo, int maximo)
{
    int digitos = 0;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            ++digitos;
        else if (!separadores.contains(c))
            return false;
    }
    return digitos >= minimo && digitos <= maximo;
}

void confere(bool obtido, bool esperado, const char *qual, const QString &texto)
{
    if (obtido == esperado)
        return;
    fprintf(stderr, "%s check says %d for \"%s\"\n", qual, int(obtido), texto.toUtf8().constData());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool celular = zn4::validacao::celularValido(texto);
    const bool cep = zn4::validacao::cepValido(texto);
    confere(celular, regra(texto, u".-() ", 10, 15), "phone", texto);
    confere(cep, regra(texto, u".-", 8, 8), "postal code", texto);

    // Separators added around the text leave both verdicts as they were.
    const QString separado = QStringLiteral("(") + texto + QStringLiteral(") -. ");
    confere(zn4::validacao::celularValido(separado), celular, "phone with separators", separado);
    const QString cepSeparado = QStringLiteral(".") + texto + QStringLiteral("-");
    confere(zn4::validacao::cepValido(cepSeparado), cep, "postal code with separators", cepSeparado);

    // A letter or a digit of another script refuses both.
    for (const QString &intruso :
        { QStringLiteral("a"), QStringLiteral("\u0663"), QStringLiteral("\uff11") }) {
        const QString t = texto + intruso;
        confere(zn4::validacao::celularValido(t), false, "phone with a foreign character", t);
        confere(zn4::validacao::cepValido(t), false, "postal code with a foreign character", t);
    }
    return 0;
}

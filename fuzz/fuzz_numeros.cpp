// Brazilian number texts as the panels and the field editor show them, on any input. Input:
// byte 0 picks the check, the rest is the text (or, for a float field, eight bytes of a double).
//
// - A rate shown with two decimals is always "digits,dd" (a sign at most), showing it again
//   changes nothing, and it is the number it was made from, rounded.
// - An amount of money written as "R$ 1.234,50" and cleaned of its sign and thousands points
//   reads back as the same amount.
// - Cleaning removes every point and "R$ " the text had; replacing and removing characters do
//   what a plain scan would.
#include "TDadosProduto.h"
#include "TextHelpers.h"
#include "edicao/TTeclado.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

[[noreturn]] void falha(const char *porque, const QString &a, const QString &b = QString())
{
    fprintf(
        stderr, "numbers: %s (\"%s\" / \"%s\")\n", porque, a.toUtf8().constData(), b.toUtf8().constData());
    __builtin_trap();
}

void confereDuasCasas(const QString &mostrado, double origem, bool temOrigem, const QString &entrada)
{
    static const QRegularExpression forma(QStringLiteral("^-?[0-9]+,[0-9]{2}$"));
    if (!forma.match(mostrado).hasMatch())
        falha("rate is not shown with two decimals", entrada, mostrado);
    if (Formata_Duas_Casas(mostrado) != mostrado)
        falha("showing a rate again changes it", entrada, mostrado);
    if (temOrigem && std::isfinite(origem) && std::fabs(origem) < 1e12) {
        bool ok = false;
        const double lido = QLocale().toDouble(mostrado, &ok);
        if (!ok || std::fabs(lido - origem) > 0.0051)
            falha("rate shown is not the number it came from", entrada, mostrado);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t qual = data[0] % 5;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    switch (qual) {
    case 0: { // a rate received as text (the reduction comes with a point for decimals)
        bool ok = false;
        const double v = QLocale().toDouble(texto.trimmed(), &ok);
        confereDuasCasas(Formata_Duas_Casas(texto), v, ok, texto);
        const QString reducao = Substitui_Texto(texto, QStringLiteral("."), QStringLiteral(","));
        confereDuasCasas(Formata_Duas_Casas(reducao), 0.0, false, reducao);
        break;
    }
    case 1: { // a rate received as a float field
        if (size < 9)
            return 0;
        double v = 0.0;
        std::memcpy(&v, data + 1, sizeof v);
        confereDuasCasas(Formata_Duas_Casas(QVariant(v)), v, true, QString::number(v));
        break;
    }
    case 2: { // an amount written as money, cleaned and read back
        double v = 0.0;
        if (size >= 9) {
            std::memcpy(&v, data + 1, sizeof v);
        } else {
            bool ok = false;
            v = QLocale().toDouble(texto, &ok);
        }
        if (!std::isfinite(v) || std::fabs(v) >= 1e12)
            return 0;
        const QString dinheiro = zn4::teclado::dinheiro(v);
        const QString limpo = Limpa_Moeda(dinheiro);
        bool ok = false;
        const double lido = QLocale().toDouble(limpo, &ok);
        if (!ok || std::fabs(lido - v) > 0.0051)
            falha("money does not read back as its amount", dinheiro, limpo);
        if (zn4::teclado::lerFator(dinheiro) != lido)
            falha("operand reads money differently from cleaning it", dinheiro, limpo);
        break;
    }
    case 3: { // cleaning any text
        const QString limpo = Limpa_Moeda(texto);
        if (limpo.contains(QLatin1Char('.')) || limpo.size() > texto.size())
            falha("cleaned text keeps a point or grew", texto, limpo);
        if (!texto.contains(QStringLiteral("R$ ")) && !texto.contains(QLatin1Char('.')) && limpo != texto)
            falha("cleaning changed a text with nothing to clean", texto, limpo);
        break;
    }
    case 4: { // replacing and removing against a plain scan; the text is "find|put|text"
        const QStringList partes = texto.split(QLatin1Char('|'));
        if (partes.size() < 3)
            return 0;
        const QString &antigo = partes[0], &novo = partes[1];
        const QString alvo = partes.mid(2).join(QLatin1Char('|'));
        QString esperado;
        if (antigo.isEmpty()) {
            esperado = alvo;
        } else {
            for (qsizetype i = 0; i < alvo.size();) {
                if (QStringView(alvo).mid(i).startsWith(antigo)) {
                    esperado += novo;
                    i += antigo.size();
                } else {
                    esperado += alvo.at(i++);
                }
            }
        }
        const QString obtido = Substitui_Texto(alvo, antigo, novo);
        if (obtido != esperado)
            falha("replacement differs from a left-to-right scan", alvo, obtido);
        const QString sem = Remove_Caracteres(alvo, antigo);
        QString semEsperado;
        for (const QChar c : alvo)
            if (!antigo.contains(c))
                semEsperado += c;
        if (sem != semEsperado)
            falha("removal differs from a plain filter", alvo, sem);
        break;
    }
    }
    return 0;
}

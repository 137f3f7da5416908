// The field editor's keypad driven by any sequence of keys from any opening. Input: byte 0 picks
// the kind, byte 1 the calculator mode, byte 2 the length n of the calculator operand text that
// follows, then n bytes of operand, then one byte per key (digits, "00", backspace, clear).
//
// After every key the display reads as the kind's format, holds exactly the digits typed (a
// cash register filling from the right) and never more than the display holds (a key past that
// is ignored); the operand and the calculator line stay finite numbers.
#include "edicao/TTeclado.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

[[noreturn]] void falha(const char *porque, const QString &visor)
{
    fprintf(stderr, "keypad: %s (display \"%s\")\n", porque, visor.toUtf8().constData());
    __builtin_trap();
}

// The digits of a display without its sign and leading zeros ("0,07" -> "7", "0" -> "").
QString significativos(QString visor)
{
    visor.remove(QLatin1Char(','));
    visor.remove(QLatin1Char('.'));
    visor.remove(QLatin1Char('-'));
    qsizetype i = 0;
    while (i < visor.size() && visor.at(i) == QLatin1Char('0'))
        ++i;
    return visor.mid(i);
}

const QRegularExpression &formato(TTipoCampo tipo)
{
    // A sign only from a negative value the keypad opened with.
    static const QRegularExpression valor(QStringLiteral("^-?[0-9]+,[0-9]{3}$"));
    static const QRegularExpression moeda(QStringLiteral("^-?[0-9]+,[0-9]{2}$"));
    static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]+$"));
    return tipo == TTipoCampo::Valor ? valor : tipo == TTipoCampo::Moeda ? moeda : inteiro;
}

// "Total: R$ 1.234,50" -> 1234.5 through the same regional settings.
bool valorDaLinha(const QString &linha, const QString &prefixo, double *out)
{
    if (!linha.startsWith(prefixo + QStringLiteral("R$ ")))
        return false;
    bool ok = false;
    *out = QLocale().toDouble(linha.mid(prefixo.size() + 3), &ok);
    return ok && std::isfinite(*out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    static const TTipoCampo tipos[] = { TTipoCampo::Valor, TTipoCampo::Moeda, TTipoCampo::Inteiro };
    static const char *const modos[] = { "", "qtd", "preco", "total" };
    const TTipoCampo tipo = tipos[data[0] % 3];
    const QString modo = QString::fromLatin1(modos[data[1] % 4]);
    const size_t n = qMin<size_t>(data[2], size - 3);
    const QString operando = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), qsizetype(n));
    const uint8_t *teclas = data + 3 + n;
    const size_t quantas = size - 3 - n;

    const double fator = zn4::teclado::lerFator(operando);
    if (!std::isfinite(fator))
        falha("operand is not a finite number", operando);

    // Bit 2 of the mode byte opens the keypad with the operand text as its initial value.
    QString visor = zn4::teclado::visorLimpo(tipo);
    bool primeiraTecla = true;
    if (data[1] & 4) {
        double inicial = 0.0;
        // A value the display cannot hold is refused at opening, like one that is no number.
        if (zn4::teclado::lerNumero(operando, &inicial) && zn4::teclado::cabeNoVisor(tipo, inicial)) {
            visor = zn4::teclado::formatoValor(tipo, inicial);
            primeiraTecla = false;
        }
    }
    QString esperado = significativos(visor); // the significant digits shown so far
    bool negativo = visor.startsWith(QLatin1Char('-'));
    for (size_t i = 0; i < quantas; ++i) {
        const int k = teclas[i] % 13;
        if (k <= 10) {
            const QString tecla = k == 10 ? QStringLiteral("00") : QString::number(k);
            if (!primeiraTecla) {
                // The first key replaces the value the keypad opened with.
                primeiraTecla = true;
                visor = zn4::teclado::visorLimpo(tipo);
                esperado.clear();
                negativo = false;
            }
            visor = zn4::teclado::digitar(tipo, visor, tecla);
            if (significativos(esperado + tecla).size() <= zn4::teclado::maxDigitos)
                esperado = significativos(esperado + tecla);
        } else if (k == 11) {
            visor = zn4::teclado::apagar(tipo, visor);
            esperado.chop(1);
        } else {
            visor = zn4::teclado::visorLimpo(tipo);
            esperado.clear();
            negativo = false;
        }

        if (!formato(tipo).match(visor).hasMatch())
            falha("display out of its format", visor);
        if (visor.startsWith(QLatin1Char('-')) && (esperado.isEmpty() || !negativo))
            falha("display shows a sign it was not given, or on a zero", visor);
        if (significativos(visor) != esperado)
            falha("display does not show the digits typed", visor);
        if (esperado.size() > zn4::teclado::maxDigitos)
            falha("display holds more digits than it can", visor);
        double mostrado = 0.0;
        if (!zn4::teclado::lerNumero(visor, &mostrado) || !std::isfinite(mostrado)
            || (mostrado < 0.0 && !negativo))
            falha("display does not read as a number", visor);

        const std::optional<QString> linha = zn4::teclado::linhaCalculadora(modo, fator, visor);
        if (modo.isEmpty()) {
            if (linha)
                falha("calculator line written without a mode", visor);
            continue;
        }
        const bool total = modo == QLatin1String("total");
        double valorLinha = 0.0;
        if (!linha
            || !valorDaLinha(
                *linha, total ? QStringLiteral("Preco: ") : QStringLiteral("Total: "), &valorLinha))
            falha("calculator line is no amount", linha.value_or(QString()));
        const double conta = total ? (fator != 0.0 ? mostrado / fator : 0.0) : fator * mostrado;
        if (std::isfinite(conta) && std::fabs(conta) < 1e12 && std::fabs(valorLinha - conta) > 0.0051)
            falha("calculator line disagrees with the display", *linha);
    }
    return 0;
}

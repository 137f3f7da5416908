/*
 * Widget-free keypad arithmetic for the field editor. Editing the display strips the separators to
 * get a string of digits, appends a digit or chops the last one, then reads the digits as a count
 * of thousandths (Valor), hundredths (Moeda) or units and formats that count again, so the digits
 * fill in from the right. The calculator line reads the display with the regional reader and
 * multiplies or divides by a factor taken from the caller.
 */
#include "TTeclado.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zn4::teclado {

namespace {

    // The digits of a display ("1.234,50" -> "123450").
    QString digitosDoVisor(QString visor)
    {
        visor.remove(QLatin1Char('.'));
        visor.remove(QLatin1Char(','));
        return visor;
    }

    // Digits of the value, leading zeros aside ("0001" holds one).
    int contaDigitos(const QString &digitos)
    {
        // Skips a leading non-digit such as a minus sign, then the zeros: "-0012" counts as 2.
        qsizetype i = 0;
        while (i < digitos.size() && !digitos.at(i).isDigit())
            ++i;
        while (i < digitos.size() && digitos.at(i) == QLatin1Char('0'))
            ++i;
        return int(digitos.size() - i);
    }

    QString mostrar(TTipoCampo tipo, const QString &digitos)
    {
        bool ok = false;
        // The C locale is enough here because the text holds only digits; an empty string reads as
        // 0.
        double n = QLocale::c().toDouble(digitos, &ok);
        if (!ok)
            n = 0.0;
        // Example: in Valor "123450" becomes 123.45, which is shown as "123,450".
        if (tipo == TTipoCampo::Valor)
            n /= 1000.0;
        else if (tipo == TTipoCampo::Moeda)
            n /= 100.0;
        return formatoValor(tipo, n);
    }

} // namespace

QString dinheiro(double v)
{
    if (!std::isfinite(v))
        v = 0.0;
    // Unlike the display, this text keeps the thousands points: 1234.5 gives "R$ 1.234,50".
    return QStringLiteral("R$ ") + QLocale().toString(v, 'f', 2);
}

bool lerNumero(const QString &text, double *out)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    // The regional reader also takes "nan" and "inf", which are no amounts.
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool lerInteiro(const QString &text, int *out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // A negative or empty text is refused.
    if (!ok || v < 0)
        return false;
    *out = v;
    return true;
}

double lerFator(QString text)
{
    // Example: "R$ 1.250,00" becomes "1250,00" and reads as 1250.
    text.remove(QStringLiteral("R$ "));
    text.remove(QLatin1Char('.'));
    double v = 0.0;
    if (!lerNumero(text, &v))
        v = 0.0;
    return v;
}

QString formatoValor(TTipoCampo tipo, double v)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString texto;
    switch (tipo) {
    case TTipoCampo::Valor:
        texto = loc.toString(v, 'f', 3);
        break;
    case TTipoCampo::Moeda:
        texto = loc.toString(v, 'f', 2);
        break;
    default:
        // Inteiro, and any other kind, is rounded to a whole number.
        texto = loc.toString(std::round(v), 'f', 0);
        break;
    }
    // A small negative value rounds to zero: no sign in front of it ("-0,00").
    static const QRegularExpression digitoNaoZero(QStringLiteral("[1-9]"));
    // Example: -0.0004 in Valor formats as "-0,000" and is returned as "0,000".
    if (texto.startsWith(QLatin1Char('-')) && !texto.contains(digitoNaoZero))
        texto.remove(0, 1);
    return texto;
}

bool cabeNoVisor(TTipoCampo tipo, double v)
{
    // Example: 1e15 in Inteiro has 16 digits and does not fit.
    return std::isfinite(v) && contaDigitos(digitosDoVisor(formatoValor(tipo, v))) <= maxDigitos;
}

QString visorLimpo(TTipoCampo tipo)
{
    switch (tipo) {
    case TTipoCampo::Valor:
        return QStringLiteral("0,000");
    case TTipoCampo::Moeda:
        return QStringLiteral("0,00");
    default:
        return QStringLiteral("0");
    }
}

QString digitar(TTipoCampo tipo, const QString &visor, const QString &tecla)
{
    // Example: Moeda "12,34" with the key "5" gives "12345", which is shown as "123,45". The key
    // "00" adds two digits at once.
    const QString digitos = digitosDoVisor(visor) + tecla;
    if (contaDigitos(digitos) > maxDigitos)
        return visor;
    return mostrar(tipo, digitos);
}

QString apagar(TTipoCampo tipo, const QString &visor)
{
    QString digitos = digitosDoVisor(visor);
    // One digit or fewer leaves zero. Example: "0,05" gives "005", which is chopped to "00" and
    // shown as "0,00".
    if (digitos.size() < 2)
        digitos = QStringLiteral("0");
    else
        digitos.chop(1);
    return mostrar(tipo, digitos);
}

std::optional<QString> linhaCalculadora(const QString &modo, double fator, const QString &visor)
{
    double n = 0.0;
    if (!lerNumero(visor, &n))
        n = 0.0;
    // Example: a factor of 2.5 and a display of "4" give "Total: R$ 10,00". In "total" mode a
    // factor of zero shows a price of zero instead of dividing by zero.
    if (modo == QLatin1String("qtd") || modo == QLatin1String("preco"))
        return QStringLiteral("Total: ") + dinheiro(fator * n);
    if (modo == QLatin1String("total"))
        return QStringLiteral("Preco: ") + dinheiro(fator != 0.0 ? n / fator : 0.0);
    return std::nullopt;
}

} // namespace zn4::teclado

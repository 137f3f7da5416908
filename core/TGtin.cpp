#include "TGtin.h"

#include <QRegularExpression>

int TGtin::digitoVerificador(QStringView corpo)
{
    int soma = 0;
    bool peso3 = true; // the digit next to the check digit weighs 3
    for (qsizetype i = corpo.size() - 1; i >= 0; --i) {
        const int d = corpo.at(i).unicode() - u'0';
        soma += peso3 ? 3 * d : d;
        peso3 = !peso3;
    }
    return (10 - soma % 10) % 10;
}

TGtin TGtin::verifica(const QString &texto)
{
    TGtin g;
    QString digitos = texto.trimmed();
    digitos.remove(QLatin1Char(' '));
    digitos.remove(QChar(0x00A0)); // a non-breaking space pasted from a spreadsheet
    if (digitos.isEmpty()) {
        g.motivo = QStringLiteral("Código vazio.");
        return g;
    }
    // A spreadsheet column formatted as a number shows long codes as 7,89123E+12: the
    // digits past the sixth are lost and cannot be recovered from the text.
    static const QRegularExpression cientifico(QStringLiteral("^[0-9]+([.,][0-9]+)?[eE][+]?[0-9]+$"));
    if (cientifico.match(digitos).hasMatch()) {
        g.motivo = QStringLiteral("Código em notação científica (formate a coluna da planilha como texto).");
        return g;
    }
    for (const QChar c : std::as_const(digitos)) {
        if (c < u'0' || c > u'9') {
            g.motivo = QStringLiteral("O código deve ter somente números.");
            return g;
        }
    }
    const qsizetype n = digitos.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) {
        g.motivo = QStringLiteral(
            "Comprimento inválido: %1 dígitos (EAN-8, UPC-A, EAN-13 e GTIN-14 têm 8, 12, 13 ou 14).")
                       .arg(n);
        if (n >= 9 && n <= 11)
            g.motivo += QStringLiteral(" Uma planilha pode ter removido zeros à esquerda.");
        return g;
    }
    if (digitos.count(QLatin1Char('0')) == n) {
        g.motivo = QStringLiteral("Código só com zeros.");
        return g;
    }
    const int esperado = digitoVerificador(QStringView(digitos).first(n - 1));
    const int informado = digitos.back().unicode() - u'0';
    if (esperado != informado) {
        g.motivo
            = QStringLiteral("Dígito verificador inválido (o último dígito deveria ser %1).").arg(esperado);
        return g;
    }
    g.valido = true;
    // A GTIN-14 whose indicator is 0 names the same item as the EAN-13 inside it.
    g.codigo = (n == 14 && digitos.front() == u'0') ? digitos.mid(1) : digitos;
    return g;
}

/*
 * Three string-cleaning helpers, each of which edits a copy and returns it, leaving the argument
 * unchanged.
 */
#include "TextHelpers.h"

QString Substitui_Texto(const QString &texto, const QString &antigo, const QString &novo)
{
    // An empty pattern returns the text as it is instead of being passed to replace.
    if (antigo.isEmpty())
        return texto;
    QString result = texto;
    return result.replace(antigo, novo, Qt::CaseSensitive);
}

QString Limpa_Moeda(const QString &texto)
{
    QString result = texto;
    result.remove(QStringLiteral("R$ "));
    result.remove(QLatin1Char('.'));
    return result;
}

QString Remove_Caracteres(const QString &texto, const QString &caracteres)
{
    QString result = texto;
    for (const QChar c : caracteres)
        result.remove(c);
    return result;
}

#pragma once

#include <QString>

// Small text functions used to clean number input and to show rates with a comma.
// Pure and safe on any thread.

// Replaces every non-overlapping occurrence of `antigo`, left to right; replaced text
// is not searched again. An empty `antigo` leaves the text as it is.
QString Substitui_Texto(const QString &texto, const QString &antigo, const QString &novo);

// Removes every "R$ " and then every "." (a comma stays): "R$ 1.234,50" -> "1234,50".
QString Limpa_Moeda(const QString &texto);

// Removes every occurrence of each character of `caracteres`.
QString Remove_Caracteres(const QString &texto, const QString &caracteres);

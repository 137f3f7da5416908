#pragma once
// The checks the account form runs on the phone and postal-code rows after they are edited.

#include <QString>

namespace zn4::validacao {

// Digits, point, hyphen, parentheses and space only, with 10 to 15 digits.
bool celularValido(const QString &texto);

// Digits, point and hyphen only, with exactly 8 digits.
bool cepValido(const QString &texto);

} // namespace zn4::validacao

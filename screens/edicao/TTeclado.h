#pragma once
// The keypad arithmetic of the field editor, free of widgets: what the value display shows
// after a key, a backspace or a clear, and what the calculator line says about it. Numbers
// are read and written under the process-wide regional settings (Brazilian: "1234,50").

#include <QString>

#include <optional>

// The kind of value the field editor edits.
enum class TTipoCampo { Edit, Data, Senha, Memo, Valor, Inteiro, Moeda };

namespace zn4::teclado {

// The display holds at most this many digits (leading zeros aside): a double keeps every one
// of them, so what is shown is always exactly what was typed. A key that would go past it is
// ignored, and a keypad cannot open with a value longer than that.
constexpr int maxDigitos = 15;

// Whether the display can show `v` in the kind's format within maxDigitos digits.
bool cabeNoVisor(TTipoCampo tipo, double v);

// "R$ " followed by the amount with two decimals and thousands points; a value that is not
// finite reads as zero.
QString dinheiro(double v);

// A number as the regional settings write it ("12,50", "1.250,00", "3"); false when the
// text is no finite number.
bool lerNumero(const QString &text, double *out);

// A whole number of zero or more, blanks around it allowed (a length, a quantity); false
// for anything else.
bool lerInteiro(const QString &text, int *out);

// The calculator operand: "R$ 2,50" -> 2.5 (the currency sign and the thousands points go
// first); anything else that is no finite number reads as zero.
double lerFator(QString text);

// The value as the display shows it for the kind: three decimals (Valor), two (Moeda) or
// none (Inteiro), never grouped.
QString formatoValor(TTipoCampo tipo, double v);

// The display after the clear button: "0,000", "0,00" or "0".
QString visorLimpo(TTipoCampo tipo);

// The display after the digit key `tecla` ("0".."9" or "00"), filling from the right like a
// cash register; unchanged when the display is full.
QString digitar(TTipoCampo tipo, const QString &visor, const QString &tecla);

// The display after the backspace key.
QString apagar(TTipoCampo tipo, const QString &visor);

// The right label of the bottom bar after a key, for the calculator mode ("qtd", "preco",
// "total") and its factor; nothing in any other mode.
std::optional<QString> linhaCalculadora(const QString &modo, double fator, const QString &visor);

} // namespace zn4::teclado

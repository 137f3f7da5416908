/*
 * Inline constants shared by the field editor's files (window, header and memo sizes and the
 * palette), with one definition across every file that includes them.
 */
#pragma once

#include <QColor>

// Colours and sizes of the field editor.
namespace zn4::edicao {
inline constexpr int larguraJanela = 400;
inline constexpr int alturaJanela = 670;
inline constexpr int alturaCabecalho = 60;
// The centre column plus two margins of margemCentro fills the window: 360 + 2 × 20 = 400.
inline constexpr int larguraCentro = 360;
inline constexpr int margemCentro = 20;
inline constexpr int alturaMemo = 100;
inline constexpr int alturaFaixaMeses = 104;

inline const QColor corCabecalho { 0x01, 0x8A, 0xBE }; // #018ABE
inline const QColor corMarca { 0x97, 0xCA, 0xDB }; // #97CADB
inline const QColor corEscura { 0x02, 0x45, 0x7A }; // #02457A
inline const QColor corTextoCaixa { 0x45, 0x45, 0x45 }; // #454545
inline const QColor corMesApagado { 0x8B, 0x8B, 0x8B }; // #8B8B8B
inline const QColor corBotaoMes { 0xE0, 0xE0, 0xE0 }; // #E0E0E0
inline const QColor corFundo { 0xE8, 0xF1, 0xF4 }; // #E8F1F4
} // namespace zn4::edicao

#pragma once

#include <QColor>

// Colours and sizes of the start screen.
namespace zn4::inicio {
inline constexpr int larguraJanela = 400;
inline constexpr int alturaJanela = 670;
inline constexpr int alturaCabecalho = 60;
inline constexpr int alturaLinha = 40;
inline constexpr int margemLoginNormal = 70;
inline constexpr int margemLoginTeclado = 160;
inline constexpr int alturaListaCriar = 370;
inline constexpr int alturaListaAtualizar = 410;
inline constexpr int alturaFormulario = 600;
inline constexpr int tamanhoCirculo = 200;
inline constexpr int pausaPrimeiroAcessoMs = 900;
// How long the first showing waits for its first paint before finishing its set-up anyway.
inline constexpr int esperaMaximaPrimeiraPinturaMs = 250;

inline const QColor corPrincipal { 0x01, 0x8A, 0xBE }; // #018ABE
inline const QColor corEscura { 0x02, 0x45, 0x7A }; // #02457A
inline const QColor corMarca { 0x97, 0xCA, 0xDB }; // #97CADB
inline const QColor corFaixaClara { 0xE8, 0xF1, 0xF4 }; // #E8F1F4
inline const QColor corMarcaClara { 0xD3, 0xE7, 0xEE };
inline const QColor corTexto { 0x6F, 0x6F, 0x6F }; // #6F6F6F
inline const QColor corAtualizar { 0x42, 0x59, 0x8B }; // #42598B
inline const QColor corErro { 0xB0, 0x0C, 0x0C }; // #B00C0C
inline const QColor corTomate { 0xFF, 0x63, 0x47 }; // tomato
inline const QColor corCancelarMenu { 0xEC, 0x0A, 0x0A }; // #EC0A0A
} // namespace zn4::inicio

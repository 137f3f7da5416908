#pragma once
// Colours and sizes of the consultation and product detail windows, named once.

#include <QRgb>

namespace zn4::tema {

inline constexpr QRgb corAzul = 0xFF018ABE;        // toolbars, titles, row titles
inline constexpr QRgb corAzulEscuro = 0xFF02457A;  // dark buttons, panel titles
inline constexpr QRgb corAzulClaro = 0xFF97CADB;   // brand line, borders
inline constexpr QRgb corFaixa = 0xFFE8F1F4;       // bands
inline constexpr QRgb corCinza = 0xFF6F6F6F;       // values
inline constexpr QRgb corBranco = 0xFFFFFFFF;
inline constexpr QRgb corCancelar = 0xFFEC0A0A;    // cancel text of the option menus
inline constexpr QRgb corItemEscolha = 0xFFDCEDF3; // chooser items
inline constexpr QRgb corTituloAnuncio = 0xFF42598B;
inline constexpr QRgb corSeparador = 0xFFD9E6EB;

inline constexpr int larguraJanela = 400;
inline constexpr int alturaJanela = 670;
inline constexpr int alturaToolbar = 60;
inline constexpr int alturaBarraBusca = 60;
inline constexpr int alturaMenu = 60;
inline constexpr int alturaCabecalhoPainel = 50;
inline constexpr int larguraTituloLinha = 110;
inline constexpr int alturaLinha = 30;
inline constexpr int tamanhoFotoProduto = 160;

inline constexpr int larguraCartaoAnuncio = 340;
inline constexpr int alturaCartaoAnuncio = 630;
inline constexpr int larguraImagemAnuncio = 300;
inline constexpr int alturaImagemAnuncio = 450;

inline constexpr qreal opacidadeMenuSelecionado = 1.0;
inline constexpr qreal opacidadeMenuOutro = 0.5;

} // namespace zn4::tema

#pragma once
// What a barcode scan closes on a product window before it is looked up: an open notice
// (the copy's "Informação", say), which would otherwise swallow the scan's digits, and the
// advertisement overlay, which would hide the answer the scan brings, and the window's IBS/CBS
// sheet, which only informs.

class TFancyDialog;
class TFocusKeeper;
class TPropaganda;
class QWidget;

void Fecha_Na_Leitura(TFocusKeeper &teclado, QWidget *janela, TFancyDialog *fancy, TPropaganda *propaganda);

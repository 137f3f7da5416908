#pragma once
// The pieces the consultation window's pages are built from: a white page under its toolbar
// and a white area that scrolls up and down.

#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;
class TToolbar;

namespace zn4::tributacao {

// Makes `pagina` a white page named `nome` with `toolbar` at its top; returns its column,
// where the page's content goes below the toolbar.
QVBoxLayout *montaPagina(QWidget *pagina, const QString &nome, TToolbar *toolbar);

// A frameless white area that scrolls `conteudo` up and down, never sideways.
QScrollArea *criaRolagem(QWidget *parent, QWidget *conteudo);

} // namespace zn4::tributacao

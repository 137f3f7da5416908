#pragma once
// The pieces the batch window's panels are built from: labels, buttons, counts.

#include <QRgb>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace zn4::lote {

// A word-wrapped label of `px` pixels in `cor`.
QLabel *rotulo(const QString &texto, QWidget *parent, int px, QRgb cor, bool negrito = false);

// A filled button (`principal`: the dark one). It never gets narrower than the widest of its
// `textos` (its text when none): no size the window allows cuts it.
QPushButton *botao(const QString &nome, const QString &texto, bool principal, QWidget *parent,
    const QStringList &textos = {});

// One of the toggles that choose which lines the table shows.
QPushButton *filtro(const QString &nome, const QString &texto, QWidget *parent);

// "1 código", "5.000 códigos".
QString plural(int n, const char *um, const char *varios);

} // namespace zn4::lote

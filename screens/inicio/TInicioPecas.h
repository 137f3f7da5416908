#pragma once
// The small pieces the start screen's tabs are built from: labels, icons, links and
// painted backgrounds, each named with its control name.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;
class TClickLabel;

namespace zn4::inicio {

QFont fonte(int px, bool negrito = false);

// A label of `px` pixels in `cor`.
QLabel *rotulo(const QString &nome, const QString &texto, int px, const QColor &cor, QWidget *parent,
    Qt::Alignment alinhamento = Qt::AlignCenter, bool negrito = false);

// A square tap target showing an SVG picture, reachable with Tab.
TClickLabel *icone(
    const QString &nome, const QString &svg, const QString &acessivel, int tamanho, QWidget *parent);

// A text that takes clicks, reachable with Tab.
TClickLabel *link(const QString &nome, const QString &texto, int px, const QColor &cor, QWidget *parent);

// Fills the widget's background with `cor`.
void pintarFundo(QWidget *w, const QColor &cor);

} // namespace zn4::inicio

/*
 * Builds the start screen's small widgets. Each factory creates its widget under `parent`, gives
 * it the object name passed in, and sets its font, palette colour, size or focus before returning
 * it. Text colour goes into the palette's WindowText role, and background colour into its Window
 * role.
 */
#include "TInicioPecas.h"

#include "TClickLabel.h"

#include <QLabel>

namespace zn4::inicio {

// The size is set in pixels, so callers pass heights such as 12 or 15 as given by the layout.
QFont fonte(int px, bool negrito)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

QLabel *rotulo(const QString &nome, const QString &texto, int px, const QColor &cor, QWidget *parent,
    Qt::Alignment alinhamento, bool negrito)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setFont(fonte(px, negrito));
    l->setAlignment(alinhamento);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, cor);
    l->setPalette(pal);
    return l;
}

TClickLabel *icone(
    const QString &nome, const QString &svg, const QString &acessivel, int tamanho, QWidget *parent)
{
    auto *i = new TClickLabel(parent);
    i->setObjectName(nome);
    i->setSvg(svg);
    i->setAccessibleName(acessivel);
    i->setToolTip(acessivel);
    i->setFixedSize(tamanho, tamanho);
    // TabFocus makes the control reachable with the Tab key, while a mouse click does not give it
    // focus.
    i->setFocusPolicy(Qt::TabFocus);
    return i;
}

TClickLabel *link(const QString &nome, const QString &texto, int px, const QColor &cor, QWidget *parent)
{
    auto *l = new TClickLabel(texto, parent);
    l->setObjectName(nome);
    l->setFont(fonte(px));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, cor);
    l->setPalette(pal);
    l->setAccessibleName(texto);
    l->setFocusPolicy(Qt::TabFocus);
    return l;
}

void pintarFundo(QWidget *w, const QColor &cor)
{
    // Without autoFillBackground a child widget does not paint the Window colour set below.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, cor);
    w->setPalette(pal);
}

} // namespace zn4::inicio

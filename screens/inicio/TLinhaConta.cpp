/*
 * Makes a whole account row one click target: it tracks press and release itself and emits
 * clicked(), which setIcone wires to the icon's own signal.
 */
#include "TLinhaConta.h"

#include "TClickLabel.h"

#include <QMouseEvent>

TLinhaConta::TLinhaConta(QWidget *parent)
    : QWidget(parent)
{
}

void TLinhaConta::setIcone(TClickLabel *icone)
{
    // Unlinks the previous icon, so a click does not fire two icons.
    if (m_icone)
        disconnect(this, &TLinhaConta::clicked, m_icone, nullptr);
    m_icone = icone;
    // The row's click reaches whatever the icon's click is connected to.
    if (icone)
        connect(this, &TLinhaConta::clicked, icone, &TClickLabel::clicked);
}

bool TLinhaConta::ativa() const
{
    return m_icone && !m_icone->isHidden() && m_icone->isEnabled() && isEnabled();
}

void TLinhaConta::enterEvent(QEnterEvent *event)
{
    setCursor(ativa() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void TLinhaConta::mousePressEvent(QMouseEvent *event)
{
    m_pressionada = event->button() == Qt::LeftButton && ativa();
    event->accept();
}

void TLinhaConta::mouseReleaseEvent(QMouseEvent *event)
{
    // Press and release must both use the left button inside the row while it is active, so
    // dragging off the row cancels the click.
    const bool clique = m_pressionada && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()) && ativa();
    m_pressionada = false;
    event->accept();
    if (clique)
        emit clicked();
}

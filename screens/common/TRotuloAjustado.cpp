/*
 * A label that paints its own text at the largest pixel size from `m_tamanho` down to `m_minimo`
 * that fits the content width, cutting the text with an ellipsis when even the minimum does not
 * fit.
 */
#include "TRotuloAjustado.h"

#include <QFontMetrics>
#include <QPainter>

TRotuloAjustado::TRotuloAjustado(int tamanho, int tamanhoMinimo, QWidget *parent)
    : QLabel(parent)
    , m_tamanho(tamanho)
    , m_minimo(tamanhoMinimo)
{
    QFont f = font();
    f.setPixelSize(tamanho);
    setFont(f);
}

int TRotuloAjustado::tamanhoAjustado() const
{
    // The loop steps down one pixel at a time, leaving a 2 px margin. At `m_minimo` it stops
    // without measuring, so elision in paintEvent handles any text still too wide.
    const int largura = contentsRect().width() - 2;
    QFont f = font();
    int tamanho = m_tamanho;
    for (; tamanho > m_minimo; --tamanho) {
        f.setPixelSize(tamanho);
        if (QFontMetrics(f).horizontalAdvance(text()) <= largura)
            break;
    }
    return tamanho;
}

QSize TRotuloAjustado::minimumSizeHint() const
{
    // The label lowers its font instead of asking for more room.
    return { 10, QLabel::minimumSizeHint().height() };
}

void TRotuloAjustado::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(tamanhoAjustado());
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    // Elision uses the full content width at the chosen size, so only text wider than that at
    // `m_minimo` loses its end.
    const QString t = QFontMetrics(f).elidedText(text(), Qt::ElideRight, contentsRect().width());
    p.drawText(contentsRect(), int(alignment()), t);
}

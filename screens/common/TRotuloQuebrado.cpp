#include "TRotuloQuebrado.h"

#include <QEvent>

TRotuloQuebrado::TRotuloQuebrado(QWidget *parent)
    : TRotuloQuebrado(QString(), parent)
{
}

TRotuloQuebrado::TRotuloQuebrado(const QString &texto, QWidget *parent)
    : QLabel(texto, parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

int TRotuloQuebrado::heightForWidth(int largura) const
{
    // setText is not virtual, so the text is part of the key (a comparison costs far less
    // than the layout it saves).
    const QString atual = text();
    if (largura != m_largura || atual != m_texto) {
        m_altura = QLabel::heightForWidth(largura);
        m_largura = largura;
        m_texto = atual;
    }
    return m_altura;
}

void TRotuloQuebrado::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_largura = -1;
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

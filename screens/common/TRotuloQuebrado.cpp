#include "TRotuloQuebrado.h"

#include <QEvent>

#include <utility>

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
    for (std::size_t i = 0; i < m_respostas.size(); ++i) {
        const Resposta &r = m_respostas[i];
        if (r.largura == largura && r.texto == atual) {
            if (i > 0)
                std::swap(m_respostas[0], m_respostas[i]);
            return m_respostas[0].altura;
        }
    }
    m_respostas[1] = std::move(m_respostas[0]);
    m_respostas[0] = { largura, atual, QLabel::heightForWidth(largura) };
    return m_respostas[0].altura;
}

void TRotuloQuebrado::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_respostas = {};
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

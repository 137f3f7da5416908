#include "TRotuloQuebrado.h"

#include <QEvent>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace {

struct Medida
{
    qreal largura = 0; // of the widest line, without the spaces that end it
    qreal altura = 0; // of all the lines
};

// The text laid out as a label's text document lays it out, in lines `largura` pixels wide:
// a paragraph a line ("\n"), each paragraph shaped whole (the kerning across a hyphen where a
// line breaks counts as it does there), each line as tall as the document makes it.
Medida mede(const QString &texto, const QFont &fonte, qreal largura)
{
    Medida m;
    for (const QString &paragrafo : texto.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragrafo, fonte);
        layout.beginLayout();
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            linha.setLineWidth(largura);
            m.largura = qMax(m.largura, linha.naturalTextWidth());
            m.altura += linha.height();
        }
        layout.endLayout();
    }
    return m;
}

} // namespace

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
    m_respostas[0] = { largura, atual, alturaPara(atual, largura) };
    return m_respostas[0].altura;
}

int TRotuloQuebrado::alturaPara(const QString &texto, int largura) const
{
    // An empty label is one empty line, not as tall as a full one: QLabel's own answer.
    if (texto.isEmpty())
        return QLabel::heightForWidth(largura);
    ensurePolished();
    const Folga f = folga();
    if (minimumWidth() > 0)
        largura = qMax(largura, minimumWidth());
    const qreal linhas = qMax(largura - f.horizontal, 0);
    const int altura = int(std::ceil(mede(texto, font(), linhas).altura)) + f.vertical;
    return qMax(altura, minimumHeight());
}

QSize TRotuloQuebrado::minimumSizeHint() const
{
    return dicas().minima;
}

QSize TRotuloQuebrado::sizeHint() const
{
    return dicas().ideal;
}

// The room QLabel adds around its text: margin, indent and contents margins.
TRotuloQuebrado::Folga TRotuloQuebrado::folga() const
{
    int horizontal = 2 * margin();
    int vertical = horizontal;
    int recuo = indent();
    if (recuo < 0 && frameWidth())
        recuo = fontMetrics().horizontalAdvance(QLatin1Char('x')) - 2 * margin();
    if (recuo > 0) {
        const Qt::Alignment lado = QStyle::visualAlignment(layoutDirection(), alignment());
        if (lado & (Qt::AlignLeft | Qt::AlignRight))
            horizontal += recuo;
        if (lado & (Qt::AlignTop | Qt::AlignBottom))
            vertical += recuo;
    }
    const QMargins m = contentsMargins();
    return { horizontal + m.left() + m.right(), vertical + m.top() + m.bottom() };
}

QSize TRotuloQuebrado::comFolga(QSizeF texto) const
{
    const Folga f = folga();
    const QSize tamanho(
        int(std::ceil(texto.width())) + f.horizontal, int(std::ceil(texto.height())) + f.vertical);
    return tamanho.expandedTo(minimumSize());
}

const TRotuloQuebrado::Dicas &TRotuloQuebrado::dicas() const
{
    const QString atual = text();
    if (m_dicas.validas && m_dicas.texto == atual)
        return m_dicas;
    m_dicas.validas = true;
    m_dicas.texto = atual;
    if (atual.isEmpty()) {
        m_dicas.minima = QLabel::minimumSizeHint();
        m_dicas.ideal = QLabel::sizeHint();
        return m_dicas;
    }
    ensurePolished();
    // Lines of no width: one unbreakable run a line. Lines of no end: a paragraph a line.
    const Medida estreita = mede(atual, font(), 0);
    const Medida larga = mede(atual, font(), QWIDGETSIZE_MAX);
    m_dicas.minima = comFolga(QSizeF(estreita.largura, larga.altura));
    // At most 80 characters a line, as a text document sizes itself; the lines estimated.
    const qreal linha = larga.altura / (atual.count(QLatin1Char('\n')) + 1);
    const qreal ideal = qMin(larga.largura, 80 * QFontMetricsF(font()).horizontalAdvance(QLatin1Char('x')));
    const qreal linhas = ideal > 0 ? qMax(1.0, std::ceil(larga.largura / ideal)) : 1;
    m_dicas.ideal = comFolga(QSizeF(ideal, qMax(larga.altura, linhas * linha)));
    return m_dicas;
}

void TRotuloQuebrado::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_respostas = {};
        m_dicas = {};
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

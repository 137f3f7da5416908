#include "TRotuloQuebrado.h"

#include <QEvent>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace {

// The widest run of a paragraph that a line may not break: the paragraph laid out in lines
// of no width, one run a line, as a text document breaks it (shaped whole, so the kerning
// across a hyphen counts as it does there; a line does not count the spaces that end it).
qreal pedacoMaisLargo(const QString &paragrafo, const QFont &fonte)
{
    QTextLayout layout(paragrafo, fonte);
    layout.beginLayout();
    qreal maior = 0;
    for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
        linha.setLineWidth(0);
        maior = qMax(maior, linha.naturalTextWidth());
    }
    layout.endLayout();
    return maior;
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
    m_respostas[0] = { largura, atual, QLabel::heightForWidth(largura) };
    return m_respostas[0].altura;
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
QSize TRotuloQuebrado::comMargens(QSizeF texto) const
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
    const QSize tamanho(int(std::ceil(texto.width())) + horizontal + m.left() + m.right(),
        int(std::ceil(texto.height())) + vertical + m.top() + m.bottom());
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
        // QLabel's own answers, cheap for no text (an empty line is not as tall as a full one).
        m_dicas.minima = QLabel::minimumSizeHint();
        m_dicas.ideal = QLabel::sizeHint();
        return m_dicas;
    }
    ensurePolished();
    const QFontMetricsF fm(font());
    // Each line as tall as the document makes it: the font's height, rounded up.
    const qreal linha = std::ceil(fm.height());
    const QStringList paragrafos = atual.split(QLatin1Char('\n'));
    qreal pedaco = 0;
    qreal umaLinha = 0;
    QList<qreal> larguras;
    for (const QString &p : paragrafos) {
        pedaco = qMax(pedaco, pedacoMaisLargo(p, font()));
        larguras.append(fm.horizontalAdvance(p));
        umaLinha = qMax(umaLinha, larguras.constLast());
    }
    // However wide, each paragraph takes a line of its own.
    m_dicas.minima = comMargens(QSizeF(pedaco, paragrafos.size() * linha));
    // At most 80 characters a line, as a text document sizes itself; the lines estimated.
    const qreal ideal = qMin(umaLinha, 80 * fm.horizontalAdvance(QLatin1Char('x')));
    qreal linhas = 0;
    for (const qreal l : std::as_const(larguras))
        linhas += ideal > 0 ? qMax(1.0, std::ceil(l / ideal)) : 1;
    m_dicas.ideal = comMargens(QSizeF(ideal, linhas * linha));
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

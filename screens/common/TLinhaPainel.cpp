/*
 * Builds one panel row: a bold, right-aligned title at a fixed width and a wrapping,
 * mouse-selectable value named nomeValor, over a separator painted at the bottom. alinhaTitulos
 * gives a set of rows one title width, so their values start at the same x.
 */
#include "TLinhaPainel.h"

#include "TRotuloQuebrado.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

TLinhaPainel::TLinhaPainel(const QString &titulo, const QString &nomeValor, QWidget *parent)
    : QWidget(parent)
{
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(Theme::PanelRowSide, 5, Theme::PanelRowSide, 6);
    linha->setSpacing(10);

    m_titulo = new QLabel(titulo, this);
    m_titulo->setTextFormat(Qt::PlainText);
    m_titulo->setWordWrap(false);
    m_titulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont ft = m_titulo->font();
    ft.setPixelSize(Theme::FontPanelRowTitle);
    ft.setBold(true);
    m_titulo->setFont(ft);
    m_titulo->setStyleSheet(Theme::inkStyle(Theme::Brand));
    // The title is wide enough for its own text, and never narrower than the theme's width.
    m_titulo->setFixedWidth(qMax(Theme::PanelRowTitleWidth, m_titulo->sizeHint().width()));

    m_valor = new TRotuloQuebrado(this);
    m_valor->setObjectName(nomeValor);
    m_valor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fv = m_valor->font();
    fv.setPixelSize(Theme::FontPanelValue);
    m_valor->setFont(fv);
    m_valor->setStyleSheet(Theme::inkStyle(Theme::Value));
    m_valor->setAccessibleName(titulo);

    linha->addWidget(m_titulo);
    linha->addWidget(m_valor, 1);
    setMinimumHeight(Theme::PanelRowHeight);
}

void TLinhaPainel::alinhaTitulos(const QList<TLinhaPainel *> &linhas)
{
    // Works in two passes: first the widest title, at least the theme width, then that width on
    // every row. Titles 80, 120 and 95 wide, with a theme width of 100, all get 120.
    int largura = Theme::PanelRowTitleWidth;
    for (const TLinhaPainel *l : linhas)
        largura = qMax(largura, l->m_titulo->sizeHint().width());
    for (TLinhaPainel *l : linhas)
        l->m_titulo->setFixedWidth(largura);
}

void TLinhaPainel::paintEvent(QPaintEvent *)
{
    // The separator, filled as a one-pixel rectangle (ends included): a stroked line costs
    // many times more to draw, and each row is painted whenever the panel is.
    QPainter p(this);
    // The line spans the row less PanelRowSide at each side, on its last pixel row.
    const int y = height() - 1;
    p.fillRect(QRect(QPoint(Theme::PanelRowSide, y), QPoint(width() - Theme::PanelRowSide, y)),
        QColor::fromRgba(Theme::PanelSeparator));
}

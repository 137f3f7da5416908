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
    linha->setContentsMargins(8, 5, 12, 6);
    linha->setSpacing(10);

    m_titulo = new TRotuloQuebrado(titulo, this);
    m_titulo->setFixedWidth(Theme::PanelRowTitleWidth);
    m_titulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont ft = m_titulo->font();
    ft.setPixelSize(Theme::FontPanelRowTitle);
    ft.setBold(true);
    m_titulo->setFont(ft);
    m_titulo->setStyleSheet(Theme::inkStyle(Theme::Brand));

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

void TLinhaPainel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(QColor::fromRgba(Theme::PanelSeparator), 1));
    p.drawLine(QPointF(12, height() - 0.5), QPointF(width() - 12, height() - 0.5));
}

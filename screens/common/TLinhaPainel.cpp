#include "TLinhaPainel.h"

#include "TConsultaTema.h"
#include "TRotuloQuebrado.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace zn4::tema;

TLinhaPainel::TLinhaPainel(const QString &titulo, const QString &nomeValor, QWidget *parent)
    : QWidget(parent)
{
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(8, 5, 12, 6);
    linha->setSpacing(10);

    m_titulo = new TRotuloQuebrado(titulo, this);
    m_titulo->setFixedWidth(larguraTituloLinha);
    m_titulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont ft = m_titulo->font();
    ft.setPixelSize(12);
    ft.setBold(true);
    m_titulo->setFont(ft);
    m_titulo->setStyleSheet(QStringLiteral("color: #018ABE;"));

    m_valor = new TRotuloQuebrado(this);
    m_valor->setObjectName(nomeValor);
    m_valor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fv = m_valor->font();
    fv.setPixelSize(13);
    m_valor->setFont(fv);
    m_valor->setStyleSheet(QStringLiteral("color: #6F6F6F;"));
    m_valor->setAccessibleName(titulo);

    linha->addWidget(m_titulo);
    linha->addWidget(m_valor, 1);
    setMinimumHeight(alturaLinha);
}

void TLinhaPainel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(QColor(corSeparador), 1));
    p.drawLine(QPointF(12, height() - 0.5), QPointF(width() - 12, height() - 0.5));
}

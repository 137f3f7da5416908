#include "TToolbar.h"

#include "TConsultaTema.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zn4::tema;

TToolbar::TToolbar(const QString &titulo, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(alturaToolbar);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(56, 6, 56, 6);
    col->setSpacing(0);

    m_marca = new QLabel(QStringLiteral("ZN4 VAVOZO"), this);
    m_marca->setObjectName(QStringLiteral("Lbl_marca"));
    m_marca->setAlignment(Qt::AlignCenter);
    QFont fm = m_marca->font();
    fm.setPixelSize(10);
    fm.setBold(true);
    fm.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_marca->setFont(fm);
    m_marca->setStyleSheet(QStringLiteral("color: #97CADB;"));

    m_titulo = new QLabel(titulo, this);
    m_titulo->setObjectName(QStringLiteral("Lbl_titulo"));
    m_titulo->setAlignment(Qt::AlignCenter);
    QFont ft = m_titulo->font();
    ft.setPixelSize(20);
    m_titulo->setFont(ft);
    m_titulo->setStyleSheet(QStringLiteral("color: #FFFFFF;"));

    col->addWidget(m_marca);
    col->addWidget(m_titulo, 1);
}

QToolButton *TToolbar::adicionaVoltar(const QString &nome)
{
    if (!m_voltar) {
        m_voltar = new QToolButton(this);
        m_voltar->setObjectName(nome);
        m_voltar->setIcon(QIcon(QStringLiteral(":/assets/common/voltar.svg")));
        m_voltar->setIconSize(QSize(30, 30));
        m_voltar->setAutoRaise(true);
        m_voltar->setCursor(Qt::PointingHandCursor);
        m_voltar->setAccessibleName(QStringLiteral("Voltar"));
        m_voltar->setToolTip(QStringLiteral("Voltar"));
        m_voltar->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                               "QToolButton:pressed { background: rgba(255,255,255,40); border-radius: 8px; }"));
        m_voltar->setGeometry(6, (alturaToolbar - 44) / 2, 44, 44);
        m_voltar->show();
    }
    return m_voltar;
}

void TToolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(corAzul));
}

void TToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_voltar)
        m_voltar->move(6, (height() - m_voltar->height()) / 2);
}

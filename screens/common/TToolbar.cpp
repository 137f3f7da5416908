/*
 * Builds the page toolbar as a fixed-height widget that paints its own background and stacks the
 * brand label over the title label in a vertical layout. The back button sits outside that layout:
 * it is a direct child placed by geometry at the left edge and re-centred vertically on each
 * resize, so it overlaps the layout's left margin instead of shifting the centred labels.
 */
#include "TToolbar.h"

#include "TKeyboardNavigation.h"
#include "Theme.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

TToolbar::TToolbar(const QString &titulo, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(Theme::ToolbarHeight);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(Theme::ToolbarSide, 6, Theme::ToolbarSide, 6);
    col->setSpacing(0);

    m_marca = new QLabel(QStringLiteral("ZN4 VAVOZO"), this);
    m_marca->setObjectName(QStringLiteral("Lbl_marca"));
    m_marca->setAlignment(Qt::AlignCenter);
    QFont fm = m_marca->font();
    fm.setPixelSize(Theme::FontToolbarBrand);
    fm.setBold(true);
    fm.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_marca->setFont(fm);
    m_marca->setStyleSheet(Theme::inkStyle(Theme::BrandLight));

    m_titulo = new QLabel(titulo, this);
    m_titulo->setObjectName(QStringLiteral("Lbl_titulo"));
    m_titulo->setAlignment(Qt::AlignCenter);
    QFont ft = m_titulo->font();
    ft.setPixelSize(Theme::FontToolbarTitle);
    m_titulo->setFont(ft);
    m_titulo->setStyleSheet(Theme::inkStyle(Theme::White));

    col->addWidget(m_marca);
    // The stretch of 1 gives the title all the height the brand line does not take.
    col->addWidget(m_titulo, 1);
}

QToolButton *TToolbar::adicionaVoltar(const QString &nome)
{
    // The button is made once; later calls return it as it is and ignore `nome`.
    if (!m_voltar) {
        m_voltar = new QToolButton(this);
        m_voltar->setObjectName(nome);
        m_voltar->setIcon(QIcon(QStringLiteral(":/assets/common/voltar.svg")));
        m_voltar->setIconSize(QSize(Theme::ToolbarBackIcon, Theme::ToolbarBackIcon));
        m_voltar->setAutoRaise(true);
        m_voltar->setCursor(Qt::PointingHandCursor);
        m_voltar->setAccessibleName(QStringLiteral("Voltar"));
        m_voltar->setToolTip(QStringLiteral("Voltar"));
        m_voltar->setStyleSheet(Theme::headerButtonStyle(Theme::ToolbarBackRadius));
        TKeyboardNavigation::setRingRadius(m_voltar, Theme::ToolbarBackRadius);
        m_voltar->setGeometry(6, (Theme::ToolbarHeight - Theme::ToolbarBackSize) / 2, Theme::ToolbarBackSize,
            Theme::ToolbarBackSize);
        // A child created after its parent is shown stays hidden until shown explicitly.
        m_voltar->show();
    }
    return m_voltar;
}

void TToolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filling the whole rect paints the band colour without a style sheet.
    p.fillRect(rect(), QColor::fromRgba(Theme::Brand));
}

void TToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_voltar)
        m_voltar->move(6, (height() - m_voltar->height()) / 2);
}

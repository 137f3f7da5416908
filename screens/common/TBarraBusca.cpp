/*
 * Builds a fixed-height band whose palette paints it in the band colour, holding one rounded field
 * laid out in a row as icon, edit and button. Each control takes its object name from Nomes, and
 * the field's style sheet is keyed to that name, so the look reaches only this field. The edit and
 * button are built here but left unconnected; adicionaAntesDoEdit can later insert extra controls
 * into the same row.
 */
#include "TBarraBusca.h"

#include "TFoto.h"
#include "TKeyboardNavigation.h"
#include "TRepaintPacer.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TBarraBusca::TBarraBusca(
    const Nomes &nomes, const QString &dica, const QString &nomeAcessivel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(nomes.barra);
    setFixedHeight(Theme::SearchBarHeight);
    // Needed for the palette's Window colour to be painted at all; without it the band shows
    // whatever the parent draws behind it.
    setAutoFillBackground(true);
    QPalette pb = palette();
    pb.setColor(QPalette::Window, QColor::fromRgba(Theme::Band));
    setPalette(pb);
    auto *lb = new QHBoxLayout(this);
    lb->setContentsMargins(
        Theme::SearchBarSide, Theme::SearchBarTop, Theme::SearchBarSide, Theme::SearchBarTop);

    m_campo = new QWidget(this);
    m_campo->setObjectName(nomes.campo);
    // A plain QWidget draws no style-sheet background unless this is set, so the rounded white
    // field would not appear.
    m_campo->setAttribute(Qt::WA_StyledBackground);
    // The selector is "#" plus the name set just above, so the rule applies only while both come
    // from the same nomes.campo.
    m_campo->setStyleSheet(Theme::searchFieldStyle(
        QLatin1Char('#') + nomes.campo, Theme::White, Theme::BrandLight, Theme::SearchFieldRadius));
    m_linha = new QHBoxLayout(m_campo);
    m_linha->setContentsMargins(Theme::SearchFieldPadLeft, Theme::SearchFieldPadV, Theme::SearchFieldPadRight,
        Theme::SearchFieldPadV);
    m_linha->setSpacing(Theme::SearchFieldSpacing);

    auto *lupa = new TFoto(m_campo);
    lupa->setObjectName(nomes.icone);
    lupa->setRecurso(QStringLiteral(":/assets/tributacao/busca.svg"));
    lupa->setFixedSize(Theme::SearchIconSize, Theme::SearchIconSize);

    m_edit = new QLineEdit(m_campo);
    m_edit->setObjectName(nomes.edit);
    m_edit->setPlaceholderText(dica);
    m_edit->setAccessibleName(nomeAcessivel);
    m_edit->setFont(Theme::font(Theme::FontSearch));
    m_edit->setFrame(false);
    m_edit->setStyleSheet(Theme::searchEditStyle(Theme::BrandDark, Theme::White));
    m_edit->setAttribute(Qt::WA_OpaquePaintEvent); // its style fills all of it
    // A scan types its digits a few milliseconds apart: the field shows them a frame at a time.
    new TRepaintPacer(m_edit);

    m_botao = new QPushButton(QStringLiteral("Buscar"), m_campo);
    m_botao->setObjectName(nomes.botao);
    m_botao->setAccessibleName(QStringLiteral("Buscar"));
    m_botao->setProperty("StyleLookup", QStringLiteral("Btn_azul"));
    m_botao->setFont(Theme::font(Theme::FontSearch, true));
    m_botao->setCursor(Qt::PointingHandCursor);
    m_botao->setFixedSize(Theme::SearchButtonWidth, Theme::SearchButtonHeight);
    m_botao->setStyleSheet(Theme::flatButtonStyle(Theme::BrandDark, Theme::Brand, Theme::SearchButtonRadius));
    TKeyboardNavigation::setRingRadius(m_botao, Theme::SearchButtonRadius);

    m_linha->addWidget(lupa);
    // Stretch 1 gives the edit all the width the fixed-size icon and button leave over.
    m_linha->addWidget(m_edit, 1);
    m_linha->addWidget(m_botao);
    lb->addWidget(m_campo);
}

void TBarraBusca::adicionaAntesDoEdit(QWidget *controle)
{
    controle->setParent(m_campo);
    // The edit's index is looked up on each call. For example, the first control goes in at 1 and
    // pushes the edit to 2, so a second control goes in at 2. Controls therefore keep their call
    // order, all between the icon and the edit.
    m_linha->insertWidget(m_linha->indexOf(m_edit), controle);
}

/*
 * Builds a full-screen chooser on the host widget: a panel holding a title, a subtitle, a
 * scrolling list of option boxes and a back button, which slides in from past the right edge
 * through the slideX property. ShowMenu lays out the rows and slides the panel to x 0. HideMenu,
 * reached directly or through ClickCancel from the back button or the focus trap's cancel action,
 * slides it back to offX(), and the animation's finished handler hides it once FVisible is false.
 * ItemClick records the chosen code and text and calls the callback without closing the panel. A
 * filter on the host keeps the panel sized on every resize.
 */
#include "TCustomCombobox.h"

#include "TAnimations.h"
#include "TFloatAnimation.h"
#include "TFocusTrap.h"
#include "TLabel.h"
#include "TRectangle.h"
#include "Theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The back button's chevron, the toolbars' "‹" in the chooser's ink, drawn for 1x to 3x screens.
QIcon backArrowIcon(QColor colour)
{
    // One pixmap is drawn per scale with its device pixel ratio set, so QIcon can pick the sharp
    // one for 1x, 2x or 3x screens; the path points are in 24-unit logical coordinates.
    QIcon icon;
    for (int scale : { 1, 2, 3 }) {
        QPixmap pm(24 * scale, 24 * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(14.25, 5.25);
        path.lineTo(7.5, 12);
        path.lineTo(14.25, 18.75);
        p.drawPath(path);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

TCustomCombobox::TCustomCombobox(QWidget *Frm)
    : QObject(Frm)
    , m_host(Frm)
{
    // Without a host nothing is built, and the methods that touch the widgets return early on
    // their null checks.
    if (!Frm)
        return;

    rectFundo = new TRectangle(Frm);
    rectFundo->setObjectName(QStringLiteral("rectFundo"));
    rectFundo->setFillColor(FBackgroundColor);
    // The panel keeps the clicks that fall on its blank parts: it covers the
    // screen, and a click must not reach controls that cannot be seen.
    rectFundo->hide();
    rectFundo->raise();
    // The filter on the host lays the panel out again on every host resize.
    Frm->installEventFilter(this);

    lblTitulo = new TLabel(rectFundo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);

    lblSubTitulo = new TLabel(rectFundo);
    lblSubTitulo->setObjectName(QStringLiteral("lblSubTitulo"));
    lblSubTitulo->setAlignment(Qt::AlignCenter);

    vert = new QScrollArea(rectFundo);
    vert->setObjectName(QStringLiteral("vert"));
    vert->setFrameShape(QFrame::NoFrame);
    vert->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vert->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vert->setWidgetResizable(true);
    vert->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    vert->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below hands it to the scroll area.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("vertContent"));
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // The trailing stretch keeps the options packed at the top, and AddItem inserts before it.
    m_listLayout->addStretch(1);
    vert->setWidget(m_list);

    btnBack = new QToolButton(rectFundo);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setAccessibleName(QStringLiteral("Voltar"));
    btnBack->setToolTip(QStringLiteral("Voltar"));
    btnBack->setAutoRaise(true);
    btnBack->setIcon(backArrowIcon(QColor::fromRgba(Theme::BrandDark)));
    btnBack->setIconSize(QSize(24, 24));
    btnBack->setFocusPolicy(Qt::StrongFocus);
    btnBack->setGeometry(
        Theme::ChooserBackX, Theme::ChooserBackY, Theme::ChooserBackSize, Theme::ChooserBackSize);
    btnBack->raise();
    // The back button goes through ClickCancel, so it clears the remembered choice before hiding.
    connect(btnBack, &QToolButton::clicked, this, [this] { ClickCancel(btnBack); });

    ani = new TFloatAnimation(this, "slideX", rectFundo);
    // The panel is hidden only when a slide ends with FVisible false, so it stays drawn while
    // sliding out; after a slide in it simply stays shown.
    connect(ani, &QAbstractAnimation::finished, this, [this] {
        if (rectFundo)
            rectFundo->setVisible(FVisible);
        emit animationFinished();
    });

    // The trap asks for the focus list each time it needs it, so options added later are included;
    // its second callback cancels the same way the back button does.
    m_trap = new TFocusTrap([this] { return focusables(); }, [this] { ClickCancel(btnBack); }, this);
    m_trap->watch(btnBack);

    // The panel starts parked past the right edge: with a 400-wide host it sits at 400 plus
    // ChooserHiddenExtra.
    m_x = offX();
    layoutPanel();
}

TCustomCombobox::~TCustomCombobox()
{
    if (ani)
        ani->stop();
    if (rectFundo)
        rectFundo->hide();
}

qreal TCustomCombobox::offX() const
{
    // Parking x for the panel: the host's width plus ChooserHiddenExtra, or only the extra when
    // there is no host.
    return (m_host ? m_host->width() : 0) + Theme::ChooserHiddenExtra;
}

void TCustomCombobox::AddItem(const QString &codItem, const QString &itemText)
{
    if (!m_list)
        return;
    auto *box = new TRectangle(m_list);
    box->setObjectName(QStringLiteral("rectItem"));
    box->setFillColor(FItemBackgroundColor);
    box->setRadius(Theme::ChooserItemRadius);
    box->setFixedHeight(Theme::ChooserItemHeight);

    auto *lbl = new TLabel(itemText, box);
    lbl->setObjectName(QStringLiteral("lblItem"));
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl->setWordWrap(true);
    lbl->setElide(true);
    lbl->setFontSize(FItemFontSize);
    lbl->setTextColor(FItemFontColor);
    lbl->setTagString(codItem);
    lbl->setHitTest(true);
    lbl->setKeyboardActivation(true);
    lbl->setAccessibleName(itemText);
    auto *inner = new QHBoxLayout(box);
    inner->setContentsMargins(Theme::ChooserItemTextSide, 0, Theme::ChooserItemTextSide, 0);
    inner->addWidget(lbl);

    // The guard lets the lambda skip a label that was deleted while the box's clicked signal can
    // still fire.
    QPointer<TLabel> guard(lbl);
    auto pick = [this, guard] {
        if (guard)
            ItemClick(guard.data());
    };
    connect(lbl, &TLabel::clicked, this, pick);
    // the box's own edge around the text picks the option too
    connect(box, &TShape::clicked, this, pick);

    // Each box is followed by its 10-pixel gap, before the closing stretch.
    m_listLayout->insertWidget(m_listLayout->count() - 1, box);
    // count() - 1 is taken again after the insert, so the gap lands right after the new box and
    // still before the stretch.
    m_listLayout->insertSpacing(m_listLayout->count() - 1, Theme::ChooserItemGap);
    // A list that is down shows its new option at once; otherwise the option appears with the
    // list, and is polished and laid out only then (a window that builds its menus up front
    // does not pay for options nobody has opened yet).
    if (m_list->isVisible())
        box->show();
    m_trap->watch(lbl);
    m_items.append(lbl);
    // rectItem and lblItem always point at the option added last.
    rectItem = box;
    lblItem = lbl;
    m_list->update();
}

void TCustomCombobox::ShowMenu()
{
    if (!rectFundo || !vert)
        return;
    // 1: the list starts at its first option
    m_listLayout->activate();
    // The layout is activated first so that the scroll range includes newly added options before
    // the value is reset.
    vert->verticalScrollBar()->setValue(0);
    // 2
    const bool wasVisible = FVisible;
    rectFundo->show();
    rectFundo->raise();
    FVisible = true;
    rectFundo->setFillColor(FBackgroundColor);
    // 4-5: title and subtitle rows (a blank one collapses entirely)
    const bool title = !FTitleMenuText.trimmed().isEmpty();
    // A blank or whitespace-only title zeroes its height and both of its margins, so the rows
    // below move up.
    m_titleH = title ? Theme::ChooserTitleHeight : 0;
    m_titleTop = title ? Theme::ChooserTitleTop : 0;
    m_titleBottom = title ? Theme::ChooserTitleBottom : 0;
    lblTitulo->setFontSize(FTitleFontSize);
    lblTitulo->setText(FTitleMenuText);
    lblTitulo->setTextColor(FTitleFontColor);
    lblTitulo->setVisible(title);
    const bool sub = !FSubTitleMenuText.trimmed().isEmpty();
    m_subH = sub ? Theme::ChooserSubTitleHeight : 0;
    // A subtitle with no title above uses the alone offset, which layoutPanel then measures from
    // the panel's top.
    m_subTop = sub ? (m_titleH <= 0 ? Theme::ChooserSubTitleTopAlone : Theme::ChooserSubTitleTop) : 0;
    m_subBottom = sub ? Theme::ChooserSubTitleBottom : 0;
    lblSubTitulo->setFontSize(FSubTitleFontSize);
    lblSubTitulo->setText(FSubTitleMenuText);
    lblSubTitulo->setTextColor(FSubTitleFontColor);
    lblSubTitulo->setVisible(sub);
    rectFundo->setAccessibleName(FTitleMenuText);
    layoutPanel();
    // Reset again after layoutPanel resizes the scroll area, since the new size can change the
    // scroll range.
    vert->verticalScrollBar()->setValue(0);
    // 3: slide in from off the right edge
    ani->stop();
    // wasVisible was read before FVisible was set: only a first opening captures the focus, on the
    // first option or on the back button when the list is empty; a ShowMenu while already up only
    // moves focus to the first option.
    if (!wasVisible)
        m_trap->capture(m_items.isEmpty() ? static_cast<QWidget *>(btnBack.data()) : m_items.first().data());
    else if (!m_items.isEmpty() && m_items.first())
        m_items.first()->setFocus(Qt::OtherFocusReason);
    // The slide always starts from offX(), even when a slide-out was under way.
    ani->setup(offX(), 0, Theme::DurChooserSlide);
    ani->play();
}

void TCustomCombobox::HideMenu()
{
    if (!rectFundo)
        return;
    // The keyboard goes back as the slide-out starts, not after it.
    if (FVisible)
        m_trap->restore();
    FVisible = false;
    ani->stop();
    // The slide-out starts from the current x, so hiding in the middle of a slide-in goes back
    // from where the panel is.
    ani->setup(m_x, offX(), Theme::DurChooserSlide);
    ani->play();
}

void TCustomCombobox::ItemClick(QObject *Sender)
{
    auto *lbl = qobject_cast<TLabel *>(Sender);
    if (!lbl)
        return;
    // The code comes from the TagString that AddItem gave the label; the panel stays open.
    FCodItem = lbl->TagString();
    FDescrItem = lbl->text();
    // Without a callback the choice is only remembered.
    if (ACallBack)
        ACallBack(Sender);
}

void TCustomCombobox::ClickCancel(QObject *)
{
    // A cancel forgets any earlier choice, so FCodItem and FDescrItem are empty afterwards.
    FCodItem.clear();
    FDescrItem.clear();
    HideMenu();
}

bool TCustomCombobox::isAnimating() const
{
    return ani && ani->state() == QAbstractAnimation::Running;
}

void TCustomCombobox::setSlideX(qreal x)
{
    m_x = x;
    // Only x changes here; the width and height come from layoutPanel.
    if (rectFundo)
        rectFundo->move(qRound(m_x), 0);
}

bool TCustomCombobox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // A parked panel follows the new width, while a shown or sliding panel keeps its x so the
        // slide is not disturbed.
        if (!FVisible && !isAnimating())
            m_x = offX();
        layoutPanel();
    }
    return QObject::eventFilter(watched, event);
}

QList<QWidget *> TCustomCombobox::focusables() const
{
    QList<QWidget *> l;
    if (btnBack)
        l.append(btnBack);
    for (const auto &i : m_items)
        if (i)
            l.append(i);
    return l;
}

void TCustomCombobox::layoutPanel()
{
    if (!m_host || !rectFundo)
        return;
    const int W = m_host->width();
    const int H = m_host->height();
    rectFundo->setGeometry(qRound(m_x), 0, W, H);
    const int side = Theme::ChooserSide;
    const int w = qMax(0, W - 2 * side);
    int y = m_titleTop;
    lblTitulo->setGeometry(side, y, w, m_titleH);
    // Rows stack down the panel: the subtitle's top is titleTop + titleH + titleBottom + subTop,
    // and with neither row shown all of these are 0, so the list starts at ChooserListTop.
    y += m_titleH + m_titleBottom + m_subTop;
    lblSubTitulo->setGeometry(side, y, w, m_subH);
    y += m_subH + m_subBottom + Theme::ChooserListTop;
    // The list takes the height left above ChooserListBottom, clamped to 0 when the host is too
    // short.
    vert->setGeometry(side, y, w, qMax(0, H - y - Theme::ChooserListBottom));
    // Raised on each layout so the back button stays over the other children of the panel.
    btnBack->raise();
}

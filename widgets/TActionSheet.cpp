#include "TActionSheet.h"

#include "TAnimations.h"
#include "TFloatAnimation.h"
#include "TFocusTrap.h"
#include "TLabel.h"
#include "TLayer.h"
#include "TRectangle.h"
#include "Theme.h"

#include <QEvent>

TActionSheet::TActionSheet(QWidget *Frm)
    : QObject(Frm)
    , m_host(Frm)
{
    if (!Frm)
        return;

    rectFundo = new TRectangle(Frm);
    rectFundo->setObjectName(QStringLiteral("rectFundo"));
    rectFundo->setFillColor(QColor::fromRgba(Theme::Black));
    rectFundo->setOpacity(0);
    rectFundo->setFillParent(true);
    rectFundo->hide();
    rectFundo->raise();
    connect(rectFundo, &TShape::clicked, this, [this] { ClickBackground(rectFundo); });

    ani = new TFloatAnimation(rectFundo, "opacity", rectFundo);
    ani->setup(0, Theme::SheetVeilOpacity, Theme::DurSheetVeil);

    lyt = new TLayer(Frm);
    lyt->setObjectName(QStringLiteral("lyt"));
    lyt->raise();
    lyt->show();
    m_lytId = lyt;
    lyt->installEventFilter(this);

    rectMenu = new TRectangle(lyt);
    rectMenu->setObjectName(QStringLiteral("rectMenu"));
    rectMenu->setRadius(Theme::SheetRadius);

    lblTitulo = new TLabel(rectMenu);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->show();

    // The cancel box hangs under the sheet; it lives beside it in the layer
    // so that it is not clipped by the sheet's edge, and moves with it.
    rectCancelar = new TRectangle(lyt);
    rectCancelar->setObjectName(QStringLiteral("rectCancelar"));
    rectCancelar->setRadius(Theme::SheetRadius);
    connect(rectCancelar, &TShape::clicked, this, [this] { ClickBackground(rectCancelar); });

    lblCanc = new TLabel(rectCancelar);
    lblCanc->setObjectName(QStringLiteral("lblCanc"));
    lblCanc->setAlignment(Qt::AlignCenter);
    lblCanc->setHitTest(true);
    lblCanc->setKeyboardActivation(true);
    lblCanc->show();
    connect(lblCanc, &TLabel::clicked, this, [this] { ClickBackground(lblCanc); });

    m_slide = new TFloatAnimation(this, "sheetBottom", this);
    connect(m_slide, &QAbstractAnimation::finished, this, [this] {
        // Out of sight is not enough: a control of a sheet that is merely moved away can
        // still hold the keyboard, and keys typed then would vanish into it.
        if (!m_shown)
            setSheetShown(false);
        emit animationFinished();
    });

    m_trap = new TFocusTrap([this] { return focusables(); }, [this] { ClickBackground(lblCanc); }, this);
    m_trap->watch(lblCanc);
    // Out of sight below the edge, the sheet is no Tab stop of the screen.
    setKeyboardReach(false);

    // Appearance of a sheet never shown yet: 200 high, far below the edge.
    m_height = Theme::SheetInitialHeight;
    m_bottom = -900;
    rectMenu->setFillColor(FMenuColor);
    rectCancelar->setFillColor(FMenuColor);
    lblTitulo->setText(FTitleMenuText);
    lblTitulo->setFontSize(FTitleFontSize);
    lblTitulo->setTextColor(FTitleFontColor);
    lblCanc->setText(FCancelMenuText);
    lblCanc->setFontSize(FCancelFontSize);
    lblCanc->setTextColor(FCancelFontColor);
    lblCanc->setAccessibleName(FCancelMenuText);
    layoutSheet();
}

TActionSheet::~TActionSheet()
{
    // The controls stay on the screen, hidden: nobody could close a sheet
    // left up by a menu object that no longer exists.
    if (m_slide)
        m_slide->stop();
    if (ani)
        ani->stop();
    if (rectFundo)
        rectFundo->hide();
    setSheetShown(false);
    m_bottom = -(m_height + Theme::SheetHiddenExtra);
    layoutSheet();
}

void TActionSheet::AddItem(const QString &codItem, const QString &itemText, TExecutaClick ACallBack,
    QColor fontTextColor, int fontSize)
{
    if (!rectMenu)
        return;
    Row row;
    row.line = new TRectangle(rectMenu);
    row.line->setObjectName(QStringLiteral("lineBorder"));
    row.line->setFillColor(QColor::fromRgba(Theme::SheetSeparator));
    row.line->setOpacity(Theme::SheetSeparatorOpacity);
    row.line->setHitTest(false);

    auto *lbl = new TLabel(itemText, rectMenu);
    lbl->setObjectName(QStringLiteral("lblItem"));
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setFontSize(fontSize);
    lbl->setTextColor(fontTextColor);
    lbl->setTagString(codItem);
    lbl->setHitTest(true);
    lbl->setKeyboardActivation(true);
    lbl->setAccessibleName(itemText);
    // Shown with the menu, or at once when the menu is up: a hidden menu's options are
    // polished and laid out only when it first opens.
    if (rectMenu->isVisible()) {
        row.line->show();
        lbl->show();
    }
    QPointer<TLabel> guard(lbl);
    connect(lbl, &TLabel::clicked, this, [this, guard, cb = std::move(ACallBack)] {
        // Options of a sheet that is not up (sliding out) take no choice.
        if (!m_shown || !guard)
            return;
        if (cb)
            cb(guard.data());
    });
    m_trap->watch(lbl);
    row.label = lbl;
    m_rows.append(row);
    lbl->setKeyboardActivation(m_shown);
    alturaItems += Theme::SheetItemHeight + 1;
    layoutSheet();
}

void TActionSheet::ShowMenu()
{
    if (!rectFundo || !lyt || !rectMenu)
        return;
    // 1-2: veil fades in
    ani->stop();
    rectFundo->setOpacity(0);
    rectFundo->show();
    rectFundo->raise();
    lyt->raise();
    ani->setup(0, FBackgroundOpacity, Theme::DurSheetVeil);

    // 3-5: cancel box, title row, sheet colour
    lblCanc->setFontSize(FCancelFontSize);
    lblCanc->setText(FCancelMenuText);
    lblCanc->setTextColor(FCancelFontColor);
    lblCanc->setAccessibleName(FCancelMenuText);
    rectCancelar->setFillColor(FMenuColor);
    m_titleHeight = FTitleMenuText.trimmed().isEmpty() ? 0 : Theme::SheetTitleHeight;
    lblTitulo->setFontSize(FTitleFontSize);
    lblTitulo->setText(FTitleMenuText);
    lblTitulo->setTextColor(FTitleFontColor);
    lblTitulo->setVisible(m_titleHeight > 0);
    rectMenu->setFillColor(FMenuColor);

    // 6-8: height, start out of sight, slide up
    m_height = m_titleHeight + alturaItems;
    m_slide->stop();
    setSheetBottom(-(m_height + Theme::SheetHiddenExtra));
    setSheetShown(true);
    m_shown = true;
    setKeyboardReach(true);
    m_trap->capture(focusables().value(0));
    ani->play();
    m_slide->setup(
        m_bottom, Theme::SheetRestBottom, Theme::DurSheetSlide, 0, QEasingCurve(QEasingCurve::InOutCirc));
    m_slide->play();
}

void TActionSheet::HideMenu()
{
    if (!rectFundo || !rectMenu)
        return;
    const bool wasShown = m_shown;
    m_shown = false;
    m_slide->stop();
    m_slide->setup(m_bottom, -(m_height + Theme::SheetHiddenExtra), Theme::DurSheetSlide, 0,
        QEasingCurve(QEasingCurve::InOutCirc));
    ani->stop();
    rectFundo->hide();
    if (wasShown)
        m_trap->restore();
    setKeyboardReach(false);
    m_slide->play();
}

void TActionSheet::ClickBackground(QObject *)
{
    HideMenu();
}

bool TActionSheet::isAnimating() const
{
    return (m_slide && m_slide->state() == QAbstractAnimation::Running)
        || (ani && ani->state() == QAbstractAnimation::Running);
}

int TActionSheet::sheetHeight() const
{
    return m_height;
}

void TActionSheet::setSheetBottom(qreal b)
{
    m_bottom = b;
    layoutSheet();
}

bool TActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lytId && event->type() == QEvent::Resize)
        layoutSheet();
    return QObject::eventFilter(watched, event);
}

void TActionSheet::setSheetShown(bool on)
{
    if (rectMenu)
        rectMenu->setVisible(on);
    if (rectCancelar)
        rectCancelar->setVisible(on);
}

void TActionSheet::setKeyboardReach(bool on)
{
    for (QWidget *w : focusables())
        w->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

QList<QWidget *> TActionSheet::focusables() const
{
    QList<QWidget *> l;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        if (m_rows.at(i).label)
            l.append(m_rows.at(i).label);
    if (lblCanc)
        l.append(lblCanc);
    return l;
}

void TActionSheet::layoutSheet()
{
    if (!lyt || !rectMenu || !rectCancelar)
        return;
    const int W = lyt->width();
    const int H = lyt->height();
    const int w = qMax(0, W - 2 * Theme::SheetSide);
    const int y = qRound(H - m_bottom - m_height);
    rectMenu->setGeometry(Theme::SheetSide, y, w, m_height);
    rectCancelar->setGeometry(
        Theme::SheetSide, y + m_height + Theme::SheetCancelGap, w, Theme::SheetCancelHeight);
    lblCanc->setGeometry(rectCancelar->rect());
    lblTitulo->setGeometry(Theme::SheetTitleSide, 0, qMax(0, w - 2 * Theme::SheetTitleSide), m_titleHeight);
    // title row first, then the options from the last added to the first
    int rowY = m_titleHeight;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        const Row &row = m_rows.at(i);
        if (row.line)
            row.line->setGeometry(0, rowY, w, 1);
        if (row.label)
            row.label->setGeometry(Theme::SheetItemSide, rowY + 1, qMax(0, w - 2 * Theme::SheetItemSide),
                Theme::SheetItemHeight);
        rowY += Theme::SheetItemHeight + 1;
    }
}

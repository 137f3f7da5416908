#include "TFancyDialog.h"

#include "TAnimations.h"
#include "TArc.h"
#include "TFloatAnimation.h"
#include "TFocusTrap.h"
#include "TLabel.h"
#include "TLayer.h"
#include "TRectangle.h"
#include "Theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {
QColor kindColour(TIconDialog icon)
{
    const int i = static_cast<int>(icon);
    return QColor::fromRgba(Theme::KindColours[(i >= 0 && i < 5) ? i : 3]);
}
} // namespace

TFancyDialog::TFancyDialog(QWidget *Frm)
    : QObject(Frm)
    , m_host(Frm)
{
    build();
}

TFancyDialog::~TFancyDialog()
{
    // The controls stay on the screen; a box left up by a dialog that no
    // longer exists could never be closed, so take it down.
    stopAnimations();
    if (Fundo)
        Fundo->hide();
    if (Layout)
        Layout->hide();
}

void TFancyDialog::stopAnimations()
{
    for (QAbstractAnimation *a : { static_cast<QAbstractAnimation *>(AnimacaoArco.data()),
             static_cast<QAbstractAnimation *>(AnimacaoFundo.data()),
             static_cast<QAbstractAnimation *>(m_veilIn.data()),
             static_cast<QAbstractAnimation *>(m_boxIn.data()),
             static_cast<QAbstractAnimation *>(m_bar1.data()),
             static_cast<QAbstractAnimation *>(m_bar2.data()) })
        if (a)
            a->stop();
}

void TFancyDialog::build()
{
    QWidget *frm = m_host;
    if (!frm)
        return;
    buildVeil(frm);
    buildRing();
    buildTexts();
    buildButtons();
    buildAnimations();
    layoutBox();
}

// The dark veil over the window and, above it, the layer that holds the white box.
void TFancyDialog::buildVeil(QWidget *frm)
{
    Fundo = new TRectangle(frm);
    Fundo->setObjectName(QStringLiteral("Fundo"));
    Fundo->setFillColor(QColor::fromRgba(Theme::Black));
    Fundo->setFillParent(true);
    Fundo->setOpacity(0);
    Fundo->hide();
    Fundo->raise();

    Layout = new TLayer(frm);
    Layout->setObjectName(QStringLiteral("Layout"));
    Layout->setOpacity(0);
    Layout->hide();
    Layout->raise();
    m_layoutId = Layout;
    Layout->installEventFilter(this);

    RectMsg = new TRectangle(Layout);
    RectMsg->setObjectName(QStringLiteral("RectMsg"));
    RectMsg->setFillColor(QColor::fromRgba(Theme::White));
    RectMsg->setRadius(Theme::DialogBoxRadius);
    RectMsg->resize(Theme::DialogBoxWidth, Theme::DialogBoxHeight);
}

// The ring of the kind's colour, the two bars of its cross or tick, and the "!", "?" or "i" mark.
void TFancyDialog::buildRing()
{
    const int boxW = Theme::DialogBoxWidth;
    const int ring = Theme::DialogRingSize;
    const int ringX = (boxW - ring) / 2; // 85

    Arco = new TArc(RectMsg);
    Arco->setObjectName(QStringLiteral("Arco"));
    Arco->setGeometry(ringX, Theme::DialogRingTop, ring, ring);
    Arco->setStrokeWidth(Theme::DialogRingStroke);
    Arco->setStartAngle(-90);
    Arco->setEndAngle(0);
    Arco->setHitTest(false);

    for (QPointer<TRectangle> *bar : { &RectIcon1, &RectIcon2 }) {
        auto *r = new TRectangle(Arco);
        r->setGeometry(0, 0, ring, ring);
        r->setShapeWidth(0);
        r->setShapeHeight(Theme::DialogBarHeight);
        r->setRadius(Theme::DialogBarRadius);
        r->setHitTest(false);
        *bar = r;
    }
    RectIcon1->setObjectName(QStringLiteral("RectIcon1"));
    RectIcon2->setObjectName(QStringLiteral("RectIcon2"));

    LabelIcon = new TLabel(Arco);
    LabelIcon->setObjectName(QStringLiteral("LabelIcon"));
    LabelIcon->setGeometry(0, 0, ring, ring - Theme::DialogMarkBottom);
    LabelIcon->setAlignment(Qt::AlignCenter);
    LabelIcon->setFont(Theme::font(Theme::FontDialogMark));
}

// Title and message under the ring. The message lies in a frameless scroll area that
// shows a scroll bar only for a message too long for the tallest box (see layoutTexts()).
void TFancyDialog::buildTexts()
{
    const int boxW = Theme::DialogBoxWidth;
    const int side = Theme::DialogSideMargin;
    LabelTitulo = new TLabel(RectMsg);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    LabelTitulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelTitulo->setFont(Theme::font(Theme::FontDialogTitle));
    LabelTitulo->setTextColor(QColor::fromRgba(Theme::DialogTitle));

    m_msgArea = new QScrollArea(RectMsg);
    m_msgArea->setObjectName(QStringLiteral("AreaMensagem"));
    m_msgArea->setFrameShape(QFrame::NoFrame);
    m_msgArea->setFocusPolicy(Qt::NoFocus);
    m_msgArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_msgArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_msgArea->setWidgetResizable(false);
    m_msgArea->setStyleSheet(
        Theme::rule(QStringLiteral("QScrollArea"), QStringLiteral("background: transparent;"))
        + Theme::scrollBarStyle(Theme::FieldBorder));
    m_msgArea->viewport()->setAutoFillBackground(false);
    LabelMensagem = new TLabel;
    LabelMensagem->setObjectName(QStringLiteral("LabelMensagem"));
    LabelMensagem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelMensagem->setWordWrap(true);
    LabelMensagem->setFont(Theme::font(Theme::FontDialogMessage));
    LabelMensagem->setTextColor(QColor::fromRgba(Theme::DialogMessage));
    LabelMensagem->setText(QStringLiteral("Sua mensagem foi enviada com sucesso"));
    LabelMensagem->resize(boxW - 2 * side, 0);
    m_msgArea->setWidget(LabelMensagem);
    // The box's white shows through: setWidget() turns the label's own background on.
    LabelMensagem->setAutoFillBackground(false);
    m_msgArea->viewport()->setAutoFillBackground(false);
}

// Fits the title and the message to the box, never cutting a word off:
//  - the title stays on one line, its font lowered down to a floor if need be; a title
//    still too wide at the floor wraps, at the largest size that keeps it to two lines
//    with every word whole;
//  - the message wraps, its font lowered down to a floor until it fits above the buttons;
//    failing that the box grows taller, up to the screen's height less a margin; a
//    message longer still keeps the floor size and scrolls.
void TFancyDialog::layoutTexts()
{
    if (!RectMsg || !LabelTitulo || !LabelMensagem || !m_msgArea)
        return;
    const int side = Theme::DialogSideMargin;
    const qreal width = Theme::DialogBoxWidth - 2 * side;
    const QString titulo = LabelTitulo->text();

    QFont ft = Theme::font(Theme::FontDialogTitle);
    int size = Theme::FontDialogTitle;
    bool oneLine = false;
    for (; size >= Theme::FontDialogTitleMin; --size) {
        ft.setPixelSize(size);
        const TLabel::Block b = TLabel::measure(ft, titulo, width, true);
        oneLine = b.lines <= 1 && b.widest <= width;
        if (oneLine)
            break;
    }
    if (!oneLine) {
        for (size = Theme::FontDialogTitle; size > Theme::FontDialogTitleFloor; --size) {
            ft.setPixelSize(size);
            const TLabel::Block b = TLabel::measure(ft, titulo, width, true);
            if (b.lines <= 2 && b.widest <= width)
                break;
        }
        ft.setPixelSize(size);
    }
    LabelTitulo->setFont(ft);
    LabelTitulo->setWordWrap(!oneLine);
    const TLabel::Block tb = TLabel::measure(ft, titulo, width, false);
    const int titleH = qMax(Theme::DialogTitleHeight, int(std::ceil(tb.height)));
    const int titleY = Theme::DialogRingTop + Theme::DialogRingSize + Theme::DialogTitleTop; // 180
    LabelTitulo->setGeometry(side, titleY, int(width), titleH);

    const int msgY = titleY + titleH + Theme::DialogMessageTop;
    const int below = Theme::DialogButtonRowBottom + Theme::DialogButtonRowHeight + Theme::DialogMessageGap;
    const QString mensagem = LabelMensagem->text();
    QFont fm = Theme::font(Theme::FontDialogMessage);
    qreal needed = 0;
    for (size = Theme::FontDialogMessage; size >= Theme::FontDialogMessageMin; --size) {
        fm.setPixelSize(size);
        needed = TLabel::measure(fm, mensagem, width).height;
        if (msgY + needed + below <= Theme::DialogBoxHeight)
            break;
    }
    size = qMax(size, int(Theme::FontDialogMessageMin));
    fm.setPixelSize(size);
    const int hostH = m_host ? m_host->height() : Theme::DialogBoxHeight;
    const int tallest = qMax(Theme::DialogBoxHeight, hostH - 2 * Theme::DialogScreenMargin);
    const int boxH = qBound(Theme::DialogBoxHeight, msgY + int(std::ceil(needed)) + below, tallest);
    RectMsg->resize(Theme::DialogBoxWidth, boxH);

    const int areaH = boxH - msgY - below;
    const bool scrolls = msgY + needed + below > boxH;
    const qreal labelW = scrolls ? width - Theme::DialogScrollRoom : width;
    LabelMensagem->setFont(fm);
    const int labelH = int(std::ceil(TLabel::measure(fm, mensagem, labelW).height));
    m_msgArea->setGeometry(side, msgY, int(width), areaH);
    LabelMensagem->resize(int(labelW), qMax(labelH, scrolls ? 0 : areaH));
    m_msgArea->verticalScrollBar()->setValue(0);

    const int rowY = boxH - Theme::DialogButtonRowBottom - Theme::DialogButtonRowHeight;
    LayoutBtn->move(LayoutBtn->x(), rowY);
    layoutBox();
}

// The row of the two buttons at the bottom of the box, and the focus trap over them.
void TFancyDialog::buildButtons()
{
    const int boxW = Theme::DialogBoxWidth;
    const int rowY
        = Theme::DialogBoxHeight - Theme::DialogButtonRowBottom - Theme::DialogButtonRowHeight; // 325
    LayoutBtn = new QWidget(RectMsg);
    LayoutBtn->setObjectName(QStringLiteral("LayoutBtn"));
    LayoutBtn->setGeometry(Theme::DialogButtonRowSide, rowY, boxW - 2 * Theme::DialogButtonRowSide,
        Theme::DialogButtonRowHeight);
    layoutTexts();

    const QString captions[2] = { QStringLiteral("Enviar"), QStringLiteral("Cancelar") };
    QPointer<TRectangle> *buttons[2] = { &RectBtn1, &RectBtn2 };
    QPointer<TLabel> *labels[2] = { &LabelBtn1, &LabelBtn2 };
    for (int i = 0; i < 2; ++i) {
        auto *b = new TRectangle(LayoutBtn);
        b->setObjectName(i == 0 ? QStringLiteral("RectBtn1") : QStringLiteral("RectBtn2"));
        b->setGeometry(0, 0, Theme::DialogButtonWidth, Theme::DialogButtonRowHeight);
        b->setFillColor(QColor::fromRgba(Theme::DialogButton));
        b->setRadius(Theme::DialogButtonRadius);
        b->setKeyboardActivation(true);
        b->setAccessibleName(captions[i]);
        b->hide();
        auto *l = new TLabel(captions[i], b);
        l->setObjectName(i == 0 ? QStringLiteral("LabelBtn1") : QStringLiteral("LabelBtn2"));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(Theme::font(Theme::FontDialogButton));
        l->setTextColor(QColor::fromRgba(Theme::White));
        l->setGeometry(b->rect());
        l->setHitTest(false); // the click goes to the button
        const int n = i + 1;
        connect(b, &TShape::pressed, this, [b] { b->setOpacity(Theme::DialogButtonPressedOpacity); });
        connect(b, &TShape::released, this, [b] { b->setOpacity(1.0); });
        connect(b, &TShape::clicked, this, [this, n] { buttonClicked(n); });
        *buttons[i] = b;
        *labels[i] = l;
    }

    m_trap = new TFocusTrap([this] { return focusables(); },
        [this] {
            const bool one = RectBtn1 && !RectBtn1->isHidden();
            const bool two = RectBtn2 && !RectBtn2->isHidden();
            buttonClicked(two ? 2 : (one ? 1 : 2));
        },
        this);
    m_trap->watch(RectBtn1);
    m_trap->watch(RectBtn2);
}

void TFancyDialog::buildAnimations()
{
    AnimacaoArco = new TFloatAnimation(Arco, "endAngle", Arco);
    connect(AnimacaoArco, &QAbstractAnimation::finished, this, [this] {
        if (m_state != State::Open)
            return;
        drawMark();
        m_markStarted = true;
        settleOpening();
    });
    m_bar1 = new TFloatAnimation(RectIcon1, "shapeWidth", RectIcon1);
    m_bar2 = new TFloatAnimation(RectIcon2, "shapeWidth", RectIcon2);
    m_veilIn = new TFloatAnimation(Fundo, "opacity", Fundo);
    m_boxIn = new TFloatAnimation(Layout, "opacity", Layout);
    AnimacaoFundo = new TFloatAnimation(Layout, "opacity", Layout);
    connect(AnimacaoFundo, &QAbstractAnimation::finished, this, [this] {
        if (m_state == State::Closing)
            finishClose();
    });
    for (QAbstractAnimation *a : { static_cast<QAbstractAnimation *>(m_veilIn.data()),
             static_cast<QAbstractAnimation *>(m_boxIn.data()),
             static_cast<QAbstractAnimation *>(m_bar1.data()),
             static_cast<QAbstractAnimation *>(m_bar2.data()) })
        connect(a, &QAbstractAnimation::finished, this, &TFancyDialog::settleOpening);
}

bool TFancyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_layoutId && event->type() == QEvent::Resize)
        layoutTexts(); // the tallest box follows the screen's height
    return QObject::eventFilter(watched, event);
}

void TFancyDialog::layoutBox()
{
    if (!Layout || !RectMsg)
        return;
    const QSize s = Layout->size();
    RectMsg->move((s.width() - RectMsg->width()) / 2, (s.height() - RectMsg->height()) / 2);
}

QList<QWidget *> TFancyDialog::focusables() const
{
    QList<QWidget *> l;
    if (RectBtn1)
        l.append(RectBtn1);
    if (RectBtn2)
        l.append(RectBtn2);
    return l;
}

void TFancyDialog::layoutButtons()
{
    const int rowW = LayoutBtn->width();
    const int rowH = LayoutBtn->height();
    const bool one = !RectBtn1->isHidden();
    const bool two = !RectBtn2->isHidden();
    if (one && two) {
        const int w = rowW / 2 - 6; // 124
        RectBtn1->setGeometry(0, 0, w, rowH);
        RectBtn2->setGeometry(rowW - w, 0, w, rowH);
    } else if (one || two) {
        // A lone button sits centred, whichever of the two it is.
        TRectangle *b = one ? RectBtn1 : RectBtn2;
        const int w = rowW - 30; // 230
        b->setGeometry(
            (rowW - w) / 2, (rowH - Theme::DialogButtonRowHeight) / 2, w, Theme::DialogButtonRowHeight);
    }
    LabelBtn1->setGeometry(RectBtn1->rect());
    LabelBtn2->setGeometry(RectBtn2->rect());
}

void TFancyDialog::Show(TIconDialog icon, const QString &titulo, const QString &mensagem,
    const QString &TextoBtn1, TCallbackProc CallBackBtn1, const QString &TextoBtn2,
    TCallbackProc CallBackBtn2)
{
    if (!m_host || !Layout || !Fundo)
        return;
    ++m_generation;
    // A new message replaces whatever is up, opening or closing: the earlier
    // message's callbacks never run.
    stopAnimations();
    m_pending = {};
    m_state = State::Open;
    m_markStarted = false;
    showKind(icon);

    // 4: veil and box layer, transparent and visible, above the screen's controls
    Fundo->setOpacity(0);
    Layout->setOpacity(0);
    Fundo->show();
    Fundo->raise();
    Layout->show();
    Layout->raise();

    showTexts(titulo, mensagem, TextoBtn1, TextoBtn2);

    // 8: callbacks
    CallBack1 = std::move(CallBackBtn1);
    CallBack2 = std::move(CallBackBtn2);

    // 12: box to the front of its layer; keyboard to its first button
    RectMsg->raise();
    // A box that was closing gave the keyboard back at its press: it is taken again, and
    // given back to whoever has it now. A box that is open keeps what it took first.
    m_trap->capture(!RectBtn1->isHidden() ? RectBtn1.data() : RectBtn2.data());

    // 13: no on-screen keyboard over the message
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->hide();

    startOpening();
}

// 1-3: the mark reset, the ring and the mark in the colour of the kind
void TFancyDialog::showKind(TIconDialog icon)
{
    RectIcon1->setShapeWidth(0);
    RectIcon2->setShapeWidth(0);
    LabelIcon->clear();
    const QColor c = kindColour(icon);
    Arco->setStrokeColor(c);
    RectIcon1->setFillColor(c);
    RectIcon2->setFillColor(c);
    if (icon == TIconDialog::Warning || icon == TIconDialog::Info || icon == TIconDialog::Question)
        LabelIcon->setTextColor(c);
    Ficon = icon;
}

// 5-7: texts and buttons
void TFancyDialog::showTexts(
    const QString &titulo, const QString &mensagem, const QString &TextoBtn1, const QString &TextoBtn2)
{
    QString t1 = TextoBtn1;
    if (t1.isEmpty() && TextoBtn2.isEmpty())
        t1 = QStringLiteral("OK"); // never leave a box that cannot be closed
    LabelTitulo->setText(titulo);
    LabelMensagem->setText(mensagem);
    layoutTexts();
    LabelBtn1->setText(t1);
    LabelBtn2->setText(TextoBtn2);
    RectBtn1->setAccessibleName(t1);
    RectBtn2->setAccessibleName(TextoBtn2);
    RectMsg->setAccessibleName(titulo);
    RectMsg->setAccessibleDescription(mensagem);
    RectBtn1->setVisible(!t1.isEmpty());
    RectBtn2->setVisible(!TextoBtn2.isEmpty());
    RectBtn1->setOpacity(1.0);
    RectBtn2->setOpacity(1.0);
    layoutButtons();
}

// 9-11: ring, veil, box. With animations off each ends inside play(), and its handlers may
// already have put up another message: then this one starts nothing more.
void TFancyDialog::startOpening()
{
    const int gen = m_generation;
    Arco->setEndAngle(0);
    AnimacaoArco->setup(
        0, 360, Theme::DurDialogRing, Theme::DelayDialogRing, QEasingCurve(QEasingCurve::InCirc));
    m_veilIn->setup(0, BackgroundOpacity, Theme::DurDialogVeil);
    m_boxIn->setup(0, 1, Theme::DurDialogBox, Theme::DelayDialogBox);
    m_veilIn->play();
    if (gen != m_generation)
        return;
    m_boxIn->play();
    if (gen != m_generation)
        return;
    AnimacaoArco->play();
}

void TFancyDialog::drawMark()
{
    const int d = Theme::DurDialogBar;
    switch (Ficon) {
    case TIconDialog::Success:
        // short arm left of and below the centre, long arm to the right
        RectIcon1->setShapeOffset(QPointF(-38 / 2.0, 21 / 2.0));
        RectIcon1->setRotation(45);
        RectIcon2->setShapeOffset(QPointF(20 / 2.0, 0));
        RectIcon2->setRotation(135);
        m_bar1->setup(0, 30, d);
        m_bar2->setup(0, 60, d, d);
        break;
    case TIconDialog::Error:
        RectIcon1->setShapeOffset(QPointF(0, 0));
        RectIcon1->setRotation(45);
        RectIcon2->setShapeOffset(QPointF(0, 0));
        RectIcon2->setRotation(135);
        m_bar1->setup(0, 60, d);
        m_bar2->setup(0, 60, d, d);
        break;
    case TIconDialog::Warning:
    case TIconDialog::Info:
    case TIconDialog::Question:
        LabelIcon->setText(Ficon == TIconDialog::Warning ? QStringLiteral("!")
                : Ficon == TIconDialog::Info             ? QStringLiteral("i")
                                                         : QStringLiteral("?"));
        return;
    }
    const int gen = m_generation;
    m_bar1->play();
    if (gen == m_generation)
        m_bar2->play();
}

void TFancyDialog::settleOpening()
{
    // The opening has ended once the mark has been drawn and nothing moves any
    // more; an opening cut short by a button press or a new Show never gets here.
    if (m_state != State::Open || !m_markStarted || isAnimating())
        return;
    m_markStarted = false;
    emit animationFinished();
}

void TFancyDialog::buttonClicked(int n)
{
    // Only an open box reacts: a second press during the closing fade is dropped.
    if (m_state != State::Open)
        return;
    m_state = State::Closing;
    RectMsg->setTag(n);
    m_pending = n == 1 ? CallBack1 : CallBack2;
    // The keyboard goes back at the press, not after the fade: a scan typed meanwhile
    // reaches the control that had it before.
    m_trap->restore();
    m_boxIn->stop();
    AnimacaoFundo->setup(1, 0, Theme::DurDialogFadeOut, 0, QEasingCurve(QEasingCurve::InCirc));
    AnimacaoFundo->play();
}

void TFancyDialog::finishClose()
{
    m_state = State::Hidden;
    AnimacaoArco->stop();
    m_bar1->stop();
    m_bar2->stop();
    m_veilIn->stop();
    Fundo->hide();
    Layout->hide();
    const int n = RectMsg->Tag();
    TCallbackProc cb = std::move(m_pending);
    m_pending = {};
    m_trap->restore();
    emit closed(n);
    emit animationFinished();
    // Last: the callback may show another message or even free the screen.
    if (cb)
        cb(this);
}

bool TFancyDialog::closeNotice()
{
    if (m_state != State::Open || Ficon != TIconDialog::Info || RectBtn1->isHidden() == RectBtn2->isHidden())
        return false;
    buttonClicked(RectBtn1->isHidden() ? 2 : 1);
    return true;
}

bool TFancyDialog::isShown() const
{
    return m_state != State::Hidden;
}

bool TFancyDialog::isAnimating() const
{
    for (const QAbstractAnimation *a : { static_cast<const QAbstractAnimation *>(AnimacaoArco.data()),
             static_cast<const QAbstractAnimation *>(AnimacaoFundo.data()),
             static_cast<const QAbstractAnimation *>(m_veilIn.data()),
             static_cast<const QAbstractAnimation *>(m_boxIn.data()),
             static_cast<const QAbstractAnimation *>(m_bar1.data()),
             static_cast<const QAbstractAnimation *>(m_bar2.data()) })
        if (a && a->state() == QAbstractAnimation::Running)
            return true;
    return false;
}

QString TFancyDialog::titulo() const
{
    return LabelTitulo ? LabelTitulo->text() : QString();
}

QString TFancyDialog::mensagem() const
{
    return LabelMensagem ? LabelMensagem->text() : QString();
}

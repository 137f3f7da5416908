#include "TLoading.h"

#include "TAnimations.h"
#include "TArc.h"
#include "TFloatAnimation.h"
#include "TLabel.h"
#include "TLayer.h"
#include "TRectangle.h"
#include "Theme.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// Places the ring and the text when the screen changes size, and swallows the
// keys that reach the text label (which holds the focus while the overlay is
// up), so nothing typed reaches the screen below, and the label's own focus events.
class LoadingKeeper : public QObject
{
public:
    using QObject::QObject;
    QPointer<TLayer> layer;
    QPointer<TArc> ring;
    QPointer<TLabel> text;
    // Identities only, for telling events apart: never dereferenced, so an
    // event that arrives while a control is being destroyed is safe.
    const QObject *layerId = nullptr;
    const QObject *textId = nullptr;
    const QObject *ringId = nullptr;
    QPointer<QAbstractAnimation> rotation;

    void place()
    {
        if (!layer)
            return;
        const int w = layer->width();
        const int h = layer->height();
        const int rs = Theme::LoadingRingSize;
        if (ring)
            ring->setGeometry((w - rs) / 2, (h - Theme::LoadingRingBottom - rs) / 2, rs, rs);
        if (text) {
            const int tw = qMax(0, w - Theme::LoadingTextSide);
            const int th = Theme::LoadingTextHeight;
            text->setGeometry(
                (w - tw) / 2, Theme::LoadingTextTop + (h - Theme::LoadingTextTop - th) / 2, tw, th);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == layerId && event->type() == QEvent::Resize) {
            place();
        } else if (watched == ringId && rotation) {
            // The spinner turns only while it can be seen.
            if (event->type() == QEvent::Hide && rotation->state() == QAbstractAnimation::Running)
                rotation->pause();
            else if (event->type() == QEvent::Show && rotation->state() == QAbstractAnimation::Paused)
                rotation->resume();
        } else if (watched == textId) {
            switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                event->accept();
                return true;
            // The text only holds the keyboard: a label taking the focus would build a text
            // document for a caret it never shows (most of what putting the overlay up costs).
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The veil keeps a copy of what the screen showed when the overlay came up (read from the
// window's backing store, after the screen's pending repaints) and draws it under its dimming:
// while the copy is kept the veil is opaque, so the overlay's appearance and fade do not paint
// every control below again. The copy is dropped, and the veil turns see-through over the
// live controls, when it no longer fits (the screen changed size), when a key is typed (a
// scan shows at once), or after a short while, so a lookup that lasts still shows whatever
// changes below it.
class LoadingVeil : public TRectangle
{
public:
    static constexpr int BackdropLifeMs = 400;

    explicit LoadingVeil(QWidget *parent)
        : TRectangle(parent)
    {
        m_validade.setSingleShot(true);
        QObject::connect(&m_validade, &QTimer::timeout, this, [this] { dropBackdrop(); });
    }

    void captureBackdrop()
    {
        QWidget *host = parentWidget();
        QWidget *janela = host ? host->window() : nullptr;
        QBackingStore *store = janela ? janela->backingStore() : nullptr;
        if (!store || !host->isVisible() || size() != host->size())
            return;
        // What was asked before the overlay (the search text just set, a button let go) is
        // drawn first, so the copy shows the screen as it stands.
        QCoreApplication::sendPostedEvents(janela, QEvent::UpdateRequest);
        QPaintDevice *device = store->paintDevice();
        if (!device || device->devType() != QInternal::Image)
            return;
        const QImage &imagem = *static_cast<QImage *>(device);
        const qreal dpr = imagem.devicePixelRatio();
        const QRect area(host->mapTo(janela, QPoint(0, 0)), host->size());
        const QRect origem((QPointF(area.topLeft()) * dpr).toPoint(), (QSizeF(area.size()) * dpr).toSize());
        if (imagem.isNull() || !QRect(QPoint(0, 0), imagem.size()).contains(origem))
            return;
        m_fundo = imagem.copy(origem);
        m_fundo.setDevicePixelRatio(dpr);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        m_validade.start(BackdropLifeMs);
        // Typing goes on under the overlay (a scan into the search field): keys show at once.
        qApp->installEventFilter(this);
    }

    bool hasBackdrop() const { return !m_fundo.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
            const auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->window() == window())
                dropBackdrop();
        }
        return TRectangle::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!m_fundo.isNull()) {
            QPainter p(this);
            p.drawImage(QRectF(rect()), m_fundo);
        }
        TRectangle::paintEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        if (!m_fundo.isNull() && (QSizeF(size()) * m_fundo.devicePixelRatio()).toSize() != m_fundo.size())
            dropBackdrop();
        TRectangle::resizeEvent(event);
    }

private:
    void dropBackdrop()
    {
        m_validade.stop();
        if (m_fundo.isNull())
            return;
        qApp->removeEventFilter(this);
        m_fundo = QImage();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        update(); // the controls below are painted again under the see-through veil
    }

    QImage m_fundo;
    QTimer m_validade;
};

// Until the overlay is on screen its screen takes no clicks: the veil is not there yet to
// take them. Pointer input is stopped where the window receives it, before a widget is picked
// for it (and before a click could move the keyboard focus).
class LoadingInputGuard : public QObject
{
public:
    explicit LoadingInputGuard(QWidget *host)
        : m_host(host)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->isPointerEvent() || !m_host || !watched->isWindowType())
            return false;
        QWidget *janela = m_host->window();
        if (watched != janela->windowHandle())
            return false;
        const auto *pointer = static_cast<QPointerEvent *>(event);
        if (pointer->points().isEmpty())
            return true;
        const QRect area(m_host->mapTo(janela, QPoint(0, 0)), m_host->size());
        return area.contains(pointer->points().constFirst().position().toPoint());
    }

private:
    QPointer<QWidget> m_host;
};

struct Overlay
{
    QPointer<QWidget> host;
    QPointer<LoadingVeil> veil;
    QPointer<TLayer> layer;
    QPointer<TArc> ring;
    QPointer<TFloatAnimation> rotation;
    QPointer<TLabel> text;
    QPointer<QWidget> previousFocus;
    QPointer<TFloatAnimation> veilIn;
    QPointer<TFloatAnimation> layerIn;
    // Blocks the clicks while the overlay is built but not yet on screen.
    QPointer<LoadingInputGuard> guard;
    // The fade-in is under way and has not been reported yet.
    bool fadePending = false;
};

Overlay &overlay()
{
    static Overlay o;
    return o;
}

// Reports the end of the fade-in once both of its halves have ended.
void settleFade()
{
    Overlay &o = overlay();
    if (!o.fadePending || TLoading::isAnimating())
        return;
    o.fadePending = false;
    emit TLoading::instance()->animationFinished();
}

// Puts the overlay on screen, one display frame into its fade: before that the veil and the
// layer would hardly draw anything (both start at opacity 0), so a query that ends sooner
// shows nothing and costs no repaint of the screen below, neither coming nor going.
void appear()
{
    Overlay &o = overlay();
    if (!o.veil || !o.layer || !o.layer->isHidden())
        return;
    o.veil->captureBackdrop();
    o.veil->show();
    o.veil->raise();
    o.layer->show();
    o.layer->raise();
    delete o.guard.data();
    if (o.text && !o.text->hasFocus())
        o.text->setFocus(Qt::OtherFocusReason);
    TAnimations::start(o.rotation);
}

// 1. veil: takes every click and does nothing with it. It and the layer are shown by
// appear(), one frame into the fade; the guard takes the clicks until then.
LoadingVeil *buildVeil(QWidget *Frm)
{
    auto *veil = new LoadingVeil(Frm);
    veil->setObjectName(QStringLiteral("LoadingVeil"));
    veil->setFillColor(QColor::fromRgba(Theme::Black));
    veil->setOpacity(0);
    veil->setFillParent(true);
    veil->raise();
    return veil;
}

// 3-4. the spinning ring, turning only while it can be seen.
void buildRing(Overlay &o, LoadingKeeper *keeper)
{
    auto *ring = new TArc(o.layer);
    ring->setObjectName(QStringLiteral("LoadingRing"));
    ring->setHitTest(false);
    ring->setStrokeColor(QColor::fromRgba(Theme::LoadingInk));
    ring->setStrokeWidth(Theme::LoadingRingStroke);
    ring->setStartAngle(0);
    ring->setEndAngle(Theme::LoadingRingSweep);
    ring->show();
    auto *rotation = new TFloatAnimation(ring, "rotationAngle", ring);
    rotation->setup(0, 360, Theme::DurLoadingTurn);
    rotation->setLoopCount(-1);
    o.ring = ring;
    o.rotation = rotation;
    keeper->ring = ring;
    keeper->ringId = ring;
    keeper->rotation = rotation;
    ring->installEventFilter(keeper);
}

// 5. the text, which takes the keyboard (and swallows what is typed to it).
void buildText(Overlay &o, LoadingKeeper *keeper, const QString &msg)
{
    auto *text = new TLabel(msg, o.layer);
    text->setObjectName(QStringLiteral("LoadingText"));
    text->setHitTest(false);
    text->setFont(Theme::font(Theme::FontLoading));
    text->setTextColor(QColor::fromRgba(Theme::LoadingInk));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setFocusPolicy(Qt::NoFocus); // not a tab stop
    text->setAccessibleName(msg);
    text->show();
    o.text = text;
    keeper->text = text;
    keeper->textId = text;
    text->installEventFilter(keeper);
}

// 2. the layer, carrying the ring and the text; it takes no clicks.
void buildLayer(Overlay &o, QWidget *Frm, const QString &msg)
{
    auto *layer = new TLayer(Frm);
    layer->setObjectName(QStringLiteral("LoadingLayer"));
    layer->setOpacity(0);
    o.layer = layer;
    auto *keeper = new LoadingKeeper(layer);
    keeper->layer = layer;
    keeper->layerId = layer;
    buildRing(o, keeper);
    buildText(o, keeper, msg);
    keeper->place();
    layer->installEventFilter(keeper);
    // The layer itself is only decoration: every click falls on the veil.
    layer->setHitTest(false);
}

// 6. the fade in; the overlay comes on screen one frame into it (appear()).
void startFade(Overlay &o)
{
    auto *veilIn = new TFloatAnimation(o.veil, "opacity", o.veil);
    veilIn->setup(0, Theme::LoadingVeilOpacity, Theme::DurLoadingFade);
    auto *layerIn = new TFloatAnimation(o.layer, "opacity", o.layer);
    layerIn->setup(0, 1, Theme::DurLoadingFade);
    o.veilIn = veilIn;
    o.layerIn = layerIn;
    QObject::connect(veilIn, &QVariantAnimation::valueChanged, TLoading::instance(), [veilIn] {
        if (veilIn->currentTime() >= Theme::LoadingFirstFrame)
            appear();
    });
    QObject::connect(veilIn, &QAbstractAnimation::finished, TLoading::instance(), settleFade);
    QObject::connect(layerIn, &QAbstractAnimation::finished, TLoading::instance(), settleFade);
    // With animations off both halves end inside play(): report once, after both.
    o.fadePending = false;
    veilIn->play();
    layerIn->play();
    o.fadePending = true;
    settleFade();
}

} // namespace

void TLoading::Show(QWidget *Frm, const QString &msg)
{
    if (!Frm)
        return;
    Overlay &o = overlay();
    if (o.layer) {
        if (o.host == Frm) {
            // One overlay at a time: a second Show on the same screen only
            // updates what the overlay says.
            ChangeText(msg);
            return;
        }
        Hide();
    }

    QWidget *focus = QApplication::focusWidget();
    o.previousFocus = (focus && focus->window() == Frm->window()) ? focus : nullptr;
    o.host = Frm;
    o.veil = buildVeil(Frm);
    o.guard = new LoadingInputGuard(Frm);
    buildLayer(o, Frm, msg);
    o.text->setFocus(Qt::OtherFocusReason);
    // 7. layer to the front, then 6. the fade in
    o.layer->raise();
    startFade(o);

    // 8. no on-screen keyboard over the overlay
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->hide();
}

void TLoading::Hide()
{
    Overlay &o = overlay();
    const bool wasUp = !o.layer.isNull();
    o.fadePending = false; // a fade cut short by the release is not reported
    if (o.layer) {
        try {
            const bool hadFocus = o.text && o.text->hasFocus();
            // A control destroyed has its screen's area under it painted again, shown or
            // not: an overlay that never came on screen covers nothing when it goes.
            if (o.layer->isHidden()) {
                if (o.veil)
                    o.veil->setGeometry(QRect());
                o.layer->setGeometry(QRect());
            }
            delete o.text.data();
            delete o.rotation.data();
            delete o.ring.data();
            delete o.veil.data();
            delete o.layer.data();
            delete o.guard.data();
            if (hadFocus && o.previousFocus && o.previousFocus->isVisible() && o.previousFocus->isEnabled())
                o.previousFocus->setFocus(Qt::OtherFocusReason);
        } catch (...) {
        }
    }
    o = Overlay {};
    // The release is instant: it ends the overlay's last transition at once.
    if (wasUp)
        emit instance()->animationFinished();
}

void TLoading::ChangeText(const QString &NewText)
{
    Overlay &o = overlay();
    if (!o.layer || !o.text)
        return;
    try {
        o.text->setText(NewText);
        o.text->setAccessibleName(NewText);
    } catch (...) {
    }
}

bool TLoading::isShown()
{
    return !overlay().layer.isNull();
}

QString TLoading::text()
{
    const Overlay &o = overlay();
    return o.layer && o.text ? o.text->text() : QString();
}

QWidget *TLoading::host()
{
    const Overlay &o = overlay();
    return o.layer ? o.host.data() : nullptr;
}

bool TLoading::isAnimating()
{
    const Overlay &o = overlay();
    return (o.veilIn && o.veilIn->state() == QAbstractAnimation::Running)
        || (o.layerIn && o.layerIn->state() == QAbstractAnimation::Running);
}

TLoading *TLoading::instance()
{
    // Never destroyed: it outlives every screen and the application object.
    static TLoading *const notifier = new TLoading;
    return notifier;
}

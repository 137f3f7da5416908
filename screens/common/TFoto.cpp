/*
 * Displays one picture at a time: either an SVG renderer shared through a parse cache, or a
 * bitmap. It paints through m_pintado, a pixmap rendered at the widget's device-pixel size that
 * the setters drop and paintEvent rebuilds. SVG renders are also kept in QPixmapCache, keyed by
 * resource, size, pixel ratio and fit. When clickable, it emits clicked on a left click released
 * inside, or on Space, Return or Enter.
 */
#include "TFoto.h"

#include "TKeyboardNavigation.h"
#include "Theme.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

// Parsed SVG pictures by resource, so a picture shown again (the no-photo picture after
// every lookup) is not parsed again. Widgets live on the UI thread only.
std::shared_ptr<QSvgRenderer> svgDe(const QString &recurso)
{
    // An unreadable resource is cached as a null renderer, so it is not parsed again and keeps
    // returning null.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.constFind(recurso);
    if (it != cache.constEnd())
        return it.value();
    auto r = std::make_shared<QSvgRenderer>(recurso);
    if (!r->isValid())
        r.reset();
    cache.insert(recurso, r);
    return r;
}

} // namespace

TFoto::TFoto(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

TFoto::~TFoto() = default;

void TFoto::setRecurso(const QString &recurso)
{
    m_recurso = recurso;
    m_pixmap = QPixmap();
    m_svg.reset();
    // Only a name ending in ".svg", in any case, goes to the renderer. Any other non-empty name is
    // loaded as a bitmap, and an empty name shows nothing.
    if (recurso.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        m_svg = svgDe(recurso);
    } else if (!recurso.isEmpty()) {
        m_pixmap = QPixmap(recurso);
    }
    m_pintado = QPixmap();
    update();
}

void TFoto::setPixmap(const QPixmap &pixmap)
{
    m_recurso.clear();
    m_svg.reset();
    m_pixmap = pixmap;
    m_pintado = QPixmap();
    update();
}

void TFoto::copiaDe(const TFoto &outra)
{
    if (outra.mostraBitmap()) {
        // A bitmap counts as the same when no resource is set and the pixmap cache keys match.
        if (m_recurso.isEmpty() && m_pixmap.cacheKey() == outra.m_pixmap.cacheKey())
            return; // the same bitmap already: the painted picture stays
        setPixmap(outra.pixmap());
    } else {
        if (!mostraBitmap() && m_recurso == outra.recurso())
            return; // the same picture already: the painted picture stays
        setRecurso(outra.recurso());
    }
    // The other's painted picture is taken over only when fit, size and pixel ratio all match,
    // which spares a render.
    if (m_ajuste == outra.m_ajuste && size() == outra.size() && !outra.m_pintado.isNull()
        && qFuzzyCompare(devicePixelRatioF(), outra.devicePixelRatioF()))
        m_pintado = outra.m_pintado;
}

void TFoto::setAjuste(Ajuste ajuste)
{
    m_ajuste = ajuste;
    m_pintado = QPixmap();
    update();
}

void TFoto::setClicavel(bool clicavel)
{
    m_clicavel = clicavel;
    setCursor(clicavel ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A clickable picture becomes a Tab stop, so keyPressEvent can receive Space, Return and
    // Enter.
    setFocusPolicy(clicavel ? Qt::TabFocus : Qt::NoFocus);
}

QSize TFoto::sizeHint() const
{
    if (m_svg)
        return m_svg->defaultSize();
    if (!m_pixmap.isNull())
        return m_pixmap.deviceIndependentSize().toSize();
    return { 32, 32 };
}

void TFoto::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // Device pixels: a 100 x 80 widget at ratio 1.5 needs a 150 x 120 picture. It is rendered
    // again only when that size differs from the kept one, which a setter's null pixmap always
    // does. An empty widget is never rendered.
    const QSize tamanho = (QSizeF(size()) * dpr).toSize();
    if (m_pintado.size() != tamanho && !tamanho.isEmpty()) {
        // SVG pictures come back often (the no-photo picture after every lookup without a
        // photo): rendered once per resource, size, fit and pixel ratio, and shared.
        const QString chave = m_svg ? QStringLiteral("zn4-foto|%1|%2x%3|%4|%5")
                                          .arg(m_recurso)
                                          .arg(tamanho.width())
                                          .arg(tamanho.height())
                                          .arg(dpr)
                                          .arg(int(m_ajuste))
                                    : QString();
        // Bitmaps get no key and are rendered for each widget. An SVG render found in the cache is
        // used as it is.
        if (chave.isEmpty() || !QPixmapCache::find(chave, &m_pintado)) {
            m_pintado = QPixmap(tamanho);
            m_pintado.setDevicePixelRatio(dpr);
            m_pintado.fill(Qt::transparent);
            {
                // The painter ends with this block, before the picture is stored in the cache.
                QPainter c(&m_pintado);
                pinta(c);
            }
            if (!chave.isEmpty())
                QPixmapCache::insert(chave, m_pintado);
        }
    }
    QPainter p(this);
    if (m_pressionado)
        p.setOpacity(0.7);
    p.drawPixmap(0, 0, m_pintado);
    TKeyboardNavigation::paintRing(p, this, QRectF(rect()), Theme::FocusRingRadius);
}

void TFoto::pinta(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    QSizeF natural;
    if (m_svg)
        natural = m_svg->defaultSize();
    else if (!m_pixmap.isNull())
        natural = m_pixmap.deviceIndependentSize();
    else
        return;
    QRectF alvo = area;
    // Example: a 200 x 100 picture in a 100 x 100 area becomes 100 x 50, centred at y 25. Esticado
    // fills the whole area instead.
    if (m_ajuste == Ajuste::Proporcional && !natural.isEmpty()) {
        const QSizeF s = natural.scaled(area.size(), Qt::KeepAspectRatio);
        alvo = QRectF(
            area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
    }
    if (m_svg)
        m_svg->render(&p, alvo);
    else
        p.drawPixmap(alvo, m_pixmap, QRectF(QPointF(0, 0), m_pixmap.size()));
}

void TFoto::mousePressEvent(QMouseEvent *event)
{
    if (m_clicavel && event->button() == Qt::LeftButton) {
        m_pressionado = true;
        update();
        event->accept();
        return;
    }
    // Non-clickable pictures and other buttons are left to QWidget's default handling.
    QWidget::mousePressEvent(event);
}

void TFoto::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clicavel && event->button() == Qt::LeftButton) {
        // The click fires only when the release lands inside the widget; the press dimming ends
        // either way.
        const bool dentro = rect().contains(event->position().toPoint());
        m_pressionado = false;
        update();
        event->accept();
        if (dentro)
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TFoto::keyPressEvent(QKeyEvent *event)
{
    if (m_clicavel
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

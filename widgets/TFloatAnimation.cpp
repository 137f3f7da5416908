/*
 * Animates a numeric property with an optional leading delay inside one run. setup() sets the Qt
 * duration to delay plus active time, and interpolated() holds the start value through the delay,
 * then applies the stored curve over the rest.
 */
#include "TFloatAnimation.h"

#include "TAnimations.h"

TFloatAnimation::TFloatAnimation(QObject *target, const QByteArray &property, QObject *parent)
    : QPropertyAnimation(target, property, parent ? parent : target)
{
}

void TFloatAnimation::setup(qreal from, qreal to, int durationMs, int delayMs, QEasingCurve curve)
{
    m_delay = qMax(0, delayMs);
    m_active = qMax(0, durationMs);
    m_curve = std::move(curve);
    // Linear easing keeps progress proportional to elapsed time, so interpolated() can split delay
    // from motion.
    setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    setStartValue(from);
    setEndValue(to);
    setDuration(m_delay + m_active);
}

void TFloatAnimation::play()
{
    TAnimations::start(this);
}

QVariant TFloatAnimation::interpolated(const QVariant &from, const QVariant &to, qreal progress) const
{
    const qreal a = from.toReal();
    const qreal b = to.toReal();
    const int total = m_delay + m_active;
    if (total <= 0)
        return b;
    const qreal elapsed = progress * total;
    qreal t;
    // Example: delay 100, active 200, progress 0.5 gives elapsed 150, so t = 0.25.
    if (elapsed <= m_delay)
        t = 0;
    else if (m_active <= 0 || elapsed >= total)
        t = 1;
    else
        t = (elapsed - m_delay) / m_active;
    const qreal eased = (t <= 0 || t >= 1) ? t : m_curve.valueForProgress(t);
    return QVariant(a + (b - a) * eased);
}

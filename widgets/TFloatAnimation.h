#pragma once

#include <QEasingCurve>
#include <QPropertyAnimation>

// A property animation of one qreal property with an optional start delay:
// during the delay the property holds the start value, then it moves to the
// end value over the duration with the easing curve. One object, so jumping to
// its end (TAnimations) lands every value in place.
class TFloatAnimation : public QPropertyAnimation
{
    Q_OBJECT
public:
    TFloatAnimation(QObject *target, const QByteArray &property, QObject *parent = nullptr);

    // Sets the values and times; total duration becomes delayMs + durationMs.
    void setup(qreal from, qreal to, int durationMs, int delayMs = 0,
        QEasingCurve curve = QEasingCurve(QEasingCurve::Linear));
    int delay() const { return m_delay; }
    int activeDuration() const { return m_active; }
    QEasingCurve curve() const { return m_curve; }

    // Starts through TAnimations (honours the on/off switch).
    void play();

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;

private:
    int m_delay = 0;
    int m_active = 0;
    QEasingCurve m_curve;
};

#pragma once

#include "TShape.h"
#include "Theme.h"

#include <QColor>

// An arc stroked inside the widget's square: startAngle and endAngle (the
// sweep) in degrees, 0° pointing right and angles growing clockwise, so -90°
// is the top. The whole arc can be turned by rotationAngle (spinners).
class TArc : public TShape
{
    Q_OBJECT
    Q_PROPERTY(qreal startAngle READ startAngle WRITE setStartAngle)
    Q_PROPERTY(qreal endAngle READ endAngle WRITE setEndAngle NOTIFY endAngleChanged)
    Q_PROPERTY(qreal rotationAngle READ rotationAngle WRITE setRotationAngle)
public:
    explicit TArc(QWidget *parent = nullptr);

    qreal startAngle() const { return m_start; }
    void setStartAngle(qreal a);
    qreal endAngle() const { return m_sweep; }
    void setEndAngle(qreal sweep);
    qreal rotationAngle() const { return m_rotation; }
    void setRotationAngle(qreal a);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor &c);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal w);

signals:
    void endAngleChanged(qreal);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_start = 0;
    qreal m_sweep = 0;
    qreal m_rotation = 0;
    QColor m_stroke = QColor::fromRgba(Theme::Black);
    qreal m_strokeWidth = 1;
};

#pragma once

#include "TShape.h"
#include "Theme.h"

#include <QColor>

// A filled, optionally stroked, rounded rectangle. By default the rectangle is
// the widget's own area; with a shape size set it is a rectangle of that size
// centred on the widget's centre (plus an offset) and turned about its own
// centre, which is how the dialog draws its check mark and cross bars.
class TRectangle : public TShape
{
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(qreal shapeWidth READ shapeWidth WRITE setShapeWidth)
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
public:
    explicit TRectangle(QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &c);
    QColor strokeColor() const { return m_stroke; }
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStroke(const QColor &c, qreal width); // width 0: no border
    qreal radius() const { return m_radius; }
    void setRadius(qreal r);

    // Free-standing shape inside the widget (width/height < 0: the widget's).
    qreal shapeWidth() const { return m_shapeW; }
    void setShapeWidth(qreal w);
    qreal shapeHeight() const { return m_shapeH; }
    void setShapeHeight(qreal h);
    QPointF shapeOffset() const { return m_offset; }
    void setShapeOffset(QPointF o);
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill = QColor::fromRgba(Theme::White);
    QColor m_stroke;
    qreal m_strokeWidth = 0;
    qreal m_radius = 0;
    qreal m_shapeW = -1;
    qreal m_shapeH = -1;
    QPointF m_offset;
    qreal m_rotation = 0;
};

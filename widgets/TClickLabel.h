#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QSvgRenderer;

// A label that takes clicks: keypad keys, month buttons, edit icons, links and every other
// tap target that is drawn rather than a push button. It reports press, release and click
// (a release inside after a press), answers Space and Enter when it has focus, and can
// paint an SVG picture tinted to one colour, a flat rounded fill and a faded opacity.
class TClickLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    explicit TClickLabel(QWidget *parent = nullptr);
    explicit TClickLabel(const QString &text, QWidget *parent = nullptr);
    ~TClickLabel() override;

    // Shows `svgPath` (a resource) instead of the text, scaled to fit with a margin.
    void setSvg(const QString &svgPath);
    // Recolours every drawn part of the picture (the arrows turn grey when disabled).
    void setTint(const QColor &tint);
    QColor tint() const { return m_tint; }

    // A flat fill behind the text (bands and buttons drawn by hand), with a corner radius.
    void setFill(const QColor &fill, qreal radius = 0);
    QColor fill() const { return m_fill; }
    // Colour the text is painted in when the label paints itself (fill or opacity set).
    void setTextColor(const QColor &color);

    // Opacity of the whole label, 0..1 (pressed buttons dim themselves, panels fade in).
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_svg = nullptr;
    QColor m_tint;
    QColor m_fill;
    QColor m_textColor;
    qreal m_radius = 0;
    qreal m_opacity = 1.0;
    bool m_down = false;
};

// Renders an SVG resource into a pixmap of the given logical size for the given screen scale.
QPixmap zn4SvgPixmap(const QString &svgPath, const QSize &size, qreal devicePixelRatio = 1.0);

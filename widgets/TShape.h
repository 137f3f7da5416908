#pragma once

#include <QWidget>

// Base of the painted primitives: a widget with an opacity that it paints
// with, multiplied by the opacity of every ancestor that has one (our
// primitives and layers), so fading a group fades everything painted in it.
// A shape can follow its parent's size, take clicks (pressed/released/clicked
// signals) or let them through, and be activated from the keyboard.
class TShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString TagString READ TagString WRITE setTagString)
public:
    explicit TShape(QWidget *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal o);
    // Own opacity times every ancestor's: what paintEvent paints with.
    qreal paintOpacity() const;

    int Tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    QString TagString() const { return m_tagString; }
    void setTagString(const QString &s) { m_tagString = s; }

    // Keeps the shape covering its parent's whole area, following its resizes.
    void setFillParent(bool on);
    bool fillParent() const { return m_fillParent; }

    // false: mouse events go through to whatever lies below.
    void setHitTest(bool on);
    bool hitTest() const;

    // Tab focus, and Return/Enter/Space emit clicked().
    void setKeyboardActivation(bool on);

    // Multiplied opacity of any widget (1 for widgets without the property).
    static qreal effectiveOpacity(const QWidget *w);

signals:
    void opacityChanged(qreal);
    void pressed();
    void released();
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // Paints the focus ring over rect while the shape shows it (focus from the keyboard).
    void paintFocus(class QPainter &p, const QRectF &rect, qreal radius) const;

private:
    qreal m_opacity = 1.0;
    int m_tag = 0;
    QString m_tagString;
    bool m_fillParent = false;
    bool m_down = false;
};

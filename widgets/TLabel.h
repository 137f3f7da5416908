#pragma once

#include "Theme.h"

#include <QColor>
#include <QLabel>

// A label painted by us: its text is drawn with the opacity of the label times
// every ancestor's (like the other primitives), in its own text colour. With
// word wrap on, text that does not fit the label's height ends in an ellipsis
// on the last line that fits. A label can take clicks (clicked()) and be
// activated from the keyboard, and carries a hidden companion value
// (TagString) and an integer tag.
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString TagString READ TagString WRITE setTagString)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
public:
    explicit TLabel(QWidget *parent = nullptr);
    explicit TLabel(const QString &text, QWidget *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal o);
    int Tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    QString TagString() const { return m_tagString; }
    void setTagString(const QString &s) { m_tagString = s; }
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor &c);
    void setFontSize(int size); // design size, see Theme::font

    // Wrapped text that overflows the height ends in "…" (needs word wrap).
    void setElide(bool on);
    // The lines as painted now, and whether text was cut off to fit.
    QStringList visibleLines() const;
    bool isElided() const;

    // The block `text` takes in `font` wrapped to `width` as a wrapping label paints it:
    // its number of lines, its height (lines times the line spacing) and its widest line.
    // With `wordsWhole` a line breaks only between words, so a word wider than `width`
    // shows as a widest line over `width`.
    struct Block
    {
        int lines = 0;
        qreal height = 0;
        qreal widest = 0;
    };
    static Block measure(const QFont &font, const QString &text, qreal width, bool wordsWhole = false);

    void setHitTest(bool on); // false: clicks go through
    void setKeyboardActivation(bool on); // Tab focus; Return/Enter/Space click

signals:
    void clicked();
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Line
    {
        QString text;
        qreal width;
    };
    QList<Line> layoutLines(bool *elided) const;

    qreal m_opacity = 1.0;
    int m_tag = 0;
    QString m_tagString;
    QColor m_color = QColor::fromRgba(Theme::Black);
    bool m_elide = false;
    bool m_down = false;
    bool m_clickable = false;
};

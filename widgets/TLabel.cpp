/*
 * Paints a QLabel's text itself instead of leaving it to QLabel. layoutLines() turns the text into
 * lines with their widths: one line per "\n" without word wrap, or lines wrapped to the contents
 * width, cut with an ellipsis when eliding is on. paintEvent(), visibleLines() and isElided() all
 * call layoutLines() afresh, so what they report matches what is painted. paintEvent() draws the
 * lines at the combined ancestor opacity, aligns the block and then draws the focus ring.
 * measure() uses the same wrapping helper to size text without a label, and the mouse and key
 * handlers turn presses into the pressed(), released() and clicked() signals.
 */
#include "TLabel.h"

#include "TKeyboardNavigation.h"

#include "TShape.h"
#include "Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    // A new label lets mouse events through to what lies below until setHitTest(true) is called.
    setHitTest(false);
}

TLabel::TLabel(const QString &text, QWidget *parent)
    : TLabel(parent)
{
    setText(text);
}

void TLabel::setOpacity(qreal o)
{
    // The value is clamped first, so 1.5 is stored as 1.0, and setting an unchanged clamped value
    // does not repaint.
    o = qBound<qreal>(0.0, o, 1.0);
    if (o == m_opacity)
        return;
    m_opacity = o;
    update();
}

void TLabel::setTextColor(const QColor &c)
{
    // paintEvent() draws with m_color; the palette's WindowText gets the same colour, so code that
    // reads the palette sees what is painted.
    m_color = c;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
    update();
}

void TLabel::setFontSize(int size)
{
    QFont f = font();
    f.setPixelSize(size);
    setFont(f);
}

void TLabel::setElide(bool on)
{
    m_elide = on;
    update();
}

void TLabel::setHitTest(bool on)
{
    m_clickable = on;
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void TLabel::setKeyboardActivation(bool on)
{
    // StrongFocus is what lets keyPressEvent() pass its focus-policy check and turn Return, Enter
    // or Space into clicked().
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

namespace {

// Breaks text into lines of at most `width`, paragraph by paragraph (at "\n"), and hands each
// to `take` with its text (trailing spaces dropped), its paragraph and where in it the line
// starts, and whether anything follows it; `take` returns false to stop.
template <typename Take>
void wrapLines(const QString &text, const QFont &font, qreal width, QTextOption::WrapMode mode, Take take)
{
    // Each paragraph gets its own QTextLayout, so a "\n" always starts a new line.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs.at(pi);
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(mode);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            QString s = para.mid(line.textStart(), line.textLength());
            // Trailing spaces are dropped so that the width measured from this text leaves them
            // out.
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            // The last line of the last paragraph gives false; any other line gives true.
            const bool more
                = line.textStart() + line.textLength() < para.size() || pi + 1 < paragraphs.size();
            // A false from take ends both loops, and the open layout is closed first.
            if (!take(s, para, line.textStart(), more)) {
                layout.endLayout();
                return;
            }
        }
        layout.endLayout();
    }
}

} // namespace

QList<TLabel::Line> TLabel::layoutLines(bool *elided) const
{
    if (elided)
        *elided = false;
    QList<Line> out;
    const QString t = text();
    if (t.isEmpty())
        return out;
    const QFontMetricsF fm(font());
    const QRectF area = contentsRect();
    // Without word wrap there is one line per "\n", and m_elide has no effect.
    if (!wordWrap()) {
        const QStringList parts = t.split(QLatin1Char('\n'));
        for (const QString &s : parts)
            out.append({ s, fm.horizontalAdvance(s) });
        return out;
    }
    const qreal lineH = fm.lineSpacing();
    // maxLines is the number of whole line spacings that fit, at least 1; for example, a height of
    // 50 with spacing 16 gives 3. The 0.01 lets a height of exactly 48 count as 3 despite
    // rounding. Without eliding, INT_MAX means the check below never fires.
    const int maxLines = m_elide ? qMax(1, int((area.height() + 0.01) / lineH)) : INT_MAX;
    wrapLines(t, font(), area.width(), QTextOption::WrapAtWordBoundaryOrAnywhere,
        [&](QString s, const QString &para, qsizetype start, bool more) {
            if (out.size() + 1 == maxLines && more) {
                // Last line that fits, and more follows: end it in an ellipsis.
                const QString rest = para.mid(start).simplified();
                s = fm.elidedText(rest, Qt::ElideRight, area.width());
                // If rest fits whole, only later paragraphs are cut off. An ellipsis's width is
                // therefore reserved and the ellipsis appended.
                if (s == rest) {
                    // The cut falls at a paragraph's end: still show that text follows.
                    const qreal ell = fm.horizontalAdvance(QChar(0x2026));
                    s = fm.elidedText(rest, Qt::ElideRight, area.width() - ell);
                    if (!s.endsWith(QChar(0x2026)))
                        s += QChar(0x2026);
                }
                out.append({ s, fm.horizontalAdvance(s) });
                if (elided)
                    *elided = true;
                // Returning false stops the wrapping, so the lines after this one are dropped.
                return false;
            }
            out.append({ s, fm.horizontalAdvance(s) });
            return true;
        });
    return out;
}

TLabel::Block TLabel::measure(const QFont &font, const QString &text, qreal width, bool wordsWhole)
{
    Block b;
    if (text.isEmpty())
        return b;
    const QFontMetricsF fm(font);
    wrapLines(text, font, width,
        wordsWhole ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere,
        [&](const QString &s, const QString &, qsizetype, bool) {
            b.widest = qMax(b.widest, fm.horizontalAdvance(s));
            ++b.lines;
            return true;
        });
    // Qt's own text layout may give a block a little more than whole line spacings.
    const int flags = Qt::TextWordWrap | (wordsWhole ? 0 : int(Qt::TextWrapAnywhere));
    // The height is at least the line count times the spacing. It takes Qt's bounding rectangle
    // instead when that is taller.
    b.height
        = qMax(b.lines * fm.lineSpacing(), fm.boundingRect(QRectF(0, 0, width, 1e6), flags, text).height());
    return b;
}

QStringList TLabel::visibleLines() const
{
    QStringList l;
    for (const Line &line : layoutLines(nullptr))
        l.append(line.text);
    return l;
}

bool TLabel::isElided() const
{
    bool e = false;
    layoutLines(&e);
    return e;
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal op = TShape::effectiveOpacity(this);
    const QRectF area = contentsRect();
    if (op > 0) {
        const QList<Line> lines = layoutLines(nullptr);
        if (!lines.isEmpty()) {
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setOpacity(op);
            p.setFont(font());
            p.setPen(m_color);
            const QFontMetricsF fm(font());
            const qreal lineH = fm.lineSpacing();
            // The leading after the last line is left out: for example, 3 lines with spacing 16
            // and leading 1 give 47.
            const qreal total = lines.size() * lineH - fm.leading();
            const Qt::Alignment a = alignment();
            qreal y = area.top();
            if (a & Qt::AlignVCenter)
                y = area.top() + (area.height() - total) / 2;
            else if (a & Qt::AlignBottom)
                y = area.bottom() - total;
            for (const Line &line : lines) {
                qreal x = area.left();
                if (a & Qt::AlignHCenter)
                    x = area.left() + (area.width() - line.width) / 2;
                else if (a & Qt::AlignRight)
                    x = area.right() - line.width;
                // drawText() takes the baseline, which is one ascent below the top of the line.
                p.drawText(QPointF(x, y + fm.ascent()), line.text);
                y += lineH;
            }
        }
    }
    // The ring is drawn even at opacity 0, over the whole widget with radius 4; paintRing() draws
    // it only when the label shows it.
    TKeyboardNavigation::paintRing(p, this, QRectF(rect()), 4);
}

void TLabel::mousePressEvent(QMouseEvent *e)
{
    if (!m_clickable)
        return QLabel::mousePressEvent(e);
    // Every button is accepted so the press does not reach the parent, but only a left press
    // starts a click.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed();
}

void TLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_clickable)
        return QLabel::mouseReleaseEvent(e);
    e->accept();
    // m_down makes a release count only after a left press on this label.
    if (e->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    emit released();
    // released() is always emitted, but clicked() is emitted only when the release falls inside
    // the label, so dragging out cancels the click.
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void TLabel::keyPressEvent(QKeyEvent *e)
{
    // Auto-repeat is ignored, so a held key clicks once. A label that cannot take focus leaves the
    // key to QLabel.
    if (focusPolicy() != Qt::NoFocus && !e->isAutoRepeat()
        && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

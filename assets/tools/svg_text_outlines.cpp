// Turns every one-line <text> element of the SVG files named on the command line into a
// <path> of its letters' outlines, in place. Pictures drawn from outlines look the same on
// every machine and cost no font look-up or text layout each time they are drawn.
//
// The element is kept as a comment above its path: to change the wording, put the comment's
// element back in place of the path and run this again (scripts/outline-svg-text).
//
// Understood: x, y, font-family (the first family), font-size (pixels, fractions allowed),
// font-weight="bold", fill, letter-spacing (pixels) and text-anchor (start, middle, end).
// Anything else stops the run.

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>

#include <cstdio>

namespace {

// Outlines are taken at a large size and scaled down, so fractional sizes keep their shape.
constexpr int kDesignSize = 1000;

QString number(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString pathData(const QPainterPath &path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += (i ? QStringLiteral("ZM") : QStringLiteral("M")) + number(e.x) + u' ' + number(e.y);
        } else if (e.isLineTo()) {
            d += u'L' + number(e.x) + u' ' + number(e.y);
        } else {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += u'C' + number(e.x) + u' ' + number(e.y) + u' ' + number(c2.x) + u' ' + number(c2.y) + u' '
                + number(end.x) + u' ' + number(end.y);
            i += 2;
        }
    }
    return d.isEmpty() ? d : d + u'Z';
}

QString unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"));
    return text.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

[[noreturn]] void fail(const QString &file, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(why));
    std::exit(1);
}

QString outline(
    const QString &file, const QString &element, const QString &attributes, const QString &content)
{
    static const QRegularExpression attribute(QStringLiteral(R"re(([\w-]+)="([^"]*)")re"));
    QHash<QString, QString> a;
    for (auto it = attribute.globalMatch(attributes); it.hasNext();) {
        const auto m = it.next();
        a.insert(m.captured(1), m.captured(2));
    }
    static const QStringList known = { QStringLiteral("x"), QStringLiteral("y"),
        QStringLiteral("font-family"), QStringLiteral("font-size"), QStringLiteral("font-weight"),
        QStringLiteral("fill"), QStringLiteral("text-anchor"), QStringLiteral("letter-spacing") };
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!known.contains(it.key()))
            fail(file, QStringLiteral("attribute %1 not understood in %2").arg(it.key(), element));
    }
    bool okX = false, okY = false, okSize = false;
    const double x = a.value(QStringLiteral("x"), QStringLiteral("0")).toDouble(&okX);
    const double y = a.value(QStringLiteral("y"), QStringLiteral("0")).toDouble(&okY);
    const double size = a.value(QStringLiteral("font-size")).toDouble(&okSize);
    if (!okX || !okY || !okSize || size <= 0)
        fail(file, QStringLiteral("position or size not understood in %1").arg(element));

    const QString family = a.value(QStringLiteral("font-family")).section(u',', 0, 0).trimmed();
    QFont font(family);
    font.setPixelSize(kDesignSize);
    const QString weight = a.value(QStringLiteral("font-weight"), QStringLiteral("normal"));
    if (weight != QLatin1String("normal") && weight != QLatin1String("bold"))
        fail(file, QStringLiteral("font-weight %1 not understood").arg(weight));
    font.setBold(weight == QLatin1String("bold"));
    bool okSpacing = false;
    const double spacing
        = a.value(QStringLiteral("letter-spacing"), QStringLiteral("0")).toDouble(&okSpacing);
    if (!okSpacing)
        fail(file, QStringLiteral("letter-spacing not understood in %1").arg(element));
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing * kDesignSize / size);
    if (QFontInfo(font).family() != family)
        fail(file, QStringLiteral("font %1 is not installed here").arg(family));

    const QString text = unescape(content);
    const double scale = size / kDesignSize;
    const double advance = QFontMetricsF(font).horizontalAdvance(text) * scale;
    const QString anchor = a.value(QStringLiteral("text-anchor"), QStringLiteral("start"));
    double left = x;
    if (anchor == QLatin1String("middle"))
        left -= advance / 2;
    else if (anchor == QLatin1String("end"))
        left -= advance;
    else if (anchor != QLatin1String("start"))
        fail(file, QStringLiteral("text-anchor %1 not understood").arg(anchor));

    QPainterPath glyphs;
    glyphs.addText(0, 0, font, text);
    const QPainterPath placed = QTransform(scale, 0, 0, scale, left, y).map(glyphs);
    const QString fill = a.value(QStringLiteral("fill"), QStringLiteral("#000000"));
    QString commented = element;
    commented.replace(QLatin1String("--"), QLatin1String("- -")); // "--" may not appear in a comment
    return QStringLiteral("<!-- %1 -->\n<path fill=\"%2\" d=\"%3\"/>").arg(commented, fill, pathData(placed));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: svg_text_outlines file.svg...\n");
        return 2;
    }
    // One text element per line, as our pictures are written; its indentation is kept.
    static const QRegularExpression text(QStringLiteral(R"re(^([ \t]*)(<text\b([^>]*)>([^<]*)</text>))re"),
        QRegularExpression::MultilineOption);
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            fail(name, file.errorString());
        QString svg = QString::fromUtf8(file.readAll());
        file.close();
        if (svg.contains(QLatin1String("<tspan")))
            fail(name, QStringLiteral("<tspan> not understood"));
        int changed = 0;
        QRegularExpressionMatch m;
        while ((m = text.match(svg)).hasMatch()) {
            const QString indent = m.captured(1);
            QString replacement = outline(name, m.captured(2), m.captured(3), m.captured(4));
            replacement.replace(u'\n', u'\n' + indent);
            svg.replace(m.capturedStart(2), m.capturedLength(2), replacement);
            ++changed;
        }
        if (changed) {
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg.toUtf8()) < 0)
                fail(name, file.errorString());
        }
        std::printf("%s: %d text element(s) outlined\n", qPrintable(name), changed);
    }
    return 0;
}

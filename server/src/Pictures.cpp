/*
 * Draws placeholder images as encoded bytes: a square JPEG photo for a product and a 600 x 900 PNG
 * advert. The photo is laid out in hundredths of its side: a group label from paletteFor at the
 * top, a white plate holding an icon, and a band with the product name. Each icon name has its own
 * drawing function, which paints on an IconCanvas in a 100-unit box that drawProductPhoto scales
 * into the plate.
 */
#include "Pictures.h"

#include "TextUtil.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace zn4dev {

namespace {

    struct Palette
    {
        QColor background, accent;
        QString label;
    };

    // Only the group codes "A", "H" and "P" have their own palette; any other value, including
    // empty, gets the last one.
    Palette paletteFor(const QString &grupo)
    {
        if (grupo == QLatin1String("A"))
            return { QColor(0xFB, 0xE9, 0xE7), QColor(0xB0, 0x3A, 0x2E), QStringLiteral("AÇOUGUE") };
        if (grupo == QLatin1String("H"))
            return { QColor(0xE6, 0xF4, 0xE4), QColor(0x2E, 0x7D, 0x32), QStringLiteral("HORTIFRÚTI") };
        if (grupo == QLatin1String("P"))
            return { QColor(0xFA, 0xEF, 0xDC), QColor(0xA4, 0x6A, 0x1E), QStringLiteral("PADARIA") };
        return { QColor(0xE8, 0xF1, 0xF4), QColor(0x02, 0x45, 0x7A), QStringLiteral("MERCEARIA") };
    }

    // The painter and the colours an icon is drawn with, in a 100 x 100 box at the origin.
    struct IconCanvas
    {
        // The canvas borrows the painter and lives for a single drawIcon call, which fills c, dark
        // and light as the base colour, darker(135) and lighter(135).
        QPainter &p;
        QColor c, dark, light;
        QColor white { 255, 255, 255 };
        QColor green { 0x43, 0xA0, 0x47 };

        // The helpers change only the brush. The pen stays NoPen as drawIcon set it, so shapes
        // have no outline.
        void ellipse(const QColor &col, qreal x, qreal y, qreal w, qreal h)
        {
            p.setBrush(col);
            p.drawEllipse(QRectF(x, y, w, h));
        }
        void rrect(const QColor &col, qreal x, qreal y, qreal w, qreal h, qreal r)
        {
            p.setBrush(col);
            p.drawRoundedRect(QRectF(x, y, w, h), r, r);
        }
    };

    void drawCarne(IconCanvas &k)
    {
        QPainterPath steak;
        steak.moveTo(18, 50);
        steak.cubicTo(10, 20, 55, 8, 78, 22);
        steak.cubicTo(98, 34, 92, 72, 70, 82);
        steak.cubicTo(50, 92, 24, 80, 18, 50);
        // The steak is drawn whole in the light shade, then again at 84% in the base colour,
        // leaving a light rim. The transform maps (x, y) to (50 + 0.84(x − 52), 50 + 0.84(y −
        // 50)), so the leftmost point (18, 50) lands at (21.4, 50).
        k.p.setBrush(k.light);
        k.p.drawPath(steak);
        k.p.save();
        k.p.translate(50, 50);
        k.p.scale(0.84, 0.84);
        k.p.translate(-52, -50);
        k.p.setBrush(k.c);
        k.p.drawPath(steak);
        k.p.restore();
        // A white bone with a light centre sits on the meat.
        k.ellipse(k.white, 58, 34, 16, 16);
        k.ellipse(k.light, 62, 38, 8, 8);
    }

    void drawAve(IconCanvas &k)
    {
        // save/restore confine the rotation to this icon and leave the photo's own scaling in
        // place.
        k.p.save();
        k.p.translate(50, 50);
        k.p.rotate(-40);
        k.ellipse(k.c, -34, -24, 52, 48);
        k.rrect(QColor(0xF5, 0xF0, 0xE6), 10, -6, 30, 12, 6);
        k.ellipse(QColor(0xF5, 0xF0, 0xE6), 34, -13, 12, 12);
        k.ellipse(QColor(0xF5, 0xF0, 0xE6), 34, 1, 12, 12);
        k.ellipse(k.light, -24, -14, 16, 10);
        k.p.restore();
    }

    void drawPeixe(IconCanvas &k)
    {
        QPainterPath tail;
        tail.moveTo(70, 50);
        tail.lineTo(96, 28);
        tail.lineTo(96, 72);
        tail.closeSubpath();
        // The tail is drawn first so the body painted over it hides its root.
        k.p.setBrush(k.dark);
        k.p.drawPath(tail);
        k.ellipse(k.c, 6, 26, 72, 48);
        k.ellipse(k.white, 20, 40, 12, 12);
        k.ellipse(QColor(0x22, 0x22, 0x22), 24, 44, 5, 5);
        k.p.setBrush(k.light);
        k.p.drawRect(QRectF(44, 30, 4, 40));
    }

    void drawEmbutido(IconCanvas &k)
    {
        k.p.save();
        k.p.translate(50, 50);
        k.p.rotate(-20);
        k.rrect(k.c, -44, -30, 88, 24, 12);
        k.rrect(k.dark, -44, 4, 88, 24, 12);
        k.ellipse(k.light, -30, -24, 10, 6);
        k.ellipse(k.c.lighter(115), -30, 10, 10, 6);
        k.p.restore();
    }

    void drawFruta(IconCanvas &k)
    {
        k.ellipse(k.c, 16, 24, 68, 66);
        k.ellipse(k.light, 28, 36, 16, 12);
        k.p.setBrush(QColor(0x6D, 0x4C, 0x41));
        k.p.drawRect(QRectF(48, 10, 5, 18));
        k.p.save();
        k.p.translate(60, 16);
        k.p.rotate(-30);
        k.ellipse(k.green, 0, -6, 26, 12);
        k.p.restore();
    }

    void drawBanana(IconCanvas &k)
    {
        // Three crescents, each 9 units lower and turned 12° further: i = 0 sits at y 40 turned
        // −12°, and i = 2 at y 58 turned 12°. The middle one uses the base colour, the others
        // darker(108) and darker(116).
        for (int i = 0; i < 3; ++i) {
            k.p.save();
            k.p.translate(50, 40 + i * 9);
            k.p.rotate(-12 + i * 12);
            QPainterPath crescent;
            crescent.moveTo(-44, -14);
            crescent.quadTo(-4, 62, 44, -8);
            crescent.quadTo(0, 14, -44, -14);
            k.p.setBrush(i == 1 ? k.c : k.c.darker(108 + i * 4));
            k.p.drawPath(crescent);
            k.p.restore();
        }
        k.rrect(QColor(0x6D, 0x4C, 0x41), 2, 30, 12, 9, 3);
    }

    void drawFolha(IconCanvas &k)
    {
        // Five leaves fan out from (50, 86) at −60°, −30°, 0°, 30° and 60°; i % 3 cycles the
        // shades darker, base, lighter, darker, base.
        const QColor shades[] = { k.c.darker(120), k.c, k.c.lighter(120) };
        for (int i = 0; i < 5; ++i) {
            k.p.save();
            k.p.translate(50, 86);
            k.p.rotate(-60 + i * 30);
            k.ellipse(shades[i % 3], -12, -76, 24, 76);
            k.p.restore();
        }
        k.ellipse(k.white.darker(105), 40, 74, 20, 16);
    }

    void drawRaiz(IconCanvas &k)
    {
        QPainterPath root;
        root.moveTo(30, 30);
        root.lineTo(70, 30);
        root.lineTo(52, 96);
        root.lineTo(48, 96);
        root.closeSubpath();
        k.p.setBrush(k.c);
        k.p.drawPath(root);
        k.p.setBrush(k.dark);
        // The marks follow the taper: y values 44, 58 and 72 give x values 40, 43.5 and 47.
        for (int y : { 44, 58, 72 })
            k.p.drawRect(QRectF(40 + (y - 44) / 4.0, y, 10, 3));
        for (int i = 0; i < 3; ++i) {
            k.p.save();
            k.p.translate(50, 30);
            k.p.rotate(-30 + i * 30);
            k.ellipse(k.green, -6, -28, 12, 28);
            k.p.restore();
        }
    }

    void drawPao(IconCanvas &k)
    {
        k.rrect(k.c, 8, 34, 84, 44, 22);
        k.ellipse(k.light, 14, 38, 30, 14);
        // A pen is set only for the score lines and reset to NoPen afterwards, keeping the
        // no-outline state the other shapes rely on.
        k.p.setPen(QPen(k.dark, 4, Qt::SolidLine, Qt::RoundCap));
        for (int x : { 30, 48, 66 })
            k.p.drawLine(QPointF(x, 48), QPointF(x + 10, 62));
        k.p.setPen(Qt::NoPen);
    }

    void drawBolo(IconCanvas &k)
    {
        k.rrect(k.c, 14, 50, 72, 36, 6);
        k.rrect(k.light, 22, 26, 56, 28, 6);
        k.rrect(k.white, 22, 26, 56, 8, 4);
        // This strip is drawn after the upper tier, so the lower tier's icing covers that tier's
        // base.
        k.rrect(k.white, 14, 50, 72, 8, 4);
        k.ellipse(QColor(0xC6, 0x28, 0x28), 44, 12, 14, 14);
    }

    void drawDoce(IconCanvas &k)
    {
        k.ellipse(k.c, 14, 14, 72, 72);
        k.ellipse(k.light, 24, 22, 22, 14);
        k.p.setBrush(k.dark);
        for (const QPointF &pt :
            { QPointF(36, 46), QPointF(58, 36), QPointF(62, 60), QPointF(42, 66), QPointF(50, 52) })
            k.p.drawEllipse(pt, 4, 4);
    }

    void drawOvo(IconCanvas &k)
    {
        k.ellipse(k.c.lighter(110), 10, 36, 34, 46);
        k.ellipse(k.c, 56, 36, 34, 46);
        // The middle egg is drawn last so it sits in front of the two behind it.
        k.ellipse(k.c.lighter(125), 32, 18, 36, 48);
        k.ellipse(k.white, 40, 26, 10, 12);
    }

    void drawQueijo(IconCanvas &k)
    {
        QPainterPath wedge;
        wedge.moveTo(10, 74);
        wedge.lineTo(90, 74);
        wedge.lineTo(90, 40);
        wedge.lineTo(18, 30);
        wedge.closeSubpath();
        k.p.setBrush(k.c);
        k.p.drawPath(wedge);
        k.ellipse(k.dark, 30, 50, 12, 10);
        k.ellipse(k.dark, 60, 44, 10, 9);
        k.ellipse(k.dark, 72, 60, 8, 7);
        k.p.setBrush(k.light);
        k.p.drawRect(QRectF(10, 74, 80, 8));
    }

    void drawGarrafa(IconCanvas &k)
    {
        k.rrect(k.c, 32, 34, 36, 60, 8);
        k.rrect(k.c, 42, 12, 16, 28, 4);
        k.rrect(k.dark, 40, 6, 20, 8, 2);
        k.rrect(k.white, 32, 54, 36, 20, 2);
    }

    void drawLata(IconCanvas &k)
    {
        k.rrect(k.c, 26, 18, 48, 70, 6);
        k.ellipse(k.light, 26, 12, 48, 14);
        k.rrect(k.white, 26, 42, 48, 20, 1);
    }

    void drawPote(IconCanvas &k)
    {
        k.rrect(k.dark, 22, 16, 56, 14, 4);
        k.rrect(k.c, 18, 28, 64, 62, 12);
        k.rrect(k.white, 18, 48, 64, 22, 2);
    }

    void drawPacote(IconCanvas &k)
    {
        k.rrect(k.c, 18, 14, 64, 78, 6);
        k.rrect(k.dark, 18, 14, 64, 14, 6);
        k.rrect(k.white, 26, 44, 48, 26, 4);
        k.ellipse(k.c.lighter(120), 40, 50, 20, 14);
    }

    using IconDrawer = void (*)(IconCanvas &);

    // Icons are drawn in a 100 x 100 box centred on the origin's top-left corner; an unknown
    // name draws the package.
    void drawIcon(QPainter &p, const QString &icon, const QColor &c)
    {
        // The table is built once on first use; function-local static initialisation is
        // thread-safe since C++11. An unknown name falls back to drawPacote through value()'s
        // default.
        static const QHash<QString, IconDrawer> drawers {
            { QStringLiteral("carne"), drawCarne },
            { QStringLiteral("ave"), drawAve },
            { QStringLiteral("peixe"), drawPeixe },
            { QStringLiteral("embutido"), drawEmbutido },
            { QStringLiteral("fruta"), drawFruta },
            { QStringLiteral("banana"), drawBanana },
            { QStringLiteral("folha"), drawFolha },
            { QStringLiteral("raiz"), drawRaiz },
            { QStringLiteral("pao"), drawPao },
            { QStringLiteral("bolo"), drawBolo },
            { QStringLiteral("doce"), drawDoce },
            { QStringLiteral("ovo"), drawOvo },
            { QStringLiteral("queijo"), drawQueijo },
            { QStringLiteral("garrafa"), drawGarrafa },
            { QStringLiteral("lata"), drawLata },
            { QStringLiteral("pote"), drawPote },
        };
        p.setPen(Qt::NoPen);
        IconCanvas canvas { p, c, c.darker(135), c.lighter(135) };
        drawers.value(icon, drawPacote)(canvas);
    }

    QColor productColour(const Product &product, const Palette &palette)
    {
        // product.cor is any text QColor accepts; empty or unparsable text falls back to the
        // palette accent.
        const QColor c(product.cor);
        return c.isValid() ? c : palette.accent;
    }

} // namespace

QByteArray drawProductPhoto(const Product &product, int size)
{
    const Palette palette = paletteFor(product.grupo);
    // RGB32 has no alpha channel, which JPEG could not store anyway.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(palette.background);
    {
        // The painter lives in its own scope so it has finished with the image before the image is
        // saved below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Every position is in hundredths of the side. With size 300, s is 3: the plate is 162
        // pixels wide at (69, 33). The icon box starts 5 units inside it at (84, 48) and is scaled
        // by 0.44 × 3 = 1.32, so its 100 units span 132 pixels, centred in the plate.
        const qreal s = size / 100.0;

        // catalogue name at the top
        QFont small(QStringLiteral("DejaVu Sans"));
        // Font sizes follow the side but never fall below 8 pixels (9 for the name). At size 100,
        // 5 × 1 gives 5, so 8 is used.
        small.setPixelSize(qMax(8, int(5.0 * s)));
        small.setBold(true);
        small.setLetterSpacing(QFont::PercentageSpacing, 110);
        p.setFont(small);
        p.setPen(palette.accent);
        p.drawText(QRectF(0, 2 * s, size, 8 * s), Qt::AlignCenter, palette.label);

        // plate and icon
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QRectF(23 * s, 11 * s, 54 * s, 54 * s));
        p.save();
        p.translate(28 * s, 16 * s);
        p.scale(0.44 * s, 0.44 * s);
        drawIcon(p, product.icone, productColour(product, palette));
        p.restore();

        // name band
        p.setBrush(palette.accent);
        p.drawRect(QRectF(0, 69 * s, size, 31 * s));
        QFont name(QStringLiteral("DejaVu Sans"));
        name.setPixelSize(qMax(9, int(6.2 * s)));
        name.setBold(true);
        p.setFont(name);
        p.setPen(QColor(255, 255, 255));
        p.drawText(
            QRectF(5 * s, 70 * s, 90 * s, 29 * s), Qt::AlignCenter | Qt::TextWordWrap, product.produto);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into out as JPEG with quality 88.
    image.save(&buffer, "JPG", 88);
    return out;
}

QByteArray drawAdvert(const Advert &advert)
{
    const int w = 600, h = 900;
    QColor colour(advert.cor);
    // An empty or unparsable advert.cor falls back to a fixed default colour.
    if (!colour.isValid())
        colour = QColor(0x01, 0x8A, 0xBE);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour.lighter(118));
        // Two decorative circles in lighter and darker tones of the advert colour extend partly
        // past the image edges.
        p.drawEllipse(QPointF(520, 90), 190, 190);
        p.setBrush(colour.darker(115));
        p.drawEllipse(QPointF(60, 860), 230, 230);

        p.setBrush(QColor(255, 255, 255));
        // The white card runs from y 250 to 710, and both the title box (280–480) and the body box
        // (480–680) fall inside it.
        p.drawRoundedRect(QRectF(50, 250, 500, 460), 28, 28);

        QFont brand(QStringLiteral("DejaVu Sans"));
        brand.setPixelSize(30);
        brand.setBold(true);
        brand.setLetterSpacing(QFont::PercentageSpacing, 115);
        p.setFont(brand);
        p.setPen(QColor(255, 255, 255));
        p.drawText(QRectF(40, 60, 520, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZN4 REZOVA"));

        QFont title(QStringLiteral("DejaVu Sans"));
        title.setPixelSize(54);
        title.setBold(true);
        p.setFont(title);
        // The title uses a dark shade of the advert colour, so the card matches the background.
        p.setPen(colour.darker(140));
        p.drawText(QRectF(80, 280, 440, 200), Qt::AlignCenter | Qt::TextWordWrap, advert.titulo);

        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPixelSize(30);
        p.setFont(body);
        p.setPen(QColor(0x45, 0x45, 0x45));
        p.drawText(QRectF(80, 480, 440, 200), Qt::AlignCenter | Qt::TextWordWrap, advert.texto);

        QFont foot(QStringLiteral("DejaVu Sans"));
        foot.setPixelSize(22);
        p.setFont(foot);
        p.setPen(QColor(255, 255, 255));
        p.drawText(QRectF(40, 740, 520, 90), Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("Anúncio de exemplo do servidor de desenvolvimento"));
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as PNG; the 600 x 900 size is fixed and does not depend on the advert.
    image.save(&buffer, "PNG");
    return out;
}

} // namespace zn4dev

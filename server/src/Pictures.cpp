#include "Pictures.h"

#include "TextUtil.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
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

    // Icons are drawn in a 100 x 100 box centred on the origin's top-left corner.
    void drawIcon(QPainter &p, const QString &icon, const QColor &c)
    {
        const QColor dark = c.darker(135);
        const QColor light = c.lighter(135);
        const QColor white(255, 255, 255);
        const QColor green(0x43, 0xA0, 0x47);
        p.setPen(Qt::NoPen);
        auto ellipse = [&](const QColor &col, qreal x, qreal y, qreal w, qreal h) {
            p.setBrush(col);
            p.drawEllipse(QRectF(x, y, w, h));
        };
        auto rrect = [&](const QColor &col, qreal x, qreal y, qreal w, qreal h, qreal r) {
            p.setBrush(col);
            p.drawRoundedRect(QRectF(x, y, w, h), r, r);
        };

        if (icon == QLatin1String("carne")) {
            QPainterPath steak;
            steak.moveTo(18, 50);
            steak.cubicTo(10, 20, 55, 8, 78, 22);
            steak.cubicTo(98, 34, 92, 72, 70, 82);
            steak.cubicTo(50, 92, 24, 80, 18, 50);
            p.setBrush(light);
            p.drawPath(steak);
            p.save();
            p.translate(50, 50);
            p.scale(0.84, 0.84);
            p.translate(-52, -50);
            p.setBrush(c);
            p.drawPath(steak);
            p.restore();
            ellipse(white, 58, 34, 16, 16);
            ellipse(light, 62, 38, 8, 8);
        } else if (icon == QLatin1String("ave")) {
            p.save();
            p.translate(50, 50);
            p.rotate(-40);
            ellipse(c, -34, -24, 52, 48);
            rrect(QColor(0xF5, 0xF0, 0xE6), 10, -6, 30, 12, 6);
            ellipse(QColor(0xF5, 0xF0, 0xE6), 34, -13, 12, 12);
            ellipse(QColor(0xF5, 0xF0, 0xE6), 34, 1, 12, 12);
            ellipse(light, -24, -14, 16, 10);
            p.restore();
        } else if (icon == QLatin1String("peixe")) {
            QPainterPath tail;
            tail.moveTo(70, 50);
            tail.lineTo(96, 28);
            tail.lineTo(96, 72);
            tail.closeSubpath();
            p.setBrush(dark);
            p.drawPath(tail);
            ellipse(c, 6, 26, 72, 48);
            ellipse(white, 20, 40, 12, 12);
            ellipse(QColor(0x22, 0x22, 0x22), 24, 44, 5, 5);
            p.setBrush(light);
            p.drawRect(QRectF(44, 30, 4, 40));
        } else if (icon == QLatin1String("embutido")) {
            p.save();
            p.translate(50, 50);
            p.rotate(-20);
            rrect(c, -44, -30, 88, 24, 12);
            rrect(dark, -44, 4, 88, 24, 12);
            ellipse(light, -30, -24, 10, 6);
            ellipse(c.lighter(115), -30, 10, 10, 6);
            p.restore();
        } else if (icon == QLatin1String("fruta")) {
            ellipse(c, 16, 24, 68, 66);
            ellipse(light, 28, 36, 16, 12);
            p.setBrush(QColor(0x6D, 0x4C, 0x41));
            p.drawRect(QRectF(48, 10, 5, 18));
            p.save();
            p.translate(60, 16);
            p.rotate(-30);
            ellipse(green, 0, -6, 26, 12);
            p.restore();
        } else if (icon == QLatin1String("banana")) {
            for (int i = 0; i < 3; ++i) {
                p.save();
                p.translate(50, 40 + i * 9);
                p.rotate(-12 + i * 12);
                QPainterPath crescent;
                crescent.moveTo(-44, -14);
                crescent.quadTo(-4, 62, 44, -8);
                crescent.quadTo(0, 14, -44, -14);
                p.setBrush(i == 1 ? c : c.darker(108 + i * 4));
                p.drawPath(crescent);
                p.restore();
            }
            rrect(QColor(0x6D, 0x4C, 0x41), 2, 30, 12, 9, 3);
        } else if (icon == QLatin1String("folha")) {
            const QColor shades[] = { c.darker(120), c, c.lighter(120) };
            for (int i = 0; i < 5; ++i) {
                p.save();
                p.translate(50, 86);
                p.rotate(-60 + i * 30);
                ellipse(shades[i % 3], -12, -76, 24, 76);
                p.restore();
            }
            ellipse(white.darker(105), 40, 74, 20, 16);
        } else if (icon == QLatin1String("raiz")) {
            QPainterPath root;
            root.moveTo(30, 30);
            root.lineTo(70, 30);
            root.lineTo(52, 96);
            root.lineTo(48, 96);
            root.closeSubpath();
            p.setBrush(c);
            p.drawPath(root);
            p.setBrush(dark);
            for (int y : { 44, 58, 72 })
                p.drawRect(QRectF(40 + (y - 44) / 4.0, y, 10, 3));
            for (int i = 0; i < 3; ++i) {
                p.save();
                p.translate(50, 30);
                p.rotate(-30 + i * 30);
                ellipse(green, -6, -28, 12, 28);
                p.restore();
            }
        } else if (icon == QLatin1String("pao")) {
            rrect(c, 8, 34, 84, 44, 22);
            ellipse(light, 14, 38, 30, 14);
            p.setPen(QPen(dark, 4, Qt::SolidLine, Qt::RoundCap));
            for (int x : { 30, 48, 66 })
                p.drawLine(QPointF(x, 48), QPointF(x + 10, 62));
            p.setPen(Qt::NoPen);
        } else if (icon == QLatin1String("bolo")) {
            rrect(c, 14, 50, 72, 36, 6);
            rrect(light, 22, 26, 56, 28, 6);
            rrect(white, 22, 26, 56, 8, 4);
            rrect(white, 14, 50, 72, 8, 4);
            ellipse(QColor(0xC6, 0x28, 0x28), 44, 12, 14, 14);
        } else if (icon == QLatin1String("doce")) {
            ellipse(c, 14, 14, 72, 72);
            ellipse(light, 24, 22, 22, 14);
            p.setBrush(dark);
            for (const QPointF &pt :
                { QPointF(36, 46), QPointF(58, 36), QPointF(62, 60), QPointF(42, 66), QPointF(50, 52) })
                p.drawEllipse(pt, 4, 4);
        } else if (icon == QLatin1String("ovo")) {
            ellipse(c.lighter(110), 10, 36, 34, 46);
            ellipse(c, 56, 36, 34, 46);
            ellipse(c.lighter(125), 32, 18, 36, 48);
            ellipse(white, 40, 26, 10, 12);
        } else if (icon == QLatin1String("queijo")) {
            QPainterPath wedge;
            wedge.moveTo(10, 74);
            wedge.lineTo(90, 74);
            wedge.lineTo(90, 40);
            wedge.lineTo(18, 30);
            wedge.closeSubpath();
            p.setBrush(c);
            p.drawPath(wedge);
            ellipse(dark, 30, 50, 12, 10);
            ellipse(dark, 60, 44, 10, 9);
            ellipse(dark, 72, 60, 8, 7);
            p.setBrush(light);
            p.drawRect(QRectF(10, 74, 80, 8));
        } else if (icon == QLatin1String("garrafa")) {
            rrect(c, 32, 34, 36, 60, 8);
            rrect(c, 42, 12, 16, 28, 4);
            rrect(dark, 40, 6, 20, 8, 2);
            rrect(white, 32, 54, 36, 20, 2);
        } else if (icon == QLatin1String("lata")) {
            rrect(c, 26, 18, 48, 70, 6);
            ellipse(light, 26, 12, 48, 14);
            rrect(white, 26, 42, 48, 20, 1);
        } else if (icon == QLatin1String("pote")) {
            rrect(dark, 22, 16, 56, 14, 4);
            rrect(c, 18, 28, 64, 62, 12);
            rrect(white, 18, 48, 64, 22, 2);
        } else { // pacote
            rrect(c, 18, 14, 64, 78, 6);
            rrect(dark, 18, 14, 64, 14, 6);
            rrect(white, 26, 44, 48, 26, 4);
            ellipse(c.lighter(120), 40, 50, 20, 14);
        }
    }

    QColor productColour(const Product &product, const Palette &palette)
    {
        const QColor c(product.cor);
        return c.isValid() ? c : palette.accent;
    }

} // namespace

QByteArray drawProductPhoto(const Product &product, int size)
{
    const Palette palette = paletteFor(product.grupo);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(palette.background);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal s = size / 100.0;

        // catalogue name at the top
        QFont small(QStringLiteral("DejaVu Sans"));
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
    image.save(&buffer, "JPG", 88);
    return out;
}

QByteArray drawAdvert(const Advert &advert)
{
    const int w = 600, h = 900;
    QColor colour(advert.cor);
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
        p.drawEllipse(QPointF(520, 90), 190, 190);
        p.setBrush(colour.darker(115));
        p.drawEllipse(QPointF(60, 860), 230, 230);

        p.setBrush(QColor(255, 255, 255));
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
    image.save(&buffer, "PNG");
    return out;
}

} // namespace zn4dev

// Draws a scalable picture at fixed sizes as plain pixels: out-folder/<size>.rgba holds
// size x size pixels of premultiplied RGBA, one byte each in that order, row after row. The
// program's window icon is built from these at start-up: nothing to decode, no image or icon
// plug-in to look up, no picture drawn before the first window shows. With --png, each size
// is written as out-folder/<size>.png instead (the icon theme's files of the package).
// Usage: svg_icon_sizes [--png] picture.svg out-folder size...

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool png = argc > 1 && std::strcmp(argv[1], "--png") == 0;
    if (png) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s [--png] picture.svg out-folder size...\n", argv[0]);
        return 2;
    }
    QSvgRenderer picture(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!picture.isValid() || !out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot read %s or make %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        picture.render(&painter);
        painter.end();
        if (png) {
            const QString name = out.filePath(QStringLiteral("%1.png").arg(size));
            if (!image.convertToFormat(QImage::Format_ARGB32).save(name, "PNG")) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(name));
                return 1;
            }
            continue;
        }
        QFile file(out.filePath(QStringLiteral("%1.rgba").arg(size)));
        const qsizetype row = qsizetype(size) * 4;
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int y = 0; written && y < size; ++y)
            written = file.write(reinterpret_cast<const char *>(image.constScanLine(y)), row) == row;
        if (!written) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}

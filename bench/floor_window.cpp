// The floor for start-up: the least a Qt Widgets program does to show one 400 x 670
// window. It stops on the window's first paint, exactly as the program's start-up probe
// does, and prints the time since the launcher's clock reading (--t0 <ns>).
// With --texto the window also shows one line of text in a layout: not the floor, but the
// reference for what the first text on screen costs (font configuration, shaping).

#include "StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    const long long t0 = zn4bench::takeT0(argc, argv);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(400, 670);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--texto") == 0)
            (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Acessar o sistema")));
    }
    zn4bench::FirstPaintProbe probe(&window, t0);
    window.show();
    return app.exec();
}

// The floor for start-up: the least a Qt Widgets program does to show one 400 x 670
// window. It stops on the window's first paint, exactly as the program's start-up probe
// does, and prints the time since the launcher's clock reading (--t0 <ns>).

#include "StartupProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    const long long t0 = zn4bench::takeT0(argc, argv);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(400, 670);
    zn4bench::FirstPaintProbe probe(&window, t0);
    window.show();
    return app.exec();
}

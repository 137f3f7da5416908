#include <QApplication>
#include <QLocale>
#include <QWidget>

#include <curl/curl.h>

// Placeholder start-up until the screens exist: one window of the program's size.
int main(int argc, char *argv[])
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QWidget window;
    window.setWindowTitle(QStringLiteral("ZN4 Login"));
    window.setFixedSize(400, 670);
    window.show();
    const int rc = app.exec();
    curl_global_cleanup();
    return rc;
}

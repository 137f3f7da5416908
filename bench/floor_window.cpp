// The floors of the start-up: the least a Qt Widgets program does for what the program's
// start-up does.
//   floor_window           F1: QApplication and one 400 x 670 window showing one line of
//                          text in a layout (font configuration and shaping included).
//   floor_window --rede URL --sqlite FILE
//                          F2: F1, and once the window's first paint is done, one GET of URL
//                          with libcurl loaded as the program loads it (by its run-time name,
//                          on first use) and one SQLite open, select and close of FILE
//                          (SQLite loaded the same way), on a worker thread.
// The window stays open; the launcher (startup_bench) measures it from outside and stops it.

#include "CurlLibrary.h"
#include "RuntimeLibrary.h"
#include "SqliteLibrary.h"
#include "zn4_config.h"

#include <QApplication>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

size_t discard(char *, size_t size, size_t n, void *)
{
    return size * n;
}

void plainGet(const QByteArray &url)
{
    const zn4::http::CurlLibrary &curl = zn4::http::CurlLibrary::get();
    zn4::RuntimeLibrary library(zn4::config::curlLibrary);
    decltype(&::curl_easy_perform) perform = nullptr;
    if (!library.load().isEmpty() || !library.take(perform, "curl_easy_perform"))
        return;
    CURL *c = curl.easy_init();
    curl.easy_setopt(c, CURLOPT_URL, url.constData());
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, &discard);
    if (perform(c) != CURLE_OK)
        std::fprintf(stderr, "floor_window: GET %s failed\n", url.constData());
    curl.easy_cleanup(c);
}

void sqliteRead(const QByteArray &file)
{
    const zn4::SqliteLibrary &sql = zn4::SqliteLibrary::get();
    sqlite3 *db = nullptr;
    if (sql.open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sql.prepare_v2(db, "select count(*) from sqlite_master", -1, &st, nullptr) == SQLITE_OK)
            sql.step(st);
        sql.finalize(st);
    }
    sql.close_v2(db);
}

// Runs `work` on a worker thread once a widget of the window has painted.
class AfterFirstPaint : public QObject
{
public:
    explicit AfterFirstPaint(std::function<void()> work)
        : m_work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { QThread::create(m_work)->start(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QByteArray url, file;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rede") == 0)
            url = argv[++i];
        else if (std::strcmp(argv[i], "--sqlite") == 0)
            file = argv[++i];
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(400, 670);
    (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("Acessar o sistema")));
    std::unique_ptr<AfterFirstPaint> after;
    if (!url.isEmpty() || !file.isEmpty())
        after = std::make_unique<AfterFirstPaint>([url, file] {
            if (!url.isEmpty())
                plainGet(url);
            if (!file.isEmpty())
                sqliteRead(file);
        });
    window.show();
    return app.exec();
}

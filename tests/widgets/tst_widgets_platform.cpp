/*
 * Tests the desktop behaviour of the permission helper T99Permissions and the link opener
 * tUrlOpen. System message boxes are caught by scanning the visible top-level widgets. Opened
 * addresses are caught either through a QDesktopServices URL handler or through an opener function
 * swapped in with tUrlOpen::setOpener. Each test starts with warnings made fatal and animations
 * off. cleanup closes any message box still showing, so the next test does not count it.
 */
#include "Avisos.h"
#include "T99Permissions.h"
#include "TAnimations.h"
#include "TFancyDialog.h"
#include "tUrlOpen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTest>
#include <QUrl>

// Records the addresses the system would have opened.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Filled by open, which QDesktopServices calls by its slot name for the scheme it is
    // registered to.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &u) { opened.append(u); }
};

class TestPlatform : public QObject
{
    Q_OBJECT
private:
    // Only visible QMessageBox top-levels count, so a box that is closed but not yet deleted is
    // ignored.
    static QList<QMessageBox *> boxes()
    {
        QList<QMessageBox *> l;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                l.append(b);
        return l;
    }
    static void closeBoxes()
    {
        for (QMessageBox *b : boxes())
            b->close();
        // QTRY processes events while it polls, until no visible box remains.
        QTRY_VERIFY(boxes().isEmpty());
    }

private slots:
    void init()
    {
        falhaEmAviso();
        TAnimations::setEnabled(false);
    }
    void cleanup() { closeBoxes(); }

    void readWriteFilesIsGrantedAtOnce()
    {
        T99Permissions p;
        QObject *sender = nullptr;
        int errors = 0;
        // Both callbacks are settled before ReadWriteFiles returns: sender is checked right after
        // the call with no wait, and the error callback never runs.
        p.ReadWriteFiles([&](QObject *s) { sender = s; }, [&](QObject *) { ++errors; });
        QCOMPARE(sender, &p);
        QCOMPARE(errors, 0);
        QCOMPARE(p.CurrentRequest, QStringLiteral("READ_WRITE_FILES"));
        T99Permissions q;
        // A call with no callbacks still records the request name.
        q.ReadWriteFiles();
        QCOMPARE(q.CurrentRequest, QStringLiteral("READ_WRITE_FILES"));
        QVERIFY(boxes().isEmpty());
    }

    void unsupportedRequests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("camera") << "CAMERA";
        QTest::newRow("library") << "LIBRARY";
        QTest::newRow("location") << "LOCATION";
        QTest::newRow("phone state") << "READ_PHONE_STATE";
    }
    void unsupportedRequests()
    {
        QFETCH(QString, request);
        T99Permissions p;
        QObject action;
        int calls = 0;
        // One counter serves as both the success and the error callback, so a call of either one
        // shows up.
        auto count = [&](QObject *) { ++calls; };
        if (request == "CAMERA")
            p.Camera(&action, count);
        else if (request == "LIBRARY")
            p.PhotoLibrary(&action, count);
        else if (request == "LOCATION")
            p.Location(count, count);
        else
            p.PhoneState(count, count);
        QCOMPARE(p.CurrentRequest, request);
        QCOMPARE(calls, 0);
        QVERIFY(!p.VerifyCameraAccess());
        // The message box appears later, from the event loop, so QTRY waits for it; the callbacks
        // are still uncalled after it shows.
        QTRY_COMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first()->text(), QStringLiteral("Não suportado no Windows"));
        QCOMPARE(calls, 0);
    }

    void openableAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://www.example.com.br/politica-de-privacidade/" << true;
        QTest::newRow("http download")
            << "http://example.com/wp-content/uploads/2023/07/ZN4_Rezova_1.zip" << true;
        QTest::newRow("mail") << "mailto:suporte@example.com" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("local file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https://" << false;
    }
    void openableAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(tUrlOpen::isOpenable(url), openable);
        UrlSink sink;
        // A URL with no scheme, such as the bare path, is routed to the file handler, so any
        // attempt to open it would still be recorded.
        const QString scheme = QUrl(url).scheme().isEmpty() ? QStringLiteral("file") : QUrl(url).scheme();
        QDesktopServices::setUrlHandler(scheme, &sink, "open");
        tUrlOpen::Open(url);
        // Unregistering right after the call keeps the handler from outliving sink, which is
        // destroyed at the end of the test.
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(sink.opened.size(), openable ? 1 : 0);
        if (openable)
            QCOMPARE(sink.opened.first(), QUrl(url));
        QVERIFY(boxes().isEmpty()); // failures are silent
    }

    // With a window to speak in, an address the system cannot open (no browser) is told in
    // that window's message dialog, with the address to type; one it opens and one that is
    // refused as unsafe say nothing.
    void unopenedLinkIsTold_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("systemOpens");
        QTest::addColumn<bool>("told");
        QTest::newRow("no browser") << "https://www.example.com.br/" << false << true;
        QTest::newRow("opened") << "https://www.example.com.br/" << true << false;
        QTest::newRow("unsafe, never handed over") << "file:///usr/bin/xterm" << false << false;
    }
    void unopenedLinkIsTold()
    {
        QFETCH(QString, url);
        QFETCH(bool, systemOpens);
        QFETCH(bool, told);
        QWidget window;
        window.resize(400, 670);
        auto *link = new QWidget(&window);
        TFancyDialog fancy(&window);
        window.show();
        QList<QUrl> asked;
        // The opener stands for the system: it records each address it is asked to open and
        // reports success or failure as the row says.
        tUrlOpen::setOpener([&](const QUrl &u) {
            asked.append(u);
            return systemOpens;
        });
        const bool opened = tUrlOpen::Open(url, link);
        // An empty function puts the default opener back for later tests.
        tUrlOpen::setOpener({});
        // An address refused by isOpenable never reaches the opener, so it is neither asked for
        // nor opened.
        QCOMPARE(opened, systemOpens && tUrlOpen::isOpenable(url));
        QCOMPARE(asked.size(), tUrlOpen::isOpenable(url) ? 1 : 0);
        QCOMPARE(fancy.isShown(), told);
        if (told) {
            QCOMPARE(fancy.icon(), TIconDialog::Error);
            QVERIFY(fancy.mensagem().contains(url));
            // The dialog text is exactly mensagemFalha(url), which contains the address so the
            // user can type it.
            QCOMPARE(fancy.mensagem(), tUrlOpen::mensagemFalha(url));
        }
        QVERIFY(boxes().isEmpty()); // never a system message box
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_widgets_platform.moc"

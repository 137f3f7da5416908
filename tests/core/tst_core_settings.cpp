/*
 * Drives the settings store of TFDM against a real SQLite file kept in a fresh temporary folder
 * for each test. init points a new TFDM at that folder and cleanup destroys it before the folder,
 * so every test starts with no settings file. Tests write with Grava_TabConfig, read with
 * Consulta_TabConfig and clear with Apaga_TabConfig, then check the file itself through the raw
 * SQLite reader and the open-descriptor probe. The cases cover file creation and mode, ownership,
 * key casing, defaults, error messages, date digits and two threads sharing the store. Only
 * globalIsSetByTheCreator touches the global FDM, and it leaves it null again.
 */
#include "Avisos.h"
#include "DropCapability.h"
#include "TFDM.h"
#include "ZnError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The type stored with every written value; writingTwiceKeepsOneRow expects it back unchanged in
// the tipo column.
const QString kTexto = QStringLiteral("TEXTO");

// Rows of the settings table, read straight from the file: "campo|tipo|valor|typeof(valor)".
QStringList rowsOf(const QString &path)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    // Opening read-only means inspecting the file never creates it or changes it; a failed open or
    // prepare yields an empty list, just as an empty table does.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                "select campo, tipo, valor, typeof(valor) from configuracoes order by campo", -1, &st,
                nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cols;
                // A NULL column comes back as a null pointer and so as an empty string, which
                // leaves nothing between two bars, e.g. "USUARIO SENHA|TEXTO||text".
                for (int i = 0; i < 4; ++i)
                    cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                rows << cols.join(QLatin1Char('|'));
            }
        }
        sqlite3_finalize(st);
    }
    // Closed even when the open failed, because SQLite can hand back a handle on failure too.
    sqlite3_close(db);
    return rows;
}

// Whether this process holds a descriptor on `path`.
bool fileIsOpen(const QString &path)
{
    // Resolving links makes the path comparable with the resolved targets that the /proc/self/fd
    // entries point to.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        // The '-' prefix also matches SQLite's companion files beside the database, such as a
        // "-journal" or "-wal" file, so a handle left on one of them counts as open.
        if (target == canonical || target.startsWith(canonical + QLatin1Char('-')))
            return true;
    }
    return false;
}

} // namespace

class TstCoreSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset in cleanup before m_dir, so the store lets go of its file before the folder holding it
    // is removed.
    std::unique_ptr<TFDM> m_fdm;

private slots:
    void init()
    {
        falhaEmAviso();
        // A new folder per test means the settings file does not exist until a test first uses the
        // store.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fdm = std::make_unique<TFDM>();
        m_fdm->setDocumentsFolder(m_dir->path());
    }
    void cleanup()
    {
        // This order matters: the module goes first, and the temporary folder is deleted only
        // after it.
        m_fdm.reset();
        m_dir.reset();
    }

    // Creating a module leaves the global alone: its creator sets it. The module that is the
    // global clears it when it goes; another one leaves it.
    void globalIsSetByTheCreator()
    {
        // Building the fixture's module in init must not have set the global.
        QVERIFY(FDM == nullptr);
        FDM = m_fdm.get();
        {
            // A second module made and destroyed within this block; the global must still point at
            // the fixture's module afterwards.
            const TFDM other;
            QCOMPARE(FDM, m_fdm.get());
        }
        QCOMPARE(FDM, m_fdm.get());
        // Destroying the module that the global points to must reset the global to null, so a
        // later test finds it null again.
        m_fdm.reset();
        QVERIFY(FDM == nullptr);
    }

    void firstRunCreatesFileAndTable()
    {
        const QString path = m_fdm->settingsFilePath();
        QCOMPARE(path, QDir(m_dir->path()).filePath(QStringLiteral("AppZn4_Tributacao.sqlite")));
        QVERIFY(!QFile::exists(path));
        // A mere read creates the file with an empty table and returns the fallback.
        QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("USUARIO CONECTADO"), QStringLiteral("NAO")),
            QStringLiteral("NAO"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(rowsOf(path), QStringList()); // the table exists and is empty
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the rwx bits of user, group and others are compared.
        QCOMPARE(st.st_mode & 0777, mode_t(0600)); // readable by the user only
        // The read must close its connection once it is done.
        QVERIFY(!fileIsOpen(path));
    }

    // The file holds the password: whatever permissions an existing file came with (copied
    // in, left by an older program), any use of it, a read included, leaves it readable and
    // writable by the user only, and its contents as they were.
    void existingFileBecomesUserOnly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0666") << 0666;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0700") << 0700;
        // Rows cover wider modes, owner-execute and the mode already wanted.
        QTest::newRow("0600") << 0600;
    }
    void existingFileBecomesUserOnly()
    {
        QFETCH(int, mode);
        const QString path = m_fdm->settingsFilePath();
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, QStringLiteral("segredo"));
        // The mode is loosened after the write, so it is the read that has to bring it back to
        // 0600.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        QCOMPARE(
            m_fdm->Consulta_TabConfig(QStringLiteral("USUARIO SENHA"), QString()), QStringLiteral("segredo"));
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masking with 07777 also takes in the setuid, setgid and sticky bits, so a file at 0700
        // must lose its execute bit and gain nothing else.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    // Someone else's file, even one shared with write access, is neither read nor written:
    // its owner would read the password written into it, and could plant settings in it.
    void fileOfAnotherUserIsRefused()
    {
        // Changing the owner with chown needs root.
        if (::geteuid() != 0)
            QSKIP("needs root to hand the file to another user");
        const QString path = m_fdm->settingsFilePath();
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, QStringLiteral("ana@loja.com.br"));
        const QByteArray native = QFile::encodeName(path);
        // The file goes to another uid and gid and is opened to everyone, so the refusal can only
        // come from ownership, never from the permission bits.
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(native.constData(), 0666), 0);
        {
            // Without these capabilities root is like any user that does not own the file.
            const DropCapability unprivileged({ CAP_FOWNER, CAP_DAC_OVERRIDE });
            QVERIFY(unprivileged.ok());
            // Runs one store call and returns the message of the ZnError it throws, or an empty
            // string if it throws none, which would then fail the check below.
            auto refused = [](const std::function<void()> &use) {
                try {
                    use();
                } catch (const ZnError &e) {
                    return e.message();
                }
                return QString();
            };
            const QString read
                = refused([this] { m_fdm->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()); });
            QVERIFY2(read.contains(QStringLiteral("pertence a outro usuário")), qPrintable(read));
            // Writing must be refused with the very same message as reading.
            QCOMPARE(refused([this] {
                m_fdm->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, QStringLiteral("segredo"));
            }),
                read);
        }
        // Checked from outside: the refused write put no password in the file, and neither call
        // changed its mode or its owner.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("segredo"));
        struct stat st
        {
        };
        QCOMPARE(::stat(native.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0666));
        QCOMPARE(st.st_uid, uid_t(65534));
    }

    void missingFolderIsCreated()
    {
        // Two missing levels, a and b, sit above the documents folder.
        const QString nested = m_dir->filePath(QStringLiteral("a/b/Documentos"));
        m_fdm->setDocumentsFolder(nested);
        // The write must create every missing folder before it can create the file.
        m_fdm->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), kTexto, QStringLiteral("SIM"));
        QVERIFY(QFile::exists(nested + QStringLiteral("/AppZn4_Tributacao.sqlite")));
        QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("NAO")),
            QStringLiteral("SIM"));
    }

    // Only the settings file itself may not be a link: a documents folder that is one (moved
    // to another disk) holds the file as usual.
    void linkedDocumentsFolderWorks()
    {
        const QString real = m_dir->filePath(QStringLiteral("disco/Documentos"));
        QVERIFY(QDir().mkpath(real));
        const QString linked = m_dir->filePath(QStringLiteral("Documentos"));
        QVERIFY(QFile::link(real, linked));
        m_fdm->setDocumentsFolder(linked);
        m_fdm->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), kTexto, QStringLiteral("SIM"));
        QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()), QStringLiteral("SIM"));
        // The file lands in the link's target folder.
        QVERIFY(QFile::exists(real + QStringLiteral("/AppZn4_Tributacao.sqlite")));
    }

    void systemDocumentsFolderByDefault()
    {
        // Test mode makes QStandardPaths report test locations, which keeps the user's real
        // documents folder out of the test; the empty string asks the store for the system
        // default.
        QStandardPaths::setTestModeEnabled(true);
        m_fdm->setDocumentsFolder(QString());
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QStandardPaths::setTestModeEnabled(false);
        if (docs.isEmpty())
            QSKIP("no documents folder reported here");
        // Only the file name is compared, since the folder depends on the platform.
        QCOMPARE(QFileInfo(m_fdm->settingsFilePath()).fileName(), QStringLiteral("AppZn4_Tributacao.sqlite"));
    }

    void readsAndWrites_data()
    {
        QTest::addColumn<QString>("writeKey");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readKey");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "USUARIO EMAIL"
                               << "ana@loja.com.br"
                               << "USUARIO EMAIL"
                               << ""
                               << "ana@loja.com.br";
        // Reads upper-case the key, so "usuario Email" finds the row stored as "USUARIO EMAIL".
        QTest::newRow("read upper-cases the key") << "USUARIO EMAIL"
                                                  << "ana@loja.com.br"
                                                  << "usuario Email"
                                                  << "XYZ"
                                                  << "ana@loja.com.br";
        // The lower-case key is stored as given, but the read looks up its upper-case form, finds
        // no row and returns the fallback "XYZ".
        QTest::newRow("write keeps the key as given") << "usuario email"
                                                      << "x@y.z"
                                                      << "usuario email"
                                                      << "XYZ"
                                                      << "XYZ";
        QTest::newRow("never written, empty default") << "USUARIO EMAIL"
                                                      << "a"
                                                      << "USUARIO SENHA"
                                                      << ""
                                                      << "";
        QTest::newRow("never written, default") << "USUARIO EMAIL"
                                                << "a"
                                                << "USUARIO CONECTADO"
                                                << "NAO"
                                                << "NAO";
        // A stored empty string is a value: it comes back in place of the fallback "padrao".
        QTest::newRow("empty value is not missing") << "USUARIO SENHA"
                                                    << ""
                                                    << "USUARIO SENHA"
                                                    << "padrao"
                                                    << "";
        QTest::newRow("500 characters")
            << "USUARIO SENHA" << QString(500, QLatin1Char('x')) << "USUARIO SENHA"
            << "" << QString(500, QLatin1Char('x'));
        // 2000 characters is more than varchar(500) declares; SQLite does not enforce declared
        // lengths, so the whole value must come back.
        QTest::newRow("longer than the column")
            << "USUARIO SENHA" << QString(2000, QLatin1Char('y')) << "USUARIO SENHA"
            << "" << QString(2000, QLatin1Char('y'));
        // Quotes and text shaped like SQL must come back unchanged, showing the value is stored as
        // data.
        QTest::newRow("unicode and quotes")
            << "USUARIO SENHA" << QString::fromUtf8("sé'nha\"; drop table x;--😀") << "USUARIO SENHA"
            << "" << QString::fromUtf8("sé'nha\"; drop table x;--😀");
        // Upper-casing handles non-ASCII letters, so "opção" finds the row stored as "OPÇÃO".
        QTest::newRow("non-ascii key upper-cased")
            << QString::fromUtf8("OPÇÃO") << "1" << QString::fromUtf8("opção") << "0"
            << "1";
    }
    void readsAndWrites()
    {
        QFETCH(QString, writeKey);
        QFETCH(QString, value);
        QFETCH(QString, readKey);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        m_fdm->Grava_TabConfig(writeKey, kTexto, value);
        QCOMPARE(m_fdm->Consulta_TabConfig(readKey, fallback), expected);
        // Each round trip must leave no descriptor on the file or its companions.
        QVERIFY(!fileIsOpen(m_fdm->settingsFilePath()));
    }

    void writingTwiceKeepsOneRow()
    {
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO CONECTADO"), kTexto, QStringLiteral("SIM"));
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO CONECTADO"), kTexto, QStringLiteral("NAO"));
        m_fdm->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, QString());
        // The second write replaces the first, leaving one row per key; rows come sorted by campo,
        // and an empty value is still stored as text rather than NULL.
        QCOMPARE(rowsOf(m_fdm->settingsFilePath()),
            (QStringList { QStringLiteral("USUARIO CONECTADO|TEXTO|NAO|text"),
                QStringLiteral("USUARIO SENHA|TEXTO||text") }));
        // Clearing empties the table but keeps the file usable: the next read just gets its
        // fallback.
        m_fdm->Apaga_TabConfig();
        QCOMPARE(rowsOf(m_fdm->settingsFilePath()), QStringList());
        QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("USUARIO CONECTADO"), QStringLiteral("NAO")),
            QStringLiteral("NAO"));
        QVERIFY(!fileIsOpen(m_fdm->settingsFilePath()));
    }

    void tableFoundWhateverItsCase()
    {
        // A file whose table was created with another letter case is used as it is.
        const QString path = m_fdm->settingsFilePath();
        // The file is made by hand before the store ever touches it, with the columns that rowsOf
        // reads.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                     "create table CONFIGURACOES (campo varchar(50) not null primary key, tipo varchar(50), "
                     "valor varchar(500)); insert into CONFIGURACOES values ('FOTO PRODUTO','TEXTO','SIM');",
                     nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        // SQLite table names ignore letter case, so CONFIGURACOES is found under the lower-case
        // name.
        QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("foto produto"), QStringLiteral("NAO")),
            QStringLiteral("SIM"));
    }

    void nullValueReadsEmpty()
    {
        const QString path = m_fdm->settingsFilePath();
        // This first write creates the file, the table and one row for the update below to change.
        m_fdm->Grava_TabConfig(QStringLiteral("X"), kTexto, QStringLiteral("1"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(db, "update configuracoes set valor = null", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // A NULL valor still counts as present: it reads as an empty string, not as the fallback.
        QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("X"), QStringLiteral("padrao")), QString());
    }

    void failuresAreSaidInPortuguese_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("not a database") << 0;
        QTest::newRow("folder is a file") << 1;
        QTest::newRow("file is a folder") << 2;
    }
    void failuresAreSaidInPortuguese()
    {
        QFETCH(int, kind);
        if (kind == 0) {
            QFile f(m_fdm->settingsFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'z' lack the SQLite header, so the store meets a file that is not a
            // database.
            f.write(QByteArray(4096, 'z'));
        } else if (kind == 1) {
            QFile f(m_dir->filePath(QStringLiteral("arquivo")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The documents folder names a regular file, so the store can create neither the
            // folder nor the settings file inside it.
            m_fdm->setDocumentsFolder(f.fileName());
        } else {
            // A folder stands where the settings file should be.
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("AppZn4_Tributacao.sqlite")));
        }
        QString message;
        try {
            m_fdm->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString());
        } catch (const ZnError &e) {
            message = e.message();
        }
        QVERIFY2(!message.isEmpty(), "no error raised");
        // Said in Portuguese only: the database's own words are English.
        if (kind == 0)
            QCOMPARE(message, QStringLiteral("O arquivo de configurações está danificado."));
        else
            QVERIFY2(message.startsWith(QStringLiteral("Não foi possível abrir o arquivo de configurações.")),
                qPrintable(message));
        // Writing fails in the same cases as reading does.
        QVERIFY_THROWS_EXCEPTION(
            ZnError, m_fdm->Grava_TabConfig(QStringLiteral("A"), kTexto, QStringLiteral("B")));
        // Nothing stays open after a failure, and the store works again once the file is sound.
        if (kind == 0) {
            // After the damaged-file failure no descriptor may remain; once the file is deleted
            // the next write creates a fresh one.
            QVERIFY(!fileIsOpen(m_fdm->settingsFilePath()));
            QVERIFY(QFile::remove(m_fdm->settingsFilePath()));
            m_fdm->Grava_TabConfig(QStringLiteral("A"), kTexto, QStringLiteral("B"));
            QCOMPARE(m_fdm->Consulta_TabConfig(QStringLiteral("A"), QString()), QStringLiteral("B"));
        }
    }

    void dateDigits_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("digits");
        QTest::newRow("dashes") << "2023-07-15"
                                << "230715";
        QTest::newRow("slashes") << "1999/12/31"
                                 << "991231";
        QTest::newRow("short") << "2023-07"
                               << "2307";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dateDigits()
    {
        QFETCH(QString, data);
        QFETCH(QString, digits);
        QCOMPARE(m_fdm->pega_data_atualizacao(data), digits);
    }

    // A worker reading while the UI thread writes: every operation succeeds and no write is lost.
    void twoThreadsThousandTimesEach()
    {
        // Each thread writes i on even rounds and on odd rounds expects to read i-1 back, the
        // value it wrote just before.
        constexpr int kRounds = 1000;
        std::atomic<int> errors { 0 };
        std::atomic<int> mismatches { 0 };
        // One timing list per thread, indexed by who, so the threads never append to the same
        // list.
        QList<qint64> timings[2];
        auto run = [&](int who) {
            // Each thread has its own key, "CHAVE 0" or "CHAVE 1", and reads it lower-cased so the
            // upper-casing runs under contention as well.
            const QString key = QStringLiteral("CHAVE %1").arg(who);
            QElapsedTimer clock;
            for (int i = 0; i < kRounds; ++i) {
                try {
                    clock.start();
                    if (i % 2 == 0) {
                        m_fdm->Grava_TabConfig(key, kTexto, QString::number(i));
                    } else if (m_fdm->Consulta_TabConfig(key.toLower(), QStringLiteral("?"))
                        != QString::number(i - 1)) {
                        ++mismatches;
                    }
                    // Microseconds; a call that throws is counted as an error and not timed.
                    timings[who].append(clock.nsecsElapsed() / 1000);
                } catch (const ZnError &) {
                    ++errors;
                }
            }
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        QCOMPARE(errors.load(), 0);
        QCOMPARE(mismatches.load(), 0);
        // The last even round is 998, that is kRounds - 2, so that is the value each key holds at
        // the end.
        QCOMPARE(
            m_fdm->Consulta_TabConfig(QStringLiteral("CHAVE 0"), QString()), QString::number(kRounds - 2));
        QCOMPARE(
            m_fdm->Consulta_TabConfig(QStringLiteral("CHAVE 1"), QString()), QString::number(kRounds - 2));
        QList<qint64> all = timings[0] + timings[1];
        std::sort(all.begin(), all.end());
        // With 2000 timings the median is the entry at index 1000 and the 95th percentile the one
        // at index 1900; both are only printed, never checked.
        qInfo("settings operation under contention: median %lld us, p95 %lld us", all.at(all.size() / 2),
            all.at(all.size() * 95 / 100));
    }
};

// The GUI-less main runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TstCoreSettings)
#include "tst_core_settings.moc"

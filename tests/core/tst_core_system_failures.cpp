// The system's reasons for a failed file or library, told in Portuguese: the common error
// codes, the messages that carry them, and real failures of files and of the list reader.

#include "Avisos.h"
#include "DropCapability.h"
#include "RuntimeLibrary.h"
#include "SystemFailure.h"
#include "TLeitorLista.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using zn4::SystemFailure;

class TstCoreSystemFailures : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }

    void errorCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // ENOENT and ENOTDIR share a single text, as a missing folder along the path reads like a
        // missing file.
        const QString naoEncontrado = QStringLiteral("arquivo ou pasta não encontrado");
        QTest::newRow("ENOENT") << ENOENT << naoEncontrado;
        QTest::newRow("ENOTDIR") << ENOTDIR << naoEncontrado;
        QTest::newRow("EACCES") << EACCES << QStringLiteral("sem permissão de acesso");
        QTest::newRow("EPERM") << EPERM << QStringLiteral("sem permissão de acesso");
        QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("não há espaço livre no disco");
        QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("não há espaço livre no disco");
        QTest::newRow("EROFS") << EROFS << QStringLiteral("o disco só permite leitura");
        QTest::newRow("EBUSY") << EBUSY << QStringLiteral("o arquivo está em uso por outro programa");
        QTest::newRow("ETXTBSY") << ETXTBSY << QStringLiteral("o arquivo está em uso por outro programa");
        QTest::newRow("EISDIR") << EISDIR << QStringLiteral("é uma pasta, não um arquivo");
        QTest::newRow("EMFILE") << EMFILE << QStringLiteral("há arquivos abertos demais no sistema");
        QTest::newRow("ENFILE") << ENFILE << QStringLiteral("há arquivos abertos demais no sistema");
        QTest::newRow("EIO") << EIO << QStringLiteral("erro de leitura ou gravação no disco");
        // EINVAL has no text of its own and falls to the generic one.
        QTest::newRow("EINVAL") << EINVAL << QStringLiteral("erro do sistema");
    }
    // Each code is known by itself and by the system's message that carries its text.
    void errorCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        // Three routes must agree: from the code to its text, from a message with a path prefix
        // back to the code's failure, and from the bare system message straight to the text.
        const SystemFailure failure = zn4::systemFailureOf(code);
        QCOMPARE(zn4::systemFailureText(failure), text);
        QCOMPARE(zn4::systemFailureIn(QStringLiteral("/tmp/x: ") + qt_error_string(code)), failure);
        QCOMPARE(zn4::systemFailureText(qt_error_string(code)), text);
    }

    // A library that is not installed, as the loader reports it.
    void missingLibrary()
    {
        // A library name chosen so that nothing with that name can be installed.
        zn4::RuntimeLibrary ausente("libzn4-ausente.so.0");
        // Returns the loader's reason, which is empty only when the load succeeds.
        const QString why = ausente.load();
        QVERIFY(!why.isEmpty());
        QCOMPARE(zn4::systemFailureText(why), QStringLiteral("arquivo ou pasta não encontrado"));
    }

    // Real failures of files, as QFile meets them.
    void files()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        QFile ausente(dir.filePath(QStringLiteral("ausente.csv")));
        QVERIFY(!ausente.open(QIODevice::ReadOnly));
        QCOMPARE(zn4::fileFailureText(ausente), QStringLiteral("arquivo ou pasta não encontrado"));

        // Opening a folder for reading as a file fails with EISDIR.
        QFile pasta(dir.path());
        QVERIFY(!pasta.open(QIODevice::ReadOnly));
        QCOMPARE(zn4::fileFailureText(pasta), QStringLiteral("é uma pasta, não um arquivo"));

        const QString fechado = dir.filePath(QStringLiteral("fechado.csv"));
        {
            QFile f(fechado);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Leaves the owner only the write bit, so any attempt to read the file is refused.
        QVERIFY(QFile::setPermissions(fechado, QFileDevice::WriteOwner));
        // Root meets the file as any other user would once it drops its override.
        DropCapability semPrivilegio({ CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH });
        // A non-root run may be unable to drop the capabilities, but without the read bit it is
        // refused anyway.
        QVERIFY(semPrivilegio.ok() || ::geteuid() != 0);
        QFile semPermissao(fechado);
        QVERIFY(!semPermissao.open(QIODevice::ReadOnly));
        QCOMPARE(zn4::fileFailureText(semPermissao), QStringLiteral("sem permissão de acesso"));

        QFile cheio(QStringLiteral("/dev/full"));
        // Unbuffered, so the write reaches /dev/full at once and fails with ENOSPC instead of
        // sitting in a buffer.
        if (!cheio.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("/dev/full is not available");
        QCOMPARE(cheio.write(QByteArray(4096, 'x')), qint64(-1));
        QCOMPARE(zn4::fileFailureText(cheio), QStringLiteral("não há espaço livre no disco"));
    }

    // What the batch window and the command line say about a list they cannot open.
    void listReader_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("erro");
        QTest::newRow("missing") << QStringLiteral("ausente.csv")
                                 << QStringLiteral(
                                        "Não foi possível abrir o arquivo: arquivo ou pasta não encontrado");
        // An empty name makes the reader open the temporary folder itself.
        QTest::newRow("folder") << QString()
                                << QStringLiteral(
                                       "Não foi possível abrir o arquivo: é uma pasta, não um arquivo");
    }
    void listReader()
    {
        QFETCH(QString, nome);
        QFETCH(QString, erro);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const TListaLida lida = TLeitorLista::lerArquivo(nome.isEmpty() ? dir.path() : dir.filePath(nome));
        QVERIFY(!lida.ok);
        QCOMPARE(lida.erro, erro);
    }
};

QTEST_GUILESS_MAIN(TstCoreSystemFailures)
#include "tst_core_system_failures.moc"

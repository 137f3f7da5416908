// The settings file in trouble, met through the start screen: a documents folder that is
// read-only or missing, a file locked by another program, a file that is no database, a
// file that is not the user's own (another user's, a link). The user gets a message, can
// still sign in and look products up, and nothing stored before is lost; the file itself is
// created readable by its owner only, and the password never goes where others read it.

#include "ApiPaths.h"
#include "Avisos.h"
#include "DropCapability.h"
#include "FaultKit.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "Tarefas.h"
#include "inicio/TFrm_inicio.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TFrm_tributacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kArquivo = QStringLiteral("AppZn4_Tributacao.sqlite");

// Makes a folder unwritable even for root (the immutable attribute), or reports that the
// file system here does not allow it.
bool imutavel(const QString &pasta, bool ligar)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = ligar ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool gravavel(const QString &pasta)
{
    QFile teste(QDir(pasta).filePath(QStringLiteral(".teste")));
    if (!teste.open(QIODevice::WriteOnly))
        return false;
    teste.remove();
    return true;
}

// Another program holding the settings file: a second SQLite connection with an exclusive
// transaction open (SQLite locks the file for every connection alike, in or out of process).
class Trava
{
public:
    explicit Trava(const QString &arquivo)
    {
        sqlite3_open_v2(arquivo.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_ok = m_db && sqlite3_exec(m_db, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Trava() { solta(); }
    bool ok() const { return m_ok; }
    void solta()
    {
        if (m_db) {
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

} // namespace

class TstFaultsConfig : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void arquivoComProblema_data();
    void arquivoComProblema();
    void criadoSoParaODono();
    void arquivoQueNaoEDoUsuario_data();
    void arquivoQueNaoEDoUsuario();
    void usoSimultaneo();

private:
    void fechaJanelas();
    void entrar();

    std::unique_ptr<ScriptedServer> m_server;
    QString m_imutavel; // a folder to release in cleanup
    TFrm_inicio *m_inicio = nullptr;
};

void TstFaultsConfig::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);
    FDM = new TFDM;
    m_server = std::make_unique<ScriptedServer>();
    m_server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro", "text/plain"));
    m_server->setReply(QStringLiteral("GET"), kVersao, resposta(200, "1.10", "text/plain"));
    m_server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO", "text/plain"));
    pointFdmAt(FDM, *m_server);
}

void TstFaultsConfig::cleanupTestCase()
{
    QVERIFY(esperaTarefas(20000));
    m_server.reset();
    delete FDM;
}

void TstFaultsConfig::cleanup()
{
    fechaJanelas();
    if (!m_imutavel.isEmpty())
        imutavel(m_imutavel, false);
    m_imutavel.clear();
}

void TstFaultsConfig::fechaJanelas()
{
    if (m_inicio) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_inicio->ocupado(), 20000);
        TLoading::Hide();
        delete m_inicio;
        m_inicio = nullptr;
    }
    delete Frm_tributacao;
    QVERIFY(esperaTarefas(20000));
}

void TstFaultsConfig::entrar()
{
    // A message from the start-up may still be up: the user closes it first.
    if (m_inicio->fancy->isShown()) {
        QTest::mouseClick(m_inicio->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
        QTRY_VERIFY(!m_inicio->fancy->isShown());
    }
    QTRY_COMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
    m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario"))
        ->setText(QStringLiteral("ana@loja.com.br"));
    m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_senha"))->setText(QStringLiteral("segredo"));
    QTest::mouseClick(m_inicio->findChild<QPushButton *>(QStringLiteral("Sbt_tab2_acessar")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_inicio->ocupado() && !TLoading::isShown(), 20000);
}

void TstFaultsConfig::arquivoComProblema_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("documents folder read-only") << QStringLiteral("somente leitura");
    QTest::newRow("documents folder missing, cannot be created") << QStringLiteral("sem pasta");
    QTest::newRow("file locked by another program") << QStringLiteral("travado");
    QTest::newRow("file is no database") << QStringLiteral("corrompido");
}

void TstFaultsConfig::arquivoComProblema()
{
    QFETCH(QString, caso);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString docs = base.filePath(QStringLiteral("Documentos"));
    QVERIFY(QDir().mkpath(docs));
    const QString arquivo = QDir(docs).filePath(kArquivo);
    FDM->setDocumentsFolder(docs);
    // What an earlier run remembered.
    FDM->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("ana@loja.com.br"));
    FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));

    std::unique_ptr<Trava> trava;
    QByteArray conteudo;
    if (caso == QLatin1String("somente leitura")) {
        ::chmod(QFile::encodeName(docs).constData(), 0500);
        if (gravavel(docs)) {
            if (!imutavel(docs, true))
                QSKIP("this file system cannot make a folder read-only for this user");
            m_imutavel = docs;
        }
        QVERIFY(!gravavel(docs));
    } else if (caso == QLatin1String("sem pasta")) {
        QVERIFY(QFile::remove(arquivo));
        QVERIFY(QDir(docs).rmdir(docs));
        const QString pai = base.path();
        ::chmod(QFile::encodeName(pai).constData(), 0500);
        if (gravavel(pai)) {
            if (!imutavel(pai, true))
                QSKIP("this file system cannot make a folder read-only for this user");
            m_imutavel = pai;
        }
    } else if (caso == QLatin1String("travado")) {
        trava = std::make_unique<Trava>(arquivo);
        QVERIFY(trava->ok());
    } else {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conteudo = QByteArray("SQLite format 2\0", 16) + QByteArray(4000, '\x5a');
        f.write(conteudo);
    }

    // The program builds the consultation window right after its first frame, before anyone
    // signs in; built here too, its construction (the same whatever the settings file does)
    // stays out of what the watchdog measures.
    if (!Frm_tributacao)
        Frm_tributacao = new TFrm_tributacao;
    Heartbeat pulso;
    abreInicio(*m_server, m_inicio);
    if (QTest::currentTestFailed())
        return;
    const QString mensagemInicio = m_inicio->fancy->isShown() ? m_inicio->fancy->mensagem() : QString();
    qInfo("start-up message: %s", qPrintable(mensagemInicio));
    // Reading at start either works (read-only folder) or is reported in a dialog.
    if (caso != QLatin1String("somente leitura"))
        QVERIFY2(!mensagemInicio.isEmpty(), "the trouble at start-up went unreported");

    entrar();
    // The settings are a convenience: failing to remember them must not keep the user out,
    // and the user is told what was not kept.
    QVERIFY2(Frm_tributacao && Frm_tributacao->isVisible(),
        qPrintable(m_inicio->fancy->isShown() ? m_inicio->fancy->mensagem() : QString()));
    TFancyDialog *aviso = Frm_tributacao->fancyDialog();
    QVERIFY(aviso->isShown());
    QCOMPARE(aviso->icon(), TIconDialog::Error);
    QVERIFY2(aviso->mensagem().startsWith(
                 QStringLiteral("O acesso foi liberado, mas o e-mail e a senha não puderam ser "
                                "gravados neste computador: ")),
        qPrintable(aviso->mensagem()));

    // Nothing remembered before is lost, whatever the trouble was.
    trava.reset();
    if (!m_imutavel.isEmpty())
        imutavel(m_imutavel, false);
    m_imutavel.clear();
    ::chmod(QFile::encodeName(base.path()).constData(), 0700);
    ::chmod(QFile::encodeName(docs).constData(), 0700);
    if (caso == QLatin1String("corrompido")) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), conteudo); // kept as it was for whoever can repair it
    } else if (caso != QLatin1String("sem pasta")) {
        QCOMPARE(FDM->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()), QStringLiteral("NAO"));
        QCOMPARE(FDM->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString()),
            QStringLiteral("ana@loja.com.br"));
    }
    QVERIFY(!TLoading::isShown());
    // A locked file is waited for a moment from the UI thread, and not again right after.
    QVERIFY2(pulso.longestGapMs() < kPausaMaximaUiMs,
        qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(pulso.longestGapMs())));
}

void TstFaultsConfig::criadoSoParaODono()
{
    // Even with a permissive umask the file holding the remembered password is the user's only.
    QTemporaryDir base;
    FDM->setDocumentsFolder(base.path());
    const mode_t antes = ::umask(0);
    abreInicio(*m_server, m_inicio);
    entrar();
    ::umask(antes);
    QVERIFY2(!m_inicio->fancy->isShown(), qPrintable(m_inicio->fancy->mensagem()));
    const QString arquivo = QDir(base.path()).filePath(kArquivo);
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(arquivo).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(FDM->Consulta_TabConfig(QStringLiteral("USUARIO SENHA"), QString()), QStringLiteral("segredo"));
    QVERIFY(Frm_tributacao && Frm_tributacao->isVisible());
}

void TstFaultsConfig::arquivoQueNaoEDoUsuario_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo"); // what the notice after the sign-in says
    QTest::newRow("another user's file, mode 0666")
        << QStringLiteral("outro dono") << QStringLiteral("pertence a outro usuário deste computador");
    QTest::newRow("link to another user's file")
        << QStringLiteral("link para outro dono") << QStringLiteral("é um link simbólico");
    QTest::newRow("dangling link") << QStringLiteral("link quebrado")
                                   << QStringLiteral("é um link simbólico");
    QTest::newRow("link to one's own file")
        << QStringLiteral("link para arquivo próprio") << QStringLiteral("é um link simbólico");
}

void TstFaultsConfig::arquivoQueNaoEDoUsuario()
{
    if (::geteuid() != 0)
        QSKIP("needs root to hand files to another user");
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    FDM->setDocumentsFolder(base.path());
    const QString arquivo = base.filePath(kArquivo);
    QString alvo = base.filePath(QStringLiteral("anotacoes.txt")); // what a link points at
    const QByteArray nativoAlvo = QFile::encodeName(alvo);
    if (caso == QLatin1String("outro dono")) {
        FDM->Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("outra@loja.com.br"));
        alvo = arquivo;
        QCOMPARE(::chown(QFile::encodeName(alvo).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(alvo).constData(), 0666), 0);
    } else {
        if (caso != QLatin1String("link quebrado")) {
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("anotações de quem é dono deste arquivo\n");
            f.close();
            QCOMPARE(::chmod(nativoAlvo.constData(), 0644), 0);
            if (caso == QLatin1String("link para outro dono")) {
                QCOMPARE(::chown(nativoAlvo.constData(), 65534, 65534), 0);
                QCOMPARE(::chmod(nativoAlvo.constData(), 0666), 0);
            }
        }
        QVERIFY(QFile::link(alvo, arquivo));
    }
    auto conteudo = [](const QString &caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct stat antes
    {
    };
    const bool existia = ::stat(QFile::encodeName(alvo).constData(), &antes) == 0;
    const QByteArray bytesAntes = conteudo(alvo);

    if (!Frm_tributacao)
        Frm_tributacao = new TFrm_tributacao;
    {
        // The start-up reads and the sign-in writes on this thread, here without root's
        // privileges over other users' files.
        const DropCapability semPrivilegios({ CAP_FOWNER, CAP_DAC_OVERRIDE });
        QVERIFY(semPrivilegios.ok());
        abreInicio(*m_server, m_inicio);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_inicio->fancy->isShown(), "the remembered settings were read from a file not the user's");
        entrar();
    }
    QVERIFY2(Frm_tributacao && Frm_tributacao->isVisible(),
        qPrintable(m_inicio->fancy->isShown() ? m_inicio->fancy->mensagem() : QString()));
    TFancyDialog *aviso = Frm_tributacao->fancyDialog();
    QVERIFY(aviso->isShown());
    QVERIFY2(aviso->mensagem().contains(motivo) && aviso->mensagem().contains(arquivo),
        qPrintable(aviso->mensagem()));

    // Nothing reached the file: not the password, not a byte, not a permission.
    struct stat depois
    {
    };
    QCOMPARE(::stat(QFile::encodeName(alvo).constData(), &depois) == 0, existia);
    if (existia) {
        QCOMPARE(conteudo(alvo), bytesAntes);
        QCOMPARE(depois.st_mode, antes.st_mode);
        QCOMPARE(depois.st_uid, antes.st_uid);
    }
    if (caso != QLatin1String("outro dono"))
        QVERIFY(QFileInfo(arquivo).isSymLink());
}

void TstFaultsConfig::usoSimultaneo()
{
    // Lookups and catalogue pages read the remembered e-mail on their workers while the UI
    // thread switches the photo option (a write) over and over: every query gets the
    // e-mail, every write lands (and ThreadSanitizer, in make test-tsan, sees no race).
    QTemporaryDir base;
    FDM->setDocumentsFolder(base.path());
    FDM->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("ana@loja.com.br"));
    m_server->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtosJson(1), kTipoJson, 20));
    m_server->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, produtosJson(1), kTipoJson, 20));
    m_server->clearRequests();
    Frm_tributacao = new TFrm_tributacao;
    TFrm_tributacao *w = Frm_tributacao;
    w->show();
    auto *sim = w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_sim"));
    auto *nao = w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao"));
    auto *buscar = w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar"));
    w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(kBarras);
    QList<QPushButton *> catalogos;
    for (const char *nome : { "Sbt_aco_buscar", "Sbt_hor_buscar", "Sbt_pad_buscar" }) {
        catalogos << w->findChild<QPushButton *>(QString::fromLatin1(nome));
        catalogos.last()->parentWidget()->findChild<QLineEdit *>()->setText(QStringLiteral("arroz"));
    }

    constexpr int kRodadas = 20;
    for (int i = 0; i < kRodadas; ++i) {
        buscar->click();
        for (QPushButton *b : catalogos)
            b->click();
        for (int j = 0; j < 5; ++j)
            w->Img_tab5_pro_simClick((i + j) % 2 ? sim : nao);
        auto ocupada = [w] {
            for (auto *lista : w->findChildren<TCatalogListView *>())
                if (!lista->tagString().isEmpty())
                    return true;
            return w->consultando();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!ocupada() && !TLoading::isShown(), 10000);
        QVERIFY2(!w->fancyDialog()->isShown(), qPrintable(w->fancyDialog()->mensagem()));
    }
    const auto pedidos = m_server->requests();
    int consultas = 0;
    for (const Request &r : pedidos) {
        for (const QString &caminho : { kProduto, kCatalogo }) {
            if (r.path.startsWith(caminho)) {
                ++consultas;
                QCOMPARE(r.segmentsAfter(caminho).value(0), QStringLiteral("ana@loja.com.br"));
            }
        }
    }
    QCOMPARE(consultas, 4 * kRodadas);
    // The last switch of the last round came from the ticked box ((19 + 4) % 2): off.
    QCOMPARE(FDM->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()), QStringLiteral("NAO"));
}

QTEST_MAIN(TstFaultsConfig)
#include "tst_faults_config.moc"

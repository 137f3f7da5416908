/*
 * Drives the start screen TFrm_inicio end to end against a ScriptedServer, which answers the
 * account, version and login paths with scripted replies and records every request it gets. Before
 * each slot, init() gives a fresh server, an empty settings table and default replies. Each test
 * then builds the screen, usually through abrir(), which points the shared FDM at the server,
 * shows the window and waits until background work and the first-access step are over. The tests
 * drive widgets found by object name and check labels, settings values, dialogs and the recorded
 * requests. The globals FDM, Frm_inicio, Frm_edicao and Frm_tributacao span tests, so cleanup()
 * must tear down the screen and any consultation window before the next slot starts. Addresses the
 * screen opens in the browser are caught by a URL handler, so tests can inspect them.
 */
#include "ApiPaths.h"
#include "Avisos.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TPrograma.h"
#include "Tarefas.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "tributacao/TFrm_tributacao.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A one-element JSON array served as the account record. Its e-mail, code, permissions and the two
// photo folder fields are the values later tests read back from the account labels, from the
// password label's tag and from FDM's photo folders.
const QByteArray kUsuarioJson
    = R"([{"programa":"TRIB","usuario_aparelho":"MARIA SILVA","aparelho":3,"email":"maria@loja.com.br",)"
      R"("codigo":"s3nh4x","empresa":"MERCADO BOM","ramo":"MERCADO","regime":"SIMPLES NACIONAL",)"
      R"("origem":"REVENDEDOR","celular":"(11) 98888-7777","cep":"01001-000","propaganda":0,)"
      R"("permissoes":"01=N","foto1":"JPG/","foto2":"CAT/"}])";

// The exact text the screen uses when the connectivity probe fails. It is compared both with the
// account error line and with the login and save dialog messages.
const QString kInternet = QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet.");

} // namespace

// Receives the addresses the screen asks the system browser to open.
class Navegador : public QObject
{
    Q_OBJECT
public:
    // Collects, in call order, every http or https address the screen hands to QDesktopServices.
    // init() clears it, so each test sees only its own opens.
    QList<QUrl> abertos;
public slots:
    // QDesktopServices finds this handler by the method name given in initTestCase. It must
    // therefore stay a slot called abrir that takes a const QUrl reference.
    void abrir(const QUrl &url) { abertos << url; }
};

// The start screen against a scripted server: start-up flow, version notice, login,
// stay-connected toggle, the account form and its save, disconnect.
class TstInicio : public QObject
{
    Q_OBJECT

private:
    // The documents folder where the settings file lives. It is created once for the whole case
    // and removed when the test object is destroyed.
    QTemporaryDir pasta;
    // Created in init() and deleted in cleanup(), so replies, probe status and recorded requests
    // never carry over between tests.
    ScriptedServer *server = nullptr;
    // Null between tests. Tests that build the screen by hand also assign it, so cleanup() still
    // waits for the screen and deletes it.
    TFrm_inicio *frm = nullptr;
    Navegador navegador;

    // Finds a child of the screen by object name and type. A missing name ends the whole run
    // through qFatal, so a renamed widget fails loudly instead of crashing on a null pointer.
    template <typename T = QWidget> T *filho(const char *nome) const
    {
        auto *w = frm->findChild<T *>(QString::fromLatin1(nome));
        if (!w)
            qFatal("control %s not found", nome);
        return w;
    }
    // Clicks with the left button at the widget's centre, which is QTest's default position.
    void clicar(const char *nome) { QTest::mouseClick(filho(nome), Qt::LeftButton); }
    // The named child must be a QLabel. A widget of another type makes findChild return null and
    // ends the run.
    QString texto(const char *nome) const { return filho<QLabel>(nome)->text(); }
    // The default "<nada>" lets a test tell a key that was never written, or was removed, from a
    // key stored with an empty value.
    QString config(const QString &campo, const QString &padrao = QStringLiteral("<nada>"))
    {
        return FDM->Consulta_TabConfig(campo, padrao);
    }
    // Writes a settings value with the type TEXTO. Tests call it before the screen opens to seed
    // remembered values.
    void gravar(const QString &campo, const QString &valor)
    {
        FDM->Grava_TabConfig(campo, QStringLiteral("TEXTO"), valor);
    }

    // Builds and shows the screen the way start-up does, then waits for its background work.
    void abrir()
    {
        // Creating the screen and showing it are split, so the global pointer, the server and the
        // pause can be set before show() starts the start-up queries.
        frm = new TFrm_inicio;
        // Code that reaches the screen through the global sees this instance. cleanup() later
        // expects the global to be back to null once the screen is deleted.
        Frm_inicio = frm;
        // Sends FDM's HTTP requests to the scripted server. This must happen before show(),
        // because showing starts the account query.
        pointFdmAt(FDM, *server);
        // A zero pause lets the first-access step move to the login tab without waiting.
        // pausaAntesDoLogin tests a real pause.
        frm->setPausaPrimeiroAcessoMs(0);
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        esperar();
    }
    // Waits for the end of start-up: first the background work, with up to 10 s for slow scripted
    // replies, then the first-access flag that clears once the automatic tab change has run.
    void esperar()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado(), 10000);
        // Waiting on the flag as well as on ocupado() ensures the test reads the tab the start-up
        // flow finally chose.
        QTRY_VERIFY(!frm->primeiro_acesso);
    }
    // Presses a button of the screen's dialog and waits until its callback has run.
    void botaoDialogo(int n)
    {
        // The dialog must be up before its buttons are looked for.
        QTRY_VERIFY(frm->fancy->isShown());
        // The dialog's buttons are found by name. n == 1 picks the first button and any other
        // value picks the second.
        QWidget *b
            = frm->findChild<QWidget *>(n == 1 ? QStringLiteral("RectBtn1") : QStringLiteral("RectBtn2"));
        QVERIFY(b);
        QTRY_VERIFY(b->isVisible());
        // The spy is attached before the click so the closed signal is not missed. Its first
        // argument carries the number of the pressed button, and the check requires it to equal n.
        QSignalSpy fechou(frm->fancy, &TFancyDialog::closed);
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_COMPARE(fechou.count(), 1);
        QCOMPARE(fechou.at(0).at(0).toInt(), n);
        // Lets any work queued by the dialog's callback run before the test reads the resulting
        // state.
        QCoreApplication::processEvents();
    }
    // Makes the account query answer with the JSON record, under a JSON content type, in place of
    // the default "Sem Registro".
    void usuarioCarregado()
    {
        server->setReply(
            QStringLiteral("GET"), kUsuario, resposta(200, kUsuarioJson, "application/json; charset=utf-8"));
    }
    // Sets all eight account labels directly, without going through the field editors. The values
    // pass the save checks, so salvarVerificacoes can empty chosen labels afterwards to trigger a
    // given message.
    void preencherConta()
    {
        filho<QLabel>("Lbl_tab3_email")->setText(QStringLiteral("nova@loja.com.br"));
        filho<QLabel>("Lbl_tab3_usuario")->setText(QStringLiteral("JOAO"));
        filho<QLabel>("Lbl_tab3_celular")->setText(QStringLiteral("(11) 91234-5678"));
        filho<QLabel>("Lbl_tab3_empresa")->setText(QStringLiteral("PADARIA SOL"));
        filho<QLabel>("Lbl_tab3_ramo")->setText(QStringLiteral("PADARIA"));
        filho<QLabel>("Lbl_tab3_regime")->setText(QStringLiteral("SIMPLES NACIONAL"));
        filho<QLabel>("Lbl_tab3_origem")->setText(QStringLiteral("FABRICANTE"));
        filho<QLabel>("Lbl_tab3_cep")->setText(QStringLiteral("01001-000"));
    }
    // Types both credentials, presses the access button and waits up to 10 s until the loading
    // overlay is gone and the screen is idle. The wait holds even when no request is sent.
    void entrar(const QString &email, const QString &senha)
    {
        filho<QLineEdit>("Edt_tab2_usuario")->setText(email);
        filho<QLineEdit>("Edt_tab2_senha")->setText(senha);
        clicar("Sbt_tab2_acessar");
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::isShown() && !frm->ocupado(), 10000);
    }
    // Deleting the consultation window is expected to reset the global pointer, and the check
    // after the delete requires that. If the window was never opened, nothing happens.
    void fecharTributacao()
    {
        if (Frm_tributacao) {
            delete Frm_tributacao;
            QVERIFY(!Frm_tributacao);
        }
    }

private slots:
    void initTestCase()
    {
        // Sets a Brazilian Portuguese locale so any locale-dependent text matches the Portuguese
        // strings the tests expect.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Animations are off so panels and opacities reach their end values at once. Many checks
        // read positions right after a click.
        TAnimations::setEnabled(false);
        // A temporary directory that could not be created would leave no documents folder for the
        // settings.
        QVERIFY(pasta.isValid());
        // One FDM serves every test. cleanupTestCase deletes it last, after the background tasks
        // have finished.
        FDM = new TFDM;
        FDM->setDocumentsFolder(pasta.path());
        // The field editor window is created once and shared. Tests check its visibility after
        // clicks, and cleanup() hides it again.
        Frm_edicao = new TFrm_edicao;
        // Both schemes go to the capture object, so opening the download or privacy page only
        // records the address.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &navegador, "abrir");
    }
    void cleanupTestCase()
    {
        // The handlers are removed before the capture object is destroyed together with the test
        // object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        fecharTributacao();
        delete Frm_edicao;
        // All background tasks must finish before FDM is deleted, so no task is still running when
        // it goes away.
        QVERIFY(esperaTarefas());
        delete FDM;
    }
    void init()
    {
        falhaEmAviso();
        // Restores the real folder, because configuracoesIlegiveis and salvoSemConfiguracoes point
        // FDM at a path that cannot be a folder.
        FDM->setDocumentsFolder(pasta.path());
        // Restores the 20 s receive time-out, which the delayed login row lowers to 300 ms.
        FDM->setReceiveTimeoutMs(20000);
        // Empties the settings table so values remembered by one test do not change the start-up
        // of the next one.
        FDM->Apaga_TabConfig();
        // Clears the photo folders, which tests later expect to be filled only from the account
        // record.
        FDM->setDirFoto1(QString());
        FDM->setDirFoto2(QString());
        navegador.abertos.clear();
        // Each test gets a fresh server, so request counts such as "exactly one version query" are
        // counted from zero.
        server = new ScriptedServer;
        // By default: no account for the remembered e-mail, the program is up to date.
        server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro"));
        server->setReply(QStringLiteral("GET"), kVersao, resposta(200, "1.10"));
    }
    void cleanup()
    {
        // The pointer can already be null when a test deleted the screen itself, as
        // janelaFechadaDuranteTarefa does.
        if (frm) {
            // Waits for the screen to go idle before deleting it, so no background reply comes
            // back after the window is gone.
            QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado(), 10000);
            // The loading overlay is shared and static. A test that failed mid-request could leave
            // it up for the next test.
            TLoading::Hide();
            delete frm;
            frm = nullptr;
        }
        // Checked even when the test built no screen: the global must not point at a deleted
        // window.
        QVERIFY(!Frm_inicio);
        fecharTributacao();
        if (Frm_edicao)
            Frm_edicao->hide();
        // The server goes last, after every window that could still send it requests has been
        // deleted.
        delete server;
        server = nullptr;
    }

    // ---- start-up ----

    void janelaECriacao()
    {
        abrir();
        QCOMPARE(frm->windowTitle(), QStringLiteral("ZN4 Login"));
        // A hidden password panel sits 50 px below the 670 px window, at y = 720. paineisDoLogin
        // expects it back at 720 after the panel closes.
        QCOMPARE(frm->size(), QSize(400, 670));
        QCOMPARE(frm->android_id, QStringLiteral("ZN4"));
        QCOMPARE(FDM->deviceIdentifier(), QStringLiteral("ZN4"));
        QCOMPARE(frm->versao_app, QStringLiteral("1.10"));
        QCOMPARE(texto("Lbl_tab2_versao"), QStringLiteral("Versão 1.10"));
        // The version line carries this fixed prefix whatever the system; the system line
        // says what really runs.
        QCOMPARE(texto("Lbl_tab3_versao"), QStringLiteral("Versão(32): 1.10"));
        QVERIFY(filho("Rct_atualizacao")->isHidden());
        QVERIFY(filho("Rct_senha")->isHidden());
        QVERIFY(filho("Rct_email")->isHidden());
        QCOMPARE(filho("Rct_senha")->y(), 670 + 50);
        // "Sem Registro": no account, so no settings button.
        QVERIFY(filho("Sbt_tab2_configuracoes")->isHidden());
        // With the default "Sem Registro" reply and nothing remembered, start-up ends on the login
        // tab.
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        // Closing the main window is what ends the program.
        QSignalSpy fechado(frm, &TFrm_inicio::fechado);
        // Closing the screen must emit fechado exactly once.
        frm->close();
        QCOMPARE(fechado.count(), 1);
    }

    void sistema()
    {
        const QString s = TFrm_inicio::Texto_Sistema();
        // The system text must start with a capital letter and contain no parentheses before the
        // word size. The word size, 32 or 64, comes in parentheses, followed by a colon, a space
        // and a major.minor number.
        const QRegularExpression forma(QStringLiteral("^[A-Z][^()]*\\((32|64)\\): \\d+\\.\\d+$"));
        QVERIFY2(forma.match(s).hasMatch(), qPrintable(s));
        // Ties the number in parentheses to this build's pointer width, as reported by
        // QSysInfo::WordSize.
        QVERIFY(s.contains(QStringLiteral("(%1)").arg(QSysInfo::WordSize)));
        // A remembered e-mail and its account: the version query starts after the account
        // is shown, so it carries the account's e-mail.
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("maria@loja.com.br"));
        usuarioCarregado();
        abrir();
        QCOMPARE(texto("Lbl_tab3_sistema"), s);
        QCOMPARE(texto("Lbl_tab3_email"), QStringLiteral("maria@loja.com.br"));
        // The version query sends both labels, joined, and the e-mail label.
        const auto pedidos = server->requestsTo(kVersao);
        QCOMPARE(pedidos.size(), 1);
        // The request path after the version prefix is split into segments. The first segment is
        // the version label text, then " *** ", then the system text. The second segment is the
        // e-mail shown on the account tab.
        const QStringList segs = pedidos[0].segmentsAfter(kVersao);
        QCOMPARE(segs,
            (QStringList {
                QStringLiteral("Versão(32): 1.10 *** ") + s, QStringLiteral("maria@loja.com.br") }));
    }

    void credenciais_data()
    {
        // An empty value in this column means the key is never written, so start-up finds nothing
        // stored.
        QTest::addColumn<QString>("conectado"); // "" = never stored
        QTest::addColumn<QString>("senhaEsperada");
        QTest::newRow("SIM fills the password") << "SIM"
                                                << "segredo";
        QTest::newRow("NAO leaves it empty") << "NAO"
                                             << "";
        QTest::newRow("nothing stored") << ""
                                        << "";
    }
    void credenciais()
    {
        QFETCH(QString, conectado);
        QFETCH(QString, senhaEsperada);
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("ana@loja.com.br"));
        gravar(QStringLiteral("USUARIO SENHA"), QStringLiteral("segredo"));
        // Only rows with a value write the key. The "nothing stored" row must behave like NAO: an
        // empty password box and the empty tick shown.
        if (!conectado.isEmpty())
            gravar(QStringLiteral("USUARIO CONECTADO"), conectado);
        abrir();
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(filho<QLineEdit>("Edt_tab2_usuario")->text(), QStringLiteral("ana@loja.com.br"));
        QCOMPARE(filho<QLineEdit>("Edt_tab2_senha")->text(), senhaEsperada);
        // Exactly one of the two tick pictures is visible, and which one follows the stored value.
        const bool sim = conectado == QLatin1String("SIM");
        QCOMPARE(!filho("Img_tab2_conectado_sim")->isHidden(), sim);
        QCOMPARE(!filho("Img_tab2_conectado_nao")->isHidden(), !sim);
        QVERIFY(!frm->fancy->isShown());
        // The account query asked for the remembered e-mail and the device code.
        const auto pedidos = server->requestsTo(kUsuario);
        QCOMPARE(pedidos.size(), 1);
        // The device code is derived from the device identifier with the same function the screen
        // uses, so the check does not depend on its numeric value.
        QCOMPARE(pedidos[0].segmentsAfter(kUsuario),
            (QStringList { QStringLiteral("ana@loja.com.br"),
                QString::number(Codigo_Aparelho(QStringLiteral("ZN4"))) }));
    }

    void configuracoesIlegiveis()
    {
        // A documents folder that is a file: the settings cannot be opened.
        QFile arquivo(pasta.filePath(QStringLiteral("nao-e-pasta")));
        // Creates a plain file in the temporary folder.
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        // A path below a plain file can never be a folder, so the settings cannot be opened at
        // start.
        FDM->setDocumentsFolder(arquivo.fileName() + QStringLiteral("/sub"));
        abrir();
        QVERIFY(frm->fancy->isShown());
        QCOMPARE(frm->fancy->icon(), TIconDialog::Error);
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Erro"));
        QCOMPARE(frm->fancy->mensagem(),
            QStringLiteral("Verifique se o Executável está em execução, pois somente um "
                           "arquivo .exe aberto é autorizado."));
        // After the error is dismissed, the screen must still reach the login tab with empty boxes
        // and a usable access button.
        botaoDialogo(1);
        // Still usable: on the login tab with empty boxes and the empty tick box.
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(filho<QLineEdit>("Edt_tab2_usuario")->text(), QString());
        QVERIFY(!filho("Img_tab2_conectado_nao")->isHidden());
        QVERIFY(filho("Sbt_tab2_acessar")->isEnabled());
    }

    void versao_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("aviso");
        QTest::addColumn<QString>("versaoSvr");
        // Rows expect a per-part numeric comparison with the local 1.10: 1.11 and 2.0 are newer,
        // and 1.10 is the same, so no notice appears.
        QTest::newRow("1.11 newer") << 200 << QByteArray("1.11") << true << "1.11";
        QTest::newRow("2.0 newer") << 200 << QByteArray("2.0") << true << "2.0";
        QTest::newRow("1.10 same") << 200 << QByteArray("1.10") << false << "1.10";
        QTest::newRow("1.09 older") << 200 << QByteArray("1.09") << false << "1.09";
        // As text, 1.9 sorts above 1.10, but compared part by part 9 < 10, so the server's 1.9 is
        // older and no notice appears.
        QTest::newRow("1.9 older, not newer by text") << 200 << QByteArray("1.9") << false << "1.9";
        QTest::newRow("0.0") << 200 << QByteArray("0.0") << false << "0.0";
        // 1.10.1 is newer because its extra third part is above zero, while a missing part counts
        // as zero.
        QTest::newRow("1.10.1 newer") << 200 << QByteArray("1.10.1") << true << "1.10.1";
        // The second part 10b is not a number, so it is compared as text, where 10b sorts after
        // 10. That makes the server newer and the notice appears.
        QTest::newRow("non-numeric part compared as text") << 200 << QByteArray("1.10b") << true << "1.10b";
        // A 200 reply whose body starts with ERRO is not taken as a version, so versao_svr keeps
        // the "0.0" fallback and no notice appears.
        QTest::newRow("ERRO answer") << 200 << QByteArray("ERRO(500) Falha") << false << "0.0";
        // An answer with an error status names no version, whatever its body says.
        QTest::newRow("500 page") << 500 << QByteArray("falhou") << false << "0.0";
        QTest::newRow("500 with a newer number") << 500 << QByteArray("1.11") << false << "0.0";
        QTest::newRow("404 HTML page")
            << 404 << QByteArray("<html><body>1.99 Not Found</body></html>") << false << "0.0";
        QTest::newRow("401 page") << 401 << QByteArray("2.0") << false << "0.0";
    }
    void versao()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, aviso);
        QFETCH(QString, versaoSvr);
        server->setReply(QStringLiteral("GET"), kVersao, resposta(status, corpo));
        abrir();
        // versao_svr holds the parsed server version, or "0.0" whenever the reply was rejected.
        QCOMPARE(frm->versao_svr, versaoSvr);
        QCOMPARE(!filho("Rct_atualizacao")->isHidden(), aviso);
        QVERIFY(!frm->fancy->isShown());
        // Rows without a notice stop here. The panel checks below only apply when the notice is
        // shown.
        if (!aviso)
            return;
        // The panel covers the window with all its parts faded in.
        QCOMPARE(filho("Rct_atualizacao")->y(), 0);
        QCOMPARE(filho("Img_atualizacao_seta")->y(), 50);
        QCOMPARE(filho("Rct_atualizacao_botao")->property("opacity").toDouble(), 1.0);
        // Pressing dims the button until it is released.
        QWidget *botao = filho("Rct_atualizacao_botao");
        // Pressing sets the button's opacity property to 0.5 at once, because animations are off.
        QTest::mousePress(botao, Qt::LeftButton);
        QCOMPARE(botao->property("opacity").toDouble(), 0.5);
        // The release is at (-5, -5), outside the button, so it counts as no click: the opacity
        // returns to 1.0 and no address is opened.
        QTest::mouseRelease(botao, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(botao->property("opacity").toDouble(), 1.0);
        QVERIFY(navegador.abertos.isEmpty());
        // The button opens the download page; the close picture hides the panel.
        clicar("Rct_atualizacao_botao");
        QCOMPARE(navegador.abertos.size(), 1);
        QVERIFY(navegador.abertos[0].toString().endsWith(
            QStringLiteral("/wp-content/uploads/2023/07/ZN4_Rezova_1.zip")));
        QCOMPARE(navegador.abertos[0].scheme(), QStringLiteral("https"));
        QVERIFY(!filho("Rct_atualizacao")->isHidden());
        clicar("Img_cancelar");
        QVERIFY(filho("Rct_atualizacao")->isHidden());
    }

    void comparaVersao_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("esperado");
        QTest::newRow("1.9 < 1.10") << "1.9"
                                    << "1.10" << -1;
        QTest::newRow("1.11 > 1.10") << "1.11"
                                     << "1.10" << 1;
        QTest::newRow("1.10 == 1.10.0") << "1.10"
                                        << "1.10.0" << 0;
        // A trailing newline, as a server reply body may carry, must not change the result.
        QTest::newRow("trailing newline") << "1.10"
                                          << "1.10\n"
                                          << 0;
        // Non-numeric parts compare as text, so a < b gives -1.
        QTest::newRow("letters as text") << "1.a"
                                         << "1.b" << -1;
    }
    void comparaVersao()
    {
        // Compara_Versao returns -1, 0 or 1.
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, esperado);
        QCOMPARE(TFrm_inicio::Compara_Versao(a, b), esperado);
        // Swapping the arguments must negate the result, so each row lists only one order. The
        // "1.10 == 1.10.0" row also checks the reverse order: 0 in both.
        QCOMPARE(TFrm_inicio::Compara_Versao(b, a), -esperado);
    }

    void semRede()
    {
        // The screen is built by hand instead of through abrir(), because the probe address has to
        // change before show() starts the queries.
        frm = new TFrm_inicio;
        Frm_inicio = frm;
        pointFdmAt(FDM, *server);
        // Nothing answers the connectivity probe.
        FDM->setProbeUrl(QStringLiteral("http://127.0.0.1:1/"));
        frm->setPausaPrimeiroAcessoMs(0);
        frm->show();
        // No window-exposure wait here. esperar() alone must see start-up finish after a failed
        // probe.
        esperar();
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QVERIFY(!frm->fancy->isShown());
        // The probe failure is reported only on the account error line, not in a dialog.
        QCOMPARE(texto("Lbl_tab3_erro"), kInternet);
        QVERIFY(filho("Rct_atualizacao")->isHidden());
        QCOMPARE(frm->versao_svr, QStringLiteral("0.0"));
        // No request reaches any API path once the probe has failed, neither the account query nor
        // the version query.
        QVERIFY(server->requestsTo(QStringLiteral("/api/trib")).isEmpty());
    }

    void contaCarregada()
    {
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("maria@loja.com.br"));
        usuarioCarregado();
        abrir();
        // The settings button is shown only when a record was loaded for the remembered e-mail.
        QVERIFY(!filho("Sbt_tab2_configuracoes")->isHidden());
        QCOMPARE(texto("Lbl_tab3_email"), QStringLiteral("maria@loja.com.br"));
        QCOMPARE(texto("Lbl_tab3_usuario"), QStringLiteral("MARIA SILVA"));
        // The label shows six asterisks while the real password code is kept as the label's tag,
        // which zn4TagString reads.
        QCOMPARE(texto("Lbl_tab3_senha"), QStringLiteral("******"));
        QCOMPARE(zn4TagString(filho("Lbl_tab3_senha")), QStringLiteral("s3nh4x"));
        QCOMPARE(texto("Lbl_tab3_cep"), QStringLiteral("01001-000"));
        QCOMPARE(texto("Lbl_tab3_permissoes"), QStringLiteral("01=N"));
        // FDM's photo folders come from the record's foto1 and foto2 fields.
        QCOMPARE(FDM->dirFoto1(), QStringLiteral("JPG/"));
        QCOMPARE(FDM->dirFoto2(), QStringLiteral("CAT/"));
        QCOMPARE(texto("Lbl_tab3_erro"), QString());

        // Settings button: update mode, e-mail locked, password row shown.
        clicar("Sbt_tab2_configuracoes");
        QTRY_VERIFY(!frm->ocupado());
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QCOMPARE(texto("Lbl_tab3_titulo"), QStringLiteral("Configurações"));
        // Update mode is marked by the ATUALIZAR caption, a hidden e-mail edit icon, a visible
        // password row and a visible disconnect link. The terms row is hidden.
        QCOMPARE(filho<QPushButton>("Sbt_tab3_gravar")->text(), QStringLiteral("ATUALIZAR"));
        QVERIFY(filho("Img_tab3_email")->isHidden());
        QVERIFY(!filho("Lyt_tab3_linha_senha")->isHidden());
        QVERIFY(filho("Lyt_contrato")->isHidden());
        QVERIFY(!filho("Lbl_tab3_desconectar")->isHidden());
        QCOMPARE(texto("Lbl_tab3_email"), QStringLiteral("maria@loja.com.br"));

        // An answer without a record hides the button and keeps the photo bases.
        server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro"));
        // Going back from the account tab refreshes the account. The "Sem Registro" reply set just
        // before makes that refresh find nothing.
        clicar("Sbt_tab3_voltar");
        QTRY_VERIFY(!frm->ocupado());
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QVERIFY(filho("Sbt_tab2_configuracoes")->isHidden());
        // The photo folders keep the values from the earlier record even though the account labels
        // were emptied.
        QCOMPARE(FDM->dirFoto1(), QStringLiteral("JPG/"));
        QCOMPARE(texto("Lbl_tab3_email"), QString());

        // An ERRO answer goes into the error line only.
        server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "ERRO(404) E-mail não cadastrado."));
        // Runs the account refresh directly, without a tab change, to see how an ERRO body is
        // handled.
        frm->Atualiza_Conta();
        QTRY_VERIFY(!frm->ocupado());
        QCOMPARE(texto("Lbl_tab3_erro"), QStringLiteral("ERRO(404) E-mail não cadastrado."));
        QVERIFY(!frm->fancy->isShown());
    }

    void primeiroQuadroSoBoasVindas()
    {
        // The welcome tab reaches the screen before the rest of the window is built and the
        // show handler reads the settings and starts the queries.
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("ze@loja.com.br"));
        frm = new TFrm_inicio;
        Frm_inicio = frm;
        pointFdmAt(FDM, *server);
        frm->setPausaPrimeiroAcessoMs(0);
        // An application-wide event filter that, on the first paint of any widget belonging to the
        // screen's window, records whether the login box already exists.
        struct PrimeiraPintura : QObject
        {
            TFrm_inicio *janela;
            int pinturas = 0;
            bool loginJaConstruido = false;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                // The post-increment makes only the first matching paint count. Later paints
                // change nothing.
                if (e->type() == QEvent::Paint && o->isWidgetType()
                    && static_cast<QWidget *>(o)->window() == janela && pinturas++ == 0)
                    loginJaConstruido = janela->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario"));
                // Returning false lets every event continue to its widget.
                return false;
            }
        } pintura;
        pintura.janela = frm;
        // Installed before show() so the very first paint is seen.
        qApp->installEventFilter(&pintura);
        frm->show();
        // Right after show() the screen is busy and the login box is not built yet. The wait below
        // covers the deferred build.
        QVERIFY(frm->ocupado());
        QVERIFY(!frm->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario")));
        QTRY_VERIFY(frm->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario")));
        qApp->removeEventFilter(&pintura);
        QVERIFY(pintura.pinturas > 0);
        // At the first paint the login box did not exist yet, so only the welcome tab was drawn.
        QVERIFY(!pintura.loginJaConstruido);
        // Once built, the login box holds the e-mail remembered in the settings.
        QCOMPARE(filho<QLineEdit>("Edt_tab2_usuario")->text(), QStringLiteral("ze@loja.com.br"));
        esperar();
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(texto("Lbl_tab2_versao"), QStringLiteral("Versão 1.10"));
        QCOMPARE(server->requestsTo(kVersao).size(), 1);
    }

    void aberturaSemPintura()
    {
        // A window that gets no paint (here: its updates are off) still finishes opening.
        frm = new TFrm_inicio;
        Frm_inicio = frm;
        pointFdmAt(FDM, *server);
        frm->setPausaPrimeiroAcessoMs(0);
        // With updates disabled the window gets no paint events. Opening must still complete, so
        // it cannot depend on a paint.
        frm->setUpdatesEnabled(false);
        frm->show();
        QVERIFY(frm->ocupado());
        esperar();
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(texto("Lbl_tab2_versao"), QStringLiteral("Versão 1.10"));
        // Turned back on so cleanup() deletes an ordinary window.
        frm->setUpdatesEnabled(true);
    }

    void logoETeclas()
    {
        // A slow account answer keeps the welcome tab up.
        server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro", kTipoTexto, 400));
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("ze@loja.com.br"));
        frm = new TFrm_inicio;
        Frm_inicio = frm;
        pointFdmAt(FDM, *server);
        frm->setPausaPrimeiroAcessoMs(0);
        frm->show();
        QTRY_VERIFY(frm->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario")));
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabInicio));
        // Empties the box so the check after the logo click shows the e-mail is written again.
        filho<QLineEdit>("Edt_tab2_usuario")->clear();
        // The logo skips straight to the login tab and refills the remembered e-mail. The
        // first-access step is still running at that point.
        clicar("Img_tab1_logo");
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(filho<QLineEdit>("Edt_tab2_usuario")->text(), QStringLiteral("ze@loja.com.br"));
        QVERIFY(frm->primeiro_acesso);
        // When the delayed reply arrives, the first-access step ends and leaves the screen on the
        // login tab.
        esperar();
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));

        // Backspace: nothing on the login tab, back to it from the account tab.
        QTest::keyClick(frm, Qt::Key_Backspace);
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        clicar("Lbl_tab2_criarconta");
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QTest::keyClick(frm, Qt::Key_Backspace);
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));

        // The on-screen keyboard lifts the login block.
        auto *bloco = filho("Lyt_tab2_acesso")->parentWidget()->layout();
        QCOMPARE(bloco->contentsMargins().bottom(), 70);
        frm->FormVirtualKeyboardShown();
        QCOMPARE(bloco->contentsMargins().bottom(), 160);
        frm->FormVirtualKeyboardHidden();
        QCOMPARE(bloco->contentsMargins().bottom(), 70);
    }

    void pausaAntesDoLogin()
    {
        frm = new TFrm_inicio;
        Frm_inicio = frm;
        pointFdmAt(FDM, *server);
        // A 300 ms pause between the end of the first refresh and the move to the login tab.
        frm->setPausaPrimeiroAcessoMs(300);
        QElapsedTimer relogio;
        relogio.start();
        frm->show();
        // The refresh answers at once; the tab changes only after the pause, and the window
        // keeps handling events meanwhile (the wait below runs on the event loop). The version
        // query waits for the pause too.
        QTRY_COMPARE_WITH_TIMEOUT(server->requestsTo(kUsuario).size(), 1, 10000);
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabInicio));
        QTRY_COMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        // The elapsed time is measured from just before show(), so at least the 300 ms pause must
        // have passed when the tab changes.
        QVERIFY(relogio.elapsed() >= 300);
        QVERIFY(!frm->primeiro_acesso);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado(), 10000);
        // One version query, sent only after the pause.
        QCOMPARE(server->requestsTo(kVersao).size(), 1);
    }

    void contaAbertaAntesDaMudanca()
    {
        // The user reaches the account form while the first refresh still runs: the automatic
        // move to the login tab does not pull them away from it.
        server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro", kTipoTexto, 300));
        frm = new TFrm_inicio;
        Frm_inicio = frm;
        pointFdmAt(FDM, *server);
        frm->setPausaPrimeiroAcessoMs(0);
        frm->show();
        // The logo leads to the login tab, and the create-account link then opens the account form
        // in create mode.
        clicar("Img_tab1_logo");
        clicar("Lbl_tab2_criarconta");
        esperar();
        // After the refresh ends, the screen stays on the account form instead of jumping to the
        // login tab.
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QCOMPARE(texto("Lbl_tab3_titulo"), QStringLiteral("Criar Conta"));
    }

    // ---- login ----

    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("titulo");
        // An empty value means the consultation window opens. A "-" means a dialog appears without
        // any refusal panel.
        QTest::addColumn<QString>("painel"); // "" = consultation window opens, "-" = no panel
        QTest::addColumn<int>("atraso"); // the answer comes after the receive time-out
        QTest::newRow("accepted") << 200 << QByteArray("ACESSO LIBERADO") << ""
                                  << "" << 0;
        // Only the exact body "ERRO(404) Senha Inválida." opens the password panel. The rows below
        // show that another letter case or a trailing space leads to the e-mail panel.
        QTest::newRow("wrong password") << 200 << QByteArray("ERRO(404) Senha Inválida.") << "Erro"
                                        << "Rct_senha" << 0;
        QTest::newRow("unknown e-mail") << 200 << QByteArray("ERRO(404) E-mail não cadastrado.") << "Erro"
                                        << "Rct_email" << 0;
        QTest::newRow("other case") << 200 << QByteArray("ERRO(404) SENHA INVÁLIDA.") << "Erro"
                                    << "Rct_email" << 0;
        QTest::newRow("trailing space") << 200 << QByteArray("ERRO(404) Senha Inválida. ") << "Erro"
                                        << "Rct_email" << 0;
        // An empty body on a 200 reply counts as a refusal and leads to the e-mail panel.
        QTest::newRow("empty body") << 200 << QByteArray() << "Erro"
                                    << "Rct_email" << 0;
        // A 404 status with the password refusal body is still read as a refusal, not as a failed
        // request.
        QTest::newRow("refusal under 404") << 404 << QByteArray("ERRO(404) Senha Inválida.") << "Erro"
                                           << "Rct_senha" << 0;
        // A server that failed said nothing about the e-mail: an error, not a refusal panel.
        QTest::newRow("server failed") << 500 << QByteArray("Internal error") << "Erro no Acesso ao Sistema"
                                       << "-" << 0;
        // With the receive time-out lowered to 300 ms, the 1500 ms delay makes the request fail
        // even though the body would accept.
        QTest::newRow("request failed") << 200 << QByteArray("ACESSO LIBERADO") << "Erro no Acesso ao Sistema"
                                        << "-" << 1500;
    }
    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, titulo);
        QFETCH(QString, painel);
        QFETCH(int, atraso);
        server->setReply(QStringLiteral("GET"), kLogin, resposta(status, corpo, kTipoTexto, atraso));
        // Seeded so the accepted row can check that sign-in leaves the photo option as it was.
        gravar(QStringLiteral("FOTO PRODUTO"), QStringLiteral("NAO"));
        abrir();
        // Lowered only after start-up, so the account and version queries still run under the 20 s
        // default.
        if (atraso > 0)
            FDM->setReceiveTimeoutMs(300);
        entrar(QStringLiteral("ana@loja.com.br"), QStringLiteral("abc123"));
        const auto pedidos = server->requestsTo(kLogin);
        QCOMPARE(pedidos.size(), 1);
        // The login path carries the e-mail, the password and the device code, in that order.
        QCOMPARE(pedidos[0].segmentsAfter(kLogin),
            (QStringList { QStringLiteral("ana@loja.com.br"), QStringLiteral("abc123"),
                QString::number(Codigo_Aparelho(QStringLiteral("ZN4"))) }));
        // Accepted: the consultation window opens, the login screen stays visible, and the
        // settings button appears.
        if (titulo.isEmpty()) {
            QVERIFY(!frm->fancy->isShown());
            QVERIFY(Frm_tributacao);
            QVERIFY(Frm_tributacao->isVisible());
            QVERIFY(frm->isVisible());
            QVERIFY(!filho("Sbt_tab2_configuracoes")->isHidden());
            // Acceptance remembers the e-mail and the password, and FOTO PRODUTO keeps the value
            // seeded before the screen opened.
            QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), QStringLiteral("ana@loja.com.br"));
            QCOMPARE(config(QStringLiteral("USUARIO SENHA")), QStringLiteral("abc123"));
            QCOMPARE(config(QStringLiteral("FOTO PRODUTO")), QStringLiteral("NAO"));
            return;
        }
        QVERIFY(!Frm_tributacao || !Frm_tributacao->isVisible());
        QVERIFY(frm->fancy->isShown());
        QCOMPARE(frm->fancy->icon(), TIconDialog::Error);
        QCOMPARE(frm->fancy->titulo(), titulo);
        if (painel == QLatin1String("-")) {
            // A status of 500 or above gives the server-error text. Below that, which here is only
            // the time-out row, gives the not-responding text.
            QCOMPARE(frm->fancy->mensagem(),
                status >= 500 ? QStringLiteral("Erro API Login: erro interno do servidor (500)")
                              : QStringLiteral("Erro (API). Servidor não respondendo."));
            botaoDialogo(1);
            QVERIFY(filho("Rct_senha")->isHidden());
            QVERIFY(filho("Rct_email")->isHidden());
            return;
        }
        QCOMPARE(frm->fancy->mensagem(), QString::fromUtf8(corpo));
        // login_acesso keeps the raw refusal body that was judged.
        QCOMPARE(frm->login_acesso, QString::fromUtf8(corpo));
        // Neither panel is visible while the dialog is still up. The matching panel only slides in
        // after the dialog is dismissed.
        QVERIFY(filho("Rct_senha")->isHidden() && filho("Rct_email")->isHidden());
        botaoDialogo(1);
        QTRY_VERIFY(!filho(painel.toLatin1().constData())->isHidden());
        const QString outro = painel == QLatin1String("Rct_senha") ? QStringLiteral("Rct_email")
                                                                   : QStringLiteral("Rct_senha");
        QVERIFY(filho(outro.toLatin1().constData())->isHidden());
        // The shown panel sits at the top of the window.
        QCOMPARE(filho(painel.toLatin1().constData())->y(), 0);
        // A refused sign-in never stores the password.
        QCOMPARE(config(QStringLiteral("USUARIO SENHA")), QStringLiteral("<nada>"));
    }

    // A first run has no account record at start (nothing remembered): the sign-in reads it
    // for the user who signed in, so photos show from the first lookup. A sign-in of the
    // user already loaded asks nothing more.
    void primeiroAcessoCarregaAConta_data()
    {
        QTest::addColumn<QString>("lembrado");
        QTest::addColumn<int>("pedidosAposEntrar");
        // In the first row nothing is remembered, so the first refresh finds no account and the
        // sign-in is expected to load it with one extra request.
        QTest::newRow("first run") << QString() << 1;
        QTest::newRow("same user remembered") << QStringLiteral("maria@loja.com.br") << 0;
    }
    void primeiroAcessoCarregaAConta()
    {
        QFETCH(QString, lembrado);
        QFETCH(int, pedidosAposEntrar);
        server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO"));
        if (lembrado.isEmpty()) {
            server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro"));
        } else {
            gravar(QStringLiteral("USUARIO EMAIL"), lembrado);
            usuarioCarregado();
        }
        // Cleared again after init(), so the check after start-up shows whether the first refresh
        // itself filled the folders.
        FDM->setDirFoto1(QString());
        FDM->setDirFoto2(QString());
        abrir();
        QCOMPARE(FDM->dirFoto1().isEmpty(), lembrado.isEmpty());
        // Requests before sign-in are counted, so the difference isolates the queries that sign-in
        // itself makes.
        const qsizetype antes = server->requestsTo(kUsuario).size();
        usuarioCarregado(); // the server knows the account once it has signed in
        entrar(QStringLiteral("maria@loja.com.br"), QStringLiteral("s3nh4x"));
        QTRY_VERIFY(!frm->ocupado());
        const auto pedidos = server->requestsTo(kUsuario);
        QCOMPARE(pedidos.size() - antes, pedidosAposEntrar);
        if (pedidosAposEntrar)
            QCOMPARE(pedidos.last().segmentsAfter(kUsuario).value(0), QStringLiteral("maria@loja.com.br"));
        QCOMPARE(FDM->dirFoto1(), QStringLiteral("JPG/"));
        QCOMPARE(FDM->dirFoto2(), QStringLiteral("CAT/"));
        QCOMPARE(texto("Lbl_tab3_email"), QStringLiteral("maria@loja.com.br"));
        QVERIFY(!filho("Sbt_tab2_configuracoes")->isHidden());
        fecharTributacao();
    }

    void paineisDoLogin()
    {
        // A password refusal first, to check the password panel.
        server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ERRO(404) Senha Inválida."));
        abrir();
        entrar(QStringLiteral("ana@loja.com.br"), QStringLiteral("x"));
        botaoDialogo(1);
        QTRY_VERIFY(!filho("Rct_senha")->isHidden());
        // The panel's arrow sits 60 px from its top.
        QCOMPARE(filho("Img_senha_seta")->y(), 60);
        QVERIFY(texto("Rct_senha_enviar").contains(QStringLiteral("entre em contato conosco pelo e-mail")));
        // The band closes the panel too, and puts it back below the window.
        clicar("Rct_senha_enviar");
        QVERIFY(filho("Rct_senha")->isHidden());
        QCOMPARE(filho("Rct_senha")->y(), 720);

        server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ERRO(404) E-mail não cadastrado."));
        entrar(QStringLiteral("ana@loja.com.br"), QStringLiteral("x"));
        botaoDialogo(1);
        QTRY_VERIFY(!filho("Rct_email")->isHidden());
        // The e-mail panel's close picture also moves it back below the window.
        clicar("Img_email_cancelar");
        QVERIFY(filho("Rct_email")->isHidden());
        QCOMPARE(filho("Rct_email")->y(), 720);

        // Its button leads to the account tab in create mode.
        entrar(QStringLiteral("ana@loja.com.br"), QStringLiteral("x"));
        botaoDialogo(1);
        QTRY_VERIFY(!filho("Rct_email")->isHidden());
        // The create button hides the panel and opens the account form in create mode.
        clicar("Rct_email_cadastrar");
        QVERIFY(filho("Rct_email")->isHidden());
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QCOMPARE(texto("Lbl_tab3_titulo"), QStringLiteral("Criar Conta"));
    }

    void segundaTentativaSemRede()
    {
        server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO"));
        abrir();
        entrar(QStringLiteral("ana@loja.com.br"), QStringLiteral("certa"));
        QVERIFY(Frm_tributacao);
        fecharTributacao();
        // The probe now refuses: no request goes out, and the old answer is not judged again.
        server->setProbeStatus(404);
        // Recorded requests are cleared, so the check below only sees the second attempt.
        server->clearRequests();
        entrar(QStringLiteral("outro@loja.com.br"), QStringLiteral("errada"));
        QVERIFY(server->requestsTo(kLogin).isEmpty());
        QVERIFY(!Frm_tributacao);
        QVERIFY(frm->fancy->isShown());
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Erro no Acesso ao Sistema"));
        QCOMPARE(frm->fancy->mensagem(), kInternet);
        // login_acesso is emptied, so the earlier accepting body cannot be judged a second time.
        QCOMPARE(frm->login_acesso, QString());
        botaoDialogo(1);
        QVERIFY(filho("Rct_email")->isHidden());
        // The password stored by the first successful sign-in is kept.
        QCOMPARE(config(QStringLiteral("USUARIO SENHA")), QStringLiteral("certa"));
    }

    void loginIncompletoNadaFaz_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("senha");
        QTest::newRow("no password") << "ana@loja.com.br"
                                     << "";
        QTest::newRow("no e-mail") << ""
                                   << "abc";
    }
    void loginIncompletoNadaFaz()
    {
        QFETCH(QString, email);
        QFETCH(QString, senha);
        abrir();
        // entrar() waits anyway. With either box empty, the screen sends no request and shows
        // neither overlay nor dialog.
        entrar(email, senha);
        QVERIFY(!TLoading::isShown());
        QVERIFY(!frm->fancy->isShown());
        QVERIFY(server->requestsTo(kLogin).isEmpty());
        // Without an account loaded the typed e-mail is remembered before anything else.
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), email);
    }

    void tecladoNoLogin()
    {
        server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO"));
        abrir();
        // The window is activated so the key events below reach the focused box.
        frm->activateWindow();
        auto *email = filho<QLineEdit>("Edt_tab2_usuario");
        auto *senha = filho<QLineEdit>("Edt_tab2_senha");
        email->setFocus();
        // Mixed-case typing ends up in lower case in the e-mail box.
        QTest::keyClicks(email, QStringLiteral("Ana@Loja.com.br"));
        QCOMPARE(email->text(), QStringLiteral("ana@loja.com.br"));
        // Enter in the e-mail box with no password moves to the password box.
        QTest::keyClick(email, Qt::Key_Return);
        QTRY_VERIFY(senha->hasFocus());
        QVERIFY(server->requestsTo(kLogin).isEmpty());
        // Shift+Tab goes back to the e-mail box and Tab moves forward again, so the two boxes
        // follow each other in tab order.
        QTest::keyClick(senha, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(email->hasFocus());
        QTest::keyClick(email, Qt::Key_Tab);
        QTRY_VERIFY(senha->hasFocus());
        QTest::keyClicks(senha, QStringLiteral("abc"));
        // Return in the password box with both boxes filled sends exactly one login, which opens
        // the consultation window.
        QTest::keyClick(senha, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Frm_tributacao && Frm_tributacao->isVisible(), 10000);
        QCOMPARE(server->requestsTo(kLogin).size(), 1);
    }

    void manterConectado()
    {
        abrir();
        QVERIFY(!filho("Img_tab2_conectado_nao")->isHidden());
        filho<QLineEdit>("Edt_tab2_senha")->setText(QStringLiteral("pw1"));
        // Clicking the label toggles the same state as clicking the picture.
        clicar("Lbl_tab2_conectado");
        QVERIFY(!filho("Img_tab2_conectado_sim")->isHidden());
        QVERIFY(filho("Img_tab2_conectado_nao")->isHidden());
        // Turning the option on stores SIM together with the password currently in the box.
        QCOMPARE(config(QStringLiteral("USUARIO CONECTADO")), QStringLiteral("SIM"));
        QCOMPARE(config(QStringLiteral("USUARIO SENHA")), QStringLiteral("pw1"));
        // No account shown: nothing is written over the e-mail (none remembered here).
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), QStringLiteral("<nada>"));
        clicar("Img_tab2_conectado_sim");
        QVERIFY(filho("Img_tab2_conectado_sim")->isHidden());
        QVERIFY(!filho("Img_tab2_conectado_nao")->isHidden());
        QCOMPARE(config(QStringLiteral("USUARIO CONECTADO")), QStringLiteral("NAO"));
        // Turning it off stores NAO and an empty password. The key stays written, so the result is
        // an empty string, not the default marker.
        QCOMPARE(config(QStringLiteral("USUARIO SENHA")), QString());
        // Turning it on with an empty password stores an empty one.
        filho<QLineEdit>("Edt_tab2_senha")->clear();
        // Turned on again with an empty box, the stored password stays empty and the state goes
        // back to SIM.
        clicar("Img_tab2_conectado_nao");
        QCOMPARE(config(QStringLiteral("USUARIO SENHA")), QString());
        QCOMPARE(config(QStringLiteral("USUARIO CONECTADO")), QStringLiteral("SIM"));
    }

    // The toggle writes the e-mail of the account shown; with none shown (no account for
    // the remembered e-mail, or the refresh failed) the e-mail remembered before is kept.
    void manterConectadoEmail_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("lembrado");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("account shown: its e-mail") << kUsuarioJson << "antigo@loja.com.br"
                                                   << "maria@loja.com.br";
        QTest::newRow("no account: remembered e-mail kept") << QByteArray("Sem Registro") << "ana@loja.com.br"
                                                            << "ana@loja.com.br";
        QTest::newRow("refresh failed: remembered e-mail kept")
            << QByteArray("ERRO(404) E-mail não cadastrado.") << "ana@loja.com.br"
            << "ana@loja.com.br";
    }
    void manterConectadoEmail()
    {
        // The fetched variable named resposta hides the free function of the same name, so the
        // call below uses the global scope operator.
        QFETCH(QByteArray, resposta);
        QFETCH(QString, lembrado);
        QFETCH(QString, esperado);
        gravar(QStringLiteral("USUARIO EMAIL"), lembrado);
        server->setReply(
            QStringLiteral("GET"), kUsuario, ::resposta(200, resposta, "application/json; charset=utf-8"));
        abrir();
        filho<QLineEdit>("Edt_tab2_senha")->setText(QStringLiteral("pw1"));
        // On, then off: each click writes the settings.
        clicar("Img_tab2_conectado_nao");
        QCOMPARE(config(QStringLiteral("USUARIO CONECTADO")), QStringLiteral("SIM"));
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), esperado);
        clicar("Img_tab2_conectado_sim");
        QCOMPARE(config(QStringLiteral("USUARIO CONECTADO")), QStringLiteral("NAO"));
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), esperado);
        // The next start fills the login box with it.
        delete frm;
        frm = nullptr;
        abrir();
        QCOMPARE(filho<QLineEdit>("Edt_tab2_usuario")->text(), esperado);
    }

    // ---- account form ----

    void salvarVerificacoes_data()
    {
        QTest::addColumn<bool>("aceitar");
        QTest::addColumn<QStringList>("vazios");
        QTest::addColumn<QString>("mensagem");
        // The eight form labels in form order. A row that lists all of them empties the whole
        // form.
        const QStringList todos { "Lbl_tab3_email", "Lbl_tab3_usuario", "Lbl_tab3_celular",
            "Lbl_tab3_empresa", "Lbl_tab3_ramo", "Lbl_tab3_regime", "Lbl_tab3_origem", "Lbl_tab3_cep" };
        // The terms check comes before any field check, whether the fields are empty or full.
        QTest::newRow("terms first, even with everything empty")
            << false << todos
            << "Concorda com os Termos e Política de Privacidade precisa estar selecionado.";
        QTest::newRow("terms first, everything filled")
            << false << QStringList {}
            << "Concorda com os Termos e Política de Privacidade precisa estar selecionado.";
        // With the terms accepted, the message names the first empty field in form order, so
        // e-mail wins over CEP.
        QTest::newRow("first empty field: e-mail") << true << todos << "Campo \"E-mail\" não foi preenchido.";
        QTest::newRow("e-mail before CEP") << true << QStringList { "Lbl_tab3_email", "Lbl_tab3_cep" }
                                           << "Campo \"E-mail\" não foi preenchido.";
        QTest::newRow("only CEP") << true << QStringList { "Lbl_tab3_cep" }
                                  << "Campo \"CEP\" não foi preenchido.";
        // With both the segment and the origin empty, the segment comes first, and the ramo row is
        // named "Segmento".
        QTest::newRow("segment") << true << QStringList { "Lbl_tab3_ramo", "Lbl_tab3_origem" }
                                 << "Campo \"Segmento\" não foi preenchido.";
        QTest::newRow("user") << true << QStringList { "Lbl_tab3_usuario" }
                              << "Campo \"Usuário\" não foi preenchido.";
    }
    void salvarVerificacoes()
    {
        QFETCH(bool, aceitar);
        QFETCH(QStringList, vazios);
        QFETCH(QString, mensagem);
        abrir();
        clicar("Lbl_tab2_criarconta");
        // Create mode shows the CADASTRAR caption and hides the password row.
        QCOMPARE(filho<QPushButton>("Sbt_tab3_gravar")->text(), QStringLiteral("CADASTRAR"));
        QVERIFY(filho("Lyt_tab3_linha_senha")->isHidden());
        preencherConta();
        for (const QString &n : vazios)
            filho<QLabel>(n.toLatin1().constData())->clear();
        if (aceitar)
            clicar("Lbl_aceito");
        QCOMPARE(!filho("Img_tab3_contrato_sim")->isHidden(), aceitar);
        // The save asks for confirmation before any check. The error only appears after "Sim", the
        // first button.
        clicar("Sbt_tab3_gravar");
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Confirmação"));
        QCOMPARE(frm->fancy->mensagem(), QStringLiteral("Deseja salvar as configurações feitas?"));
        botaoDialogo(1);
        QTRY_VERIFY(frm->fancy->isShown());
        QCOMPARE(frm->fancy->icon(), TIconDialog::Error);
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Erro"));
        QCOMPARE(frm->fancy->mensagem(), mensagem);
        // Only the start-up refresh reached the account path: a failed check sends no POST.
        QVERIFY(server->requestsTo(kUsuario).size() == 1); // only the refresh
    }

    void naoNaoSalva()
    {
        abrir();
        clicar("Lbl_tab2_criarconta");
        preencherConta();
        clicar("Lbl_aceito");
        clicar("Sbt_tab3_gravar");
        // The second button declines, so nothing is saved and no overlay or dialog is left.
        botaoDialogo(2);
        QVERIFY(esperaTarefas()); // "Não" starts no save
        QVERIFY(!frm->fancy->isShown());
        QVERIFY(!TLoading::isShown());
        QCOMPARE(server->requestsTo(kUsuario).size(), 1);
    }

    void primeiroCadastro()
    {
        // The account POST answers OK, so the save succeeds.
        server->setReply(QStringLiteral("POST"), kUsuario, resposta(200, "OK"));
        abrir();
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), QStringLiteral("<nada>"));
        clicar("Lbl_tab2_criarconta");
        preencherConta();
        clicar("Lbl_aceito");
        clicar("Sbt_tab3_gravar");
        botaoDialogo(1);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado() && frm->fancy->isShown(), 10000);
        QCOMPARE(frm->fancy->icon(), TIconDialog::Success);
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Sucesso"));
        QCOMPARE(frm->fancy->mensagem(),
            QStringLiteral("Configurações salvas com sucesso. Senha de acesso enviada no "
                           "e-mail cadastrado. Verifique a caixa de Spam."));
        // A successful create remembers the new e-mail and turns the photo option on.
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), QStringLiteral("nova@loja.com.br"));
        QCOMPARE(config(QStringLiteral("FOTO PRODUTO")), QStringLiteral("SIM"));
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabConfiguracoes));

        // GETs and POSTs share the account path, so the POSTs are picked out by method.
        QList<Request> posts;
        for (const Request &r : server->requestsTo(kUsuario))
            if (r.method == QLatin1String("POST"))
                posts << r;
        QCOMPARE(posts.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(posts[0].body).object();
        QCOMPARE(o.value(QStringLiteral("email")).toString(), QStringLiteral("nova@loja.com.br"));
        QCOMPARE(o.value(QStringLiteral("usuario")).toString(), QStringLiteral("JOAO"));
        // The record's licenca field carries the device code derived from the device identifier.
        QCOMPARE(o.value(QStringLiteral("licenca")).toString(),
            QString::number(Codigo_Aparelho(QStringLiteral("ZN4"))));
        QCOMPARE(o.value(QStringLiteral("ramo")).toString(), QStringLiteral("PADARIA"));
        QCOMPARE(o.value(QStringLiteral("cep")).toString(), QStringLiteral("01001-000"));
        // A new account sends an empty password field.
        QCOMPARE(o.value(QStringLiteral("senha")).toString(), QString());
        // After the save the account is refreshed.
        QCOMPARE(server->requestsTo(kUsuario).size(), 3);
    }

    // The record sent by a save. Account A (password s3nh4x) is loaded at start; creating
    // account B then must not carry A's password, while updating A still sends it.
    void senhaDoRegistro_data()
    {
        QTest::addColumn<bool>("criar");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("senha");
        QTest::newRow("create mode after an account was shown") << true << "nova@loja.com.br"
                                                                << "";
        QTest::newRow("update mode") << false << "maria@loja.com.br"
                                     << "s3nh4x";
    }
    void senhaDoRegistro()
    {
        QFETCH(bool, criar);
        QFETCH(QString, email);
        QFETCH(QString, senha);
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("maria@loja.com.br"));
        usuarioCarregado();
        server->setReply(QStringLiteral("POST"), kUsuario, resposta(200, "OK"));
        abrir();
        QCOMPARE(texto("Lbl_tab3_email"), QStringLiteral("maria@loja.com.br"));
        // Create mode starts from the login tab's link even though an account is loaded. Update
        // mode goes through the settings button and waits for its refresh.
        if (criar) {
            clicar("Lbl_tab2_criarconta");
            preencherConta();
            clicar("Lbl_aceito");
        } else {
            clicar("Sbt_tab2_configuracoes");
            QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado(), 10000);
            QVERIFY(!filho("Lyt_tab3_linha_senha")->isHidden());
        }
        clicar("Sbt_tab3_gravar");
        botaoDialogo(1);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado() && frm->fancy->isShown(), 10000);
        QCOMPARE(frm->fancy->icon(), TIconDialog::Success);

        QList<Request> posts;
        for (const Request &r : server->requestsTo(kUsuario))
            if (r.method == QLatin1String("POST"))
                posts << r;
        QCOMPARE(posts.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(posts[0].body).object();
        QCOMPARE(o.value(QStringLiteral("email")).toString(), email);
        QCOMPARE(o.value(QStringLiteral("senha")).toString(), senha);
        // Beyond the empty field, the loaded password must appear nowhere in the create body.
        if (criar)
            QVERIFY(!posts[0].body.contains("s3nh4x"));
    }

    void salvarFalhas_data()
    {
        QTest::addColumn<int>("probe");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("server refusal")
            << 200 << QByteArray("ERRO(409) E-mail já cadastrado.") << "ERRO(409) E-mail já cadastrado.";
        // With the probe refusing, the save stops before the POST, even though the POST would
        // answer OK, so it is not reported as saved.
        QTest::newRow("probe refuses: not reported as saved") << 404 << QByteArray("OK") << kInternet;
    }
    void salvarFalhas()
    {
        QFETCH(int, probe);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, mensagem);
        server->setReply(QStringLiteral("POST"), kUsuario, resposta(200, corpo));
        abrir();
        clicar("Lbl_tab2_criarconta");
        preencherConta();
        clicar("Lbl_aceito");
        // Set after start-up, so only the save sees the refusing probe.
        server->setProbeStatus(probe);
        clicar("Sbt_tab3_gravar");
        botaoDialogo(1);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado() && frm->fancy->isShown(), 10000);
        QCOMPARE(frm->fancy->icon(), TIconDialog::Error);
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Erro na Gravação do Usuário"));
        QCOMPARE(frm->fancy->mensagem(), mensagem);
        // A failed save writes neither the e-mail nor the photo option.
        QCOMPARE(config(QStringLiteral("FOTO PRODUTO")), QStringLiteral("<nada>"));
        QCOMPARE(config(QStringLiteral("USUARIO EMAIL")), QStringLiteral("<nada>"));
        // The form keeps what was typed, so the user can retry.
        QCOMPARE(texto("Lbl_tab3_email"), QStringLiteral("nova@loja.com.br"));
    }

    void salvoSemConfiguracoes()
    {
        // The server takes the new account, then the settings file cannot be written: the
        // save is reported as done, with what this computer did not keep, and the account
        // refresh still runs.
        server->setReply(QStringLiteral("POST"), kUsuario, resposta(200, "OK"));
        abrir();
        clicar("Lbl_tab2_criarconta");
        preencherConta();
        clicar("Lbl_aceito");
        // Same trick as in configuracoesIlegiveis: a folder path below a plain file, now set after
        // start-up so only the save and what follows it are affected.
        QFile arquivo(pasta.filePath(QStringLiteral("nao-e-pasta")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        FDM->setDocumentsFolder(arquivo.fileName() + QStringLiteral("/sub"));
        const qsizetype antes = server->requestsTo(kUsuario).size();
        clicar("Sbt_tab3_gravar");
        botaoDialogo(1);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado() && frm->fancy->isShown(), 10000);
        QCOMPARE(frm->fancy->icon(), TIconDialog::Success);
        QCOMPARE(frm->fancy->titulo(), QStringLiteral("Sucesso"));
        const QString mensagem = frm->fancy->mensagem();
        QVERIFY2(mensagem.startsWith(
                     QStringLiteral("Configurações salvas com sucesso. Senha de acesso enviada no "
                                    "e-mail cadastrado. Verifique a caixa de Spam. Mas o e-mail e a "
                                    "opção de fotos não puderam ser gravados neste computador: ")),
            qPrintable(mensagem));
        // "computador: " is 12 characters long, so this requires at least one character of reason
        // after it.
        QVERIFY(mensagem.size() > mensagem.indexOf(QStringLiteral("computador: ")) + 12);
        // Only the POST reached the server: the refresh that follows stops at the settings
        // read and says so on its line.
        QCOMPARE(server->requestsTo(kUsuario).size(), antes + 1);
        QVERIFY(!texto("Lbl_tab3_erro").isEmpty());
    }

    // The phone and postal-code rows: the editor opens with the row's text, within its
    // length; a value that fails the row's check empties it and says so.
    void camposVerificados_data()
    {
        QTest::addColumn<QString>("icone");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("recusa"); // the message, or empty when the value is kept
        // Phone rows start from a prefilled value, with a 20-character editor. The rows accept 10
        // to 15 digits with parentheses, spaces, points and hyphens around them, and reject fewer
        // or more digits, a letter, a plus sign or an empty value.
        const auto celular = [](const char *linha, const char *valor, bool aceito) {
            QTest::newRow(linha) << "Img_tab3_celular"
                                 << "Lbl_tab3_celular"
                                 << "(11) 1111-1111"
                                 << "Informe o Celular" << 20 << valor
                                 << (aceito ? QString() : QStringLiteral("Campo \"Celular\" inválido."));
        };
        // Postal-code rows use a 10-character editor. They accept exactly 8 digits, bare or with
        // point and hyphen, and reject 7 or 9 digits or a space.
        const auto cep = [](const char *linha, const char *valor, bool aceito) {
            QTest::newRow(linha) << "Img_tab3_cep"
                                 << "Lbl_tab3_cep"
                                 << "01310-100"
                                 << "Informe o Cep" << 10 << valor
                                 << (aceito ? QString() : QStringLiteral("Campo \"Cep\" inválido."));
        };
        celular("phone: 11 digits dressed up", "(11) 9.8765-4321", true);
        celular("phone: 10 digits", "1198765432", true);
        celular("phone: 15 digits", "123456789012345", true);
        celular("phone: 9 digits", "119876543", false);
        celular("phone: 16 digits", "1234567890123456", false);
        celular("phone: a letter", "11 98765-432a", false);
        celular("phone: a plus sign", "+55 11 98765-4321", false);
        celular("phone: empty", "", false);
        cep("postal code: 8 digits with point and hyphen", "01.001-000", true);
        cep("postal code: 8 bare digits", "01001000", true);
        cep("postal code: 7 digits", "0100100", false);
        cep("postal code: 9 digits", "010010001", false);
        cep("postal code: a space", "01001 000", false);
    }
    void camposVerificados()
    {
        QFETCH(QString, icone);
        QFETCH(QString, rotulo);
        QFETCH(QString, anterior);
        QFETCH(QString, dica);
        QFETCH(int, maximo);
        QFETCH(QString, valor);
        QFETCH(QString, recusa);
        abrir();
        clicar("Lbl_tab2_criarconta");
        // The label is prefilled so the editor can be checked to open with the row's current text.
        filho<QLabel>(rotulo.toLatin1().constData())->setText(anterior);
        clicar(icone.toLatin1().constData());
        QVERIFY(Frm_edicao->isVisible());
        auto *edt = Frm_edicao->findChild<QLineEdit *>(QStringLiteral("Edt_texto"));
        QCOMPARE(edt->text(), anterior);
        QCOMPARE(edt->maxLength(), maximo);
        QCOMPARE(edt->placeholderText(), dica);
        edt->setText(valor);
        // Return confirms the editor and closes it.
        QTest::keyClick(edt, Qt::Key_Return);
        QVERIFY(!Frm_edicao->isVisible());
        // An accepted value lands in the label. A refused one empties the label and shows a dialog
        // with the row's message.
        QCOMPARE(texto(rotulo.toLatin1().constData()), recusa.isEmpty() ? valor : QString());
        QCOMPARE(frm->fancy->isShown(), !recusa.isEmpty());
        if (!recusa.isEmpty())
            QCOMPARE(frm->fancy->mensagem(), recusa);
    }

    void editoresDeTexto_data()
    {
        QTest::addColumn<QString>("icone");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("maximo");
        QTest::newRow("name upper case") << "Img_tab3_usuario"
                                         << "Lbl_tab3_usuario"
                                         << "Nome"
                                         << "joana"
                                         << "JOANA" << 40;
        QTest::newRow("e-mail lower case") << "Img_tab3_email"
                                           << "Lbl_tab3_email"
                                           << "E-mail"
                                           << "Nova@X.com"
                                           << "nova@x.com" << 100;
        QTest::newRow("company upper case") << "Img_tab3_empresa"
                                            << "Lbl_tab3_empresa"
                                            << "Empresa"
                                            << "sol ltda"
                                            << "SOL LTDA" << 60;
    }
    void editoresDeTexto()
    {
        QFETCH(QString, icone);
        QFETCH(QString, rotulo);
        QFETCH(QString, titulo);
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        QFETCH(int, maximo);
        abrir();
        clicar("Lbl_tab2_criarconta");
        clicar(icone.toLatin1().constData());
        QVERIFY(Frm_edicao->isVisible());
        QCOMPARE(Frm_edicao->findChild<QLabel *>(QStringLiteral("Lbl_titulo"))->text(), titulo);
        auto *edt = Frm_edicao->findChild<QLineEdit *>(QStringLiteral("Edt_texto"));
        QCOMPARE(edt->maxLength(), maximo);
        // The text is typed key by key, so the case change is applied while typing: upper case for
        // name and company, lower case for e-mail.
        QTest::keyClicks(edt, digitado);
        QTest::keyClick(edt, Qt::Key_Return);
        QCOMPARE(texto(rotulo.toLatin1().constData()), esperado);
    }

    void senhaPeloEditor()
    {
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("maria@loja.com.br"));
        usuarioCarregado();
        server->setReply(QStringLiteral("POST"), kUsuario, resposta(200, "OK"));
        abrir();
        clicar("Sbt_tab2_configuracoes");
        QTRY_VERIFY(!frm->ocupado());
        // The editor opens with the real password, so confirming unchanged keeps it.
        clicar("Img_tab3_senha");
        // The password uses its own box in the editor, limited to 20 characters.
        auto *edt = Frm_edicao->findChild<QLineEdit *>(QStringLiteral("Edt_senha"));
        QVERIFY(edt->isVisible());
        QCOMPARE(edt->text(), QStringLiteral("s3nh4x"));
        QCOMPARE(edt->maxLength(), 20);
        // Saving unchanged keeps the masked label and the same tag value.
        QTest::mouseClick(Frm_edicao->findChild<QWidget *>(QStringLiteral("Sbt_salvar")), Qt::LeftButton);
        QCOMPARE(texto("Lbl_tab3_senha"), QStringLiteral("******"));
        QCOMPARE(zn4TagString(filho("Lbl_tab3_senha")), QStringLiteral("s3nh4x"));
        // A new password of 6 characters: six asterisks, and the record carries it.
        clicar("Img_tab3_senha");
        edt->setText(QStringLiteral("nova12"));
        // The new six-character value still shows as six asterisks, while the tag now holds the
        // new password.
        QTest::keyClick(edt, Qt::Key_Return);
        QCOMPARE(texto("Lbl_tab3_senha"), QStringLiteral("******"));
        QCOMPARE(zn4TagString(filho("Lbl_tab3_senha")), QStringLiteral("nova12"));
        clicar("Sbt_tab3_gravar");
        // In update mode the confirmation asks to "atualizar" instead of "salvar", and success
        // gives the short message without the e-mail notice.
        QCOMPARE(frm->fancy->mensagem(), QStringLiteral("Deseja atualizar as configurações feitas?"));
        botaoDialogo(1);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->ocupado() && frm->fancy->isShown(), 10000);
        QCOMPARE(frm->fancy->mensagem(), QStringLiteral("Configurações salvas com sucesso."));
        // The last POST body on the account path is kept and checked for the new password.
        QByteArray corpo;
        for (const Request &r : server->requestsTo(kUsuario))
            if (r.method == QLatin1String("POST"))
                corpo = r.body;
        QCOMPARE(QJsonDocument::fromJson(corpo).object().value(QStringLiteral("senha")).toString(),
            QStringLiteral("nova12"));
    }

    void menus_data()
    {
        QTest::addColumn<QString>("icone");
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("segment") << "Img_tab3_ramo"
                                 << "Hortifrúti"
                                 << "Lbl_tab3_ramo"
                                 << "HORTIFRÚTI";
        QTest::newRow("regime") << "Img_tab3_regime"
                                << "Lucro Presumido"
                                << "Lbl_tab3_regime"
                                << "LUCRO PRESUMIDO";
        QTest::newRow("origin") << "Img_tab3_origem"
                                << "Fabricante"
                                << "Lbl_tab3_origem"
                                << "FABRICANTE";
    }
    void menus()
    {
        QFETCH(QString, icone);
        QFETCH(QString, opcao);
        QFETCH(QString, rotulo);
        QFETCH(QString, esperado);
        abrir();
        clicar("Lbl_tab2_criarconta");
        clicar(icone.toLatin1().constData());
        QLabel *item = nullptr;
        // The lambda runs again on every retry, because the menu's items appear only after the
        // menu opens. Only a visible item with the option's text is taken, since several menus
        // build items named "lblItem".
        QTRY_VERIFY([&] {
            for (QLabel *l : frm->findChildren<QLabel *>(QStringLiteral("lblItem")))
                if (l->text() == opcao && l->isVisible())
                    item = l;
            return item != nullptr;
        }());
        QTest::mouseClick(item, Qt::LeftButton);
        // The chosen option lands in the label in upper case.
        QCOMPARE(texto(rotulo.toLatin1().constData()), esperado);
        // All three menus must be closed after a choice.
        QTRY_VERIFY(
            !frm->menu_ram->isMenuShown() && !frm->menu_reg->isMenuShown() && !frm->menu_ori->isMenuShown());
    }

    // A click anywhere on an account row (its title, its value) does what its icon does: the
    // field editor for a value, the menu for a list; a row whose icon is hidden does nothing.
    void linhaInteiraClicavel_data()
    {
        QTest::addColumn<QString>("onde");
        QTest::addColumn<QString>("editor"); // the editor's title; empty: a menu
        QTest::addColumn<QString>("menu");
        QTest::newRow("name, on the value") << "Lbl_tab3_usuario"
                                            << "Nome"
                                            << "";
        QTest::newRow("company, on the title") << "Lbl_tab3_titulo_empresa"
                                               << "Empresa"
                                               << "";
        QTest::newRow("postal code, on the row") << "Lyt_tab3_linha_cep"
                                                 << "CEP"
                                                 << "";
        QTest::newRow("segment, on the value") << "Lbl_tab3_ramo"
                                               << ""
                                               << "ramo";
        QTest::newRow("origin, on the title") << "Lbl_tab3_titulo_origem"
                                              << ""
                                              << "origem";
    }
    void linhaInteiraClicavel()
    {
        QFETCH(QString, onde);
        QFETCH(QString, editor);
        QFETCH(QString, menu);
        abrir();
        clicar("Lbl_tab2_criarconta");
        QWidget *alvo = filho(onde.toLatin1().constData());
        // The click lands 4 px from the left at half height, away from the row's icon, so it shows
        // that the whole row reacts.
        QTest::mouseClick(alvo, Qt::LeftButton, {}, QPoint(4, alvo->height() / 2));
        if (!editor.isEmpty()) {
            QVERIFY(Frm_edicao->isVisible());
            QCOMPARE(Frm_edicao->findChild<QLabel *>(QStringLiteral("Lbl_titulo"))->text(), editor);
            // An editor row opens only the editor, never a menu.
            QVERIFY(!frm->menu_ram->isMenuShown() && !frm->menu_ori->isMenuShown());
        } else {
            QVERIFY(!Frm_edicao->isVisible());
            // A list row opens its own menu and not the editor.
            QTRY_VERIFY((menu == QLatin1String("ramo") ? frm->menu_ram : frm->menu_ori)->isMenuShown());
        }
    }
    void linhaSemIconeNaoFazNada()
    {
        abrir();
        clicar("Lbl_tab2_criarconta");
        filho("Img_tab3_email")->hide(); // as for the e-mail of an existing account
        QTest::mouseClick(filho("Lbl_tab3_email"), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!Frm_edicao->isVisible());
        filho("Img_tab3_email")->show();
        // Once the icon is visible again, the same click opens the editor.
        QTest::mouseClick(filho("Lbl_tab3_email"), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(Frm_edicao->isVisible());
    }

    void termosEPrivacidade()
    {
        abrir();
        clicar("Lbl_tab2_criarconta");
        QVERIFY(!filho("Img_tab3_contrato_nao")->isHidden());
        // The two tick pictures swap on each click, and exactly one of them is shown at a time.
        clicar("Img_tab3_contrato_nao");
        QVERIFY(!filho("Img_tab3_contrato_sim")->isHidden());
        QVERIFY(filho("Img_tab3_contrato_nao")->isHidden());
        clicar("Img_tab3_contrato_sim");
        QVERIFY(filho("Img_tab3_contrato_sim")->isHidden());
        QVERIFY(!filho("Img_tab3_contrato_nao")->isHidden());
        // The contract label opens the privacy page over https. The path check below uses QVERIFY2
        // so a failure prints the full address.
        clicar("Lbl_contrato");
        QCOMPARE(navegador.abertos.size(), 1);
        QCOMPARE(navegador.abertos[0].scheme(), QStringLiteral("https"));
        QVERIFY2(navegador.abertos[0].path()
                == QLatin1String("/2023/06/privacy-policy-para-idioma-portugues.html"),
            qPrintable(navegador.abertos[0].toString()));
    }

    void desconectar()
    {
        gravar(QStringLiteral("USUARIO EMAIL"), QStringLiteral("maria@loja.com.br"));
        gravar(QStringLiteral("USUARIO SENHA"), QStringLiteral("s3nh4x"));
        gravar(QStringLiteral("USUARIO CONECTADO"), QStringLiteral("SIM"));
        gravar(QStringLiteral("FOTO PRODUTO"), QStringLiteral("SIM"));
        usuarioCarregado();
        abrir();
        QVERIFY(!filho("Img_tab2_conectado_sim")->isHidden());
        clicar("Sbt_tab2_configuracoes");
        QTRY_VERIFY(!frm->ocupado());
        // Switched before disconnecting, so the refresh that follows the disconnect finds no
        // account.
        server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro"));
        clicar("Lbl_tab3_desconectar");
        QCOMPARE(frm->fancy->mensagem(), QStringLiteral("Deseja desconectar o usuário?"));
        botaoDialogo(1);
        QTRY_VERIFY(!frm->ocupado());
        QCOMPARE(frm->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(filho<QLineEdit>("Edt_tab2_usuario")->text(), QString());
        QCOMPARE(filho<QLineEdit>("Edt_tab2_senha")->text(), QString());
        QVERIFY(!filho("Img_tab2_conectado_nao")->isHidden());
        QVERIFY(filho("Img_tab2_conectado_sim")->isHidden());
        // All four remembered keys are removed, not emptied, so each one reads back as the default
        // marker.
        for (const char *k : { "USUARIO EMAIL", "USUARIO SENHA", "USUARIO CONECTADO", "FOTO PRODUTO" })
            QCOMPARE(config(QString::fromLatin1(k)), QStringLiteral("<nada>"));
        QVERIFY(filho("Sbt_tab2_configuracoes")->isHidden());
        // The refresh after it asks with the placeholder e-mail.
        const auto pedidos = server->requestsTo(kUsuario);
        QCOMPARE(pedidos.last().segmentsAfter(kUsuario).value(0), QStringLiteral("XYZ"));
    }

    void iconeDaJanela()
    {
        // The window system's sizes, each the picture itself: its background colour (the
        // scalable icon's first shape) inside, see-through in the rounded corner.
        const QIcon icone = TPrograma::Icone();
        const QList<QSize> esperados { QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128) };
        QList<QSize> tamanhos = icone.availableSizes();
        // availableSizes() promises no order, so the sizes are sorted by width before the
        // comparison.
        std::sort(tamanhos.begin(), tamanhos.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(tamanhos, esperados);
        for (const QSize &tamanho : esperados) {
            const QImage imagem = icone.pixmap(tamanho).toImage();
            QCOMPARE(imagem.size(), tamanho);
            const int l = tamanho.width();
            // The sample point scales with the size: x = l*10/128 and y = l/2, so 16 gives (1, 8)
            // and 128 gives (10, 64), a point inside the background.
            QCOMPARE(imagem.pixelColor(l * 10 / 128, l / 2), QColor(0x01, 0x8A, 0xBE));
            // The top-left pixel lies in the rounded corner and must be fully transparent.
            QCOMPARE(imagem.pixelColor(0, 0).alpha(), 0);
        }
    }

    void janelaFechadaDuranteTarefa()
    {
        // A slow login: the window goes away before the answer comes.
        server->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO", kTipoTexto, 300));
        abrir();
        filho<QLineEdit>("Edt_tab2_usuario")->setText(QStringLiteral("a@b.com"));
        filho<QLineEdit>("Edt_tab2_senha")->setText(QStringLiteral("x"));
        clicar("Sbt_tab2_acessar");
        // The overlay appears as soon as the login request starts. It is hidden here because the
        // overlay is static and would outlive the window.
        QVERIFY(TLoading::isShown());
        TLoading::Hide();
        // The screen is deleted while the 300 ms login reply is still pending.
        delete frm;
        frm = nullptr;
        QVERIFY(!Frm_inicio);
        // Waits for the pending login to finish with its window gone. No consultation window may
        // open for it.
        QVERIFY(esperaTarefas()); // the login's completion, for a window that is gone
        QVERIFY(!Frm_tributacao);
    }
};

// Creates the application object and runs the private slots in declaration order, with init() and
// cleanup() around each one. The moc include is needed because both Q_OBJECT classes are declared
// in this source file.
QTEST_MAIN(TstInicio)
#include "tst_screens_inicio.moc"

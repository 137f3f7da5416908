// The program as a user meets it, in one process, against the development server run as
// its own process: a new shop registers, reads its password from the outbox, signs in from
// the keyboard, looks a barcode up, picks invoice types through the menus, copies the
// description, browses a catalogue to its second page, opens an item and changes its
// invoice type, updates the profile and disconnects. Then the refusals, a server that goes
// away while the program is in use and comes back, and the next start of the program
// against a server that announces a newer version.
//
// The test functions run in order and share the program's state, like one sitting at the
// computer. With ZN4_E2E_FOTOS=<folder> each step also saves a picture of the window (the
// user guide's pictures come from there).

#include "Avisos.h"
#include "E2eSupport.h"

#include "TLoading.h"
#include "TSlideStack.h"
#include "common/TFoto.h"
#include "common/TPropaganda.h"
#include "tributacao/TCatalogDelegate.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace e2e;

namespace {

// Account the registration creates; the outbox is searched by it, so later steps can count the
// mails the server sent to this address alone.
const QString kEmail = QStringLiteral("padaria.nova@exemplo.com.br");
// Account the stopped-server step signs in with; no step of this run creates it, yet the login is
// expected to succeed, so the server must already know it.
const QString kDemo = QStringLiteral("demo@zn4.com.br");
const QString kDemoSenha = QStringLiteral("zn4demo");
const QString kSuco = QStringLiteral("7900050003538"); // no advertisement
const QString kCafe = QStringLiteral("7900050000667"); // carries an advertisement
// Exact text that the error dialogs, and the profile's error label, are compared against while the
// development server is stopped.
const QString kServidor = QStringLiteral("Erro (API). Servidor não respondendo.");
// Ceiling in ms for every wait that depends on the server, the network or a photo download; waits
// on purely local widget changes keep QtTest's default of 5 s.
constexpr int kLongo = 15000;

// One product of the server's seed data: barcode -> its columns.
QStringList seedProduct(const QString &barras)
{
    // Path fixed at build time through ZN4_SEED_DIR; when the file cannot be opened the result is
    // an empty list, which initTestCase checks with kSuco so a missing seed fails the run at once.
    QFile f(QStringLiteral(ZN4_SEED_DIR "/produtos.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Re-reads the file on every call and stops at the first matching line.
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // The ';' after the barcode keeps a barcode that is a prefix of a longer one from
        // matching. The tests read column 1 as the name shown, 3 and 4 as the NCM and CEST labels,
        // and 10 as the advertisement picture's name, empty when there is none.
        if (line.startsWith(barras + QLatin1Char(';')))
            return line.split(QLatin1Char(';'));
    }
    // No line for this barcode: callers using value(10) then see an empty string, while callers
    // using at() fail on the index.
    return {};
}

} // namespace

// Test functions run in declaration order and depend on each other: m_senha is set by
// senhaPeloEmailEEntradaPeloTeclado and read by atualizaPerfil and senhaErrada, and later slots
// expect the windows and settings earlier ones left behind, so a single slot cannot be run on its
// own.
class TstE2eJornada : public QObject
{
    Q_OBJECT

private:
    // Holds the documents folder, the batch lookup's data folder and the development server's
    // files; it is removed when the test object is destroyed, after cleanupTestCase.
    QTemporaryDir m_dir;
    // Folder handed to the program as its documents folder; the settings file the checks read
    // lives here.
    QString m_docs;
    // Held by pointer so cleanupTestCase can end it before m_dir goes away; later slots stop and
    // restart it on the same port.
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ScriptedServer> m_internet; // stands for the public site the probe asks
    // Created in initTestCase and destroyed then re-created in proximoInicioComVersaoNova, which
    // plays a fresh start over the same documents folder.
    Program m_program;
    QString m_senha; // the new account's password, from the outbox
    // Empty unless ZN4_E2E_FOTOS is set; foto then does nothing.
    QString m_fotos;

    // Read straight from disk by the checks, to see what the program itself persisted.
    QString settingsPath() const { return m_docs + QStringLiteral("/AppZn4_Tributacao.sqlite"); }
    // Called anew after each action rather than kept, so every comparison sees the file as it
    // stands at that moment.
    QMap<QString, QString> settings() const { return settingsFile(settingsPath()); }

    void foto(QWidget *w, const QString &nome)
    {
        // A null widget is tolerated as well, so a window that never opened does not crash the
        // picture step.
        if (m_fotos.isEmpty() || !w)
            return;
        QTest::qWait(50); // let the last repaint land; only when pictures are asked for
        // Saved as <nome>.png in the pictures folder; the result of save is ignored, so a failed
        // picture never fails a test.
        w->grab().save(m_fotos + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }

    QString produtoPath(const QString &codigo, const QString &busca) const
    {
        // Tail of a logged product request: invoice code, search segment and status. For code
        // S000000 and kSuco it gives "/S000000/" followed by the barcode and " 200".
        return QStringLiteral("/%1/%2 200").arg(codigo, busca);
    }

    // Types on the keyboard into whatever has the focus.
    static void digitar(const QString &texto)
    {
        // QVERIFY returns only from this helper, so on failure the calling slot goes on; the
        // failure is still recorded and the slot's next check usually stops it.
        QWidget *w = QApplication::focusWidget();
        QVERIFY2(w, "nothing has the keyboard focus");
        // Keys go to the focused widget, as a real keyboard's would, so a wrong focus shows up as
        // text in the wrong field.
        typeText(w, texto);
    }
    static void tecla(Qt::Key k)
    {
        QWidget *w = QApplication::focusWidget();
        QVERIFY2(w, "nothing has the keyboard focus");
        // A single key press sent to the focused widget, used for Tab, Return, Escape, Home and
        // Down.
        QTest::keyClick(w, k);
    }

    // Signs in on the login tab from the keyboard: e-mail, Tab, password, Enter.
    void entrar(const QString &email, const QString &senha)
    {
        // Both fields are looked up by object name; if either is missing the QVERIFY below ends
        // the helper before any key is sent.
        auto *usuario = find<QLineEdit>(Frm_inicio, QStringLiteral("Edt_tab2_usuario"));
        auto *senhaEdt = find<QLineEdit>(Frm_inicio, QStringLiteral("Edt_tab2_senha"));
        QVERIFY(usuario && senhaEdt);
        // Keyboard focus only reaches widgets of the active window, so the start window is raised
        // first and the wait lasts until the window system reports it active.
        Frm_inicio->activateWindow();
        QTRY_VERIFY(Frm_inicio->isActiveWindow());
        // The click places focus as a user's click would, instead of calling setFocus.
        QTest::mouseClick(usuario, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), usuario);
        // Selecting first makes the typing replace a remembered or earlier e-mail instead of
        // adding to it.
        usuario->selectAll();
        digitar(email);
        tecla(Qt::Key_Tab);
        // Checks the tab order: Tab must lead from the e-mail field straight to the password
        // field.
        QCOMPARE(QApplication::focusWidget(), senhaEdt);
        senhaEdt->selectAll();
        digitar(senha);
        // Return submits the form; the helper does not wait for the answer, so each caller waits
        // for the window or dialog it expects.
        tecla(Qt::Key_Return);
    }

    TCatalogPage *catalogo(int indice) const
    {
        // Indices 1 to 3 select the tabs named Tab_acougue, Tab_horti and Tab_padaria, matching
        // the tab control's indices (Lyt_menu_acougue leads to index 1); the slots use 1 and 3.
        QWidget *pagina
            = Frm_tributacao->tabControl()
                  ->findChildren<QWidget *>(QStringList { QString(), QStringLiteral("Tab_acougue"),
                      QStringLiteral("Tab_horti"), QStringLiteral("Tab_padaria") }
                                                .at(indice))
                  .value(0);
        // value(0) yields nullptr when no tab has that name, and findChild does the same when the
        // tab holds no catalogue page, so callers check the pointer.
        return pagina ? pagina->findChild<TCatalogPage *>() : nullptr;
    }

    static void fecharAnuncioSeHouver(QWidget *janela)
    {
        // Does nothing when the window has no poster or it is hidden, which is the case for items
        // whose seed column 10 is empty.
        auto *anuncio = find(janela, QStringLiteral("Rct_propaganda"));
        if (!anuncio || !anuncio->isVisible())
            return;
        // The close button appears only after the poster's time has run, scaled by
        // TPropaganda::setMsPorSegundo, hence the long wait.
        QTRY_VERIFY_WITH_TIMEOUT(shown(janela, QStringLiteral("Img_propaganda_cancelar")), kLongo);
        QVERIFY(click(janela, QStringLiteral("Img_propaganda_cancelar")));
        QTRY_VERIFY(!anuncio->isVisible());
    }

private slots:
    // Runs before every test function, so each one starts under the same warning handling from
    // Avisos.h.
    void init() { falhaEmAviso(); }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_docs = m_dir.path() + QStringLiteral("/Documentos");
        // The program is given a folder of its own instead of the user's real documents folder.
        QVERIFY(QDir().mkpath(m_docs));
        // The batch lookup keeps its work files under the user's data folder: this run's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/dados")));
        // Read once for the whole run; mkpath creates the folder when it does not yet exist.
        m_fotos = qEnvironmentVariable("ZN4_E2E_FOTOS");
        if (!m_fotos.isEmpty())
            QDir().mkpath(m_fotos);
        // Every animation jumps to its end: what is checked is what the user ends up seeing.
        TAnimations::setEnabled(false);
        // Advertisement seconds last 20 ms here, so the close button comes quickly.
        TPropaganda::setMsPorSegundo(20);
        // The server keeps its files under this run's temporary folder; on a failed start its log
        // is printed with the failure.
        m_server = std::make_unique<DevServer>(m_dir.path());
        QVERIFY2(m_server->start(), qPrintable(m_server->log()));
        // Its base URL is handed to the program, so the connectivity probe never leaves the
        // machine.
        m_internet = std::make_unique<ScriptedServer>();
        // Must follow the server's start, since the port handed to the program is only known once
        // the server runs.
        m_program.create(m_docs, m_server->port(), m_internet->baseUrl());
        // Fails early when the seed data the later checks compare against cannot be read.
        QVERIFY(!seedProduct(kSuco).isEmpty());
    }

    void cleanupTestCase()
    {
        // The program goes first, then the server: the reverse of their creation.
        m_program.destroy();
        m_server.reset();
    }

    // A first start: welcome, then the login tab, nothing remembered, no update notice.
    void primeiroInicio()
    {
        // A first start: the welcome screen must give way to the login tab, so the wait uses the
        // long timeout.
        Frm_inicio->show();
        QTRY_COMPARE_WITH_TIMEOUT(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha), kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
        // The last slot starts a server announcing 1.11 and expects the update notice; here no
        // notice is expected, so the server's default answer must match this version.
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab2_versao")), QStringLiteral("Versão 1.10"));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Edt_tab2_usuario")), QString());
        QVERIFY(!shown(Frm_inicio, QStringLiteral("Rct_atualizacao")));
        // The settings button stays hidden until a sign-in; senhaPeloEmailEEntradaPeloTeclado
        // expects it shown afterwards.
        QVERIFY(!shown(Frm_inicio, QStringLiteral("Sbt_tab2_configuracoes")));
        QVERIFY(shown(Frm_inicio, QStringLiteral("Img_tab2_conectado_nao")));
        // Shows the start screen asked the server for the current version.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(QStringLiteral("GET /api/trib/versao/")), kLongo);
        foto(Frm_inicio, QStringLiteral("login"));
    }

    void cadastro()
    {
        // The create-account link opens the same settings tab that atualizaPerfil uses, here in
        // create mode: the title, the CADASTRAR button and a hidden password row tell the modes
        // apart.
        QVERIFY(click(Frm_inicio, QStringLiteral("Lbl_tab2_criarconta")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_titulo")), QStringLiteral("Criar Conta"));
        QCOMPARE(find<QPushButton>(Frm_inicio, QStringLiteral("Sbt_tab3_gravar"))->text(),
            QStringLiteral("CADASTRAR"));
        QVERIFY(!shown(Frm_inicio, QStringLiteral("Lyt_tab3_linha_senha")));

        // Each field is edited through the row's icon; a false result means the edit did not take.
        QVERIFY(editField(Frm_inicio, QStringLiteral("Img_tab3_email"), kEmail));
        QVERIFY(editField(Frm_inicio, QStringLiteral("Img_tab3_usuario"), QStringLiteral("josé da silva")));
        QVERIFY(editField(Frm_inicio, QStringLiteral("Img_tab3_celular"), QStringLiteral("(11) 97777-1234")));
        QVERIFY(editField(Frm_inicio, QStringLiteral("Img_tab3_empresa"), QStringLiteral("padaria do josé")));
        QVERIFY(editField(Frm_inicio, QStringLiteral("Img_tab3_cep"), QStringLiteral("01310-100")));
        // Icon to click and option to pick, in the order the form shows them.
        const std::pair<const char *, const char *> menus[] = { { "Img_tab3_ramo", "Padaria" },
            { "Img_tab3_regime", "Simples Nacional" }, { "Img_tab3_origem", "Fabricante" } };
        for (const auto &[icone, opcao] : menus) {
            // Opens the menu, waits until the option is on screen, then picks it; the segment menu
            // is photographed while still open.
            QVERIFY(click(Frm_inicio, QString::fromLatin1(icone)));
            QTRY_VERIFY(optionShown(Frm_inicio, QString::fromUtf8(opcao)));
            if (icone == std::string_view("Img_tab3_ramo"))
                foto(Frm_inicio, QStringLiteral("menu_segmento"));
            QVERIFY(pickOption(Frm_inicio, QString::fromUtf8(opcao)));
        }
        // The field editor, as a click on a row opens it; going back changes nothing.
        if (!m_fotos.isEmpty()) {
            QVERIFY(click(Frm_inicio, QStringLiteral("Img_tab3_usuario")));
            QTRY_VERIFY(Frm_edicao->isVisible());
            foto(Frm_edicao, QStringLiteral("edicao"));
            QVERIFY(click(Frm_edicao, QStringLiteral("Sbt_voltar")));
            QTRY_VERIFY(!Frm_edicao->isVisible());
        }
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_email")), kEmail);
        // Typed in lower case and expected back in upper case, so these checks also cover the
        // form's case conversion.
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_usuario")), QStringLiteral("JOSÉ DA SILVA"));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_ramo")), QStringLiteral("PADARIA"));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_regime")), QStringLiteral("SIMPLES NACIONAL"));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_origem")), QStringLiteral("FABRICANTE"));
        // Clicking the label, not the check icon, must accept the contract.
        QVERIFY(click(Frm_inicio, QStringLiteral("Lbl_aceito")));
        QVERIFY(shown(Frm_inicio, QStringLiteral("Img_tab3_contrato_sim")));
        foto(Frm_inicio, QStringLiteral("cadastro"));

        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab3_gravar")));
        // On failure the dialog's actual text is printed, which shows at once which step diverged.
        QTRY_VERIFY2(dialogShows(Frm_inicio, QStringLiteral("Confirmação"),
                         QStringLiteral("Deseja salvar as configurações feitas?")),
            qPrintable(dialogText(Frm_inicio)));
        // Button index 1 is the one the tests press to confirm; the save request goes out only
        // after it.
        QVERIFY(pressDialog(Frm_inicio, 1));
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_inicio, QStringLiteral("Sucesso"),
                QStringLiteral(
                    "Configurações salvas com sucesso. Senha de acesso enviada no e-mail cadastrado. "
                    "Verifique a caixa de Spam.")),
            qPrintable(dialogText(Frm_inicio)), kLongo);
        // The registration reached the server and was accepted.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(QStringLiteral("POST /api/trib/usuario 200")), kLongo);
        const auto cfg = settings();
        QCOMPARE(cfg.value(QStringLiteral("USUARIO EMAIL")), kEmail);
        // Registration leaves product photos switched on; opcaoDeFotosNoMais turns them off and on
        // again.
        QCOMPARE(cfg.value(QStringLiteral("FOTO PRODUTO")), QStringLiteral("SIM"));
        QVERIFY(pressDialog(Frm_inicio, 1));
        // The refresh after the save brings the account back from the server.
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
        // The company name typed in lower case comes back in upper case from the refresh after the
        // save.
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_empresa")), QStringLiteral("PADARIA DO JOSÉ"));
    }

    void senhaPeloEmailEEntradaPeloTeclado()
    {
        // Exactly one mail for this address: a second one would mean the registration sent twice.
        QTRY_COMPARE_WITH_TIMEOUT(mailsTo(m_server->outbox(), kEmail).size(), qsizetype(1), kLongo);
        m_senha = passwordIn(mailsTo(m_server->outbox(), kEmail).constFirst());
        // On failure the whole mail is printed, showing why no password could be read from it.
        QVERIFY2(!m_senha.isEmpty(), qPrintable(mailsTo(m_server->outbox(), kEmail).constFirst()));

        // Going back to the login tab must keep the registered e-mail filled in.
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab3_voltar")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Edt_tab2_usuario")), kEmail);
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);

        entrar(kEmail, m_senha);
        // A successful sign-in opens the consultation window without leaving the loading screen
        // on.
        QTRY_VERIFY_WITH_TIMEOUT(Frm_tributacao && Frm_tributacao->isVisible(), kLongo);
        QVERIFY(!TLoading::isShown());
        QVERIFY(shown(Frm_inicio, QStringLiteral("Sbt_tab2_configuracoes")));
        const auto cfg = settings();
        QCOMPARE(cfg.value(QStringLiteral("USUARIO EMAIL")), kEmail);
        // Without the connected option the password is still written down here; senhaErrada later
        // expects it cleared.
        QCOMPARE(cfg.value(QStringLiteral("USUARIO SENHA")), m_senha);
        // The request log keeps the password out.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(QStringLiteral("/***/402 200")), kLongo);
        // Checks the whole log for the password's text, not only the sign-in line.
        QVERIFY(!m_server->logged(m_senha));
    }

    // A scanner types the digits fast and ends with Enter.
    void consultaPeloLeitor()
    {
        // The consultation window opens on its first tab, help shown and no product yet.
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 0);
        QVERIFY(shown(Frm_tributacao, QStringLiteral("Lyt_inicialPro_ajuda")));
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Lyt_central")));
        foto(Frm_tributacao, QStringLiteral("consulta_inicio"));
        QTRY_VERIFY(Frm_tributacao->isActiveWindow());
        // The search field must hold focus without a click, so a scanner's digits land there.
        QTRY_COMPARE(QApplication::focusWidget(), find(Frm_tributacao, QStringLiteral("Edt_pro_buscar")));
        digitar(kSuco);
        // Enter alone starts the lookup, as a scanner's final key does.
        tecla(Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(shown(Frm_tributacao, QStringLiteral("Lyt_central")), kLongo);
        QTRY_VERIFY(!Frm_tributacao->consultando());
        const QStringList seed = seedProduct(kSuco);
        // Name, NCM and CEST shown must equal the seed columns 1, 3 and 4 for this barcode.
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_produto")), seed.at(1));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_barras")), kSuco);
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_ncm")), seed.at(3));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_cest")), seed.at(4));
        QVERIFY(!text(Frm_tributacao, QStringLiteral("Lbl_icms")).isEmpty());
        // The rate must be written with a decimal comma, as the Brazilian locale set in main
        // formats it.
        QVERIFY2(text(Frm_tributacao, QStringLiteral("Lbl_aliq_icms")).contains(QLatin1Char(',')),
            qPrintable(text(Frm_tributacao, QStringLiteral("Lbl_aliq_icms"))));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tit_produto_nota2")),
            QStringLiteral("Cupom Fiscal (SAT/NFC-e)"));
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Img_SemProduto")));
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Lyt_inicialPro_ajuda")));
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Rct_propaganda")));
        // The first lookup goes out with invoice code S000000.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(produtoPath(QStringLiteral("S000000"), kSuco)), kLongo);
        // The photo comes from the server's image store.
        auto *foto1 = find<TFoto>(Frm_tributacao, QStringLiteral("Img_produto"));
        // The photo shows only after its download, on a path built from the barcode.
        QTRY_VERIFY_WITH_TIMEOUT(foto1->mostraBitmap(), kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->logged(QStringLiteral("GET /imagens/JPG/%1.jpg 200").arg(kSuco)), kLongo);
        foto(Frm_tributacao, QStringLiteral("consulta_produto"));
    }

    // The same lookup brought the IBS/CBS row: a whole orange juice is Anexo VII's "sucos
    // naturais ... sem adição de açúcar", a condition the NCM cannot tell, so it is marked.
    // Enter on the row opens the whole answer; Escape closes it and the next scan is looked up.
    void reformaNaConsulta()
    {
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_reforma")),
            QStringLiteral("200034 · Alimentos (Anexo VII) — redução de 60 % (confira)"));
        QVERIFY(shown(Frm_tributacao, QStringLiteral("Img_reforma_confira")));
        auto *linha = find(Frm_tributacao, QStringLiteral("Sbt_reforma"));
        // At most 30 Tab presses, so a tab order that never reaches the row ends at the comparison
        // below instead of looping.
        for (int i = 0; i < 30 && QApplication::focusWidget() != linha; ++i)
            tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), linha);
        tecla(Qt::Key_Return);
        QTRY_VERIFY(shown(Frm_tributacao, QStringLiteral("Rct_folha_reforma")));
        // The sheet's full text is read from the close label's accessible description.
        const QString ficha = find<QLabel>(Frm_tributacao, QStringLiteral("Lbl_folha_reforma_fechar"))
                                  ->accessibleDescription();
        QVERIFY2(ficha.contains(QStringLiteral("Confira: suco natural de fruta")), qPrintable(ficha));
        foto(Frm_tributacao, QStringLiteral("reforma_ficha"));
        tecla(Qt::Key_Escape);
        QTRY_VERIFY(!shown(Frm_tributacao, QStringLiteral("Rct_folha_reforma")));
        // Closing the sheet must return focus to the search field, ready for the next scan.
        QTRY_COMPARE(QApplication::focusWidget(), find(Frm_tributacao, QStringLiteral("Edt_pro_buscar")));
        const QString pedido = produtoPath(QStringLiteral("S000000"), kSuco);
        // The log count taken before the repeat: one more afterwards proves the same barcode was
        // looked up again rather than skipped.
        const int antes = m_server->count(pedido);
        digitar(kSuco);
        tecla(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->count(pedido), antes + 1, kLongo);
        QTRY_VERIFY(!Frm_tributacao->consultando());
    }

    void tiposDeNotaPelosMenus()
    {
        // The invoice panel is tab 5 of the consultation window.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Rct_nota")));
        QTRY_COMPARE(Frm_tributacao->tabControl()->currentIndex(), 5);
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tit_produto_nota1")),
            QStringLiteral("Informações para Nota ( SAÍDA )"));
        // The photo of the product looked up last comes on its own task, after the answer.
        QTRY_VERIFY_WITH_TIMEOUT(
            find<TFoto>(Frm_tributacao, QStringLiteral("Img_produto_nota"))->mostraBitmap(), kLongo);

        // Outgoing: purpose, regime, client type.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Rct_tipo_nota")));
        // Each pick opens the next menu, so the four options are chosen in a single pass.
        for (const char *opcao :
            { "Saída", "Venda Prod. Própria/Terceiro", "Lucro Real / Presumido", "Consumidor Final" }) {
            QTRY_VERIFY2(optionShown(Frm_tributacao, QString::fromUtf8(opcao)), opcao);
            if (QString::fromUtf8(opcao) == QStringLiteral("Consumidor Final"))
                foto(Frm_tributacao, QStringLiteral("menu_tipo_cliente"));
            QVERIFY(pickOption(Frm_tributacao, QString::fromUtf8(opcao)));
        }
        // The four choices lead to invoice code S120101, and the lookup is sent again with it.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(produtoPath(QStringLiteral("S120101"), kSuco)), kLongo);
        QTRY_COMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tit_produto_nota2")),
            QStringLiteral("Venda a Consumidor Final"));
        QTRY_VERIFY(!Frm_tributacao->consultando());
        QCOMPARE(Frm_tributacao->invoiceCode(), QStringLiteral("S120101"));
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 5);
        // An outgoing CFOP must have 4 digits and begin with 5; the incoming one below must begin
        // with 1.
        QVERIFY2(text(Frm_tributacao, QStringLiteral("Lbl_cfop_nota")).startsWith(QLatin1Char('5')),
            qPrintable(text(Frm_tributacao, QStringLiteral("Lbl_cfop_nota"))));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_cfop_nota")).size(), 4);
        foto(Frm_tributacao, QStringLiteral("nota_saida"));

        // Incoming: one choice.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Rct_tipo_nota")));
        // Entrada is followed by a single question, Consumo, which leads to code E1100.
        QTRY_VERIFY(optionShown(Frm_tributacao, QStringLiteral("Entrada")));
        QVERIFY(pickOption(Frm_tributacao, QStringLiteral("Entrada")));
        QTRY_VERIFY(optionShown(Frm_tributacao, QStringLiteral("Consumo")));
        foto(Frm_tributacao, QStringLiteral("escolha_entrada"));
        QVERIFY(pickOption(Frm_tributacao, QStringLiteral("Consumo")));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(produtoPath(QStringLiteral("E1100"), kSuco)), kLongo);
        QTRY_COMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tit_produto_nota2")),
            QStringLiteral("Compra para Uso e Consumo"));
        QTRY_VERIFY(!Frm_tributacao->consultando());
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tit_produto_nota1")),
            QStringLiteral("Informações para Nota ( ENTRADA )"));
        QVERIFY2(text(Frm_tributacao, QStringLiteral("Lbl_cfop_nota")).startsWith(QLatin1Char('1')),
            qPrintable(text(Frm_tributacao, QStringLiteral("Lbl_cfop_nota"))));
    }

    void copiaDescricao()
    {
        // Cleared first, so the comparison cannot pass on text left by an earlier copy.
        QGuiApplication::clipboard()->clear();
        QVERIFY(click(Frm_tributacao, QStringLiteral("Rct_copia2")));
        QCOMPARE(QGuiApplication::clipboard()->text(), seedProduct(kSuco).at(1));
        QTRY_VERIFY(dialogShows(Frm_tributacao, QStringLiteral("Informação"),
            QStringLiteral("A descrição do produto foi copiada com sucesso. Sinta-se à vontade para colá-la "
                           "em seu sistema.")));
        foto(Frm_tributacao, QStringLiteral("copia"));
        // With no index given, the dialog's default button is pressed, which closes it.
        QVERIFY(pressDialog(Frm_tributacao));
        QTRY_VERIFY(!dialogOf(Frm_tributacao)->isShown());
        QVERIFY(click(Frm_tributacao, QStringLiteral("Sbt_pro_voltar")));
        // The back button leads to the first tab again, where the next scan starts.
        QTRY_COMPARE(Frm_tributacao->tabControl()->currentIndex(), 0);
    }

    // A product whose answer carries an advertisement: the poster covers the window and can
    // be closed once its time is up.
    void anuncio()
    {
        auto *busca = find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_pro_buscar"));
        // Focus and selection make the new barcode replace the previous one.
        busca->setFocus();
        busca->selectAll();
        digitar(kCafe);
        tecla(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(Frm_tributacao, QStringLiteral("Rct_propaganda")), kLongo);
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_produto")), seedProduct(kCafe).at(1));
        QTRY_VERIFY_WITH_TIMEOUT(
            find<TFoto>(Frm_tributacao, QStringLiteral("Img_propaganda"))->mostraBitmap(), kLongo);
        // The poster image's name is seed column 10 of this barcode.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->logged(QStringLiteral("GET /imagens/ZN4_PROPAGANDA_REZOVA/%1.png 200")
                                 .arg(seedProduct(kCafe).at(10))),
            kLongo);
        // Appears only after the poster's seconds, each lasting 20 ms here, have run.
        QTRY_VERIFY_WITH_TIMEOUT(shown(Frm_tributacao, QStringLiteral("Img_propaganda_cancelar")), kLongo);
        foto(Frm_tributacao, QStringLiteral("anuncio"));
        QVERIFY(click(Frm_tributacao, QStringLiteral("Img_propaganda_cancelar")));
        QTRY_VERIFY(!shown(Frm_tributacao, QStringLiteral("Rct_propaganda")));
    }

    void catalogoPaginaDoisEDetalhe()
    {
        // The first catalogue lives on tab 1 of the tab control.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_acougue")));
        QTRY_COMPARE(Frm_tributacao->tabControl()->currentIndex(), 1);
        TCatalogPage *pagina = catalogo(1);
        QVERIFY(pagina);
        auto *edit = find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_aco_buscar"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        digitar(QStringLiteral("bovin"));
        tecla(Qt::Key_Return);
        TCatalogModel *modelo = pagina->model();
        TCatalogListView *lista = pagina->listView();
        // A first page holds 20 items; the request line carries page 1 and the search in upper
        // case.
        QTRY_COMPARE_WITH_TIMEOUT(modelo->count(), 20, kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(QStringLiteral("/1/A/BOVIN 200")), kLongo);
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Lyt_inicialAco_ajuda")));
        // Photos arrive from the image store one after the other.
        QTRY_VERIFY_WITH_TIMEOUT(modelo->data(modelo->index(0), TCatalogModel::FotoStateRole).toInt()
                == int(TCatalogItem::Foto::Foto),
            kLongo);
        foto(Frm_tributacao, QStringLiteral("catalogo"));

        // Scrolling to the end asks for page 2; a short page ends the paging.
        lista->scrollToBottom();
        // The count above 20 shows page 2 was appended, not swapped for page 1.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(QStringLiteral("/2/A/BOVIN 200")), kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(modelo->count() > 20, kLongo);
        // Once the list's tag is -1, a third page must never have been asked for.
        QTRY_COMPARE(lista->tag(), -1);
        QVERIFY(!m_server->logged(QStringLiteral("/3/A/BOVIN")));
        // Every row, from both pages, must contain the search text in any case.
        for (int i = 0; i < modelo->count(); ++i)
            QVERIFY2(modelo->item(i).produto.contains(QStringLiteral("Bovin"), Qt::CaseInsensitive),
                qPrintable(modelo->item(i).produto));

        // Open an item without an advertisement.
        int linha = -1;
        // The first row whose seed product has no poster, so the detail window opens without one;
        // a barcode missing from the seed also gives an empty column 10.
        for (int i = 0; i < modelo->count() && linha < 0; ++i)
            if (seedProduct(modelo->item(i).barras).value(10).isEmpty())
                linha = i;
        QVERIFY(linha >= 0);
        const TCatalogItem item = modelo->item(linha);
        // Scrolled first, so the row is on screen and the click lands on its Ok object.
        lista->scrollTo(modelo->index(linha));
        QTest::mouseClick(
            lista->viewport(), Qt::LeftButton, {}, lista->objectCentre(linha, int(TCatalogObject::Ok)));
        QTRY_VERIFY_WITH_TIMEOUT(Frm_produtos && Frm_produtos->isVisible(), kLongo);
        QCOMPARE(text(Frm_produtos, QStringLiteral("Lbl_produto")), item.produto);
        QCOMPARE(text(Frm_produtos, QStringLiteral("Lbl_barras")), item.barras);
        // A lookup from the catalogue prefixes "A" to the barcode in the request path.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->logged(produtoPath(QStringLiteral("S000000"), QStringLiteral("A") + item.barras)),
            kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(!text(Frm_produtos, QStringLiteral("Lbl_aliq_icms")).isEmpty(), kLongo);
        QVERIFY(shown(Frm_produtos, QStringLiteral("Lyt_central")));
        QCOMPARE(text(Frm_produtos, QStringLiteral("Lbl_ncm")), seedProduct(item.barras).at(3));
        foto(Frm_produtos, QStringLiteral("detalhe"));

        // Its own invoice type: outgoing return of a purchase, asked the regime only.
        QVERIFY(click(Frm_produtos, QStringLiteral("Rct_nota")));
        // The detail window's invoice panel is its tab 1, not 5 as in the consultation window.
        QTRY_COMPARE(Frm_produtos->tabControl()->currentIndex(), 1);
        QVERIFY(click(Frm_produtos, QStringLiteral("Rct_tipo_nota")));
        // Devolução de Compra is followed by the regime alone, leading to code S210201.
        for (const char *opcao : { "Saída", "Devolução de Compra (Revendedor)", "Simples Nacional" }) {
            QTRY_VERIFY2(optionShown(Frm_produtos, QString::fromUtf8(opcao)), opcao);
            QVERIFY(pickOption(Frm_produtos, QString::fromUtf8(opcao)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->logged(produtoPath(QStringLiteral("S210201"), QStringLiteral("A") + item.barras)),
            kLongo);
        QTRY_COMPARE(text(Frm_produtos, QStringLiteral("Lbl_tit_produto_nota2")),
            QStringLiteral("Devolução de Compra"));
        QCOMPARE(Frm_produtos->invoiceCode(), QStringLiteral("S210201"));
        // The consultation window keeps its own choice.
        QCOMPARE(Frm_tributacao->invoiceCode(), QStringLiteral("S000000"));
        foto(Frm_produtos, QStringLiteral("detalhe_nota"));

        QVERIFY(click(Frm_produtos, QStringLiteral("Sbt_pro_voltar2")));
        QTRY_COMPARE(Frm_produtos->tabControl()->currentIndex(), 0);
        QVERIFY(click(Frm_produtos, QStringLiteral("Sbt_pro_voltar1")));
        // After the second back press the window closes and the global pointer becomes null.
        QTRY_VERIFY(Frm_produtos == nullptr);

        // From the keyboard: move down the list and press Enter to open an item.
        Frm_tributacao->activateWindow();
        QTRY_VERIFY(Frm_tributacao->isActiveWindow());
        lista->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), lista);
        tecla(Qt::Key_Home);
        tecla(Qt::Key_Down);
        // Home then Down make the current row the second one.
        const int atual = lista->currentIndex().row();
        QVERIFY(atual >= 0);
        // When this row's product carries a poster, each of its seconds lasts 1 ms so the close
        // button comes at once.
        if (!seedProduct(modelo->item(atual).barras).value(10).isEmpty())
            TPropaganda::setMsPorSegundo(1); // its advertisement closes almost at once
        tecla(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Frm_produtos && Frm_produtos->isVisible(), kLongo);
        QCOMPARE(text(Frm_produtos, QStringLiteral("Lbl_produto")), modelo->item(atual).produto);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->logged(produtoPath(QStringLiteral("S000000"),
                                     QStringLiteral("A") + modelo->item(atual).barras)),
            kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(!text(Frm_produtos, QStringLiteral("Lbl_aliq_icms")).isEmpty(), kLongo);
        fecharAnuncioSeHouver(Frm_produtos);
        // Brings poster seconds back to 20 ms for the steps after this one.
        TPropaganda::setMsPorSegundo(20);
        QVERIFY(click(Frm_produtos, QStringLiteral("Sbt_pro_voltar1")));
        QTRY_VERIFY(Frm_produtos == nullptr);
    }

    void opcaoDeFotosNoMais()
    {
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_mais")));
        // The Mais panel is tab 4.
        QTRY_COMPARE(Frm_tributacao->tabControl()->currentIndex(), 4);
        foto(Frm_tributacao, QStringLiteral("mais"));
        QVERIFY(click(Frm_tributacao, QStringLiteral("Img_tab5_reforma")));
        QTRY_VERIFY(shown(Frm_tributacao, QStringLiteral("Rct_folha_reforma")));
        foto(Frm_tributacao, QStringLiteral("reforma_mais"));
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lbl_folha_reforma_fechar")));
        QTRY_VERIFY(!shown(Frm_tributacao, QStringLiteral("Rct_folha_reforma")));
        // Img_tab5_pro_sim switches photos off: the label turns to the negative and the setting to
        // NAO; the other icon reverses both.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Img_tab5_pro_sim")));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tab5_foto1")),
            QStringLiteral("Não Mostrar Foto dos Produtos"));
        QCOMPARE(settings().value(QStringLiteral("FOTO PRODUTO")), QStringLiteral("NAO"));
        QVERIFY(click(Frm_tributacao, QStringLiteral("Img_tab5_pro_nao")));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_tab5_foto1")),
            QStringLiteral("Mostrar Foto dos Produtos"));
        QCOMPARE(settings().value(QStringLiteral("FOTO PRODUTO")), QStringLiteral("SIM"));
        // Returns to the product tab, where later slots expect to start.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_produto")));
    }

    // The batch lookup from "Mais": the server's sample list pasted and looked up.
    void consultaEmLote()
    {
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_mais")));
        QTRY_COMPARE(Frm_tributacao->tabControl()->currentIndex(), 4);
        QVERIFY(click(Frm_tributacao, QStringLiteral("Img_tab5_lote")));
        QWidget *lote = nullptr;
        // The batch window is found among the visible top-level windows by class name; when
        // several match, the last one wins.
        QTRY_VERIFY([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits("TFrm_lote"))
                    lote = w;
            return lote != nullptr;
        }());
        QFile lista(QStringLiteral(ZN4_SEED_DIR "/exemplo-lote.csv"));
        QVERIFY(lista.open(QIODevice::ReadOnly));
        // The whole sample file goes in as pasted text, unparsed.
        find<QPlainTextEdit>(lote, QStringLiteral("Mmo_lote_colar"))
            ->setPlainText(QString::fromUtf8(lista.readAll()));
        auto *consultar = find<QPushButton>(lote, QStringLiteral("Sbt_lote_consultar"));
        // The button is enabled only after the pasted list has been taken in, so the wait comes
        // before the click.
        QTRY_VERIFY_WITH_TIMEOUT(consultar->isEnabled(), kLongo);
        // Product lookups counted before the click, to prove the batch made requests of its own.
        const int antes = m_server->count(QStringLiteral("GET /api/trib/v1/produto/"));
        QVERIFY(click(lote, QStringLiteral("Sbt_lote_consultar")));
        auto *exportar = find<QPushButton>(lote, QStringLiteral("Sbt_lote_exportar"));
        // The run is over when export is enabled and pause is not.
        QTRY_VERIFY_WITH_TIMEOUT(
            exportar->isEnabled() && !find<QPushButton>(lote, QStringLiteral("Sbt_lote_pausar"))->isEnabled(),
            kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->count(QStringLiteral("GET /api/trib/v1/produto/")) > antes, kLongo);
        foto(lote, QStringLiteral("consulta_lote"));
        // Closing the batch window does not end the program, since main turned off quitting on the
        // last window.
        lote->close();
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_produto")));
    }

    void atualizaPerfil()
    {
        // After sign-in the settings button opens the same form in update mode.
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab2_configuracoes")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_titulo")), QStringLiteral("Configurações"));
        QCOMPARE(find<QPushButton>(Frm_inicio, QStringLiteral("Sbt_tab3_gravar"))->text(),
            QStringLiteral("ATUALIZAR"));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_email")), kEmail);
        // The e-mail stays shown but cannot be edited: its icon is hidden.
        QVERIFY(!shown(Frm_inicio, QStringLiteral("Img_tab3_email")));
        QVERIFY(shown(Frm_inicio, QStringLiteral("Lyt_tab3_linha_senha")));
        // Masked as one '*' per character of the mailed password.
        QCOMPARE(
            text(Frm_inicio, QStringLiteral("Lbl_tab3_senha")), QString(m_senha.size(), QLatin1Char('*')));
        QVERIFY(shown(Frm_inicio, QStringLiteral("Lbl_tab3_desconectar")));
        foto(Frm_inicio, QStringLiteral("configuracoes"));

        QVERIFY(editField(
            Frm_inicio, QStringLiteral("Img_tab3_empresa"), QStringLiteral("padaria do josé e filhos")));
        // POSTs counted before, since the registration's one is already logged.
        const int posts = m_server->count(QStringLiteral("POST /api/trib/usuario 200"));
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab3_gravar")));
        QTRY_VERIFY2(dialogShows(Frm_inicio, QStringLiteral("Confirmação"),
                         QStringLiteral("Deseja atualizar as configurações feitas?")),
            qPrintable(dialogText(Frm_inicio)));
        QVERIFY(pressDialog(Frm_inicio, 1));
        QTRY_VERIFY2_WITH_TIMEOUT(dialogShows(Frm_inicio, QStringLiteral("Sucesso"),
                                      QStringLiteral("Configurações salvas com sucesso.")),
            qPrintable(dialogText(Frm_inicio)), kLongo);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_server->count(QStringLiteral("POST /api/trib/usuario 200")), posts + 1, kLongo);
        // The refresh after the save must bring the new name back from the server, not only the
        // typed one.
        QVERIFY(pressDialog(Frm_inicio, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
        // What the refresh brought back from the server is the new name.
        QCOMPARE(
            text(Frm_inicio, QStringLiteral("Lbl_tab3_empresa")), QStringLiteral("PADARIA DO JOSÉ E FILHOS"));
        // The mask stays the same length after the update, so the password was not changed by it.
        QCOMPARE(
            text(Frm_inicio, QStringLiteral("Lbl_tab3_senha")), QString(m_senha.size(), QLatin1Char('*')));
    }

    void desconecta()
    {
        QVERIFY(click(Frm_inicio, QStringLiteral("Lbl_tab3_desconectar")));
        QTRY_VERIFY(dialogShows(
            Frm_inicio, QStringLiteral("Confirmação"), QStringLiteral("Deseja desconectar o usuário?")));
        QVERIFY(pressDialog(Frm_inicio, 1));
        // Disconnecting returns to the login tab with both fields empty.
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Edt_tab2_usuario")), QString());
        QCOMPARE(text(Frm_inicio, QStringLiteral("Edt_tab2_senha")), QString());
        QVERIFY(shown(Frm_inicio, QStringLiteral("Img_tab2_conectado_nao")));
        QVERIFY(QFile::exists(settingsPath()));
        // The file stays, but with no fields left in it.
        QCOMPARE(settings(), (QMap<QString, QString>()));
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
    }

    // A wrong password: the dialog, then the password panel; the server mails the password.
    void senhaErrada()
    {
        // Mails counted first: a wrong password must make the server send exactly one more.
        const qsizetype antes = mailsTo(m_server->outbox(), kEmail).size();
        entrar(kEmail, QStringLiteral("errada123"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_inicio, QStringLiteral("Erro"), QStringLiteral("ERRO(404) Senha Inválida.")),
            qPrintable(dialogText(Frm_inicio)), kLongo);
        QVERIFY(pressDialog(Frm_inicio));
        QTRY_VERIFY(shown(Frm_inicio, QStringLiteral("Rct_senha")));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Rct_senha_titulo")), QStringLiteral("Novo e-mail enviado"));
        foto(Frm_inicio, QStringLiteral("aviso_senha"));
        QTRY_COMPARE_WITH_TIMEOUT(mailsTo(m_server->outbox(), kEmail).size(), antes + 1, kLongo);
        // The new mail carries the same password, not a fresh one.
        QCOMPARE(passwordIn(mailsTo(m_server->outbox(), kEmail).constLast()), m_senha);
        QVERIFY(click(Frm_inicio, QStringLiteral("Img_senha_cancelar")));
        QTRY_VERIFY(!shown(Frm_inicio, QStringLiteral("Rct_senha")));
        // The field is read as empty, with no stored password expected after a failed sign-in.
        QCOMPARE(settings().value(QStringLiteral("USUARIO SENHA")), QString());
    }

    // An e-mail without an account: the dialog, the e-mail panel, and its button leads to
    // the form in create mode.
    void emailDesconhecido()
    {
        entrar(QStringLiteral("ninguem@exemplo.com.br"), QStringLiteral("qualquer1"));
        QTRY_VERIFY2_WITH_TIMEOUT(dialogShows(Frm_inicio, QStringLiteral("Erro"),
                                      QStringLiteral("ERRO(404) E-mail não cadastrado.")),
            qPrintable(dialogText(Frm_inicio)), kLongo);
        QVERIFY(pressDialog(Frm_inicio));
        QTRY_VERIFY(shown(Frm_inicio, QStringLiteral("Rct_email")));
        QCOMPARE(
            text(Frm_inicio, QStringLiteral("Rct_email_titulo")), QStringLiteral("E-mail não cadastrado"));
        foto(Frm_inicio, QStringLiteral("aviso_email"));
        // The panel's button leads to the form in create mode, as the link on the login tab does.
        QVERIFY(click(Frm_inicio, QStringLiteral("Rct_email_cadastrar")));
        QTRY_VERIFY(!shown(Frm_inicio, QStringLiteral("Rct_email")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QCOMPARE(text(Frm_inicio, QStringLiteral("Lbl_tab3_titulo")), QStringLiteral("Criar Conta"));
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab3_voltar")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        // Waits until the start screen has settled before the next slot signs in.
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
    }

    // The server goes away while the program is in use: every screen says so, and all
    // works again once it is back.
    void servidorParadoEDeVolta()
    {
        if (Frm_tributacao)
            Frm_tributacao->close(); // the next login opens a fresh one
        QTRY_VERIFY(Frm_tributacao == nullptr);
        // Stay connected, so the next start fills the password in.
        QVERIFY(click(Frm_inicio, QStringLiteral("Img_tab2_conectado_nao")));
        QVERIFY(shown(Frm_inicio, QStringLiteral("Img_tab2_conectado_sim")));
        entrar(kDemo, kDemoSenha);
        QTRY_VERIFY_WITH_TIMEOUT(Frm_tributacao && Frm_tributacao->isVisible(), kLongo);
        // With the option on, both the flag and the password are saved.
        QCOMPARE(settings().value(QStringLiteral("USUARIO CONECTADO")), QStringLiteral("SIM"));
        QCOMPARE(settings().value(QStringLiteral("USUARIO SENHA")), kDemoSenha);

        // A catalogue list to open an item from once the server is gone.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_padaria")));
        TCatalogPage *padaria = catalogo(3);
        auto *editPad = find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_pad_buscar"));
        // Text set and Enter sent to the field directly; focus is not needed here.
        editPad->setText(QStringLiteral("pão"));
        QTest::keyClick(editPad, Qt::Key_Return);
        // At least one item listed, to be opened once the server is gone.
        QTRY_VERIFY_WITH_TIMEOUT(padaria->model()->count() > 0, kLongo);
        QTRY_VERIFY(padaria->listView()->tagString().isEmpty());

        // From here on every request gets no answer.
        m_server->stop();

        // Detail window of an item listed before.
        TCatalogListView *lista = padaria->listView();
        // Opens the first listed item; its lookup fails and the details stay hidden.
        QTest::mouseClick(
            lista->viewport(), Qt::LeftButton, {}, lista->objectCentre(0, int(TCatalogObject::Ok)));
        QTRY_VERIFY_WITH_TIMEOUT(Frm_produtos && Frm_produtos->isVisible(), kLongo);
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_produtos, QStringLiteral("Erro Consulta Produtos"), kServidor),
            qPrintable(dialogText(Frm_produtos)), kLongo);
        QVERIFY(!shown(Frm_produtos, QStringLiteral("Lyt_central")));
        QVERIFY(pressDialog(Frm_produtos));
        QVERIFY(click(Frm_produtos, QStringLiteral("Sbt_pro_voltar1")));
        QTRY_VERIFY(Frm_produtos == nullptr);

        // Catalogue search.
        editPad->setText(QStringLiteral("bolo"));
        QTest::keyClick(editPad, Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_tributacao, QStringLiteral("Erro Consulta Produtos"), kServidor),
            qPrintable(dialogText(Frm_tributacao)), kLongo);
        // The failed search leaves the empty-catalogue picture and no loading screen.
        QVERIFY(shown(Frm_tributacao, QStringLiteral("Img_SemPadaria")));
        QVERIFY(!TLoading::isShown());
        QVERIFY(pressDialog(Frm_tributacao));
        QTRY_VERIFY(!dialogOf(Frm_tributacao)->isShown());

        // Barcode lookup.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_produto")));
        auto *busca = find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_pro_buscar"));
        busca->setText(kSuco);
        QTest::keyClick(busca, Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_tributacao, QStringLiteral("Erro Consulta Produtos"), kServidor),
            qPrintable(dialogText(Frm_tributacao)), kLongo);
        // The failed scan shows the no-product picture, hides the previous product's details and
        // clears the consulting state.
        QVERIFY(shown(Frm_tributacao, QStringLiteral("Img_SemProduto")));
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Lyt_central")));
        QVERIFY(!Frm_tributacao->consultando());
        foto(Frm_tributacao, QStringLiteral("erro_servidor"));
        QVERIFY(pressDialog(Frm_tributacao));
        QTRY_VERIFY(!dialogOf(Frm_tributacao)->isShown());

        // Account refresh and save.
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab2_configuracoes")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
        // The profile's refresh failure is shown in the error label, not in a dialog.
        QVERIFY2(text(Frm_inicio, QStringLiteral("Lbl_tab3_erro")).contains(kServidor),
            qPrintable(text(Frm_inicio, QStringLiteral("Lbl_tab3_erro"))));
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab3_gravar")));
        QTRY_VERIFY(dialogShows(Frm_inicio, QStringLiteral("Confirmação")));
        QVERIFY(pressDialog(Frm_inicio, 1));
        // The failed refresh leaves the e-mail row empty, so the save stops there and
        // nothing is sent.
        QTRY_VERIFY2(dialogShows(Frm_inicio, QStringLiteral("Erro"),
                         QStringLiteral("Campo \"E-mail\" não foi preenchido.")),
            qPrintable(dialogText(Frm_inicio)));
        QVERIFY(pressDialog(Frm_inicio));
        QVERIFY(click(Frm_inicio, QStringLiteral("Sbt_tab3_voltar")));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);

        // Login.
        entrar(kDemo, kDemoSenha);
        // Failed sign-in: a dialog and no lingering loading screen.
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_inicio, QStringLiteral("Erro no Acesso ao Sistema"), kServidor),
            qPrintable(dialogText(Frm_inicio)), kLongo);
        QVERIFY(!TLoading::isShown());
        QVERIFY(pressDialog(Frm_inicio));
        // The start screen's dialog, reached through its fancy member, must close.
        QTRY_VERIFY(!Frm_inicio->fancy->isShown());

        // The server is back, on the same address.
        QVERIFY2(m_server->start(), qPrintable(m_server->log()));
        // The consultation window opened before the server stopped is still open, and a new scan
        // must work at once.
        QVERIFY(click(Frm_tributacao, QStringLiteral("Lyt_menu_produto")));
        busca->setText(kSuco);
        QTest::keyClick(busca, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(Frm_tributacao, QStringLiteral("Lyt_central")), kLongo);
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_produto")), seedProduct(kSuco).at(1));
        QVERIFY(!shown(Frm_tributacao, QStringLiteral("Img_SemProduto")));
        QVERIFY(!dialogOf(Frm_tributacao)->isShown());

        // Successful sign-ins counted first; one more proves this one reached the restarted
        // server.
        const int entradas = m_server->count(QStringLiteral("/api/trib/login/demo@zn4.com.br/***/402 200"));
        entrar(kDemo, kDemoSenha);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_server->count(QStringLiteral("/api/trib/login/demo@zn4.com.br/***/402 200")), entradas + 1,
            kLongo);
        QTRY_VERIFY(!Frm_inicio->ocupado());
        // No dialog may follow the sign-in; on failure its text is printed.
        QVERIFY2(!Frm_inicio->fancy->isShown(), qPrintable(dialogText(Frm_inicio)));
    }

    // The next start of the program, with a server that has a newer version: the update
    // notice, and the remembered e-mail and password.
    void proximoInicioComVersaoNova()
    {
        // Ends the program, then brings it back over the same documents folder, so the remembered
        // settings are read as on a new start.
        m_program.destroy();
        // The server now announces version 1.11, newer than the 1.10 checked in primeiroInicio.
        QVERIFY2(m_server->start({ QStringLiteral("--version-answer"), QStringLiteral("1.11") }),
            qPrintable(m_server->log()));
        m_program.create(m_docs, m_server->port(), m_internet->baseUrl());
        Frm_inicio->show();
        QTRY_VERIFY_WITH_TIMEOUT(shown(Frm_inicio, QStringLiteral("Rct_atualizacao")), kLongo);
        QCOMPARE(text(Frm_inicio, QStringLiteral("Rct_atualizacao_titulo")),
            QStringLiteral("Nova versão disponível"));
        QTRY_COMPARE_WITH_TIMEOUT(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha), kLongo);
        // E-mail and password come from the settings file, saved with the connected option in
        // servidorParadoEDeVolta.
        QCOMPARE(text(Frm_inicio, QStringLiteral("Edt_tab2_usuario")), kDemo);
        QCOMPARE(text(Frm_inicio, QStringLiteral("Edt_tab2_senha")), kDemoSenha);
        QVERIFY(shown(Frm_inicio, QStringLiteral("Img_tab2_conectado_sim")));
        foto(Frm_inicio, QStringLiteral("atualizacao"));
        // Dismissing the notice must leave the login tab usable.
        QVERIFY(click(Frm_inicio, QStringLiteral("Img_cancelar")));
        QTRY_VERIFY(!shown(Frm_inicio, QStringLiteral("Rct_atualizacao")));
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
    }
};

int main(int argc, char **argv)
{
    // A QApplication, since the program under test shows widgets in this same process.
    QApplication app(argc, argv);
    // Closing the program's windows must not end the event loop while later slots still run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Brazilian Portuguese as the default locale, as the texts and the decimal comma checked in
    // the slots expect, whatever the machine's own locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TstE2eJornada t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_e2e_jornada.moc"

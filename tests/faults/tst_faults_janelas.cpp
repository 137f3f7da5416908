// Windows closed while their work runs, a sign-in repeated at once, buttons pressed again
// and again, and an image store that sends huge pictures, bytes that are no picture, or
// takes its time while the user keeps working. Nothing may crash (this suite also runs
// under AddressSanitizer), no late completion may reach a released window, one request
// runs at a time per button, and pictures never cost the window its responsiveness.

#include "ApiPaths.h"
#include "Avisos.h"
#include "FaultKit.h"
#include "Imagens.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "common/TFoto.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every reply init scripts is held back by this much, except the catalogue photos at a third of it
// (100 ms). The first request is therefore still unanswered when a test closes a window or presses
// a button again.
const int kAtraso = 300; // a slow server, in ms

// `n` products whose answers name `anuncio` as their advertisement (none when empty).
QByteArray produtos(int n, const QString &anuncio = {})
{
    // Adds two fields to each product. produtos(1, "promo") gives propaganda_img "promo" and
    // propaganda_tempo 2; produtos(3) gives an empty propaganda_img and 0. A tempo of 2 at init's
    // 150 ms per second is what fechadaNoMeio's 2 * 150 + 100 ms wait outlasts.
    return produtosJson(n,
        { { QStringLiteral("propaganda_img"), anuncio },
            { QStringLiteral("propaganda_tempo"), anuncio.isEmpty() ? 0 : 2 } });
}

} // namespace

// Each test function runs between init, which rescripts every endpoint and switches photos off,
// and cleanup, which deletes whatever windows remain and waits for all work to end.
class TstFaultsJanelas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fechadaNoMeio_data();
    void fechadaNoMeio();
    void entrarDeNovoJa();
    void cliquesRepetidos_data();
    void cliquesRepetidos();
    void fotoRuim_data();
    void fotoRuim();
    void lojaLenta();

private:
    void buscaProduto(TFrm_tributacao *w, const QString &barras = kBarras);
    void buscaCatalogo(TFrm_tributacao *w);
    void fotosLigadas(TFrm_tributacao *w);

    // A member, not a local, so the documents folder handed to preparaPrograma lasts for every
    // test function and for cleanupTestCase.
    QTemporaryDir m_docs;
    std::unique_ptr<ScriptedServer> m_server;
    // Set only by abreInicio in entrarDeNovoJa and cliquesRepetidos; cleanup deletes it once it is
    // no longer busy.
    TFrm_inicio *m_inicio = nullptr;
};

void TstFaultsJanelas::initTestCase()
{
    QVERIFY(m_docs.isValid());
    preparaPrograma(m_docs.path());
    m_server = std::make_unique<ScriptedServer>();
    pointFdmAt(FDM, *m_server);
}

void TstFaultsJanelas::cleanupTestCase()
{
    // All work still waiting on the server must end before the server is destroyed, and FDM, which
    // points at it, goes last.
    QVERIFY(esperaTudo());
    m_server.reset();
    delete FDM;
}

void TstFaultsJanelas::init()
{
    falhaEmAviso();
    // Tests overwrite replies (undelayed lookups, bad pictures, slow photos), so every endpoint is
    // scripted again here before each test.
    m_server->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro", "text/plain"));
    m_server->setReply(QStringLiteral("GET"), kVersao, resposta(200, "1.10", "text/plain"));
    m_server->setReply(
        QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO", "text/plain", kAtraso));
    m_server->setReply(QStringLiteral("POST"), kUsuario, resposta(200, "OK", "text/plain", kAtraso));
    m_server->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtos(1), kTipoJson, kAtraso));
    m_server->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, produtos(20), kTipoJson, kAtraso));
    m_server->setReply(
        QStringLiteral("GET"), kFotosProduto, resposta(200, pngDe(Qt::red), "image/png", kAtraso));
    m_server->setReply(
        QStringLiteral("GET"), kFotosCatalogo, resposta(200, pngDe(Qt::green), "image/png", kAtraso / 3));
    m_server->setReply(
        QStringLiteral("GET"), kAnuncios, resposta(200, pngDe(Qt::blue), "image/png", kAtraso));
    // Request counts start at zero in each test, which the QTRY_COMPAREs against 1 rely on.
    m_server->clearRequests();
    // Photos start off with no photo folders; fotosLigadas is the only place that turns them on.
    FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));
    FDM->setDirFoto1(QString());
    FDM->setDirFoto2(QString());
    TPropaganda::setMsPorSegundo(150);
}

void TstFaultsJanelas::cleanup()
{
    // Deleting a null pointer does nothing, so windows a test already closed are skipped.
    delete Frm_produtos;
    delete Frm_tributacao;
    // Deleting the start screen while it is busy would leave its work without an owner, so this
    // waits up to 10 s.
    if (m_inicio) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_inicio->ocupado(), 10000);
        delete m_inicio;
        m_inicio = nullptr;
    }
    QVERIFY(esperaTudo());
    TLoading::Hide();
    // Only the deletes touch these globals, so the destroyed windows must have reset them
    // themselves.
    QCOMPARE(Frm_produtos, nullptr);
    QCOMPARE(Frm_tributacao, nullptr);
}

void TstFaultsJanelas::buscaProduto(TFrm_tributacao *w, const QString &barras)
{
    // Page 0 holds the barcode search (see the mapping in cliquesRepetidos).
    w->tabControl()->setCurrentIndex(0, false);
    w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(barras);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
}

void TstFaultsJanelas::buscaCatalogo(TFrm_tributacao *w)
{
    w->tabControl()->setCurrentIndex(1, false);
    // Page 1 is the one holding Edt_aco_buscar and Sbt_aco_buscar.
    TCatalogPage *p = acougue(w);
    p->findChild<QLineEdit *>(QStringLiteral("Edt_aco_buscar"))->setText(QStringLiteral("carne"));
    QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("Sbt_aco_buscar")), Qt::LeftButton);
}

// The product photos use a relative folder and the catalogue photos use the server's catalogue
// photo path.
void TstFaultsJanelas::fotosLigadas(TFrm_tributacao *w)
{
    FDM->setDirFoto1(QStringLiteral("JPG/"));
    FDM->setDirFoto2(m_server->baseUrl() + kFotosCatalogo);
    auto *sim = w->findChild<QWidget *>(QStringLiteral("Img_tab5_pro_sim"));
    // A hidden ticked image means photos are off, and a click sent as from the unticked one turns
    // them on. Calling this when photos are already on changes nothing.
    if (sim->isHidden())
        w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao")));
    QVERIFY(w->photosEnabled());
}

// ---- windows closed mid-work ---------------------------------------------------------------

void TstFaultsJanelas::fechadaNoMeio_data()
{
    // Each row names the piece of work that is still running when the window is closed.
    QTest::addColumn<QString>("momento");
    QTest::newRow("consultation: lookup") << QStringLiteral("consulta");
    QTest::newRow("consultation: catalogue page") << QStringLiteral("catalogo");
    QTest::newRow("consultation: catalogue photo walk") << QStringLiteral("fotos catalogo");
    QTest::newRow("consultation: product photo") << QStringLiteral("foto produto");
    QTest::newRow("consultation: advertisement wait") << QStringLiteral("espera anuncio");
    QTest::newRow("consultation: advertisement download") << QStringLiteral("baixa anuncio");
    QTest::newRow("detail: lookup") << QStringLiteral("detalhe");
    QTest::newRow("detail: advertisement wait and download") << QStringLiteral("detalhe anuncio");
}

void TstFaultsJanelas::fechadaNoMeio()
{
    QFETCH(QString, momento);
    TFrm_tributacao *w = abreTributacao();
    // A QPointer turns null when the window is freed, which is how the close is observed below.
    QPointer<QWidget> janela = w;

    if (momento == QLatin1String("consulta")) {
        buscaProduto(w);
        // Waiting until the request reaches the server makes the close land inside the 300 ms
        // delay of its reply.
        QTRY_COMPARE(m_server->requestsTo(kProduto).size(), 1);
    } else if (momento == QLatin1String("catalogo")) {
        buscaCatalogo(w);
        QTRY_COMPARE(m_server->requestsTo(kCatalogo).size(), 1);
    } else if (momento == QLatin1String("fotos catalogo")) {
        fotosLigadas(w);
        // The catalogue answers at once so the photo walk starts. With 20 items at 100 ms each,
        // two photo requests mean the walk is well under way.
        m_server->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, produtos(20), kTipoJson));
        buscaCatalogo(w);
        QTRY_VERIFY(m_server->requestsTo(kFotosCatalogo).size() >= 2); // the walk is under way
    } else if (momento == QLatin1String("foto produto")) {
        fotosLigadas(w);
        // The lookup answers at once, so what is pending at the close is the 300 ms photo
        // download.
        m_server->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtos(1), kTipoJson));
        buscaProduto(w);
        QTRY_COMPARE(m_server->requestsTo(kFotosProduto).size(), 1);
    } else if (momento == QLatin1String("espera anuncio") || momento == QLatin1String("baixa anuncio")) {
        // Waiting: the advertisement image comes at once and the close falls while it is on show.
        // Downloading: the image keeps its 300 ms delay, so the close falls inside the download.
        if (momento == QLatin1String("espera anuncio"))
            m_server->setReply(QStringLiteral("GET"), kAnuncios, resposta(200, pngDe(Qt::blue), "image/png"));
        m_server->setReply(
            QStringLiteral("GET"), kProduto, resposta(200, produtos(1, QStringLiteral("promo")), kTipoJson));
        buscaProduto(w);
        QTRY_VERIFY(w->propaganda()->isVisible());
        QTRY_COMPARE(m_server->requestsTo(kAnuncios).size(), 1);
    } else {
        // The detail rows close a product window opened straight from an item, while the
        // consultation window stays open.
        TProdutoItem item;
        item.produto = QStringLiteral("PICANHA");
        item.barras = kBarras;
        item.grupo = QStringLiteral("A");
        if (momento == QLatin1String("detalhe anuncio"))
            m_server->setReply(QStringLiteral("GET"), kProduto,
                resposta(200, produtos(1, QStringLiteral("promo")), kTipoJson));
        // From here janela follows the detail window instead of the consultation window.
        janela = TFrm_produtos::Abre_Item(item);
        QTRY_COMPARE(m_server->requestsTo(kProduto).size(), 1);
        if (momento == QLatin1String("detalhe anuncio")) {
            QTRY_VERIFY(Frm_produtos->propaganda()->isVisible());
            QTRY_COMPARE(m_server->requestsTo(kAnuncios).size(), 1);
        }
    }
    QVERIFY(janela);
    janela->close();
    QTRY_VERIFY(janela.isNull()); // the window frees itself on close
    if (momento.startsWith(QLatin1String("detalhe")))
        QCOMPARE(Frm_produtos, nullptr);
    else
        QCOMPARE(Frm_tributacao, nullptr);
    QVERIFY(!TLoading::isShown());
    // Late completions, photo steps and the advertisement's timer find no window.
    QVERIFY(esperaTudo());
    // Time is what is tested here: the closed window's own timers (the advertisement's
    // seconds of 150 ms) come due after it is gone and must find nothing to touch.
    QTest::qWait(2 * 150 + 100);
    QVERIFY(esperaTudo());
    // In the detail rows only the product window was closed, so w is still the global consultation
    // window; in the others it was freed and the global is null.
    QCOMPARE(Frm_tributacao, momento.startsWith(QLatin1String("detalhe")) ? w : nullptr);
}

// Signs in, starts a slow lookup with an advertisement, and closes the window before it answers,
// three times over. A fourth sign-in must then find a fresh window that no late answer has
// touched.
void TstFaultsJanelas::entrarDeNovoJa()
{
    abreInicio(*m_server, m_inicio);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
    m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario"))
        ->setText(QStringLiteral("ana@loja.com.br"));
    m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_senha"))->setText(QStringLiteral("segredo"));
    auto *acessar = m_inicio->findChild<QPushButton *>(QStringLiteral("Sbt_tab2_acessar"));

    for (int vez = 0; vez < 3; ++vez) {
        QTest::mouseClick(acessar, Qt::LeftButton);
        // The sign-in reply alone takes 300 ms, plus building the window, hence the longer
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(Frm_tributacao && Frm_tributacao->isVisible(), 10000);
        QPointer<TFrm_tributacao> w = Frm_tributacao;
        // Straight to work, then out again and back in while that work still runs.
        m_server->setReply(QStringLiteral("GET"), kProduto,
            resposta(200, produtos(1, QStringLiteral("promo")), kTipoJson, kAtraso));
        buscaProduto(w);
        // Counts are cleared only in init, so they add up across rounds: round 0 expects 1 and
        // round 2 expects 3.
        QTRY_COMPARE(m_server->requestsTo(kProduto).size(), vez + 1);
        w->close();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(Frm_tributacao, nullptr);
    }
    QTest::mouseClick(acessar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Frm_tributacao && Frm_tributacao->isVisible(), 10000);
    QVERIFY(esperaTudo()); // the closed windows' slow lookups have ended and their completions arrived
    // The fresh window is in its start view: no late answer of a closed one reached it.
    QVERIFY(Frm_tributacao->painelProduto()->isHidden());
    QVERIFY(!Frm_tributacao->propaganda()->isVisible());
    QVERIFY(!TLoading::isShown());
}

// ---- one request at a time ----------------------------------------------------------------

void TstFaultsJanelas::cliquesRepetidos_data()
{
    // caminho is the path whose requests are counted to prove each button sent exactly one.
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QString>("caminho");
    QTest::newRow("Buscar (barcode)") << QStringLiteral("Sbt_pro_buscar") << kProduto;
    QTest::newRow("Buscar (butcher)") << QStringLiteral("Sbt_aco_buscar") << kCatalogo;
    QTest::newRow("Buscar (produce)") << QStringLiteral("Sbt_hor_buscar") << kCatalogo;
    QTest::newRow("Buscar (bakery)") << QStringLiteral("Sbt_pad_buscar") << kCatalogo;
    QTest::newRow("ACESSAR") << QStringLiteral("Sbt_tab2_acessar") << kLogin;
    QTest::newRow("CADASTRAR, then Sim") << QStringLiteral("Sbt_tab3_gravar") << kUsuario;
}

void TstFaultsJanelas::cliquesRepetidos()
{
    QFETCH(QString, botao);
    QFETCH(QString, caminho);
    // For "/api/trib/usuario" only POSTs count; for any other path only requests that are not
    // POSTs count. GETs on the same path are therefore never taken for a save.
    auto contar = [&] {
        int n = 0;
        for (const Request &r : m_server->requestsTo(caminho))
            n += (caminho == QLatin1String("/api/trib/usuario")) == (r.method == QLatin1String("POST"));
        return n;
    };

    QWidget *janela = nullptr;
    // The two Sbt_tab buttons live on the start screen; the others live on the consultation
    // window's pages.
    if (botao.startsWith(QLatin1String("Sbt_tab"))) {
        abreInicio(*m_server, m_inicio);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        janela = m_inicio;
        m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario"))
            ->setText(QStringLiteral("ana@loja.com.br"));
        m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_senha"))
            ->setText(QStringLiteral("segredo"));
        if (botao == QLatin1String("Sbt_tab3_gravar")) {
            m_inicio->Lbl_tab2_criarcontaClick();
            QTRY_COMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
            // The save needs these fields filled and the terms accepted before it asks its
            // question.
            for (const char *nome :
                { "Lbl_tab3_email", "Lbl_tab3_usuario", "Lbl_tab3_celular", "Lbl_tab3_empresa",
                    "Lbl_tab3_ramo", "Lbl_tab3_regime", "Lbl_tab3_origem", "Lbl_tab3_cep" })
                m_inicio->findChild<QLabel *>(QString::fromLatin1(nome))->setText(QStringLiteral("X"));
            QTest::mouseClick(m_inicio->findChild<QWidget *>(QStringLiteral("Lbl_aceito")), Qt::LeftButton);
        }
    } else {
        TFrm_tributacao *w = abreTributacao();
        janela = w;
        // Sbt_pro_buscar maps to 0, Sbt_aco_buscar to 1, Sbt_hor_buscar to 2, and anything else
        // (Sbt_pad_buscar) to 3.
        const int pagina = botao == QLatin1String("Sbt_pro_buscar") ? 0
            : botao == QLatin1String("Sbt_aco_buscar")              ? 1
            : botao == QLatin1String("Sbt_hor_buscar")              ? 2
                                                                    : 3;
        w->tabControl()->setCurrentIndex(pagina, false);
        QLineEdit *campo = w->tabControl()->currentPage()->findChild<QLineEdit *>();
        QVERIFY(campo);
        campo->setText(pagina == 0 ? kBarras : QStringLiteral("pão"));
    }
    auto *b = janela->findChild<QPushButton *>(botao);
    QVERIFY(b);
    // Five presses in a row, the save's question answered "Sim" after each.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(b, Qt::LeftButton);
        // Only a dialog titled "Confirmação" gets answered. RectBtn1 is the "Sim" button, and
        // processEvents lets the answer be handled before the next press.
        if (botao == QLatin1String("Sbt_tab3_gravar") && m_inicio->fancy->isShown()
            && m_inicio->fancy->titulo() == QStringLiteral("Confirmação")) {
            QTest::mouseClick(m_inicio->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
    }
    // The first press's reply is held back 300 ms, so the other four presses fall while it is in
    // flight. After everything drains, exactly one request must have been sent.
    QTRY_VERIFY(contar() >= 1);
    QVERIFY(esperaTudo()); // every press has been handled and whatever it started has ended
    QVERIFY(!TLoading::isShown());
    QCOMPARE(contar(), 1);
}

// ---- the image store --------------------------------------------------------------------

void TstFaultsJanelas::fotoRuim_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("tipo");
    QTest::newRow("a picture claiming 30000 x 30000 pixels")
        << hugePng(30000, 30000) << QByteArray("image/png");
    // The bytes are left empty here and built inside fotoRuim.
    QTest::newRow("a real 6000 x 4000 picture") << QByteArray() << QByteArray("image/jpeg");
    QTest::newRow("an HTML page") << QByteArray("<html><body>not here</body></html>")
                                  << QByteArray("image/jpeg");
    QTest::newRow("random bytes") << QByteArray(300000, '\x7f') << QByteArray("image/jpeg");
    QTest::newRow("empty") << QByteArray() << QByteArray("image/png");
}

void TstFaultsJanelas::fotoRuim()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, tipo);
    const bool real = QByteArray(QTest::currentDataTag()).startsWith("a real");
    // The reader warns once for the product's photo and once for each of the three catalogue items
    // produtos(3) returns.
    if (QByteArray(QTest::currentDataTag()).startsWith("a picture claiming")) {
        // The image reader refuses the claimed size, once per picture asked for: the
        // product's photo and the three catalogue items'.
        for (int i = 0; i < 4; ++i)
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("Rejecting image as it exceeds the current allocation limit")));
    }
    if (real) {
        QImage grande(6000, 4000, QImage::Format_RGB32);
        grande.fill(Qt::red);
        bytes = imagemCodificada(grande, "JPG", 80);
    }
    // Both photo endpoints serve the same bytes without delay. The lookups also answer at once, so
    // only the pictures' decoding can stall the UI.
    m_server->setReply(QStringLiteral("GET"), kFotosProduto, resposta(200, bytes, tipo));
    m_server->setReply(QStringLiteral("GET"), kFotosCatalogo, resposta(200, bytes, tipo));
    m_server->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtos(1), kTipoJson));
    m_server->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, produtos(3), kTipoJson));
    TFrm_tributacao *w = abreTributacao();
    fotosLigadas(w);

    // Measures the longest UI-thread gap from the lookup onward.
    Heartbeat pulso;
    buscaProduto(w);
    QTRY_VERIFY(!w->consultando());
    QTRY_COMPARE(m_server->requestsTo(kFotosProduto).size(), 1);
    auto *foto = w->painelProduto()->findChild<TFoto *>(QStringLiteral("Img_produto"));
    QVERIFY(foto);
    buscaCatalogo(w);
    TCatalogPage *p = acougue(w);
    QTRY_COMPARE(p->model()->count(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(kFotosCatalogo).size(), 3, 10000);
    // The third item is the last to be asked for, so once it leaves Pendente every catalogue
    // picture has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(p->model()->item(2).foto != TCatalogItem::Foto::Pendente, 10000);
    w->grab(); // paints with whatever arrived
    // Read after painting and before esperaTudo, so the wait for background work is not counted as
    // a stall.
    const qint64 parada = pulso.longestGapMs();
    QVERIFY(esperaTudo());

    // No picture: the no-photo picture stands in, in the panel and in every list item.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(p->model()->item(i).foto, real ? TCatalogItem::Foto::Foto : TCatalogItem::Foto::SemFoto);
    auto *semFoto = w->findChild<TFoto *>(QStringLiteral("Img_fixa_semfoto"));
    QVERIFY(semFoto);
    if (real) {
        QVERIFY(foto->mostraBitmap());
    } else {
        QVERIFY(!foto->mostraBitmap());
        // The panel's picture must be the very resource of the fixed no-photo image.
        QCOMPARE(foto->recurso(), semFoto->recurso());
    }
    QVERIFY2(parada < kPausaMaximaUiMs, qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(parada)));
    QVERIFY(!w->fancyDialog()->isShown()); // pictures that fail are not reported
}

void TstFaultsJanelas::lojaLenta()
{
    // Every photo takes 1.5 s; meanwhile the user looks another product up and browses.
    m_server->setReply(
        QStringLiteral("GET"), kFotosProduto, resposta(200, pngDe(Qt::red), "image/png", 1500));
    // The lookup answers at once, so the first lookup finishes while its 1.5 s photo is still
    // downloading.
    m_server->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtos(1), kTipoJson));
    TFrm_tributacao *w = abreTributacao();
    fotosLigadas(w);
    Heartbeat pulso;
    buscaProduto(w, kBarras);
    QTRY_COMPARE(m_server->requestsTo(kFotosProduto).size(), 1);
    QTRY_VERIFY(!w->consultando());

    // The next lookup runs at once, not after the photo.
    QElapsedTimer relogio;
    relogio.start();
    m_server->setReply(QStringLiteral("GET"), kProduto,
        resposta(200, produtos(1).replace(kBarras.toUtf8(), "7891000100110"), kTipoJson));
    buscaProduto(w, QStringLiteral("7891000100110"));
    QTRY_VERIFY(!w->consultando());
    QVERIFY2(relogio.elapsed() < 1000 * kLentidao,
        qPrintable(QStringLiteral("second lookup took %1 ms").arg(relogio.elapsed())));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Lbl_barras"))->text(), QStringLiteral("7891000100110"));
    // Leaves the lookup page and comes back while both photos are still pending.
    w->tabControl()->setCurrentIndex(4, false);
    w->tabControl()->setCurrentIndex(0, false);

    // Both photos arrive; the first one's product is no longer shown, so only the second lands.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(kFotosProduto).size(), 2, 5000);
    auto *foto = w->painelProduto()->findChild<TFoto *>(QStringLiteral("Img_produto"));
    QTRY_VERIFY_WITH_TIMEOUT(foto->mostraBitmap(), 5000);
    w->grab();
    QVERIFY2(pulso.longestGapMs() < kPausaMaximaUiMs,
        qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(pulso.longestGapMs())));
    // The first photo arriving late must not bring back the first product.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Lbl_barras"))->text(), QStringLiteral("7891000100110"));
}

// Creates the application and runs the slots in declaration order, each test wrapped by init and
// cleanup.
QTEST_MAIN(TstFaultsJanelas)
#include "tst_faults_janelas.moc"

// Catalogue pages and the product detail window, against a scripted server.

#include "ApiPaths.h"
#include "Avisos.h"
#include "DadosComServidor.h"
#include "Imagens.h"
#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "Tarefas.h"
#include "common/TEscolhaNota.h"
#include "common/TFoto.h"
#include "common/TPainelNota.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TCatalogDelegate.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <functional>

// Registers the page kind with the meta-type system, so the data-driven tests can add it as a
// column and QFETCH can read it back from each row.
Q_DECLARE_METATYPE(TCatalogKind)

namespace {

// Builds "789", then a digit for the group (1 for "A", 2 for "H", 3 for any other letter), then
// the page padded to 3 digits, then the position padded to 6 digits. Example: group "H", page 2,
// position 5 gives "7892002000005". The catalogue handler and the tests both call this, so an
// expected barcode always matches what the server sent.
QString barrasDe(const QString &grupo, int pagina, int i)
{
    // 13 digits, unique per group, page and position.
    const int g = grupo == QLatin1String("A") ? 1 : grupo == QLatin1String("H") ? 2 : 3;
    // The widths pad with zeros but never cut. Pages up to 999 and positions up to 999999 keep the
    // 13 characters.
    return QStringLiteral("789%1%2%3")
        .arg(g)
        .arg(pagina, 3, 10, QLatin1Char('0'))
        .arg(i, 6, 10, QLatin1Char('0'));
}

} // namespace

// Each slot drives a consultation window against the scripted server held in m_dados. initTestCase
// installs the server's handlers once. init resets the script they read, and cleanup closes
// whatever windows a test left open.
class tst_Catalogo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagingAsksForTheNextPageWhenTheFifthLastItemIsWhollyVisible_data();
    void pagingAsksForTheNextPageWhenTheFifthLastItemIsWhollyVisible();
    void shortFirstPageNeverPages();
    void failedFollowUpKeepsItemsAndStopsPagingUntilANewSearch();
    void followUpPagesUseTheSearchTextOfTheirSearch();
    void searchTextIsSentWithAsciiLettersUpperCased_data();
    void searchTextIsSentWithAsciiLettersUpperCased();
    void searchWhileOneRunsIsDropped();
    void emptyAnswerShowsNothingFoundAndRefusedProbeIsAnError();

    void photos_data();
    void photos();
    void newSearchDuringPhotoWalkIsSafe();
    void photosLandInTheirOwnRows_data();
    void photosLandInTheirOwnRows();

    void itemClickOnlyOnTheArrowOpensTheDetail_data();
    void itemClickOnlyOnTheArrowOpensTheDetail();
    void detailStartsAtDefaultCodeAndQueriesIncomingConsumption();
    void detailWithoutRecordsLeavesToolbarAndBackCloses();
    void detailFailuresEndTheLookupAndTellTheUser_data();
    void detailFailuresEndTheLookupAndTellTheUser();
    void detailShowsTheAnswersAdvertisement();
    void detailClosedDuringLookupIgnoresTheAnswer();
    void secondItemWhileDetailOpenIsLookedUp();
    void detailShowsThePhotoAtItsOwnSize_data();
    void detailShowsThePhotoAtItsOwnSize();

private:
    // Returns nullptr when the window is never exposed or no page of that kind is found, so
    // callers follow it with QVERIFY(page).
    TCatalogPage *abre(TCatalogKind kind, bool fotos = false);
    // Types the text, clicks the page's search button and returns only once the list's busy marker
    // is empty again, that is, once the search has finished.
    void busca(TCatalogPage *page, const QString &texto);
    // Counts only requests made since init cleared the server's record, so each test sees just its
    // own catalogue requests.
    QList<Request> pedidosCatalogo() const { return m_dados.servidor.requestsTo(kCatalogo); }
    static void rolaPara(TCatalogListView *list, int valor);
    static bool rolaAte(
        TCatalogListView *list, const std::function<int()> &valor, const std::function<bool()> &feito);
    // Subtracting this height from an item's bottom edge gives the scroll value that puts that
    // edge exactly on the viewport's bottom.
    static int alturaVisivel(TCatalogListView *list) { return list->viewport()->height(); }
    // Clicks one part of a row's drawing (title, photo, NCM, arrow). The list supplies the point,
    // so the test never depends on layout numbers.
    void clicaObjeto(TCatalogListView *list, int row, TCatalogObject o);
    void fechaDialogo(QWidget *host);
    // Takes the mutex because the catalogue handler reads the page sizes on the server's thread.
    void setTamanhos(const QMap<int, int> &t)
    {
        QMutexLocker l(&m_mutex);
        m_tamanhos = t;
    }

    // Owns the document and settings stores and the scripted server for the whole class. Requests,
    // probe status and photo base are reset per test in init.
    DadosComServidor m_dados { QStringLiteral("loja@exemplo.com.br") };
    // A guarded pointer, so cleanup can wait for the window to delete itself after close().
    QPointer<TFrm_tributacao> m_janela;

    // Script of the server (read on its thread).
    mutable QMutex m_mutex;
    QMap<int, int> m_tamanhos; // page -> products; -1 an error answer
    // Reply delays in milliseconds, each applied to its own endpoint. They keep a request in
    // flight long enough for a test to act during it.
    int m_atrasoCatalogo = 0;
    int m_atrasoFoto = 0;
    int m_atrasoProduto = 0;
    // When set, product lookups answer "Sem Registro" unless an error text is also scripted; the
    // error text is checked first.
    bool m_produtoSemRegistro = false;
    QByteArray m_produtoErro; // body of an error answer to product lookups
    QString m_propaganda; // advertisement named by product answers
    QSet<QString> m_fotosAusentes; // barcodes without a photo in the store
    // The default photo, 120×90 of one colour. Its red channel (0xE0) is what the detail test
    // reads back from the panel.
    QByteArray m_png;
    QMap<QString, QByteArray> m_fotosProprias; // barcode -> a photo of its own
};

void tst_Catalogo::initTestCase()
{
    // The temporary document directory must exist before any window saves settings into it.
    QVERIFY(m_dados.documentos.isValid());
    // Disables animations, so state changes such as panels hiding or dialogs closing are already
    // final when the checks read them.
    TAnimations::setEnabled(false);
    // Sets the default locale for every test, whatever the machine's own locale is.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_png = pngDe(QColor(0xE0, 0x60, 0x30), QSize(120, 90));

    // Page number and group come from the path. A page missing from the script counts as 0.
    // Negative sizes answer an error text, 0 answers "Sem Registro", and any other size answers a
    // JSON array of that many items.
    m_dados.servidor.on(QStringLiteral("GET"), kCatalogo, [this](const Request &r) {
        const QStringList seg = r.segmentsAfter(kCatalogo); // e-mail, device, page, group, search
        const int pagina = seg.value(2).toInt();
        const QString grupo = seg.value(3);
        // The lock is held until the reply is built, so the sizes and delay read belong to one
        // consistent script.
        QMutexLocker l(&m_mutex);
        Reply rep;
        rep.delayMs = m_atrasoCatalogo;
        const int n = m_tamanhos.value(pagina, 0);
        // The error travels in the body text. The failing-page test expects this exact text as the
        // dialog's message.
        if (n < 0) {
            rep.body = "ERRO(500) Falha ao consultar o catálogo.";
            return rep;
        }
        if (n == 0) {
            rep.body = "Sem Registro";
            return rep;
        }
        QJsonArray arr;
        for (int i = 0; i < n; ++i) {
            QJsonObject o;
            o.insert(QStringLiteral("nota"), QStringLiteral("S000000"));
            o.insert(QStringLiteral("produto"),
                QStringLiteral("%1 ITEM %2-%3").arg(seg.value(4)).arg(pagina).arg(i));
            o.insert(QStringLiteral("barras"), barrasDe(grupo, pagina, i));
            o.insert(QStringLiteral("ncm"), QStringLiteral("0207%1").arg(i, 4, 10, QLatin1Char('0')));
            o.insert(QStringLiteral("cest"), QStringLiteral("17%1").arg(i, 5, 10, QLatin1Char('0')));
            // Cycles T7 to T18 by position. Position 2 gives "T9", which the detail test checks.
            o.insert(QStringLiteral("icms"), QStringLiteral("T%1").arg(7 + i % 12));
            arr.append(o);
        }
        rep.body = QJsonDocument(arr).toJson(QJsonDocument::Compact);
        rep.contentType = "application/json; charset=utf-8";
        return rep;
    });

    m_dados.servidor.on(QStringLiteral("GET"), kFotosCatalogo, [this](const Request &r) {
        QMutexLocker l(&m_mutex);
        Reply rep;
        rep.delayMs = m_atrasoFoto;
        // The last path segment is the file name. chopped(4) drops its four-character extension to
        // get the barcode, which then looks up a missing photo, a photo of its own or the default.
        const QString nome = r.segments.value(r.segments.size() - 1);
        if (m_fotosAusentes.contains(nome.chopped(4))) {
            // A 404 marks a barcode with no photo, so its row resolves to no photo instead of
            // staying pending.
            rep.status = 404;
            rep.body = "not found";
            return rep;
        }
        rep.body = m_fotosProprias.value(nome.chopped(4), m_png);
        rep.contentType = "image/png";
        return rep;
    });

    m_dados.servidor.on(QStringLiteral("GET"), kProduto, [this](const Request &r) {
        // Segment 2 is echoed as "NOTA <code>", so tests can read which invoice code a lookup
        // carried. Segment 3 is the group letter followed by the barcode.
        const QStringList seg = r.segmentsAfter(kProduto); // e-mail, device, code, search
        QMutexLocker l(&m_mutex);
        Reply rep;
        rep.delayMs = m_atrasoProduto;
        if (!m_produtoErro.isEmpty()) {
            // A copy of its own: the next test's init() clears the shared text while this
            // thread may still be releasing the reply.
            rep.body = QByteArray(m_produtoErro.constData(), m_produtoErro.size());
            return rep;
        }
        if (m_produtoSemRegistro) {
            rep.body = "Sem Registro";
            return rep;
        }
        // mid(1) drops the group letter. Example: "H7892001000001" yields barcode "7892001000001"
        // and product "DETALHE H7892001000001".
        const QString busca = seg.value(3);
        QJsonObject o;
        o.insert(QStringLiteral("nota"), QStringLiteral("NOTA ") + seg.value(2));
        o.insert(QStringLiteral("produto"), QStringLiteral("DETALHE ") + busca);
        o.insert(QStringLiteral("barras"), busca.mid(1));
        o.insert(QStringLiteral("ncm"), QStringLiteral("02071400"));
        o.insert(QStringLiteral("cest"), QStringLiteral("1709800"));
        o.insert(QStringLiteral("icms"), QStringLiteral("T18"));
        o.insert(QStringLiteral("aliq_icms"), 18);
        o.insert(QStringLiteral("cst"), QStringLiteral("000"));
        o.insert(QStringLiteral("reducao"), QStringLiteral("0"));
        o.insert(QStringLiteral("cfop_nota"), QStringLiteral("5102 Venda"));
        o.insert(QStringLiteral("aliq_icms_nota"), QStringLiteral("18"));
        o.insert(QStringLiteral("cst_nota"), QStringLiteral("000"));
        o.insert(QStringLiteral("reducao_nota"), QStringLiteral("0"));
        o.insert(QStringLiteral("aliq_pis"), QStringLiteral("1,65"));
        o.insert(QStringLiteral("aliq_cofins"), QStringLiteral("7,6"));
        o.insert(QStringLiteral("cst_sai"), QStringLiteral("01"));
        o.insert(QStringLiteral("cst_ent"), QStringLiteral("50"));
        o.insert(QStringLiteral("nat_rec"), QString());
        o.insert(QStringLiteral("desc_pis_cof"), QStringLiteral("Tributado"));
        o.insert(QStringLiteral("propaganda_img"), m_propaganda);
        // The display time is 2 when an advertisement is named and 0 when none is. The
        // advertisement test expects the overlay's time to read 2000 from this 2.
        o.insert(QStringLiteral("propaganda_tempo"), m_propaganda.isEmpty() ? 0 : 2);
        rep.body = QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact);
        rep.contentType = "application/json; charset=utf-8";
        return rep;
    });
}

void tst_Catalogo::init()
{
    // A painter misuse or a broken connection is a fault, not noise.
    falhaEmAviso();
    // Every script field goes back to its default under the lock. A test that sets none gets
    // instant replies, photos for all barcodes and no advertisement.
    QMutexLocker l(&m_mutex);
    m_tamanhos.clear();
    m_atrasoCatalogo = m_atrasoFoto = m_atrasoProduto = 0;
    m_produtoSemRegistro = false;
    m_produtoErro.clear();
    m_propaganda.clear();
    m_fotosAusentes.clear();
    m_fotosProprias.clear();
    // The lock is released before the calls on the server object, which use their own state.
    l.unlock();
    // A 200 probe means the connectivity check passes. Tests that need it refused set a status of
    // 400 or more and this resets it.
    m_dados.servidor.setProbeStatus(200);
    m_dados.servidor.clearRequests();
    // Without a photo base no photo is fetched, so only tests that set one see photo requests.
    m_dados.fdm.setDirFoto2(QString());
    // Restores the advertisement timing that detailShowsTheAnswersAdvertisement speeds up.
    TPropaganda::setMsPorSegundo(1000);
}

void tst_Catalogo::cleanup()
{
    // Keeps a guarded copy first, because closing the detail window clears the global (see
    // detailClosedDuringLookupIgnoresTheAnswer).
    QPointer<TFrm_produtos> detalhe = Frm_produtos;
    if (detalhe)
        detalhe->close();
    if (m_janela)
        m_janela->close();
    // Both windows delete themselves after close. Waiting for that stops a later test from finding
    // a stale detail window through the global.
    QTRY_VERIFY(m_janela.isNull());
    QTRY_VERIFY(detalhe.isNull());
    QVERIFY(Frm_produtos == nullptr);
    // A test that ends during a lookup can leave the loading overlay up, and it would carry into
    // the next test.
    if (TLoading::isShown())
        TLoading::Hide();
}

TCatalogPage *tst_Catalogo::abre(TCatalogKind kind, bool fotos)
{
    // The photo option is read from the settings store when the window is shown.
    m_dados.fdm.Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"),
        fotos ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    // Publishes the window through the global, where the code under test looks for the
    // consultation window.
    m_janela = new TFrm_tributacao;
    Frm_tributacao = m_janela;
    m_janela->show();
    if (!QTest::qWaitForWindowExposed(m_janela))
        return nullptr;
    // Maps the kind to its tab: 1 for açougue, 2 for hortifrúti, 3 for padaria.
    const int indice = kind == TCatalogKind::Acougue ? 1 : kind == TCatalogKind::Horti ? 2 : 3;
    m_janela->tabControl()->setCurrentIndex(indice, false);
    for (TCatalogPage *p : m_janela->findChildren<TCatalogPage *>()) {
        if (p->kind() == kind) {
            // Lets queued work from the tab change run before the test starts using the page.
            QCoreApplication::processEvents();
            return p;
        }
    }
    return nullptr;
}

void tst_Catalogo::busca(TCatalogPage *page, const QString &texto)
{
    // The page names its own widgets, so the same helper works for all three kinds.
    auto *edit = page->findChild<QLineEdit *>(page->names().searchEdit);
    auto *botao = page->findChild<QPushButton *>(page->names().searchButton);
    QVERIFY(edit && botao);
    edit->setText(texto);
    QTest::mouseClick(botao, Qt::LeftButton);
    // While a search runs the busy marker reads "S". Empty means the answer was handled, or the
    // search was never sent.
    QTRY_VERIFY(page->listView()->tagString().isEmpty());
}

void tst_Catalogo::rolaPara(TCatalogListView *list, int valor)
{
    list->doItemsLayout(); // the list lays its items out on a timer; the user scrolls after that
    list->verticalScrollBar()->setValue(valor);
    // The paging trigger runs on the list's repaint; paint now and let the queued check run.
    list->viewport()->repaint();
    QCoreApplication::processEvents();
}

// The paging check runs on the repaint after a scroll; on a busy machine that one repaint
// can come while the list is still settling after its batch, so the scroll is repeated, as a
// user's wheel would, until the expected state is reached (a second request cannot follow:
// the busy flag and the page marker guard it).
bool tst_Catalogo::rolaAte(
    TCatalogListView *list, const std::function<int()> &valor, const std::function<bool()> &feito)
{
    return QTest::qWaitFor(
        [&] {
            rolaPara(list, valor());
            return feito();
        },
        10000);
}

void tst_Catalogo::clicaObjeto(TCatalogListView *list, int row, TCatalogObject o)
{
    // Scrolls first so the row's part is on screen. A click outside the viewport would miss it.
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->objectCentre(row, int(o)));
}

void tst_Catalogo::fechaDialogo(QWidget *host)
{
    // The fancy dialog's first button. Tests wait for the dialog to report hidden after clicking
    // it.
    auto *btn = host->findChild<QWidget *>(QStringLiteral("RectBtn1"));
    QVERIFY(btn);
    QTest::mouseClick(btn, Qt::LeftButton);
}

// ---- Search and paging ----

void tst_Catalogo::pagingAsksForTheNextPageWhenTheFifthLastItemIsWhollyVisible_data()
{
    // The letters match barrasDe and the catalogue handler, so expected barcodes can be rebuilt
    // from each data row.
    QTest::addColumn<TCatalogKind>("kind");
    QTest::addColumn<QString>("grupo");
    QTest::newRow("açougue") << TCatalogKind::Acougue << "A";
    QTest::newRow("hortifrúti") << TCatalogKind::Horti << "H";
    QTest::newRow("padaria") << TCatalogKind::Padaria << "P";
}

void tst_Catalogo::pagingAsksForTheNextPageWhenTheFifthLastItemIsWhollyVisible()
{
    QFETCH(TCatalogKind, kind);
    QFETCH(QString, grupo);
    // A full first page of 20 and a short second page of 7, so paging runs once and then ends with
    // 27 items.
    setTamanhos({ { 1, 20 }, { 2, 7 } });
    TCatalogPage *page = abre(kind);
    QVERIFY(page);
    TCatalogListView *list = page->listView();
    // Reports any inconsistent model signal during the inserts as a test failure.
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_janela->findChild<QWidget *>(page->names().toolbar));
    auto *titulo = m_janela->findChild<QLabel *>(page->names().titleLabel);
    QVERIFY(titulo);
    QCOMPARE(titulo->text(), page->names().titleText);
    QCOMPARE(m_janela->findChild<QLabel *>(page->names().zn4Label)->text(), QStringLiteral("ZN4 VAVOZO"));

    busca(page, QStringLiteral("frango"));
    QCOMPARE(page->model()->count(), 20);
    // The list's tag is the last page loaded while paging can go on. It becomes -1 once paging has
    // ended.
    QCOMPARE(list->tag(), 1);
    QCOMPARE(pedidosCatalogo().size(), 1);
    QVERIFY(!page->findChild<QWidget *>(page->names().startHelp)->isVisible());
    QVERIFY(!page->findChild<QWidget *>(page->names().nothingFound)->isVisible());

    // The 16th item (fifth from the end) one pixel short of wholly visible: nothing.
    const int fundo16 = 16 * 80;
    rolaPara(list, fundo16 - alturaVisivel(list) - 1);
    QCOMPARE(pedidosCatalogo().size(), 1);
    QVERIFY(list->tagString().isEmpty());

    // Wholly visible: exactly one request for page 2 of the same group and search.
    QVERIFY(rolaAte(
        list, [&] { return fundo16 - alturaVisivel(list); }, [&] { return page->model()->count() == 27; }));
    QTRY_VERIFY(list->tagString().isEmpty());
    const QList<Request> pedidos = pedidosCatalogo();
    QCOMPARE(pedidos.size(), 2);
    // The follow-up carries page "2" with the same group and the search as sent, upper-cased.
    const QStringList seg = pedidos.at(1).segmentsAfter(kCatalogo);
    QCOMPARE(seg,
        (QStringList { QStringLiteral("loja@exemplo.com.br"), QStringLiteral("402"), QStringLiteral("2"),
            grupo, QStringLiteral("FRANGO") }));
    // Row 20 is the first row of page 2, so barcodes from page 2 follow those of page 1.
    QCOMPARE(page->model()->item(20).barras, barrasDe(grupo, 2, 0));
    // Page 2 was short: paging has ended, scrolling to the end asks for nothing.
    QCOMPARE(list->tag(), -1);
    rolaPara(list, list->verticalScrollBar()->maximum());
    QCOMPARE(pedidosCatalogo().size(), 2);
}

void tst_Catalogo::shortFirstPageNeverPages()
{
    // 19 is less than a full page of 20, so paging ends at once. The scripted page 2 exists but
    // must never be asked for.
    setTamanhos({ { 1, 19 }, { 2, 20 } });
    TCatalogPage *page = abre(TCatalogKind::Acougue);
    QVERIFY(page);
    busca(page, QStringLiteral("boi"));
    QCOMPARE(page->model()->count(), 19);
    QCOMPARE(page->listView()->tag(), -1);
    rolaPara(page->listView(), page->listView()->verticalScrollBar()->maximum());
    QVERIFY(page->listView()->tagString().isEmpty());
    QCOMPARE(pedidosCatalogo().size(), 1);
}

void tst_Catalogo::failedFollowUpKeepsItemsAndStopsPagingUntilANewSearch()
{
    // Page 2 is scripted to fail, so the error shows up on the first scroll to the end.
    setTamanhos({ { 1, 20 }, { 2, -1 } });
    TCatalogPage *page = abre(TCatalogKind::Padaria);
    QVERIFY(page);
    TCatalogListView *list = page->listView();
    busca(page, QStringLiteral("pão"));
    QVERIFY(rolaAte(
        list, [&] { return list->verticalScrollBar()->maximum(); },
        [&] { return m_janela->fancyDialog()->isShown(); }));
    QTRY_VERIFY(list->tagString().isEmpty());
    QCOMPARE(m_janela->fancyDialog()->titulo(), QStringLiteral("Erro Consulta Produtos"));
    QCOMPARE(m_janela->fancyDialog()->mensagem(), QStringLiteral("ERRO(500) Falha ao consultar o catálogo."));
    // The failed page adds nothing and removes nothing: the 20 rows of page 1 stay.
    QCOMPARE(page->model()->count(), 20);
    QCOMPARE(list->tag(), -1);
    QVERIFY(!page->findChild<QWidget *>(page->names().nothingFound)->isVisible());
    fechaDialogo(m_janela);
    QTRY_VERIFY(!m_janela->fancyDialog()->isShown());

    // Scrolling away and back after the failure must not retry. The count stays at the two
    // requests already made.
    rolaPara(list, 0);
    rolaPara(list, list->verticalScrollBar()->maximum());
    QCOMPARE(pedidosCatalogo().size(), 2);

    // A new search starts paging again from page 1.
    setTamanhos({ { 1, 20 }, { 2, 3 } });
    busca(page, QStringLiteral("pão"));
    QCOMPARE(list->tag(), 1);
    QCOMPARE(page->model()->count(), 20);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QVERIFY(rolaAte(
        list, [&] { return list->verticalScrollBar()->maximum(); },
        [&] { return page->model()->count() == 23; }));
}

void tst_Catalogo::followUpPagesUseTheSearchTextOfTheirSearch()
{
    setTamanhos({ { 1, 20 }, { 2, 20 } });
    TCatalogPage *page = abre(TCatalogKind::Horti);
    QVERIFY(page);
    busca(page, QStringLiteral("alface"));
    // The box now holds another text, but the search that started paging is what page 2 must
    // carry.
    page->findChild<QLineEdit *>(page->names().searchEdit)->setText(QStringLiteral("tomate"));
    QVERIFY(rolaAte(
        page->listView(), [&] { return page->listView()->verticalScrollBar()->maximum(); },
        [&] { return page->model()->count() == 40; }));
    const QList<Request> pedidos = pedidosCatalogo();
    QCOMPARE(pedidos.size(), 2);
    QCOMPARE(pedidos.at(1).segmentsAfter(kCatalogo).value(4), QStringLiteral("ALFACE"));
    QCOMPARE(pedidos.at(1).segmentsAfter(kCatalogo).value(2), QStringLiteral("2"));
}

void tst_Catalogo::searchTextIsSentWithAsciiLettersUpperCased_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("enviado"); // empty: nothing is sent
    // Only ASCII letters are upper-cased: "pão de açúcar" is sent as "PãO DE AçúCAR". Spaces are
    // kept as typed.
    QTest::newRow("accents stay") << QStringLiteral("pão de açúcar") << QStringLiteral("PãO DE AçúCAR");
    QTest::newRow("blanks kept around text") << QStringLiteral("  coxa ") << QStringLiteral("  COXA ");
    // Text that is blank or empty sends nothing and leaves the start help showing.
    QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_Catalogo::searchTextIsSentWithAsciiLettersUpperCased()
{
    QFETCH(QString, digitado);
    QFETCH(QString, enviado);
    setTamanhos({ { 1, 2 } });
    TCatalogPage *page = abre(TCatalogKind::Acougue);
    QVERIFY(page);
    auto *edit = page->findChild<QLineEdit *>(page->names().searchEdit);
    edit->setText(digitado);
    // Return in the box does what the button does.
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(page->listView()->tagString().isEmpty());
    if (enviado.isEmpty()) {
        QCOMPARE(pedidosCatalogo().size(), 0);
        QVERIFY(page->findChild<QWidget *>(page->names().startHelp)->isVisible());
        return;
    }
    QTRY_COMPARE(pedidosCatalogo().size(), 1);
    QCOMPARE(pedidosCatalogo().at(0).segmentsAfter(kCatalogo).value(4), enviado);
    QTRY_COMPARE(page->model()->count(), 2);
}

void tst_Catalogo::searchWhileOneRunsIsDropped()
{
    setTamanhos({ { 1, 20 } });
    {
        QMutexLocker l(&m_mutex);
        // The 300 ms delay keeps the first search in flight while the second one is tried.
        m_atrasoCatalogo = 300;
    }
    TCatalogPage *page = abre(TCatalogKind::Acougue);
    QVERIFY(page);
    auto *edit = page->findChild<QLineEdit *>(page->names().searchEdit);
    auto *botao = page->findChild<QPushButton *>(page->names().searchButton);
    edit->setText(QStringLiteral("linguiça"));
    QTest::mouseClick(botao, Qt::LeftButton);
    // The busy marker and the loading overlay are both set synchronously by the click, before the
    // reply can arrive.
    QCOMPARE(page->listView()->tagString(), QStringLiteral("S"));
    QVERIFY(TLoading::isShown());
    QCOMPARE(TLoading::text(), QStringLiteral("Consultando Produtos"));
    edit->setText(QStringLiteral("costela"));
    // Calls the button's handler directly, so the test covers the drop itself and not a disabled
    // button.
    page->Sbt_buscarClick();
    QTRY_VERIFY(page->listView()->tagString().isEmpty());
    QVERIFY(!TLoading::isShown());
    QCOMPARE(pedidosCatalogo().size(), 1);
    QCOMPARE(page->model()->count(), 20);
    // The first search's text, upper-cased except the "ç", confirms the second one never replaced
    // it.
    QCOMPARE(page->currentSearch(), QStringLiteral("LINGUIçA"));
}

void tst_Catalogo::emptyAnswerShowsNothingFoundAndRefusedProbeIsAnError()
{
    // An empty script answers every page with "Sem Registro".
    setTamanhos({});
    TCatalogPage *page = abre(TCatalogKind::Horti);
    QVERIFY(page);
    auto *nada = page->findChild<QWidget *>(page->names().nothingFound);
    busca(page, QStringLiteral("inexistente"));
    QVERIFY(nada->isVisible());
    QVERIFY(!m_janela->fancyDialog()->isShown());
    QCOMPARE(page->listView()->tag(), -1);

    // The connectivity check answering 400 or more means the server was never asked: the
    // user is told so instead of seeing "nothing found".
    setTamanhos({ { 1, 5 } });
    m_dados.servidor.setProbeStatus(503);
    busca(page, QStringLiteral("inexistente"));
    QTRY_VERIFY(m_janela->fancyDialog()->isShown());
    QCOMPARE(m_janela->fancyDialog()->titulo(), QStringLiteral("Erro Consulta Produtos"));
    QCOMPARE(m_janela->fancyDialog()->mensagem(),
        QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet."));
    // The count stays at 1 from the first search, so the refused probe stopped the second search
    // before it reached the catalogue.
    QCOMPARE(pedidosCatalogo().size(), 1);
    QCOMPARE(page->listView()->tag(), -1);
    QVERIFY(page->listView()->tagString().isEmpty());
}

// ---- Photos ----

void tst_Catalogo::photos_data()
{
    QTest::addColumn<bool>("opcao");
    QTest::addColumn<bool>("comBase");
    // Only the "on" row, with the option on and a photo base set, fetches photos. The other two
    // rows expect no photo request at all.
    QTest::newRow("option off") << false << true;
    QTest::newRow("no photo base") << true << false;
    QTest::newRow("on") << true << true;
}

void tst_Catalogo::photos()
{
    QFETCH(bool, opcao);
    QFETCH(bool, comBase);
    setTamanhos({ { 1, 20 }, { 2, 4 } });
    {
        QMutexLocker l(&m_mutex);
        // Page 1's fourth item (position 3) has no photo in the store, so it ends as no photo
        // while the others get one.
        m_fotosAusentes.insert(barrasDe(QStringLiteral("A"), 1, 3));
    }
    if (comBase)
        m_dados.fdm.setDirFoto2(m_dados.servidor.baseUrl() + kFotosCatalogo);
    TCatalogPage *page = abre(TCatalogKind::Acougue, opcao);
    QVERIFY(page);
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    busca(page, QStringLiteral("picanha"));
    TCatalogModel *model = page->model();

    if (!(opcao && comBase)) {
        for (int i = 0; i < model->count(); ++i) {
            QCOMPARE(model->item(i).foto, TCatalogItem::Foto::SemFoto);
            QVERIFY(model->item(i).fotoUrl.isEmpty());
        }
        QCoreApplication::processEvents();
        QCOMPARE(m_dados.servidor.requestsTo(kFotosCatalogo).size(), 0);
        return;
    }

    // A row counts as resolved when it is no longer pending, whether it got a photo or none.
    auto todasResolvidas = [model] {
        for (int i = 0; i < model->count(); ++i) {
            if (model->item(i).foto == TCatalogItem::Foto::Pendente)
                return false;
        }
        return true;
    };
    QTRY_VERIFY(todasResolvidas());
    QCOMPARE(model->item(3).foto, TCatalogItem::Foto::SemFoto);
    QCOMPARE(model->item(0).foto, TCatalogItem::Foto::Foto);
    QVERIFY(!model->thumb(0, page->devicePixelRatioF()).isNull());

    // The next page's walk fetches only its own pending photos.
    QVERIFY(rolaAte(
        page->listView(), [&] { return page->listView()->verticalScrollBar()->maximum(); },
        [&] { return model->count() == 24; }));
    QTRY_VERIFY(todasResolvidas());
    const QList<Request> fotos = m_dados.servidor.requestsTo(kFotosCatalogo);
    // Page 2 adds 4 rows, so 24 rows in all. One request for each, with 24 distinct targets, means
    // no row was fetched twice.
    QCOMPARE(fotos.size(), 24);
    QSet<QByteArray> alvos;
    for (const Request &r : fotos)
        alvos.insert(r.rawTarget);
    QCOMPARE(alvos.size(), 24);
    // Page 2's position 3 has a different barcode from page 1's missing one, so it is fetched and
    // must appear among the targets.
    QVERIFY(alvos.contains(
        (kFotosCatalogo + barrasDe(QStringLiteral("A"), 2, 3) + QStringLiteral(".jpg")).toUtf8()));
}

void tst_Catalogo::newSearchDuringPhotoWalkIsSafe()
{
    setTamanhos({ { 1, 20 } });
    {
        QMutexLocker l(&m_mutex);
        // A 40 ms delay per photo keeps the walk running while the second search replaces the
        // rows.
        m_atrasoFoto = 40;
    }
    m_dados.fdm.setDirFoto2(m_dados.servidor.baseUrl() + kFotosCatalogo);
    TCatalogPage *page = abre(TCatalogKind::Horti, true);
    QVERIFY(page);
    TCatalogModel *model = page->model();
    busca(page, QStringLiteral("maçã"));
    // At least two photo requests show the walk is under way before the list is emptied.
    QTRY_VERIFY(m_dados.servidor.requestsTo(kFotosCatalogo).size() >= 2);

    // A new search empties the list while the walk is on its way.
    setTamanhos({ { 1, 3 } });
    busca(page, QStringLiteral("uva"));
    QCOMPARE(model->count(), 3);
    auto resolvidas = [model] {
        for (int i = 0; i < model->count(); ++i) {
            if (model->item(i).foto == TCatalogItem::Foto::Pendente)
                return false;
        }
        return true;
    };
    QTRY_VERIFY(resolvidas());
    // The old walk stopped (it would have fetched all 20 photos otherwise): only the
    // download it had under way finished besides the new search's three.
    const int pedidas = int(m_dados.servidor.requestsTo(kFotosCatalogo).size());
    QVERIFY2(pedidas < 20 + 3, qPrintable(QString::number(pedidas)));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(model->item(i).produto, QStringLiteral("UVA ITEM 1-%1").arg(i));
}

void tst_Catalogo::photosLandInTheirOwnRows_data()
{
    QTest::addColumn<int>("atraso");
    QTest::newRow("fast store") << 0; // the worker hands photos over several at a time
    QTest::newRow("slow store") << 40; // each download longer than a frame
}

void tst_Catalogo::photosLandInTheirOwnRows()
{
    QFETCH(int, atraso);
    // More rows than a walk takes at a time, each with a photo of its own colour, one row
    // without a photo in the middle of them.
    const int n = 19;
    setTamanhos({ { 1, n } });
    auto cor = [](int i) { return QColor::fromHsv(i * 360 / n, 255, 255); };
    {
        QMutexLocker l(&m_mutex);
        m_atrasoFoto = atraso;
        for (int i = 0; i < n; ++i)
            m_fotosProprias.insert(barrasDe(QStringLiteral("A"), 1, i), pngDe(cor(i), QSize(60, 60)));
        // Row 9, in the middle of the rows, gets a 404 and must end as no photo without shifting
        // the photos of the rows after it.
        m_fotosAusentes.insert(barrasDe(QStringLiteral("A"), 1, 9));
    }
    m_dados.fdm.setDirFoto2(m_dados.servidor.baseUrl() + kFotosCatalogo);
    TCatalogPage *page = abre(TCatalogKind::Acougue, true);
    QVERIFY(page);
    TCatalogModel *model = page->model();
    busca(page, QStringLiteral("picanha"));
    QCOMPARE(model->count(), n);

    // Records the pending count the first time it drops below n, which is the moment the first
    // photo is placed.
    int pendentesAoPrimeiro = -1; // photos still on their way when the first one is in place
    auto pendentes = [model] {
        int p = 0;
        for (int i = 0; i < model->count(); ++i)
            p += model->item(i).foto == TCatalogItem::Foto::Pendente;
        return p;
    };
    // Polling stops after 20 s at most. The next check then fails if any photo is still pending.
    QDeadlineTimer prazo(20000);
    for (int p = pendentes(); p > 0 && !prazo.hasExpired(); p = pendentes()) {
        if (pendentesAoPrimeiro < 0 && p < n)
            pendentesAoPrimeiro = p;
        QTest::qWait(5); // samples the count as the photos come in, one by one (QTRY_* cannot)
    }
    QCOMPARE(pendentes(), 0);
    if (atraso > 0) // a slow store shows each photo as it comes, not held for the others
        QVERIFY2(pendentesAoPrimeiro >= n - 3, qPrintable(QString::number(pendentesAoPrimeiro)));

    const qreal dpr = page->devicePixelRatioF();
    for (int i = 0; i < n; ++i) {
        if (i == 9) {
            QCOMPARE(model->item(i).foto, TCatalogItem::Foto::SemFoto);
            continue;
        }
        QCOMPARE(model->item(i).foto, TCatalogItem::Foto::Foto);
        const QImage t = model->thumb(i, dpr).toImage();
        QVERIFY(!t.isNull());
        // Reads the centre pixel of the thumbnail and compares its hue with the colour that row's
        // photo was made in.
        const QColor c = t.pixelColor(t.width() / 2, t.height() / 2);
        // Allows 4 degrees of drift and wraps around 360, so red near hue 0 still matches a
        // reading of 359.
        QVERIFY2(qAbs(c.hue() - cor(i).hue()) <= 4 || qAbs(c.hue() - cor(i).hue()) >= 356,
            qPrintable(
                QStringLiteral("row %1: hue %2, its photo's %3").arg(i).arg(c.hue()).arg(cor(i).hue())));
    }
    // Nineteen requests, one per row including the missing one. Nothing was fetched twice.
    QCOMPARE(m_dados.servidor.requestsTo(kFotosCatalogo).size(), n);
}

// ---- Item click and the detail window ----

void tst_Catalogo::itemClickOnlyOnTheArrowOpensTheDetail_data()
{
    QTest::addColumn<TCatalogKind>("kind");
    QTest::addColumn<QString>("grupo");
    QTest::newRow("açougue") << TCatalogKind::Acougue << "A";
    QTest::newRow("hortifrúti") << TCatalogKind::Horti << "H";
    QTest::newRow("padaria") << TCatalogKind::Padaria << "P";
}

void tst_Catalogo::itemClickOnlyOnTheArrowOpensTheDetail()
{
    QFETCH(TCatalogKind, kind);
    QFETCH(QString, grupo);
    setTamanhos({ { 1, 4 } });
    m_dados.fdm.setDirFoto2(m_dados.servidor.baseUrl() + kFotosCatalogo);
    TCatalogPage *page = abre(kind, true);
    QVERIFY(page);
    busca(page, QStringLiteral("item"));
    TCatalogModel *model = page->model();
    // Waits for the photo so the detail can be checked for showing the list's copy.
    QTRY_COMPARE(model->item(2).foto, TCatalogItem::Foto::Foto);

    TCatalogListView *list = page->listView();
    // Clicks on the title, photo and NCM parts of the row must not open the detail. Only the arrow
    // does.
    clicaObjeto(list, 2, TCatalogObject::Title);
    clicaObjeto(list, 2, TCatalogObject::Photo);
    clicaObjeto(list, 2, TCatalogObject::Ncm);
    QCoreApplication::processEvents();
    QVERIFY(!Frm_produtos || !Frm_produtos->isVisible());

    clicaObjeto(list, 2, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    TFrm_produtos *det = Frm_produtos;
    QCOMPARE(det->windowTitle(), QStringLiteral("ZN4 Produto"));
    QCOMPARE(det->size(), QSize(400, 670));
    TPainelProduto *p = det->painelProduto();
    const QString barras = barrasDe(grupo, 1, 2);
    // The search "item" upper-cased, plus " ITEM 1-2" for page 1, position 2.
    QCOMPARE(p->Lbl_produto->text(), QStringLiteral("ITEM ITEM 1-2"));
    QCOMPARE(p->Lbl_barras->text(), barras);
    // From the handler's patterns at position 2: NCM "0207" + "0002", CEST "17" + "00002", ICMS
    // "T" + (7 + 2).
    QCOMPARE(p->Lbl_ncm->text(), QStringLiteral("02070002"));
    QCOMPARE(p->Lbl_cest->text(), QStringLiteral("1700002"));
    QCOMPARE(p->Lbl_icms->text(), QStringLiteral("T9"));
    // Before the answer, the product label carries the group letter in its TagString property.
    QCOMPARE(p->Lbl_produto->property("TagString").toString(), grupo);
    // The item's photo, as the list received it.
    const QImage mostrada = p->Img_produto->pixmap().toImage();
    QVERIFY(!mostrada.isNull());
    // The centre pixel's red is 0xE0, the default photo's, so the panel shows the picture the list
    // received.
    QCOMPARE(mostrada.pixelColor(mostrada.width() / 2, mostrada.height() / 2).red(), 0xE0);

    // Until the answer arrives the panel shows the item's five values; the lookup sends
    // the group letter in front of the barcode.
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).at(0).segmentsAfter(kProduto).value(3), grupo + barras);
    // The answer replaces the list's values, and the rate 18 is shown as "18,00".
    QTRY_COMPARE(p->Lbl_produto->text(), QStringLiteral("DETALHE ") + grupo + barras);
    QCOMPARE(p->Lbl_aliq_icms->text(), QStringLiteral("18,00"));

    // From the keyboard: Return on the current item opens it as its arrow does.
    list->setCurrentIndex(model->index(3, 0));
    // Return on the current row (row 3) starts a second lookup for that row's barcode.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 2);
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).at(1).segmentsAfter(kProduto).value(3),
        grupo + barrasDe(grupo, 1, 3));
}

void tst_Catalogo::detailStartsAtDefaultCodeAndQueriesIncomingConsumption()
{
    setTamanhos({ { 1, 3 } });
    TCatalogPage *page = abre(TCatalogKind::Horti);
    QVERIFY(page);
    // Another invoice type chosen on the consultation window before the catalogue query.
    m_janela->escolhaNota()->setCodigo(QStringLiteral("E0100"));
    busca(page, QStringLiteral("couve"));
    QCOMPARE(pedidosCatalogo().size(), 1);
    clicaObjeto(page->listView(), 0, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    TFrm_produtos *det = Frm_produtos;
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).at(0).segmentsAfter(kProduto).value(2),
        QStringLiteral("S000000"));
    // The barcode label's TagString empties once the lookup's answer has been applied.
    QTRY_VERIFY(det->painelProduto()->Lbl_barras->property("TagString").toString().isEmpty());
    QCOMPARE(det->painelNota()->Lbl_tit_produto_nota2->text(), QStringLiteral("NOTA S000000"));

    // "SAT / NFCe" goes to the invoice page; "Nota Ent/Sai" -> "Entrada" -> "Consumo".
    QTest::mouseClick(det->painelProduto()->Rct_nota, Qt::LeftButton);
    QTRY_COMPARE(det->tabControl()->currentIndex(), 1);
    QTest::mouseClick(det->painelNota()->Rct_tipo_nota, Qt::LeftButton);
    auto opcao = [det](const QString &texto) -> QWidget * {
        for (auto *l : det->findChildren<QLabel *>(QStringLiteral("lblItem"))) {
            if (l->text() == texto && l->isVisible())
                return l;
        }
        return nullptr;
    };
    QTRY_VERIFY(opcao(QStringLiteral("Entrada")));
    QTest::mouseClick(opcao(QStringLiteral("Entrada")), Qt::LeftButton);
    QTRY_VERIFY(opcao(QStringLiteral("Consumo")));
    QTest::mouseClick(opcao(QStringLiteral("Consumo")), Qt::LeftButton);
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 2);
    const QStringList seg = m_dados.servidor.requestsTo(kProduto).at(1).segmentsAfter(kProduto);
    // Choosing Entrada and then Consumo makes the detail look up again with "E1100".
    QCOMPARE(seg.value(2), QStringLiteral("E1100"));
    // The barcode on display (as the server answered it), with the catalogue letter.
    QCOMPARE(seg.value(3), QStringLiteral("H") + det->painelProduto()->Lbl_barras->text());
    QTRY_COMPARE(det->painelNota()->Lbl_tit_produto_nota2->text(), QStringLiteral("NOTA E1100"));
    QCOMPARE(det->tabControl()->currentIndex(), 1);
    // The consultation window keeps its own code.
    QCOMPARE(m_janela->invoiceCode(), QStringLiteral("E0100"));
}

void tst_Catalogo::detailWithoutRecordsLeavesToolbarAndBackCloses()
{
    setTamanhos({ { 1, 2 } });
    {
        QMutexLocker l(&m_mutex);
        // The first lookup answers "Sem Registro". The panel hides without an error dialog.
        m_produtoSemRegistro = true;
    }
    TCatalogPage *page = abre(TCatalogKind::Padaria);
    QVERIFY(page);
    busca(page, QStringLiteral("bolo"));
    clicaObjeto(page->listView(), 1, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    QPointer<TFrm_produtos> det = Frm_produtos;
    QTRY_VERIFY(!det->painelProduto()->isVisible());
    QVERIFY(det->painelProduto()->Lbl_barras->property("TagString").toString().isEmpty());
    QVERIFY(!det->fancyDialog()->isShown());
    auto *voltar = det->findChild<QToolButton *>(QStringLiteral("Sbt_pro_voltar1"));
    QVERIFY(voltar && voltar->isVisible());
    QTest::mouseClick(voltar, Qt::LeftButton);
    // The back button closes the window and it deletes itself. The global is cleared at the same
    // time.
    QTRY_VERIFY(det.isNull());
    QVERIFY(Frm_produtos == nullptr);

    // The next item creates a fresh window.
    {
        QMutexLocker l(&m_mutex);
        m_produtoSemRegistro = false;
    }
    clicaObjeto(page->listView(), 0, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    QTRY_VERIFY(Frm_produtos->painelProduto()->isVisible());
    // The fresh window starts on the product tab with the default invoice code, not the state of
    // the closed one.
    QCOMPARE(Frm_produtos->tabControl()->currentIndex(), 0);
    QCOMPARE(Frm_produtos->invoiceCode(), QStringLiteral("S000000"));
}

void tst_Catalogo::detailFailuresEndTheLookupAndTellTheUser_data()
{
    QTest::addColumn<int>("probe");
    QTest::addColumn<QString>("mensagem");
    // With the probe passing, the server's error text becomes the dialog's message as written.
    QTest::newRow("error answer") << 200 << QStringLiteral("ERRO(500) Produto indisponível.");
    // With the probe refused (404), the user gets the connectivity message instead.
    QTest::newRow("connectivity check refused")
        << 404 << QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet.");
}

void tst_Catalogo::detailFailuresEndTheLookupAndTellTheUser()
{
    QFETCH(int, probe);
    QFETCH(QString, mensagem);
    setTamanhos({ { 1, 2 } });
    TCatalogPage *page = abre(TCatalogKind::Acougue);
    QVERIFY(page);
    busca(page, QStringLiteral("cupim"));
    {
        QMutexLocker l(&m_mutex);
        m_produtoErro = mensagem.toUtf8();
    }
    m_dados.servidor.setProbeStatus(probe);
    clicaObjeto(page->listView(), 0, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    TFrm_produtos *det = Frm_produtos;
    QTRY_VERIFY(det->fancyDialog()->isShown());
    QCOMPARE(det->fancyDialog()->titulo(), QStringLiteral("Erro Consulta Produtos"));
    QCOMPARE(det->fancyDialog()->mensagem(), mensagem);
    QVERIFY(!det->painelProduto()->isVisible());
    QVERIFY(det->painelProduto()->Lbl_barras->property("TagString").toString().isEmpty());
    // Each failure ends the lookup: the loading overlay is gone and the panel stays hidden.
    QVERIFY(!TLoading::isShown());
    m_dados.servidor.setProbeStatus(200);
}

void tst_Catalogo::detailShowsTheAnswersAdvertisement()
{
    setTamanhos({ { 1, 2 } });
    {
        QMutexLocker l(&m_mutex);
        m_propaganda = QStringLiteral("OFERTA_PADARIA");
    }
    // Shortens the advertisement's timing, so the cancel image appears within the QTRY timeout.
    TPropaganda::setMsPorSegundo(20);
    TCatalogPage *page = abre(TCatalogKind::Padaria);
    QVERIFY(page);
    busca(page, QStringLiteral("sonho"));
    clicaObjeto(page->listView(), 0, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    TFrm_produtos *det = Frm_produtos;
    QTRY_VERIFY(det->propaganda()->isVisible());
    QCOMPARE(det->propaganda()->nomeAtual(), QStringLiteral("OFERTA_PADARIA"));
    // The answer's display time of 2 is read here as 2000.
    QCOMPARE(det->propaganda()->propaganda_tmp(), 2000);
    // The panel is filled behind the overlay; the consultation window shows nothing.
    QTRY_COMPARE(det->painelProduto()->Lbl_aliq_icms->text(), QStringLiteral("18,00"));
    QVERIFY(!m_janela->propaganda()->isVisible());
    QTRY_VERIFY(det->propaganda()->Img_propaganda_cancelar->isVisible());
}

void tst_Catalogo::detailClosedDuringLookupIgnoresTheAnswer()
{
    setTamanhos({ { 1, 2 } });
    {
        QMutexLocker l(&m_mutex);
        // The 200 ms delay keeps the lookup in flight long enough to close the window during it.
        m_atrasoProduto = 200;
    }
    TCatalogPage *page = abre(TCatalogKind::Acougue);
    QVERIFY(page);
    busca(page, QStringLiteral("acém"));
    clicaObjeto(page->listView(), 0, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    QPointer<TFrm_produtos> det = Frm_produtos;
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    QVERIFY(TLoading::isShown());
    det->close();
    // The global is cleared by close itself, before the deferred delete, so a click in between
    // gets a new window.
    QVERIFY(Frm_produtos == nullptr); // at once: the next item makes a new window
    QTRY_VERIFY(det.isNull());
    // The loading overlay shown for the lookup goes away with the window.
    QVERIFY(!TLoading::isShown());
    // Let the lookup task end and deliver; its completion must find nobody to touch.
    QVERIFY(esperaTarefas());
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    QVERIFY(Frm_produtos == nullptr);
}

void tst_Catalogo::secondItemWhileDetailOpenIsLookedUp()
{
    setTamanhos({ { 1, 3 } });
    {
        QMutexLocker l(&m_mutex);
        // The 150 ms delay lets the second click arrive while the first lookup is still running.
        m_atrasoProduto = 150;
    }
    TCatalogPage *page = abre(TCatalogKind::Horti);
    QVERIFY(page);
    busca(page, QStringLiteral("rúcula"));
    clicaObjeto(page->listView(), 0, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    TFrm_produtos *det = Frm_produtos;
    // While the first lookup still runs, the user opens another item.
    clicaObjeto(page->listView(), 1, TCatalogObject::Ok);
    // The second click reuses the open window instead of making another.
    QCOMPARE(Frm_produtos, det);
    const QString segundo = barrasDe(QStringLiteral("H"), 1, 1);
    // The first lookup is stopped (its request may not even have left) and the second item
    // is looked up once it has ended.
    auto ultimaBusca = [this] {
        const auto pedidos = m_dados.servidor.requestsTo(kProduto);
        return pedidos.isEmpty() ? QString() : pedidos.last().segmentsAfter(kProduto).value(3);
    };
    QTRY_COMPARE(ultimaBusca(), QStringLiteral("H") + segundo);
    // At most two requests: the first, if it left before being stopped, and the second.
    QVERIFY(m_dados.servidor.requestsTo(kProduto).size() <= 2);
    // The panel ends on the second item. The first lookup's answer, if any came, was not applied
    // after it.
    QTRY_COMPARE(det->painelProduto()->Lbl_barras->text(), segundo);
    QTRY_VERIFY(det->painelProduto()->Lbl_barras->property("TagString").toString().isEmpty());
    QCOMPARE(det->painelProduto()->Lbl_produto->text(), QStringLiteral("DETALHE H") + segundo);

    // Once idle, another item while the window is open is looked up at once.
    const qsizetype antes = m_dados.servidor.requestsTo(kProduto).size();
    clicaObjeto(page->listView(), 2, TCatalogObject::Ok);
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), antes + 1);
    QTRY_COMPARE(det->painelProduto()->Lbl_produto->text(),
        QStringLiteral("DETALHE H") + barrasDe(QStringLiteral("H"), 1, 2));
}

// The detail window shows the item's photo as the store has it, not the list's small copy
// stretched: it asks for the photo's address again and shows the picture at its own size;
// an item the store has no photo for, or with photos off, is not asked for.
void tst_Catalogo::detailShowsThePhotoAtItsOwnSize_data()
{
    QTest::addColumn<bool>("opcao");
    QTest::addColumn<bool>("naLoja");
    QTest::newRow("photo of its own") << true << true;
    QTest::newRow("no photo in the store") << true << false;
    QTest::newRow("photos off") << false << true;
}

void tst_Catalogo::detailShowsThePhotoAtItsOwnSize()
{
    QFETCH(bool, opcao);
    QFETCH(bool, naLoja);
    const QString barras = barrasDe(QStringLiteral("A"), 1, 1);
    // 800×600 is larger than the list's thumbnail, so the detail showing this size proves it used
    // the store's picture.
    const QSize propria(800, 600);
    {
        QMutexLocker l(&m_mutex);
        m_fotosProprias.insert(barras, pngDe(QColor(0x30, 0xA0, 0x50), propria));
        if (!naLoja)
            m_fotosAusentes.insert(barras);
    }
    setTamanhos({ { 1, 3 } });
    m_dados.fdm.setDirFoto2(m_dados.servidor.baseUrl() + kFotosCatalogo);
    TCatalogPage *page = abre(TCatalogKind::Acougue, opcao);
    QVERIFY(page);
    busca(page, QStringLiteral("item"));
    TCatalogModel *model = page->model();
    // Waits for row 1 to resolve, so the count below includes the list's own request for that
    // photo.
    QTRY_VERIFY(model->count() == 3 && model->item(1).foto != TCatalogItem::Foto::Pendente);
    const QByteArray alvo = (kFotosCatalogo + barras + QStringLiteral(".jpg")).toUtf8();
    const auto pedidos = [&] {
        int n = 0;
        for (const Request &r : m_dados.servidor.requestsTo(kFotosCatalogo))
            n += r.rawTarget == alvo ? 1 : 0;
        return n;
    };
    const int daLista = pedidos();
    // The list asks once for the photo when photos are on. A photo missing from the store is still
    // asked for and answered 404.
    QCOMPARE(daLista, opcao ? 1 : 0);

    clicaObjeto(page->listView(), 1, TCatalogObject::Ok);
    QTRY_VERIFY(Frm_produtos && Frm_produtos->isVisible());
    TFoto *foto = Frm_produtos->painelProduto()->Img_produto;
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    if (opcao && naLoja) {
        // The detail asks for the same address once more, and the pixmap is the stored picture at
        // 800×600.
        QTRY_COMPARE(pedidos(), daLista + 1);
        QTRY_COMPARE(foto->pixmap().size(), propria);
        // The centre of an 800×600 picture is (400, 300), where the stored green must show.
        QCOMPARE(foto->pixmap().toImage().pixelColor(400, 300), QColor(0x30, 0xA0, 0x50));
        // Enough pixels for the box on this screen, at its pixel ratio.
        QVERIFY(foto->pixmap().width() >= foto->width() * foto->devicePixelRatioF());
    } else {
        // A request that should not happen can only be checked after a wait. 50 ms gives a queued
        // fetch time to show up.
        QTest::qWait(50); // an absence can only be waited out: no request for a photo of its own
        QCOMPARE(pedidos(), daLista);
    }
}

// The .moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_Catalogo)
#include "tst_catalogo.moc"

// Big answers and a slow image store. An answer of 350,000 records (15 MiB once decoded, a
// few KiB of gzip on the wire) for a product lookup or a catalogue page, and a photo walk
// over a store that takes its time with large photos: the work belongs to the workers, so
// the window keeps painting and answering (the UI thread's watchdog), and the program's
// memory stays bounded and is given back afterwards.

#include "ApiPaths.h"
#include "Avisos.h"
#include "FaultKit.h"
#include "Imagens.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "Tasks.h"
#include "common/TPainelProduto.h"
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
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kRegistros = 350000;
constexpr qint64 kMemoriaMaximaKb = 100 * 1024;

Reply comGzip(const QByteArray &corpo)
{
    Reply r = resposta(200, gzip(corpo), kTipoJson);
    r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return r;
}

QByteArray jpeg(int largura, int altura)
{
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(QColor(0x20, 0x80, 0x40));
    return imagemCodificada(img, "JPG", 85);
}

} // namespace

class TstFaultsCarga : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void respostaEnorme_data();
    void respostaEnorme();
    void lojaLentaCatalogo();

private:
    void fotosLigadas(TFrm_tributacao *w);

    QTemporaryDir m_docs;
    std::unique_ptr<ScriptedServer> m_server;
    QByteArray m_enormeGzip;
    qint64 m_enormeBytes = 0;
};

void TstFaultsCarga::initTestCase()
{
    QVERIFY(m_docs.isValid());
    preparaPrograma(m_docs.path());
    m_server = std::make_unique<ScriptedServer>();
    pointFdmAt(FDM, *m_server);
    const QByteArray enorme = registrosCurtos(kRegistros);
    m_enormeBytes = enorme.size();
    QVERIFY2(m_enormeBytes > (15LL << 20) && m_enormeBytes < (16LL << 20),
        qPrintable(QString::number(m_enormeBytes)));
    m_enormeGzip = gzip(enorme);
}

void TstFaultsCarga::cleanupTestCase()
{
    esperaTudo();
    m_server.reset();
    delete FDM;
}

void TstFaultsCarga::init()
{
    falhaEmAviso();
    m_server->setReply(QStringLiteral("GET"), kFotosCatalogo, resposta(200, pngDe(Qt::green), kTipoJson));
    m_server->clearRequests();
    FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));
    FDM->dir_foto1.clear();
    FDM->dir_foto2.clear();
}

void TstFaultsCarga::cleanup()
{
    delete Frm_tributacao;
    esperaTudo();
    TLoading::Hide();
    QCOMPARE(Frm_tributacao, nullptr);
}

void TstFaultsCarga::fotosLigadas(TFrm_tributacao *w)
{
    FDM->dir_foto2 = m_server->baseUrl() + kFotosCatalogo;
    auto *sim = w->findChild<QWidget *>(QStringLiteral("Img_tab5_pro_sim"));
    if (sim->isHidden())
        w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao")));
    QVERIFY(w->photosEnabled());
}

void TstFaultsCarga::respostaEnorme_data()
{
    QTest::addColumn<bool>("catalogo");
    QTest::newRow("product lookup") << false;
    QTest::newRow("catalogue page, photos walked") << true;
}

void TstFaultsCarga::respostaEnorme()
{
    QFETCH(bool, catalogo);
    m_server->setReply(
        QStringLiteral("GET"), catalogo ? kCatalogo : kProduto, comGzip(registrosCurtos(kRegistros)));
    TFrm_tributacao *w = abreTributacao();
    TCatalogPage *p = acougue(w);
    QVERIFY(p);
    if (catalogo) {
        fotosLigadas(w);
        w->tabControl()->setCurrentIndex(1, false);
        QTRY_VERIFY(p->isVisible());
    }
    esperaTudo();
    devolveMemoriaLivre();
    const qint64 antesKb = memoriaResidenteKb();
    const bool medePico = antesKb > 0 && zeraPicoMemoria();

    Heartbeat pulso;
    QElapsedTimer relogio;
    relogio.start();
    if (catalogo) {
        p->findChild<QLineEdit *>(QStringLiteral("Edt_aco_buscar"))->setText(QStringLiteral("carne"));
        QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("Sbt_aco_buscar")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(p->listView()->tagString().isEmpty(), 30000 * kLentidao);
    } else {
        w->tabControl()->setCurrentIndex(0, false);
        w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(QStringLiteral("7891000000000"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->consultando(), 30000 * kLentidao);
    }
    const qint64 resposta = relogio.elapsed();
    if (catalogo) // the photo walk over the list, one photo after another
        QTRY_VERIFY_WITH_TIMEOUT(p->model()->count() > 0
                && p->model()->item(p->model()->count() - 1).foto != TCatalogItem::Foto::Pendente,
            120000 * kLentidao);
    const qint64 parada = pulso.longestGapMs();
    const qint64 picoKb = medePico ? memoriaPicoKb() : -1;

    QVERIFY(!TLoading::isShown());
    QVERIFY2(!w->fancyDialog()->isShown(), qPrintable(w->fancyDialog()->mensagem()));
    if (catalogo) {
        // A page keeps its first rows, up to the cap, and counts as full: paging goes on.
        QCOMPARE(p->model()->count(), TFDM::kMaxLinhasCatalogo);
        QCOMPARE(p->model()->item(0).produto, QStringLiteral("P000000"));
        QCOMPARE(p->model()->item(TFDM::kMaxLinhasCatalogo - 1).produto, QStringLiteral("P000499"));
        QCOMPARE(p->model()->item(TFDM::kMaxLinhasCatalogo - 1).barras, QStringLiteral("7891000000499"));
        QCOMPARE(p->listView()->tag(), 1);
        QCOMPARE(m_server->requestsTo(kFotosCatalogo).size(), TFDM::kMaxLinhasCatalogo);
        QCOMPARE(p->model()->item(7).foto, TCatalogItem::Foto::Foto);
    } else {
        QVERIFY(!w->painelProduto()->isHidden());
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Lbl_produto"))->text(), QStringLiteral("P000000"));
        QCOMPARE(
            w->findChild<QLabel *>(QStringLiteral("Lbl_barras"))->text(), QStringLiteral("7891000000000"));
    }

    esperaTudo();
    devolveMemoriaLivre();
    const qint64 depoisKb = memoriaResidenteKb();
    qInfo("%d records, %lld bytes (%lld of gzip): answer on screen after %lld ms; longest UI stall %lld ms; "
          "resident memory %lld KiB before, peak %lld KiB (+%lld KiB), %lld KiB after",
        kRegistros, m_enormeBytes, qint64(m_enormeGzip.size()), resposta, parada, antesKb, picoKb,
        picoKb - antesKb, depoisKb);

    if (catalogo) {
        // Scrolling to the end asks for the next page, as after any full page.
        m_server->setReply(QStringLiteral("GET"), kCatalogo, ::resposta(200, registrosCurtos(3), kTipoJson));
        const int antes = m_server->requestsTo(kCatalogo).size();
        p->listView()->scrollToBottom();
        p->listView()->viewport()->update();
        QTRY_COMPARE(m_server->requestsTo(kCatalogo).size(), antes + 1);
        QCOMPARE(
            m_server->requestsTo(kCatalogo).last().segmentsAfter(kCatalogo).value(2), QStringLiteral("2"));
        QTRY_COMPARE(p->model()->count(), TFDM::kMaxLinhasCatalogo + 3);
        QTRY_COMPARE(p->listView()->tag(), -1);
    }

    QVERIFY2(parada < kPausaMaximaUiMs, qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(parada)));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' shadow memory and quarantine make the figures meaningless there.
    if (medePico)
        QVERIFY2(picoKb - antesKb < kMemoriaMaximaKb,
            qPrintable(QStringLiteral("peak +%1 KiB").arg(picoKb - antesKb)));
    if (antesKb > 0 && depoisKb > 0)
        QVERIFY2(depoisKb - antesKb < 20 * 1024,
            qPrintable(QStringLiteral("kept +%1 KiB").arg(depoisKb - antesKb)));
#endif
}

void TstFaultsCarga::lojaLentaCatalogo()
{
    // The image store takes 250 ms for each photo, 3000 x 2000 pixels; meanwhile the user
    // scrolls the list up and down (a short page: the scrolling asks for no other page).
    const int itens = 19;
    m_server->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, registrosCurtos(itens), kTipoJson));
    m_server->setReply(
        QStringLiteral("GET"), kFotosCatalogo, resposta(200, jpeg(3000, 2000), "image/jpeg", 250));
    TFrm_tributacao *w = abreTributacao();
    fotosLigadas(w);
    TCatalogPage *p = acougue(w);
    w->tabControl()->setCurrentIndex(1, false);
    QTRY_VERIFY(p->isVisible());

    Heartbeat pulso;
    p->findChild<QLineEdit *>(QStringLiteral("Edt_aco_buscar"))->setText(QStringLiteral("carne"));
    QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("Sbt_aco_buscar")), Qt::LeftButton);
    QTRY_COMPARE(p->model()->count(), itens);
    QScrollBar *barra = p->listView()->verticalScrollBar();
    QElapsedTimer relogio;
    relogio.start();
    bool desce = true;
    while (p->model()->item(itens - 1).foto == TCatalogItem::Foto::Pendente
        && relogio.elapsed() < 60000 * kLentidao) {
        barra->setValue(desce ? barra->maximum() : barra->minimum());
        desce = !desce;
        QTest::qWait(40); // the user's pace: a scroll every 40 ms while the photos come in
    }
    const qint64 parada = pulso.longestGapMs();
    qInfo("%d photos of 3000 x 2000 at 250 ms each walked in %lld ms; longest UI stall %lld ms", itens,
        relogio.elapsed(), parada);

    QCOMPARE(m_server->requestsTo(kFotosCatalogo).size(), itens);
    for (int i = 0; i < itens; ++i) {
        QCOMPARE(p->model()->item(i).foto, TCatalogItem::Foto::Foto);
        QVERIFY(!p->model()->thumb(i, 1.0).isNull());
    }
    QVERIFY(!w->fancyDialog()->isShown());
    QVERIFY2(parada < kPausaMaximaUiMs, qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(parada)));
}

QTEST_MAIN(TstFaultsCarga)
#include "tst_faults_carga.moc"

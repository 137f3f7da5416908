// Big answers and a slow image store. An answer of 350,000 records (15 MiB once decoded, a
// few KiB of gzip on the wire) for a product lookup or a catalogue page, and a photo walk
// over a store that takes its time with large photos: the work belongs to the workers, so
// the window keeps painting and answering (the UI thread's watchdog), and the program's
// memory stays bounded and is given back afterwards. The batch lookup window with a long list
// and a large work file: offering to continue, then hundreds of rows arriving while the table
// is sorted and filtered, never hold the UI thread.

#include "ApiPaths.h"
#include "Avisos.h"
#include "FaultKit.h"
#include "Imagens.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TDiarioLote.h"
#include "TExecucaoLote.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "common/TPainelProduto.h"
#include "lote/TFrm_lote.h"
#include "lote/TVisaoLote.h"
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
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kRegistros = 350000;
constexpr qint64 kMemoriaMaximaKb = 100 * 1024;
// The batch window's bar: it stays smooth while a run fills its table.
constexpr int kPausaMaximaLoteMs = 50 * kLentidao;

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
    void loteNaJanela();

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
    QVERIFY(esperaTudo());
    m_server.reset();
    delete FDM;
}

void TstFaultsCarga::init()
{
    falhaEmAviso();
    m_server->setReply(QStringLiteral("GET"), kFotosCatalogo, resposta(200, pngDe(Qt::green), kTipoJson));
    m_server->clearRequests();
    FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));
    FDM->setDirFoto1(QString());
    FDM->setDirFoto2(QString());
}

void TstFaultsCarga::cleanup()
{
    delete Frm_tributacao;
    QVERIFY(esperaTudo());
    TLoading::Hide();
    QCOMPARE(Frm_tributacao, nullptr);
}

void TstFaultsCarga::fotosLigadas(TFrm_tributacao *w)
{
    FDM->setDirFoto2(m_server->baseUrl() + kFotosCatalogo);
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
    QVERIFY(esperaTudo());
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

    QVERIFY(esperaTudo());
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

void TstFaultsCarga::loteNaJanela()
{
    // A list of 5,400 codes, 5,000 of them answered by an earlier run (a work file of some
    // megabytes); then a list of 400 codes run while the user sorts and filters the table.
    constexpr int kGuardadas = 5000;
    constexpr int kLonga = 5400;
    constexpr int kCurta = 400;
    QStringList codigos;
    for (int i = 0; i < kLonga; ++i) {
        const QString corpo = QStringLiteral("789%1").arg(i, 9, 10, QLatin1Char('0'));
        codigos << corpo + QString::number(TGtin::digitoVerificador(corpo));
    }
    // Every third line brings an NCM that differs from the answer's.
    const auto lista = [&](const QString &nome, int n) {
        QByteArray csv = "ean;ncm\n";
        for (int i = 0; i < n; ++i)
            csv += codigos.at(i).toLatin1() + (i % 3 == 0 ? ";0000.00.00\n" : ";\n");
        const QString arquivo = m_docs.filePath(nome);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write(csv);
        return arquivo;
    };
    const QString longa = lista(QStringLiteral("lista-longa.csv"), kLonga);
    const QString curta = lista(QStringLiteral("lista-curta.csv"), kCurta);
    const QString pasta = m_docs.filePath(QStringLiteral("lotes-carga"));
    QPointer<TFrm_lote> w = new TFrm_lote;
    TExecucaoLote::Opcoes opcoes = w->opcoes();
    opcoes.pastaDiario = pasta;
    w->setOpcoes(opcoes);
    {
        const TLote lote(TLeitorLista::lerArquivo(longa), w->nota());
        QCOMPARE(lote.consultas().size(), kLonga);
        TDiarioLote diario(TDiarioLote::caminhoPara(pasta, lote));
        QVERIFY(diario.abre(lote));
        for (int i = 0; i < kGuardadas; ++i) {
            TConsultaLote c;
            c.codigo = codigos.at(i);
            c.situacao = TSituacaoLote::Encontrado;
            QJsonObject registro = produtoJson();
            registro.insert(QStringLiteral("barras"), c.codigo);
            c.resposta = TRespostaLote::de(registro);
            QVERIFY(diario.grava(c));
        }
        diario.fecha();
    }
    m_server->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtosJson(1), kTipoJson, 2));

    // A window closed while it reads the work file: the late result finds nobody.
    {
        QPointer<TFrm_lote> fechada = new TFrm_lote;
        fechada->setOpcoes(opcoes);
        fechada->show();
        fechada->abreArquivo(longa);
        QTRY_VERIFY_WITH_TIMEOUT(fechada->lendoDiario(), 30000 * kLentidao);
        fechada->close();
        QTRY_VERIFY(fechada.isNull());
        QVERIFY(esperaTudo());
    }

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // The long list: read, checked, its work file read and its answers taken in, all off the
    // UI thread, up to the offer to continue.
    Heartbeat pulso;
    w->abreArquivo(longa);
    QTRY_VERIFY_WITH_TIMEOUT(w->fancyDialog()->isShown(), 30000 * kLentidao);
    const qint64 pausaAoAbrir = pulso.longestGapMs();
    const qint64 ocupadoAoAbrir = pulso.longestBusyMs();
    QVERIFY2(w->fancyDialog()->mensagem().contains(QStringLiteral("5000 de 5400")),
        qPrintable(w->fancyDialog()->mensagem()));
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("RectBtn2")), Qt::LeftButton); // "Não"

    // The short list runs; while its rows arrive the user sorts by one column after another
    // and goes through the filters.
    w->abreArquivo(curta);
    QTRY_VERIFY_WITH_TIMEOUT(w->loteVerificado() && !w->lendoDiario(), 30000 * kLentidao);
    auto *tabela = w->findChild<QTableView *>(QStringLiteral("Tbl_lote_resultado"));
    const QStringList filtros { QStringLiteral("Sbt_lote_filtro_divergentes"),
        QStringLiteral("Sbt_lote_filtro_nao_encontrados"), QStringLiteral("Sbt_lote_filtro_todos") };
    int passo = 0;
    QTimer mexe;
    mexe.setInterval(40);
    connect(&mexe, &QTimer::timeout, w, [&] {
        if (passo % 2 == 0)
            tabela->sortByColumn((passo / 2) % 8, passo % 4 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        else
            QTest::mouseClick(
                w->findChild<QPushButton *>(filtros.at((passo / 2) % filtros.size())), Qt::LeftButton);
        ++passo;
    });
    pulso.restart();
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar")), Qt::LeftButton);
    mexe.start();
    QTRY_VERIFY_WITH_TIMEOUT(w->execucao() && w->execucao()->estado() == TExecucaoLote::Concluido, 120000);
    mexe.stop();
    const qint64 pausaNaExecucao = pulso.longestGapMs();
    const qint64 ocupadoNaExecucao = pulso.longestBusyMs();
    qInfo("UI thread: longest gap %lld ms opening (%lld ms of it busy), %lld ms running (%lld ms busy), "
          "%d sorts and filters",
        pausaAoAbrir, ocupadoAoAbrir, pausaNaExecucao, ocupadoNaExecucao, passo);

    QCOMPARE(w->execucao()->progresso().retomados, 0);
    QCOMPARE(int(m_server->requestsTo(kProduto).size()), kCurta);
    QCOMPARE(w->execucao()->lote().resumo().divergentes, kCurta / 3 + 1);
    QVERIFY2(passo >= 6, qPrintable(QString::number(passo))); // the table was worked on meanwhile
    // The processor time the UI thread spent without turning its loop: on a shared machine the
    // gaps themselves also hold the time other programs kept the processors.
    QVERIFY2(ocupadoAoAbrir <= kPausaMaximaLoteMs,
        qPrintable(QStringLiteral("opening the list held the UI thread %1 ms").arg(ocupadoAoAbrir)));
    QVERIFY2(ocupadoNaExecucao <= kPausaMaximaLoteMs,
        qPrintable(QStringLiteral("the run held the UI thread %1 ms").arg(ocupadoNaExecucao)));
    delete w.data();
}

QTEST_MAIN(TstFaultsCarga)
#include "tst_faults_carga.moc"

// The IBS/CBS row of the product panel and its sheet, against a scripted server: the row's
// text and mark for products the law treats differently, the sheet opened by a click and by
// Enter, closed three ways, a scan while it is up and after it, the detail window's row, the
// "Mais" page's explanation, and nothing cut at the window's size (CTest runs `cabe` again
// at twice the pixels).

#include "ApiPaths.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TKeyboardNavigation.h"
#include "TReformClassifier.h"
#include "TSlideStack.h"
#include "Tasks.h"
#include "common/TFolhaReforma.h"
#include "common/TLinhaReforma.h"
#include "common/TPainelProduto.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The NCMs of the cases, as the law lists them: rice (Anexo I), honey (Anexo VII), a soft
// drink (no food annex; Anexo XVII), milk (Anexo I, only milk that meets its legislation).
const QString kArroz = QStringLiteral("10063021");
const QString kMel = QStringLiteral("04090000");
const QString kRefrigerante = QStringLiteral("22021000");
const QString kLeite = QStringLiteral("04011010");

const QString kOutroCodigo = QStringLiteral("7891000100202");

} // namespace

class TstReformaPainel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void linha_data();
    void linha();
    void semProduto();
    void folha_data();
    void folha();
    void leituraComFolhaAberta();
    void janelaDetalhe();
    void mais();
    void cabe();

private:
    void scriptNcm(const QString &ncm, bool semRegistro = false);
    void buscaEspera(const QString &codigo);
    // As a scanner types: each key to whatever has the keyboard, then Enter.
    static void digita(const QString &codigo);
    // Tab from the control with the keyboard until `alvo` has it.
    static void tabAte(QWidget *alvo);
    TLinhaReforma *linhaReforma() const;
    QWidget *fechar() const;
    TFolhaReforma *folhaDe(QWidget *janela) const;
    // The sheet's texts, "title: text" per line.
    QStringList textosDaFolha(QWidget *janela) const;
    // Labels with text whose height (or, on one line, width) is short of what the text needs.
    static QStringList cortados(QWidget *raiz);
    void esperaTarefas();

    QTemporaryDir m_docs;
    TFDM *m_fdm = nullptr;
    ScriptedServer *m_server = nullptr;
    QPointer<TFrm_tributacao> w;
    QMutex m_lock;
    QString m_ncm;
    bool m_semRegistro = false;
};

void TstReformaPainel::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);
    TKeyboardNavigation::install();
    QVERIFY(m_docs.isValid());
    m_fdm = new TFDM;
    FDM = m_fdm;
    m_fdm->setDocumentsFolder(m_docs.path());
    m_fdm->setDeviceIdentifier(QStringLiteral("ZN4"));
    m_fdm->Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    m_fdm->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));
    m_server = new ScriptedServer;
    pointFdmAt(m_fdm, *m_server);
    m_server->on(QStringLiteral("GET"), kProduto, [this](const Request &r) {
        QMutexLocker lock(&m_lock);
        if (m_semRegistro)
            return resposta(200, QByteArray("Sem Registro"));
        QJsonObject o = produtoJson();
        o.insert(QStringLiteral("barras"), r.segmentsAfter(kProduto).value(3));
        o.insert(QStringLiteral("ncm"), m_ncm);
        return resposta(200, QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact), kTipoJson);
    });
    // An account of the Simples Nacional: the sheet's regime note follows the account.
    QJsonObject conta { { QStringLiteral("email"), QStringLiteral("demo@zn4.com.br") },
        { QStringLiteral("regime"), QStringLiteral("SIMPLES NACIONAL") } };
    m_server->setReply(QStringLiteral("GET"), kUsuario,
        resposta(200, QJsonDocument(QJsonArray { conta }).toJson(QJsonDocument::Compact), kTipoJson));
    QVERIFY(m_fdm->WebConsultaUsuario().has_value());
}

void TstReformaPainel::cleanupTestCase()
{
    delete m_server;
    delete m_fdm;
}

void TstReformaPainel::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    scriptNcm(kArroz);
    m_server->clearRequests();
    Frm_tributacao = new TFrm_tributacao();
    w = Frm_tributacao;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, 1000));
}

void TstReformaPainel::cleanup()
{
    delete Frm_produtos;
    delete w.data();
    esperaTarefas();
}

void TstReformaPainel::esperaTarefas()
{
    zn4::waitForTasks(5000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TstReformaPainel::scriptNcm(const QString &ncm, bool semRegistro)
{
    QMutexLocker lock(&m_lock);
    m_ncm = ncm;
    m_semRegistro = semRegistro;
}

void TstReformaPainel::buscaEspera(const QString &codigo)
{
    const qsizetype antes = m_server->requestsTo(kProduto).size();
    w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(codigo);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
    QTRY_COMPARE(m_server->requestsTo(kProduto).size(), antes + 1);
    QTRY_VERIFY(!w->consultando());
}

void TstReformaPainel::digita(const QString &codigo)
{
    for (const QChar c : codigo)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void TstReformaPainel::tabAte(QWidget *alvo)
{
    for (int i = 0; i < 30 && QApplication::focusWidget() != alvo; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

TLinhaReforma *TstReformaPainel::linhaReforma() const
{
    return w->painelProduto()->Sbt_reforma;
}

TFolhaReforma *TstReformaPainel::folhaDe(QWidget *janela) const
{
    return janela->findChild<TFolhaReforma *>();
}

QWidget *TstReformaPainel::fechar() const
{
    return w->findChild<QWidget *>(QStringLiteral("Lbl_folha_reforma_fechar"));
}

QStringList TstReformaPainel::textosDaFolha(QWidget *janela) const
{
    QStringList textos;
    const auto rotulos = janela->findChildren<QLabel *>(QStringLiteral("Lbl_folha_reforma_rotulo"));
    const auto valores = janela->findChildren<QLabel *>(QStringLiteral("Lbl_folha_reforma_texto"));
    for (qsizetype i = 0; i < qMin(rotulos.size(), valores.size()); ++i)
        textos.append(rotulos.at(i)->text() + QStringLiteral(": ") + valores.at(i)->text());
    return textos;
}

QStringList TstReformaPainel::cortados(QWidget *raiz)
{
    QStringList lista;
    for (QLabel *l : raiz->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const int falta = l->wordWrap() ? l->heightForWidth(l->width()) - l->height()
                                        : l->minimumSizeHint().width() - l->width();
        if (falta > 0)
            lista << QStringLiteral("%1 “%2”: %3 px").arg(l->objectName(), l->text()).arg(falta);
    }
    return lista;
}

// ---------------------------------------------------------------------------------------

void TstReformaPainel::linha_data()
{
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("marca");
    QTest::newRow("arroz: alíquota zero")
        << kArroz << QStringLiteral("200003 · Cesta Básica — alíquota zero") << false;
    QTest::newRow("mel: redução de 60 %")
        << kMel << QStringLiteral("200034 · Alimentos (Anexo VII) — redução de 60 %") << false;
    QTest::newRow("refrigerante: integral, Imposto Seletivo")
        << kRefrigerante << QStringLiteral("000001 · tributação integral · Imposto Seletivo") << false;
    QTest::newRow("leite: a conferir")
        << kLeite << QStringLiteral("200003 · Cesta Básica — alíquota zero (confira)") << true;
}

void TstReformaPainel::linha()
{
    QFETCH(QString, ncm);
    QFETCH(QString, texto);
    QFETCH(bool, marca);
    // A product of another kind first: the row follows each answer.
    scriptNcm(ncm == kLeite ? kArroz : kLeite);
    buscaEspera(kBarras);
    scriptNcm(ncm);
    buscaEspera(kOutroCodigo);

    QCOMPARE(w->painelProduto()->Lbl_reforma->text(), texto);
    QCOMPARE(linhaReforma()->marcada(), marca);
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("Img_reforma_confira"))->isVisible(), marca);
    QCOMPARE(linhaReforma()->accessibleDescription(), texto);
    // At the counter: in sight right after the lookup, without scrolling.
    auto *area = w->findChild<QScrollArea *>(QStringLiteral("Vsb_produto"));
    const QRect naArea(linhaReforma()->mapTo(area->viewport(), QPoint(0, 0)), linhaReforma()->size());
    QVERIFY2(area->viewport()->rect().contains(naArea),
        qPrintable(QStringLiteral("row at %1,%2 %3×%4")
                       .arg(naArea.x())
                       .arg(naArea.y())
                       .arg(naArea.width())
                       .arg(naArea.height())));
}

void TstReformaPainel::semProduto()
{
    // Before the first answer the row is empty and opens nothing.
    QCOMPARE(w->painelProduto()->Lbl_reforma->text(), QString());
    linhaReforma()->abreFolha();
    QVERIFY(!folhaDe(w) || !folhaDe(w)->aberta());
    // "Sem Registro" after a product: the panel, row included, is put away.
    buscaEspera(kBarras);
    QVERIFY(linhaReforma()->isVisible());
    scriptNcm(kArroz, true);
    buscaEspera(kOutroCodigo);
    QVERIFY(!linhaReforma()->isVisible());
}

void TstReformaPainel::folha_data()
{
    QTest::addColumn<bool>("comEnter");
    QTest::addColumn<QString>("fecha"); // "Fechar", "fundo" or "Escape"
    QTest::newRow("clique, Fechar") << false << QStringLiteral("Fechar");
    QTest::newRow("Enter, Escape") << true << QStringLiteral("Escape");
    QTest::newRow("clique, fundo") << false << QStringLiteral("fundo");
}

void TstReformaPainel::folha()
{
    QFETCH(bool, comEnter);
    QFETCH(QString, fecha);
    scriptNcm(kLeite);
    buscaEspera(kBarras);

    if (comEnter) {
        QTRY_VERIFY(QApplication::focusWidget());
        tabAte(linhaReforma());
        QCOMPARE(QApplication::focusWidget(), linhaReforma());
        QTest::keyClick(linhaReforma(), Qt::Key_Return);
    } else {
        QTest::mouseClick(w->painelProduto()->Lbl_reforma, Qt::LeftButton);
    }
    TFolhaReforma *folha = folhaDe(w);
    QVERIFY(folha && folha->aberta());
    QTRY_COMPARE(QApplication::focusWidget(), fechar());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Lbl_folha_reforma_titulo"))->text(),
        QStringLiteral("Reforma tributária (IBS/CBS)"));

    // The whole answer: code and name, CST, the law's item, what to check, the rates of
    // 2026 and 2027 (zero, as the basket's), the account's regime, the end of PIS/COFINS and the tables'
    // version.
    const QString tudo = textosDaFolha(w).join(u'\n');
    for (const QString &parte :
        { QStringLiteral("NCM: 0401.10.10"), QStringLiteral("cClassTrib: 200003 — "),
            QStringLiteral("CST IBS/CBS: 200 — "),
            QStringLiteral("Enquadramento: LC 214/2025, Anexo I, item "),
            QStringLiteral("Texto da lei: Leite, em conformidade com os requisitos da legislação específica"),
            QStringLiteral("Confira: "), QStringLiteral("\n2026: CBS 0 % + IBS 0 %"),
            QStringLiteral("\n2027–2028: CBS 0 %"),
            QStringLiteral("Regime: Simples Nacional: a CBS e o IBS são pagos dentro do DAS"),
            QStringLiteral("PIS/COFINS: PIS/COFINS extintos em 1º/1/2027"),
            QStringLiteral("Tabelas: ") + TReformClassifier::instance().versionText() })
        QVERIFY2(tudo.contains(parte), qPrintable(parte + QStringLiteral(" not in:\n") + tudo));

    // Tab stays on the sheet while it is up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), fechar());

    if (fecha == QLatin1String("Fechar"))
        QTest::mouseClick(fechar(), Qt::LeftButton);
    else if (fecha == QLatin1String("Escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Rct_folha_reforma_fundo")), Qt::LeftButton,
            {}, QPoint(200, 10));
    QVERIFY(!folha->aberta());
    QTRY_VERIFY(!w->findChild<QWidget *>(QStringLiteral("Rct_folha_reforma"))->isVisible());

    // Back at the counter: the search field has the keyboard and a scan is looked up.
    auto *campo = w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"));
    QTRY_COMPARE(QApplication::focusWidget(), campo);
    const qsizetype antes = m_server->requestsTo(kProduto).size();
    digita(kOutroCodigo);
    QTRY_COMPARE(m_server->requestsTo(kProduto).size(), antes + 1);
    QCOMPARE(m_server->requestsTo(kProduto).last().segmentsAfter(kProduto).value(3), kOutroCodigo);
}

void TstReformaPainel::leituraComFolhaAberta()
{
    // A scan while the sheet is up closes it and is looked up as any scan.
    buscaEspera(kBarras);
    QTest::mouseClick(w->painelProduto()->Lbl_reforma, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), fechar());
    const qsizetype antes = m_server->requestsTo(kProduto).size();
    digita(kOutroCodigo);
    QVERIFY(!folhaDe(w)->aberta());
    QTRY_COMPARE(m_server->requestsTo(kProduto).size(), antes + 1);
    QCOMPARE(m_server->requestsTo(kProduto).last().segmentsAfter(kProduto).value(3), kOutroCodigo);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->text(), kOutroCodigo);
}

void TstReformaPainel::janelaDetalhe()
{
    // The detail window shows the row through the same panel fill, opens its own sheet, and
    // empties the row when it receives another item, until that item's answer comes.
    scriptNcm(kMel);
    TProdutoItem item;
    item.produto = QStringLiteral("MEL 500G");
    item.barras = kBarras;
    item.ncm = kMel;
    item.grupo = QStringLiteral("P");
    TFrm_produtos *detalhe = TFrm_produtos::Abre_Item(item);
    QVERIFY(detalhe);
    QTRY_COMPARE(detalhe->painelProduto()->Lbl_reforma->text(),
        QStringLiteral("200034 · Alimentos (Anexo VII) — redução de 60 %"));
    QTest::mouseClick(detalhe->painelProduto()->Lbl_reforma, Qt::LeftButton);
    QVERIFY(folhaDe(detalhe) && folhaDe(detalhe)->aberta());
    QVERIFY(textosDaFolha(detalhe).contains(QStringLiteral("cClassTrib: 200034 — ")
        + TReformClassifier::instance().classify(kMel).treatment.classification.name));
    QVERIFY(!folhaDe(w)); // the consultation window's own sheet was never made
    folhaDe(detalhe)->fecha();

    detalhe->Recebe_Item(item);
    QCOMPARE(detalhe->painelProduto()->Lbl_reforma->text(), QString());
    QVERIFY(!detalhe->painelProduto()->Sbt_reforma->marcada());
}

void TstReformaPainel::mais()
{
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais")), Qt::LeftButton);
    QTRY_COMPARE(w->tabControl()->currentIndex(), 4);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Lbl_tab5_reforma"))->text(),
        QStringLiteral("Reforma tributária"));
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Img_tab5_reforma")), Qt::LeftButton);
    QVERIFY(folhaDe(w) && folhaDe(w)->aberta());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Lbl_folha_reforma_titulo"))->text(),
        QStringLiteral("Reforma tributária: o que muda em 2027"));
    const QString tudo = textosDaFolha(w).join(u'\n');
    for (const QString &parte : { QStringLiteral("O PIS e a COFINS deixam de existir"), QStringLiteral("CBS"),
             QStringLiteral("cClassTrib"), QStringLiteral("dentro do DAS"),
             QStringLiteral("Alíquotas de 2026: "), QStringLiteral("aguardando publicação") })
        QVERIFY2(tudo.contains(parte), qPrintable(parte + QStringLiteral(" not in:\n") + tudo));
    for (const QString &versao : TReformClassifier::instance().data().versions)
        QVERIFY2(tudo.contains(versao), qPrintable(versao));

    // A scan on the "Mais" page with the sheet up: the sheet closes and the product page looks it up.
    const qsizetype antes = m_server->requestsTo(kProduto).size();
    digita(kBarras);
    QTRY_COMPARE(m_server->requestsTo(kProduto).size(), antes + 1);
    QCOMPARE(w->tabControl()->currentIndex(), 0);
    QVERIFY(!folhaDe(w)->aberta());
}

void TstReformaPainel::cabe()
{
    // The longest row text, its sheet and the "Mais" row fit the 400-pixel window: nothing
    // wider than the page, no label shorter than its text.
    scriptNcm(kLeite);
    buscaEspera(kBarras);
    auto *area = w->findChild<QScrollArea *>(QStringLiteral("Vsb_produto"));
    QTRY_VERIFY(w->painelProduto()->width() <= area->viewport()->width());
    QVERIFY(w->painelProduto()->minimumSizeHint().width() <= area->viewport()->width());
    QTRY_VERIFY2(
        cortados(w->painelProduto()).isEmpty(), qPrintable(cortados(w->painelProduto()).join(u'\n')));
    for (const char *nome : { "Img_reforma_confira", "Img_reforma_abrir" }) {
        auto *icone = w->findChild<QWidget *>(QLatin1String(nome));
        QVERIFY(linhaReforma()->rect().contains(QRect(icone->pos(), icone->size())));
    }

    QTest::mouseClick(w->painelProduto()->Lbl_reforma, Qt::LeftButton);
    QVERIFY(folhaDe(w)->aberta());
    auto *folha = w->findChild<QWidget *>(QStringLiteral("Rct_folha_reforma"));
    auto *caixa = w->findChild<QWidget *>(QStringLiteral("Rct_folha_reforma_fechar"));
    QVERIFY(w->rect().contains(QRect(folha->mapTo(w, QPoint(0, 0)), folha->size())));
    QVERIFY(w->rect().contains(QRect(caixa->mapTo(w, QPoint(0, 0)), caixa->size())));
    auto *textos = w->findChild<QScrollArea *>(QStringLiteral("Scr_folha_reforma"));
    QTRY_VERIFY(textos->widget()->width() <= textos->viewport()->width());
    QTRY_VERIFY2(cortados(folha).isEmpty(), qPrintable(cortados(folha).join(u'\n')));
    QVERIFY(QFontMetrics(fechar()->font()).horizontalAdvance(QStringLiteral("Fechar")) <= fechar()->width());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais")), Qt::LeftButton);
    QTRY_COMPARE(w->tabControl()->currentIndex(), 4);
    auto *mais = w->findChild<QLabel *>(QStringLiteral("Lbl_tab5_reforma"));
    QTRY_VERIFY2(
        cortados(mais->parentWidget()).isEmpty(), qPrintable(cortados(mais->parentWidget()).join(u'\n')));
}

QTEST_MAIN(TstReformaPainel)
#include "tst_reforma_painel.moc"

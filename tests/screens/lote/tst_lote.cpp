// The batch lookup window against a scripted server: the check of a pasted list with the
// invoice-type chain, a run with found / divergent / not-found / failing codes and the
// filters, pause, closing mid-run and continuing the same list in a new window, and the
// "Mais" row that opens it. Every test runs the table's models under QAbstractItemModelTester.

#include "Avisos.h"
#include "DadosComServidor.h"
#include "Passo.h"
#include "ScriptedServer.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TExecucaoLote.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TGtin.h"
#include "TKeyboardNavigation.h"
#include "TPrograma.h"
#include "Tarefas.h"
#include "common/TEscolhaNota.h"
#include "common/TFoto.h"
#include "lote/TFrm_lote.h"
#include "lote/TModeloLote.h"
#include "lote/TVisaoLote.h"
#include "tributacao/TFrm_tributacao.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace {

const QString kProduto = QStringLiteral("/api/trib/v1/produto");

// A valid EAN-13 from its first twelve digits.
QString ean(const QString &corpo)
{
    return corpo + QString::number(TGtin::digitoVerificador(corpo));
}

// The same code with a wrong check digit.
QString errado(const QString &codigo)
{
    const int d = codigo.right(1).toInt();
    return codigo.chopped(1) + QString::number((d + 1) % 10);
}

enum class Comportamento { Acha, NaoAcha, Falha };

} // namespace

class TstLote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void verificacao();
    void execucaoEFiltros();
    void colunasDaReforma();
    void pausaFechaEContinua();
    void servidorFalhandoPausaSozinha();
    void fecharDuranteVerificacao();
    void abreDoMais();
    void teclado();
    void textosCabem();

private:
    TFrm_lote *novaJanela();
    void cola(const QString &texto);
    QStringList codigosPedidos() const;
    int indiceDaColuna(const QString &nome) const;
    QStringList coluna(const QString &nome) const; // the visible rows' cells of a column
    void clicaOpcao(const QString &texto);
    // The keyboard: a key to whatever has the focus, Tab until `nome` has it, and a menu's
    // or chooser's option reached with Tab and taken with Enter.
    static void tecla(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier);
    static QString foco();
    void tabAte(const QString &nome);
    void escolheComTeclado(const QString &opcao);
    // A file dialog of the window: its name typed and Enter.
    void respondeDialogo(const QString &nome, const QString &caminho, const QString &botao);
    QStringList textosCortados() const; // the buttons and labels whose text is cut

    DadosComServidor m_dados;
    QPointer<TFrm_lote> w;
    std::unique_ptr<QAbstractItemModelTester> m_testaModelo;
    std::unique_ptr<QAbstractItemModelTester> m_testaVisao;

    QMutex m_lock;
    QHash<QString, Comportamento> m_comportamento; // by barcode; found when absent
    QHash<QString, QString> m_ncm; // NCM answered, by barcode
    int m_atraso = 0;
};

void TstLote::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);
    // As the program starts: Enter presses the focused button; Qt's own texts in Portuguese.
    TKeyboardNavigation::install();
    QVERIFY(TPrograma::Instala_Traducoes());
    QVERIFY(m_dados.documentos.isValid());
    m_dados.servidor.on(QStringLiteral("GET"), kProduto, [this](const Request &r) {
        const QStringList seg = r.segmentsAfter(kProduto);
        const QString barras = seg.value(3);
        QMutexLocker lock(&m_lock);
        Reply resposta;
        resposta.delayMs = m_atraso;
        switch (m_comportamento.value(barras, Comportamento::Acha)) {
        case Comportamento::NaoAcha:
            resposta.body = "Sem Registro";
            return resposta;
        case Comportamento::Falha:
            resposta.status = 503;
            resposta.body = "Service Unavailable";
            return resposta;
        case Comportamento::Acha:
            break;
        }
        const QJsonObject o {
            { QStringLiteral("nota"), QStringLiteral("CUPOM FISCAL (SAT/NFCe)") },
            { QStringLiteral("produto"), QStringLiteral("PRODUTO ") + barras },
            { QStringLiteral("barras"), barras },
            { QStringLiteral("ncm"), m_ncm.value(barras, QStringLiteral("10063021")) },
            { QStringLiteral("cest"), QStringLiteral("") },
            { QStringLiteral("icms"), QStringLiteral("T18") },
            { QStringLiteral("aliq_icms"), 18 },
            { QStringLiteral("cst"), QStringLiteral("000") },
            { QStringLiteral("reducao"), QStringLiteral("0") },
            { QStringLiteral("cfop_nota"), QStringLiteral("5102") },
            { QStringLiteral("aliq_icms_nota"), QStringLiteral("18,00") },
            { QStringLiteral("cst_nota"), QStringLiteral("000") },
            { QStringLiteral("aliq_pis"), QStringLiteral("1,65") },
            { QStringLiteral("aliq_cofins"), QStringLiteral("7,60") },
            { QStringLiteral("cst_sai"), QStringLiteral("01") },
            { QStringLiteral("cst_ent"), QStringLiteral("50") },
        };
        resposta.body = QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact);
        resposta.contentType = "application/json; charset=utf-8";
        return resposta;
    });
}

void TstLote::cleanupTestCase()
{
    QVERIFY(esperaTarefas());
}

void TstLote::init()
{
    falhaEmAviso();
    {
        QMutexLocker lock(&m_lock);
        m_comportamento.clear();
        m_ncm.clear();
        m_atraso = 0;
    }
    QDir(m_dados.documentos.filePath(QStringLiteral("lotes"))).removeRecursively();
    m_dados.servidor.clearRequests();
    w = novaJanela();
}

void TstLote::cleanup()
{
    m_testaVisao.reset();
    m_testaModelo.reset();
    delete w.data();
    delete Frm_tributacao;
    QVERIFY(esperaTarefas());
}

TFrm_lote *TstLote::novaJanela()
{
    m_testaVisao.reset();
    m_testaModelo.reset();
    auto *j = new TFrm_lote;
    TExecucaoLote::Opcoes o = j->opcoes();
    o.pastaDiario = m_dados.documentos.filePath(QStringLiteral("lotes"));
    o.novasTentativas = 1;
    o.pausaInicialMs = 5;
    o.pausaMaximaMs = 10;
    j->setOpcoes(o);
    m_testaModelo = std::make_unique<QAbstractItemModelTester>(
        j->modelo(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_testaVisao = std::make_unique<QAbstractItemModelTester>(
        j->visao(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    j->show();
    return j;
}

void TstLote::cola(const QString &texto)
{
    auto *caixa = w->findChild<QPlainTextEdit *>(QStringLiteral("Mmo_lote_colar"));
    caixa->setFocus();
    caixa->setPlainText(texto);
    QVERIFY(w->verificando()); // at once: a list being typed cannot be run
    QTRY_VERIFY(!w->verificando());
    // Then its work file is looked at (off the UI thread) for answers of an earlier run.
    QTRY_VERIFY(!w->lendoDiario());
}

QStringList TstLote::codigosPedidos() const
{
    QStringList r;
    for (const Request &p : m_dados.servidor.requestsTo(kProduto))
        r << p.segmentsAfter(kProduto).value(3);
    return r;
}

int TstLote::indiceDaColuna(const QString &nome) const
{
    TVisaoLote *v = w->visao();
    int c = 0;
    while (c < v->columnCount() && v->headerData(c, Qt::Horizontal).toString() != nome)
        ++c;
    return c;
}

QStringList TstLote::coluna(const QString &nome) const
{
    TVisaoLote *v = w->visao();
    const int c = indiceDaColuna(nome);
    QStringList r;
    for (int i = 0; i < v->rowCount(); ++i)
        r << v->index(i, c).data().toString();
    return r;
}

void TstLote::clicaOpcao(const QString &texto)
{
    for (QLabel *l : w->findChildren<QLabel *>(QStringLiteral("lblItem"))) {
        if (l->text() == texto && l->isVisible()) {
            QTest::mouseClick(l, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("option not shown: ") + texto));
}

void TstLote::tecla(int tecla, Qt::KeyboardModifiers mod)
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        QFAIL("nothing has the keyboard");
    QTest::keyClick(f, Qt::Key(tecla), mod);
}

QString TstLote::foco()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("<nothing>");
}

void TstLote::tabAte(const QString &nome)
{
    for (int i = 0; i < 40 && foco() != nome; ++i)
        tecla(Qt::Key_Tab);
    QCOMPARE(foco(), nome);
}

void TstLote::escolheComTeclado(const QString &opcao)
{
    const auto focada = [&] {
        auto *l = qobject_cast<QLabel *>(QApplication::focusWidget());
        return l && l->text() == opcao;
    };
    for (int i = 0; i < 20 && !focada(); ++i)
        tecla(Qt::Key_Tab);
    QVERIFY2(focada(), qPrintable(QStringLiteral("option not reached: ") + opcao));
    tecla(Qt::Key_Return);
}

void TstLote::respondeDialogo(const QString &nome, const QString &caminho, const QString &botao)
{
    QFileDialog *dlg = nullptr;
    QTRY_VERIFY((dlg = w->findChild<QFileDialog *>(nome)) && dlg->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), dlg);
    // Qt's own dialog, in Portuguese.
    auto *botoes = dlg->findChild<QDialogButtonBox *>();
    QVERIFY(botoes);
    QCOMPARE(botoes->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
        QStringLiteral("Cancelar"));
    QCOMPARE(botoes->buttons().constFirst()->text().remove(QLatin1Char('&')), botao);
    QTRY_COMPARE(foco(), QStringLiteral("fileNameEdit"));
    tecla(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), caminho);
    tecla(Qt::Key_Return);
    QTRY_VERIFY(!dlg || !dlg->isVisible());
    // A window manager gives the window back the keyboard when its dialog closes; the test
    // platform has none.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

QStringList TstLote::textosCortados() const
{
    // The text's width against the room the style sheet's padding and border leave inside.
    QStringList cortados;
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (!b->isVisible())
            continue;
        QStyleOptionButton opcao;
        opcao.initFrom(b);
        opcao.text = b->text();
        const QRect dentro = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, b);
        const int falta = QFontMetrics(b->font()).horizontalAdvance(b->text()) - dentro.width();
        if (falta > 0)
            cortados << QStringLiteral("%1 “%2”: %3 px short").arg(b->objectName(), b->text()).arg(falta);
    }
    // A label squeezed below the height its lines need (or, on one line, the width).
    for (QLabel *l : w->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const int falta = l->wordWrap() ? l->heightForWidth(l->width()) - l->height()
                                        : l->minimumSizeHint().width() - l->width();
        if (falta > 0)
            cortados << QStringLiteral("%1 “%2”: %3 px short").arg(l->objectName(), l->text()).arg(falta);
    }
    return cortados;
}

// ---------------------------------------------------------------------------------------

void TstLote::verificacao()
{
    const QString a = ean(QStringLiteral("789100010010"));
    const QString b = ean(QStringLiteral("789100010020"));
    const QString c = ean(QStringLiteral("789100010030"));
    // Line 3 has a wrong check digit, line 4 repeats line 1.
    cola(QStringList { a, b, errado(a), a, c }.join(QLatin1Char('\n')));

    const TLote *lote = w->loteVerificado();
    QCOMPARE(lote->consultas().size(), 3);
    auto *invalidos = w->findChild<QListWidget *>(QStringLiteral("Lst_lote_invalidos"));
    QVERIFY(invalidos->isVisible());
    QCOMPARE(invalidos->count(), 1);
    QVERIFY2(invalidos->item(0)->text().startsWith(QStringLiteral("Linha 3: ") + errado(a)),
        qPrintable(invalidos->item(0)->text()));
    auto *verificacao = w->findChild<QLabel *>(QStringLiteral("Lbl_lote_verificacao"));
    QVERIFY2(verificacao->text().contains(QStringLiteral("3 códigos serão consultados")),
        qPrintable(verificacao->text()));
    QVERIFY(verificacao->text().contains(QStringLiteral("S000000")));
    QVERIFY(verificacao->text().contains(QStringLiteral("1 repetida")));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar"))->isEnabled());

    // The product page's invoice-type chain: an incoming invoice for resale.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_nota")), Qt::LeftButton);
    QVERIFY(w->escolhaNota()->menu_nota()->isMenuShown());
    clicaOpcao(QStringLiteral("Entrada"));
    clicaOpcao(QStringLiteral("Produtos para Revenda"));
    QCOMPARE(w->nota(), QStringLiteral("E0100"));
    QTRY_VERIFY(w->loteVerificado() != nullptr);
    QCOMPARE(w->loteVerificado()->nota(), QStringLiteral("E0100"));
    QCOMPARE(w->loteVerificado()->consultas().size(), 3);
    QVERIFY2(verificacao->text().contains(QStringLiteral("E0100")), qPrintable(verificacao->text()));
    QVERIFY(
        w->findChild<QLabel *>(QStringLiteral("Lbl_lote_nota"))->text().startsWith(QStringLiteral("E0100")));

    // Before the run nothing is sent; the table previews every line.
    QVERIFY(m_dados.servidor.requestsTo(kProduto).isEmpty());
    QCOMPARE(w->visao()->rowCount(), 5);
    QCOMPARE(coluna(QStringLiteral("Situação")).value(2), QStringLiteral("Código inválido"));

    // An empty paste box is no list.
    cola(QString());
    QVERIFY(w->loteVerificado() == nullptr);
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar"))->isEnabled());
}

void TstLote::execucaoEFiltros()
{
    const QString igual = ean(QStringLiteral("789100010010"));
    const QString diverge = ean(QStringLiteral("789100010020"));
    const QString ausente = ean(QStringLiteral("789100010030"));
    const QString falha = ean(QStringLiteral("789100010040"));
    {
        QMutexLocker lock(&m_lock);
        m_ncm.insert(diverge, QStringLiteral("19053100"));
        m_comportamento.insert(ausente, Comportamento::NaoAcha);
        m_comportamento.insert(falha, Comportamento::Falha);
    }
    // Columns copied from a spreadsheet: the barcode, the shop's current NCM, its description.
    cola(QStringLiteral("EAN\tNCM\tDescrição\n%1\t1006.30.21\tArroz\n%2\t10063021\tPão\n%3\t\tFeijão\n"
                        "%4\t\tCafé\n%5\t10063021\tSal\n")
             .arg(igual, diverge, ausente, falha, errado(igual)));
    QCOMPARE(w->loteVerificado()->consultas().size(), 4);

    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar")), Qt::LeftButton);
    QTRY_VERIFY(w->execucao());
    QTRY_COMPARE(w->execucao()->estado(), TExecucaoLote::Concluido);

    // Each valid code asked once, the failing one once more, the invalid one never.
    QStringList pedidos = codigosPedidos();
    QCOMPARE(pedidos.count(falha), 2);
    pedidos.removeAll(falha);
    pedidos.sort();
    QStringList esperados { igual, diverge, ausente };
    esperados.sort();
    QCOMPARE(pedidos, esperados);

    auto *barra = w->findChild<QProgressBar *>(QStringLiteral("Pgb_lote_progresso"));
    QCOMPARE(barra->maximum(), 4);
    QCOMPARE(barra->value(), 4);
    const QString contagem = w->findChild<QLabel *>(QStringLiteral("Lbl_lote_progresso"))->text();
    // The progress line counts distinct codes, the line under the table the list's lines.
    QVERIFY2(contagem.startsWith(
                 QStringLiteral("Códigos distintos: 2 encontrados · 1 não encontrado · 1 com falha")),
        qPrintable(contagem));
    QTRY_VERIFY(
        w->findChild<QLabel *>(QStringLiteral("Lbl_lote_resumo"))
            ->text()
            .startsWith(QStringLiteral(
                "Linhas da lista: 5 · 2 encontradas · 1 divergente · 1 não encontrada · 1 com falha")));

    struct Caso
    {
        const char *botao;
        QStringList codigos;
    };
    const Caso casos[] = {
        { "Sbt_lote_filtro_divergentes", { diverge } },
        { "Sbt_lote_filtro_nao_encontrados", { ausente } },
        { "Sbt_lote_filtro_falha", { falha } },
        { "Sbt_lote_filtro_todos", { igual, diverge, ausente, falha, errado(igual) } },
    };
    for (const Caso &c : casos) {
        QTest::mouseClick(w->findChild<QPushButton *>(QString::fromLatin1(c.botao)), Qt::LeftButton);
        QCOMPARE(coluna(QStringLiteral("Código de barras")), c.codigos);
    }
    // The shop's description on every line, answered or not.
    QCOMPARE(coluna(QStringLiteral("Descrição na lista")),
        (QStringList { "Arroz", "Pão", "Feijão", "Café", "Sal" }));

    // The differing NCM is marked on the answer's cell and on the list's, nowhere else.
    const int linhaDiverge = 1;
    int marcadas = 0;
    for (int c = 0; c < w->visao()->columnCount(); ++c) {
        const QModelIndex i = w->visao()->index(linhaDiverge, c);
        if (i.data(TModeloLote::Difere).toBool()) {
            ++marcadas;
            QVERIFY(i.data(Qt::BackgroundRole).value<QColor>().isValid());
            QVERIFY(w->visao()->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("NCM")));
        }
    }
    QCOMPARE(marcadas, 2);
    // "1006.30.21" is the same NCM as "10063021": no mark.
    for (int c = 0; c < w->visao()->columnCount(); ++c)
        QVERIFY(!w->visao()->index(0, c).data(TModeloLote::Difere).toBool());

    // Sorting by a column reorders the rows; the list's line numbers sort as numbers, texts in
    // the language's order (accents beside their letters), a filter keeps the order, and the
    // row the user is on stays under the cursor.
    auto *tabela = w->findChild<QTableView *>(QStringLiteral("Tbl_lote_resultado"));
    tabela->setCurrentIndex(w->visao()->index(2, 0)); // "Feijão", line 4
    w->visao()->sort(0, Qt::DescendingOrder);
    QCOMPARE(coluna(QStringLiteral("Linha")), (QStringList { "6", "5", "4", "3", "2" }));
    QCOMPARE(tabela->currentIndex().row(), 2);
    tabela->sortByColumn(indiceDaColuna(QStringLiteral("Descrição na lista")), Qt::AscendingOrder);
    QCOMPARE(coluna(QStringLiteral("Descrição na lista")),
        (QStringList { "Arroz", "Café", "Feijão", "Pão", "Sal" }));
    QCOMPARE(tabela->currentIndex().data().toString(), QStringLiteral("4"));
    QTest::mouseClick(
        w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_filtro_divergentes")), Qt::LeftButton);
    QCOMPARE(coluna(QStringLiteral("Código de barras")), QStringList { diverge });
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_filtro_todos")), Qt::LeftButton);
    QCOMPARE(coluna(QStringLiteral("Descrição na lista")),
        (QStringList { "Arroz", "Café", "Feijão", "Pão", "Sal" }));
    tabela->sortByColumn(-1, Qt::AscendingOrder); // back to the list's order
    QCOMPARE(coluna(QStringLiteral("Linha")), (QStringList { "2", "3", "4", "5", "6" }));

    // The export is the run's results.
    const QString saida = m_dados.documentos.filePath(QStringLiteral("resultado.csv"));
    QVERIFY(w->exportaPara(saida));
    QVERIFY(!w->exportaPara(saida)); // one export at a time
    QTRY_VERIFY(!w->exportando());
    QFile f(saida);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    QCOMPARE(linhas.size(), 7); // header, 5 lines, the last break
    QVERIFY(linhas.at(2).contains(diverge.toLatin1()) && linhas.at(2).contains(";\"NCM\";"));
    QVERIFY(w->fancyDialog()->isShown());
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Success);
    // A name ending in .xlsx gets a spreadsheet, not CSV text.
    const QString planilha = m_dados.documentos.filePath(QStringLiteral("resultado.xlsx"));
    QVERIFY(w->exportaPara(planilha));
    QTRY_VERIFY(!w->exportando());
    QFile x(planilha);
    QVERIFY(x.open(QIODevice::ReadOnly));
    QVERIFY(x.read(4) == QByteArray("PK\x03\x04"));
    QVERIFY(w->fancyDialog()->mensagem().contains(QStringLiteral("resultado.xlsx")));
    // A file that cannot be written says so.
    QVERIFY(w->exportaPara(m_dados.documentos.filePath(QStringLiteral("nao/existe/resultado.csv"))));
    QTRY_VERIFY(!w->exportando());
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Error);
    QCOMPARE(w->fancyDialog()->titulo(), QStringLiteral("Erro Exportar"));
}

// The IBS/CBS columns from the answered NCM, the shop's cClassTrib compared and marked,
// and the summary's counts with the tables' version.
void TstLote::colunasDaReforma()
{
    const QString carne = ean(QStringLiteral("789100030010"));
    const QString refrigerante = ean(QStringLiteral("789100030020"));
    const QString outraCarne = ean(QStringLiteral("789100030030"));
    {
        QMutexLocker lock(&m_lock);
        m_ncm.insert(carne, QStringLiteral("02013000"));
        m_ncm.insert(refrigerante, QStringLiteral("22021000"));
        m_ncm.insert(outraCarne, QStringLiteral("02023000"));
    }
    cola(QStringLiteral("EAN\tcClassTrib\n%1\t200003\n%2\t1\n%3\t000001\n")
             .arg(carne, refrigerante, outraCarne));
    const QString verificacao = w->findChild<QLabel *>(QStringLiteral("Lbl_lote_verificacao"))->text();
    QVERIFY2(verificacao.contains(QStringLiteral("cClassTrib (coluna &quot;cClassTrib&quot;)")),
        qPrintable(verificacao));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar")), Qt::LeftButton);
    QTRY_VERIFY(w->execucao());
    QTRY_COMPARE(w->execucao()->estado(), TExecucaoLote::Concluido);

    QStringList cabecalho;
    for (int c = 0; c < w->visao()->columnCount(); ++c)
        cabecalho << w->visao()->headerData(c, Qt::Horizontal).toString();
    const qsizetype anexo = cabecalho.indexOf(QStringLiteral("Anexo (LC 214)"));
    QVERIFY(anexo > 0);
    QCOMPARE(cabecalho.mid(anexo, 9),
        (QStringList { "Anexo (LC 214)", "Item", "cClassTrib", "cClassTrib na lista", "CST IBS/CBS",
            "Red. IBS %", "Red. CBS %", "Condição", "Imposto Seletivo" }));
    QCOMPARE(coluna(QStringLiteral("Anexo (LC 214)")), (QStringList { "I", "", "I" }));
    QCOMPARE(coluna(QStringLiteral("cClassTrib")), (QStringList { "200003", "000001", "200003" }));
    QCOMPARE(coluna(QStringLiteral("Red. CBS %")), (QStringList { "100,00", "0,00", "100,00" }));
    QCOMPARE(coluna(QStringLiteral("Imposto Seletivo")), (QStringList { "Não", "Sim", "Não" }));
    const QModelIndex reducao = w->visao()->index(0, int(cabecalho.indexOf(QStringLiteral("Red. IBS %"))));
    QVERIFY(reducao.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    // "1" is 000001; the third line's differs, and both its cells are marked.
    QTest::mouseClick(
        w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_filtro_divergentes")), Qt::LeftButton);
    QCOMPARE(coluna(QStringLiteral("Código de barras")), QStringList { outraCarne });
    QCOMPARE(coluna(QStringLiteral("Divergências")), QStringList { "cClassTrib" });
    QStringList marcadas;
    for (int c = 0; c < w->visao()->columnCount(); ++c) {
        if (w->visao()->index(0, c).data(TModeloLote::Difere).toBool())
            marcadas << cabecalho.at(c);
    }
    QCOMPARE(marcadas, (QStringList { "cClassTrib", "cClassTrib na lista" }));

    QTRY_VERIFY(
        w->findChild<QLabel *>(QStringLiteral("Lbl_lote_resumo"))
            ->text()
            .contains(QStringLiteral("IBS/CBS, linhas encontradas: alíquota zero 2 · redução de 60 % 0 · "
                                     "integral 1 · a conferir 0")));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("Lbl_lote_tabelas"))
                ->text()
                .startsWith(QStringLiteral("Tabelas IBS/CBS: Tabela cClassTrib de ")));
}

void TstLote::pausaFechaEContinua()
{
    // Enough codes that a loaded machine cannot ask them all before the window is closed.
    QStringList codigos;
    for (int i = 0; i < 30; ++i)
        codigos << ean(QStringLiteral("7891000200%1").arg(i, 2, 10, QLatin1Char('0')));
    {
        QMutexLocker lock(&m_lock);
        m_atraso = 60;
    }
    const QString lista = codigos.join(QLatin1Char('\n'));
    cola(lista);
    QVERIFY(w->loteVerificado());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar")), Qt::LeftButton);
    auto *barra = w->findChild<QProgressBar *>(QStringLiteral("Pgb_lote_progresso"));
    QTRY_VERIFY(barra->value() >= 2);
    // Rows arrive while the run goes on.
    QCOMPARE(w->execucao()->estado(), TExecucaoLote::Executando);
    QVERIFY(coluna(QStringLiteral("Situação")).contains(QStringLiteral("Encontrado")));
    QVERIFY(coluna(QStringLiteral("Situação")).contains(QStringLiteral("Não consultado")));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_abrir"))->isEnabled());

    // Pause: what is on the way ends, nothing new is asked.
    auto *pausar = w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_pausar"));
    QTest::mouseClick(pausar, Qt::LeftButton);
    QCOMPARE(w->execucao()->estado(), TExecucaoLote::Pausado);
    QCOMPARE(pausar->text(), QStringLiteral("Continuar"));
    QTRY_COMPARE(w->execucao()->progresso().emAndamento, 0);
    const int pedidosNaPausa = int(m_dados.servidor.requestsTo(kProduto).size());
    QTest::qWait(200); // an absence can only be waited out: no retry or timer resumes the pause
    QCOMPARE(int(m_dados.servidor.requestsTo(kProduto).size()), pedidosNaPausa);
    QTest::mouseClick(pausar, Qt::LeftButton);
    QCOMPARE(w->execucao()->estado(), TExecucaoLote::Executando);
    QTRY_VERIFY(int(m_dados.servidor.requestsTo(kProduto).size()) > pedidosNaPausa);

    // Closing mid-run stops the run and frees the window; late answers find nobody.
    QTRY_VERIFY(w->execucao()->progresso().feitos >= pedidosNaPausa + 1);
    const int respondidos = w->execucao()->progresso().feitos;
    QVERIFY(respondidos < codigos.size());
    w->close();
    QVERIFY(w.isNull() || w->isHidden());
    QTRY_VERIFY(w.isNull());
    QVERIFY(esperaTarefas());
    const int pedidosAoFechar = int(m_dados.servidor.requestsTo(kProduto).size());
    QVERIFY(pedidosAoFechar < codigos.size());
    QTest::qWait(200); // an absence can only be waited out: the closed window's run asks nothing more
    QCOMPARE(int(m_dados.servidor.requestsTo(kProduto).size()), pedidosAoFechar);

    // The same list in a new window offers to continue; "Sim" asks only what is missing.
    m_dados.servidor.clearRequests();
    w = novaJanela();
    cola(lista);
    QTRY_VERIFY(w->fancyDialog()->isShown());
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Question);
    QVERIFY2(w->fancyDialog()->mensagem().contains(QStringLiteral(" de 30 códigos")),
        qPrintable(w->fancyDialog()->mensagem()));
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
    QTRY_VERIFY(w->execucao() != nullptr);
    QTRY_COMPARE(w->execucao()->estado(), TExecucaoLote::Concluido);
    const int retomados = w->execucao()->progresso().retomados;
    QVERIFY(retomados >= respondidos);
    QCOMPARE(int(m_dados.servidor.requestsTo(kProduto).size()), codigos.size() - retomados);
    QCOMPARE(coluna(QStringLiteral("Situação")).count(QStringLiteral("Encontrado")), codigos.size());
}

void TstLote::servidorFalhandoPausaSozinha()
{
    QStringList codigos;
    for (int i = 0; i < 12; ++i)
        codigos << ean(QStringLiteral("7891000210%1").arg(i, 2, 10, QLatin1Char('0')));
    {
        QMutexLocker lock(&m_lock);
        for (const QString &c : codigos)
            m_comportamento.insert(c, Comportamento::Falha);
    }
    cola(codigos.join(QLatin1Char('\n')));
    QVERIFY(w->loteVerificado());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar")), Qt::LeftButton);
    QTRY_VERIFY(w->execucao() != nullptr);
    QTRY_COMPARE(w->execucao()->estado(), TExecucaoLote::Pausado);
    auto *pausar = w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_pausar"));
    QCOMPARE(pausar->text(), QStringLiteral("Continuar"));
    const QString linha = w->findChild<QLabel *>(QStringLiteral("Lbl_lote_progresso"))->text();
    QVERIFY2(linha.contains(QStringLiteral("Pausada: o servidor falhou nas últimas 8 tentativas seguidas"))
            && linha.contains(QStringLiteral("Clique em Continuar para tentar de novo")),
        qPrintable(linha));
    QTRY_COMPARE(w->execucao()->progresso().emAndamento, 0);
    QVERIFY(m_dados.servidor.requestsTo(kProduto).size() < 2 * codigos.size());

    // The server back: "Continuar" takes the run to its end.
    {
        QMutexLocker lock(&m_lock);
        m_comportamento.clear();
    }
    QTest::mouseClick(pausar, Qt::LeftButton);
    QTRY_COMPARE(w->execucao()->estado(), TExecucaoLote::Concluido);
    QVERIFY(w->execucao()->motivoPausa().isEmpty());
}

void TstLote::fecharDuranteVerificacao()
{
    // A long list is read off the UI thread; closing meanwhile drops the late check.
    const QString arquivo = m_dados.documentos.filePath(QStringLiteral("longa.csv"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray bytes = "codigo;ncm\r\n";
    for (int i = 0; i < 60000; ++i)
        bytes += ean(QStringLiteral("78910%1").arg(i, 7, 10, QLatin1Char('0'))).toLatin1() + ";10063021\r\n";
    f.write(bytes);
    f.close();
    w->abreArquivo(arquivo);
    QVERIFY(w->verificando());
    w->close();
    QTRY_VERIFY(w.isNull());
    QVERIFY(esperaTarefas());
    QVERIFY(m_dados.servidor.requestsTo(kProduto).isEmpty());
}

void TstLote::abreDoMais()
{
    delete w.data();
    Frm_tributacao = new TFrm_tributacao();
    Frm_tributacao->show();
    auto *icone = Frm_tributacao->findChild<TFoto *>(QStringLiteral("Img_tab5_lote"));
    QVERIFY(icone);
    QCOMPARE(Frm_tributacao->findChild<QLabel *>(QStringLiteral("Lbl_tab5_lote"))->text(),
        QStringLiteral("Consulta em Lote"));
    // The offscreen platform cannot raise a window; it says so each time one is opened or shown.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    emit icone->clicked();
    auto janelas = Frm_tributacao->findChildren<TFrm_lote *>();
    QCOMPARE(janelas.size(), 1);
    QVERIFY(janelas.first()->isWindow());
    QVERIFY(janelas.first()->isVisible());
    // A second click shows the same window.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    emit icone->clicked();
    QCOMPARE(Frm_tributacao->findChildren<TFrm_lote *>().size(), 1);
    // Closing the consultation window takes the batch window with it.
    QPointer<TFrm_lote> lote = janelas.first();
    Frm_tributacao->close();
    QTRY_VERIFY(lote.isNull());
}

void TstLote::teclado()
{
    // No mouse: paste, invoice type, Consultar, Pausar, Continuar, Cancelar, the filters, the
    // table, Exportar and opening a file, each reached with Tab and pressed with a key.
    QStringList codigos;
    for (int i = 0; i < 12; ++i)
        codigos << ean(QStringLiteral("7891000300%1").arg(i, 2, 10, QLatin1Char('0')));
    {
        QMutexLocker lock(&m_lock);
        m_atraso = 80;
    }
    const QString colada = codigos.join(QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(colada);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The empty window counts nothing ("0 de 1" would say there is a code).
    auto *barra = w->findChild<QProgressBar *>(QStringLiteral("Pgb_lote_progresso"));
    QVERIFY(!barra->isTextVisible());

    FAZ(tabAte(QStringLiteral("Sbt_lote_abrir")));
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), QStringLiteral("Mmo_lote_colar"));
    // Its context menu is Qt's own, in Portuguese.
    {
        const std::unique_ptr<QMenu> menu(
            w->findChild<QPlainTextEdit *>(QStringLiteral("Mmo_lote_colar"))->createStandardContextMenu());
        QStringList textos;
        for (const QAction *a : menu->actions())
            textos << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(textos.contains(QStringLiteral("Colar")), qPrintable(textos.join(QStringLiteral(", "))));
    }
    tecla(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(w->verificando());
    // Tab leaves the paste box and types nothing into the list.
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_nota"));
    QCOMPARE(w->findChild<QPlainTextEdit *>(QStringLiteral("Mmo_lote_colar"))->toPlainText(), colada);
    QTRY_VERIFY(w->loteVerificado() && !w->lendoDiario());
    QCOMPARE(w->loteVerificado()->consultas().size(), codigos.size());
    QVERIFY(barra->isTextVisible());

    // The invoice-type chain: an incoming invoice for resale.
    tecla(Qt::Key_Return);
    QVERIFY(w->escolhaNota()->menu_nota()->isMenuShown());
    FAZ(escolheComTeclado(QStringLiteral("Entrada")));
    FAZ(escolheComTeclado(QStringLiteral("Produtos para Revenda")));
    QCOMPARE(w->nota(), QStringLiteral("E0100"));
    QTRY_VERIFY(w->loteVerificado() && !w->lendoDiario());

    FAZ(tabAte(QStringLiteral("Sbt_lote_consultar")));
    tecla(Qt::Key_Return);
    QTRY_VERIFY(w->execucao() && w->execucao()->estado() == TExecucaoLote::Executando);
    QCOMPARE(w->execucao()->lote().nota(), QStringLiteral("E0100"));
    FAZ(tabAte(QStringLiteral("Sbt_lote_pausar")));
    tecla(Qt::Key_Space);
    QCOMPARE(w->execucao()->estado(), TExecucaoLote::Pausado);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_pausar"));
    tecla(Qt::Key_Return);
    QCOMPARE(w->execucao()->estado(), TExecucaoLote::Executando);
    QTRY_VERIFY(w->execucao()->progresso().feitos >= 2);
    // Cancelled: the progress line says so, and no time left is promised any more.
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_cancelar"));
    tecla(Qt::Key_Return);
    QCOMPARE(w->execucao()->estado(), TExecucaoLote::Cancelado);
    const QString linha = w->findChild<QLabel *>(QStringLiteral("Lbl_lote_progresso"))->text();
    QVERIFY2(linha.contains(QStringLiteral("Cancelada")) && !linha.contains(QStringLiteral("Faltam")),
        qPrintable(linha));
    QTRY_VERIFY(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_exportar"))->isEnabled());

    // The filters are one Tab stop, their choice made with the arrows: nothing failed, then
    // every line again.
    FAZ(tabAte(QStringLiteral("Sbt_lote_filtro_todos")));
    for (int i = 0; i < 3; ++i)
        tecla(Qt::Key_Right);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_filtro_falha"));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_filtro_falha"))->isChecked());
    QCOMPARE(w->visao()->rowCount(), 0);
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_filtro_falha"));
    for (int i = 0; i < 3; ++i)
        tecla(Qt::Key_Left);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_filtro_todos"));
    QCOMPARE(w->visao()->rowCount(), codigos.size());

    // The table is one Tab stop: Tab leaves it, Shift+Tab comes back, whatever it holds.
    FAZ(tabAte(QStringLiteral("Tbl_lote_resultado")));
    tecla(Qt::Key_Tab);
    QVERIFY(foco() != QStringLiteral("Tbl_lote_resultado"));
    tecla(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(foco(), QStringLiteral("Tbl_lote_resultado"));

    FAZ(tabAte(QStringLiteral("Sbt_lote_exportar")));
    tecla(Qt::Key_Return);
    const QString saida = m_dados.documentos.filePath(QStringLiteral("teclado.csv"));
    FAZ(respondeDialogo(QStringLiteral("Dlg_lote_exportar"), saida, QStringLiteral("Salvar")));
    QTRY_VERIFY(w->fancyDialog()->isShown());
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Success);
    QVERIFY(QFile::exists(saida));
    tecla(Qt::Key_Return);
    QTRY_VERIFY(!w->fancyDialog()->isShown());

    // A file opened from the keyboard is the list; going through the paste box keeps it.
    const QString arquivo = m_dados.documentos.filePath(QStringLiteral("teclado-lista.csv"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringList(codigos.mid(0, 5)).join(QLatin1Char('\n')).toLatin1());
    f.close();
    FAZ(tabAte(QStringLiteral("Sbt_lote_abrir")));
    tecla(Qt::Key_Return);
    FAZ(respondeDialogo(QStringLiteral("Dlg_lote_abrir"), arquivo, QStringLiteral("Abrir")));
    QTRY_VERIFY(w->loteVerificado() && !w->lendoDiario());
    QCOMPARE(w->loteVerificado()->consultas().size(), 5);
    QTRY_COMPARE(foco(), QStringLiteral("Sbt_lote_abrir"));
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), QStringLiteral("Sbt_lote_nota"));
    QVERIFY(!w->verificando());
    QCOMPARE(w->loteVerificado()->consultas().size(), 5);
}

void TstLote::textosCabem()
{
    // At the smallest size the window allows, no text of a button or label is cut: empty, and
    // with a list checked and its run paused ("Continuar" is longer than "Pausar"). CTest runs
    // this again at twice the pixels.
    w->resize(w->minimumSize());
    QTRY_COMPARE(w->size(), w->minimumSize());
    QTRY_VERIFY2(textosCortados().isEmpty(), qPrintable(textosCortados().join(QStringLiteral("; "))));
    {
        QMutexLocker lock(&m_lock);
        m_atraso = 100;
    }
    // A list whose check says the most: a compared column, a repeated code, invalid lines.
    const QString a = ean(QStringLiteral("789100040010"));
    const QString b = ean(QStringLiteral("789100040020"));
    cola(QStringLiteral("EAN\tNCM\n%1\t10063021\n%2\t\n%1\t\n%3\t\n123\t\n").arg(a, b, errado(a)));
    QVERIFY(w->findChild<QListWidget *>(QStringLiteral("Lst_lote_invalidos"))->isVisible());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_consultar")), Qt::LeftButton);
    QTRY_VERIFY(w->execucao() && w->execucao()->estado() == TExecucaoLote::Executando);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_pausar")), Qt::LeftButton);
    QCOMPARE(
        w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_pausar"))->text(), QStringLiteral("Continuar"));
    QTRY_VERIFY2(textosCortados().isEmpty(), qPrintable(textosCortados().join(QStringLiteral("; "))));
}

QTEST_MAIN(TstLote)
#include "tst_lote.moc"

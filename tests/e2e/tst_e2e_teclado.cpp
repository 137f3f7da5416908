// A clerk at the counter with a USB barcode scanner and no mouse: the program as main()
// builds it, against a scripted server, with its animations running. The clerk signs in
// from the keyboard, then scans twenty codes in a row across every state of the
// consultation window: after a product, after "not found", after a failure and its
// dialog, after "Copia Prod.", after "Buscar", from the invoice page and back from it,
// after the invoice-type menu, after each bottom-bar tab, from the "Mais" page, from the
// catalogue pages and while a lookup still runs. Every scan reaches the server exactly once
// with its own code, and the search field ends holding it, selected.

#include "ApiPaths.h"
#include "Avisos.h"
#include "E2eSupport.h"
#include "Passo.h"
#include "Respostas.h"

#include "TLoading.h"
#include "TSlideStack.h"

#include <QElapsedTimer>

#include <QGuiApplication>
#include <QJsonObject>
#include <QWindow>
#include <algorithm>

using namespace e2e;

namespace {

const QString kEmail = QStringLiteral("caixa@mercado.com.br");
const QString kSenha = QStringLiteral("balcao123");
const QString kNaoExiste = QStringLiteral("7890000000017"); // "Sem Registro"
const QString kFalha = QStringLiteral("7890000000024"); // the server answers an ERRO text
const QString kLento = QStringLiteral("7890000000031"); // the server takes its time
const QString kTextoFalha = QStringLiteral("ERRO(500) Banco de dados indisponível.");
constexpr int kAtrasoLento = 900;
constexpr int kLongo = 15000;
// The keys follow one another with no pause, as a USB scanner sends them (a whole code and
// its Enter in about 15-20 ms here; a scanner takes up to 40 ms). Longer than this means the
// window froze while handling the keys; shorter stalls are the fault suites' business.
constexpr qint64 kTempoMaximo = 1000;

// The i-th code of the journey: 13 digits.
QString codigo(int i)
{
    return QStringLiteral("78910002%1").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

class TstE2eTeclado : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedServer> m_api;
    Program m_program;
    // What the server should have seen, in order: "P <code>" for a lookup, "C <code>" for a
    // catalogue search.
    QStringList m_esperado;
    QList<qint64> m_leituras; // how long each scan took to type, in ms

    // Lookups and catalogue searches the server has seen, in order.
    QStringList pedidos() const
    {
        QStringList out;
        for (const Request &r : m_api->requests()) {
            // The search text is the last segment of both.
            if (r.path.startsWith(kProduto))
                out << QStringLiteral("P ") + r.segmentsAfter(kProduto).value(3);
            else if (r.path.startsWith(kCatalogo))
                out << QStringLiteral("C ") + r.segmentsAfter(kCatalogo).value(4);
        }
        return out;
    }

    static QWindow *janelaAtiva()
    {
        QWindow *w = QGuiApplication::focusWindow();
        if (!w)
            qFatal("no window has the keyboard");
        return w;
    }
    static void tecla(Qt::Key k) { QTest::keyClick(janelaAtiva(), k); }
    static void digita(const QString &texto)
    {
        for (const QChar c : texto)
            QTest::keyClick(janelaAtiva(), char(c.unicode()));
    }
    static QString foco()
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<nothing>");
    }
    QLineEdit *campo() const { return find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_pro_buscar")); }

    // The scanner: every digit and then Enter into whatever window has the keyboard, one key
    // after the other without a pause, only the events already waiting handled in between.
    void escaneia(const QString &codigo)
    {
        QElapsedTimer t;
        t.start();
        for (const QChar c : codigo)
            QTest::keyClick(janelaAtiva(), char(c.unicode()));
        QTest::keyClick(janelaAtiva(), Qt::Key_Return);
        const qint64 ms = t.elapsed();
        m_leituras << ms;
        QVERIFY2(ms <= kTempoMaximo, qPrintable(QStringLiteral("the scan took %1 ms").arg(ms)));
    }

    // Waits until the lookups and searches have settled and the server has seen `esperado`.
    void confere()
    {
        QTRY_COMPARE_WITH_TIMEOUT(pedidos(), m_esperado, kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::isShown() && !Frm_tributacao->consultando(), kLongo);
    }

    // A scan on the product page, its lookup and what the field holds afterwards.
    void escaneiaProduto(const QString &codigo)
    {
        FAZ(escaneia(codigo));
        m_esperado << QStringLiteral("P ") + codigo;
        FAZ(confere());
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        QCOMPARE(campo()->text(), codigo);
        QCOMPARE(campo()->selectedText(), codigo);
    }

    // Tab until `nome` has the keyboard.
    void tabAte(const QString &nome)
    {
        for (int i = 0; i < 60 && foco() != nome; ++i)
            tecla(Qt::Key_Tab);
        QCOMPARE(foco(), nome);
    }

    void esperaDialogo(const QString &titulo)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(
            dialogShows(Frm_tributacao, titulo), qPrintable(dialogText(Frm_tributacao)), kLongo);
    }

    void vaiParaPaginaNota()
    {
        FAZ(tabAte(QStringLiteral("Rct_nota")));
        tecla(Qt::Key_Return);
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 5);
    }

private slots:
    void init() { falhaEmAviso(); }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString docs = m_dir.path() + QStringLiteral("/Documentos");
        QVERIFY(QDir().mkpath(docs));
        TAnimations::setEnabled(true);
        m_api = std::make_unique<ScriptedServer>();
        m_api->setReply(QStringLiteral("GET"), kVersao, resposta(200, "1.10"));
        m_api->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro"));
        m_api->setReply(QStringLiteral("GET"), kLogin, resposta(200, "ACESSO LIBERADO"));
        m_api->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, produtosJson(3), kTipoJson));
        m_api->on(QStringLiteral("GET"), kProduto, [](const Request &r) {
            const QString busca = r.segmentsAfter(kProduto).value(3);
            if (busca == kNaoExiste)
                return resposta(200, "Sem Registro");
            if (busca == kFalha)
                return resposta(200, kTextoFalha.toUtf8());
            QJsonObject mudancas { { QStringLiteral("barras"), busca } };
            return resposta(200, produtosJson(1, mudancas), kTipoJson, busca == kLento ? kAtrasoLento : 0);
        });
        m_program.create(docs, m_api->port(), m_api->baseUrl());
    }

    void cleanupTestCase()
    {
        m_program.destroy();
        m_api.reset();
        TAnimations::setEnabled(false);
    }

    void entraPeloTeclado()
    {
        Frm_inicio->show();
        QTRY_COMPARE_WITH_TIMEOUT(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha), kLongo);
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), kLongo);
        Frm_inicio->activateWindow();
        QTRY_COMPARE(foco(), QStringLiteral("Edt_tab2_usuario"));
        digita(kEmail);
        tecla(Qt::Key_Tab);
        QCOMPARE(foco(), QStringLiteral("Edt_tab2_senha"));
        digita(kSenha);
        // The password box hands over to "ACESSAR", which Enter presses.
        tecla(Qt::Key_Tab);
        QCOMPARE(foco(), QStringLiteral("Sbt_tab2_acessar"));
        tecla(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Frm_tributacao && Frm_tributacao->isVisible(), kLongo);
        QTRY_VERIFY(Frm_tributacao->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        QCOMPARE(m_api->requestsTo(kLogin).size(), qsizetype(1));
    }

    void leituras()
    {
        // 1, 2: the first scan, and the next one right after a product.
        FAZ(escaneiaProduto(codigo(1)));
        QVERIFY(shown(Frm_tributacao, QStringLiteral("Lyt_central")));
        FAZ(escaneiaProduto(codigo(2)));

        // 3, 4: not found, then the next scan.
        FAZ(escaneiaProduto(kNaoExiste));
        QVERIFY(shown(Frm_tributacao, QStringLiteral("Img_SemProduto")));
        FAZ(escaneiaProduto(codigo(3)));

        // 5, 6: a failure and its dialog, closed with Enter; the next scan replaces the code
        // of the failed one instead of being appended to it.
        FAZ(escaneia(kFalha));
        m_esperado << QStringLiteral("P ") + kFalha;
        FAZ(esperaDialogo(QStringLiteral("Erro Consulta Produtos")));
        QCOMPARE(dialogOf(Frm_tributacao)->mensagem(), kTextoFalha);
        QCOMPARE(pedidos(), m_esperado);
        tecla(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        QCOMPARE(campo()->selectedText(), kFalha);
        FAZ(escaneiaProduto(codigo(4)));

        // 7: "Copia Prod." pressed with Enter, its notice closed with Enter, then a scan
        // (also while the notice fades out).
        FAZ(tabAte(QStringLiteral("Rct_copia1")));
        tecla(Qt::Key_Return);
        FAZ(esperaDialogo(QStringLiteral("Informação")));
        tecla(Qt::Key_Return);
        FAZ(escaneiaProduto(codigo(5)));

        // 8: "Buscar" pressed with Space looks the field up again; then a scan.
        FAZ(tabAte(QStringLiteral("Sbt_pro_buscar")));
        tecla(Qt::Key_Space);
        m_esperado << QStringLiteral("P ") + codigo(5);
        FAZ(confere());
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        FAZ(escaneiaProduto(codigo(6)));

        // 9: a scan on the invoice page looks the code up on the product page.
        FAZ(vaiParaPaginaNota());
        FAZ(escaneiaProduto(codigo(7)));

        // 10: back from the invoice page with its back button, then a scan.
        FAZ(vaiParaPaginaNota());
        FAZ(tabAte(QStringLiteral("Sbt_pro_voltar")));
        tecla(Qt::Key_Return);
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        FAZ(escaneiaProduto(codigo(8)));

        // 11: the invoice-type menu opened with Enter and closed with Escape, then a scan.
        FAZ(vaiParaPaginaNota());
        FAZ(tabAte(QStringLiteral("Rct_tipo_nota")));
        tecla(Qt::Key_Return);
        QTRY_VERIFY(optionShown(Frm_tributacao, QStringLiteral("Entrada")));
        QVERIFY(foco() != QStringLiteral("Rct_tipo_nota"));
        tecla(Qt::Key_Escape);
        QTRY_COMPARE(foco(), QStringLiteral("Rct_tipo_nota"));
        FAZ(escaneiaProduto(codigo(9)));

        // 12, 13: the butcher tab: the scan searches its catalogue; the product tab: the
        // scan looks the code up.
        FAZ(tabAte(QStringLiteral("Lyt_menu_acougue")));
        tecla(Qt::Key_Return);
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 1);
        QTRY_COMPARE(foco(), QStringLiteral("Edt_aco_buscar"));
        FAZ(escaneia(codigo(10)));
        m_esperado << QStringLiteral("C ") + codigo(10);
        FAZ(confere());
        QTRY_COMPARE(foco(), QStringLiteral("Edt_aco_buscar"));
        QCOMPARE(
            find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_aco_buscar"))->selectedText(), codigo(10));
        FAZ(tabAte(QStringLiteral("Lyt_menu_produto")));
        tecla(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        FAZ(escaneiaProduto(codigo(11)));

        // 14: from the "Mais" page a scan goes to the product page.
        FAZ(tabAte(QStringLiteral("Lyt_menu_mais")));
        tecla(Qt::Key_Return);
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 4);
        FAZ(escaneiaProduto(codigo(12)));

        // 15: the product tab pressed while already on the product page.
        FAZ(tabAte(QStringLiteral("Lyt_menu_produto")));
        tecla(Qt::Key_Space);
        FAZ(escaneiaProduto(codigo(13)));

        // 16, 17: a scan while a lookup still runs follows the rule for a second request:
        // it is dropped, and the field holds it, selected, when the first lookup ends; Enter
        // then looks it up once.
        FAZ(escaneia(kLento));
        m_esperado << QStringLiteral("P ") + kLento;
        QTRY_VERIFY(Frm_tributacao->consultando() && TLoading::isShown());
        FAZ(escaneia(codigo(14)));
        QVERIFY(Frm_tributacao->consultando());
        FAZ(confere());
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        QCOMPARE(campo()->text(), codigo(14));
        QCOMPARE(campo()->selectedText(), codigo(14));
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_barras")), kLento);
        tecla(Qt::Key_Return);
        m_esperado << QStringLiteral("P ") + codigo(14);
        FAZ(confere());
        QCOMPARE(text(Frm_tributacao, QStringLiteral("Lbl_barras")), codigo(14));

        // 18, 19, 20: the produce tab's catalogue, then a failure whose dialog stays up
        // while the clerk goes on, and a last scan.
        FAZ(tabAte(QStringLiteral("Lyt_menu_horti")));
        tecla(Qt::Key_Return);
        QTRY_COMPARE(foco(), QStringLiteral("Edt_hor_buscar"));
        FAZ(escaneia(codigo(15)));
        m_esperado << QStringLiteral("C ") + codigo(15);
        FAZ(confere());
        FAZ(tabAte(QStringLiteral("Lyt_menu_produto")));
        tecla(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        FAZ(escaneia(kFalha));
        m_esperado << QStringLiteral("P ") + kFalha;
        FAZ(esperaDialogo(QStringLiteral("Erro Consulta Produtos")));
        tecla(Qt::Key_Return);
        FAZ(escaneiaProduto(codigo(16)));

        std::sort(m_leituras.begin(), m_leituras.end());
        qInfo("scans typed in %lld ms (median), %lld ms (slowest)", m_leituras.at(m_leituras.size() / 2),
            m_leituras.constLast());
    }
};

QTEST_MAIN(TstE2eTeclado)
#include "tst_e2e_teclado.moc"

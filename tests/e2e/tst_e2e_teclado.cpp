// A clerk at the counter with a USB barcode scanner and no mouse: the program as main()
// builds it, against a scripted server, with its animations running. The scanner types at
// its own pace: digits 5 ms apart, then Enter. The clerk signs in from the keyboard, then
// scans code after code across every state of the consultation window: after a product,
// after "not found", after a failure and its dialog, after "Copia Prod.", after "Buscar",
// from the invoice page and back from it, after the invoice-type menu, after each
// bottom-bar tab, from the "Mais" page, after a catalogue search and while a lookup still
// runs; then, one table row each, twice in a row from the states a counter meets: after
// an invoice type picked from its menus (or a menu cancelled), after a click into the
// field, with the copy's notice open, over a catalogue list, from the detail window and
// over an advertisement. Every scan reaches the server exactly once with its own code, and
// the search field ends holding it, selected.

#include "ApiPaths.h"
#include "Avisos.h"
#include "E2eSupport.h"
#include "Passo.h"
#include "Respostas.h"

#include "TKeyboardNavigation.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "Theme.h"
#include "common/TPropaganda.h"

#include <QAbstractItemView>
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
const QString kAnuncio = QStringLiteral("7890000000048"); // the answer carries an advertisement
const QString kBalanca = QStringLiteral("2001234001502"); // a butcher's scale label (EAN-13, prefix 2)
const QString kTextoFalha = QStringLiteral("ERRO(500) Banco de dados indisponível.");
constexpr int kAtrasoLento = 900;
constexpr int kLongo = 15000;
// A USB scanner's pace: one key every 5 ms, the window handling what comes in between.
constexpr int kPassoLeitor = 5;
// A whole code and its Enter take about 80-100 ms at that pace. Longer than this means the
// window froze while handling the keys; shorter stalls are the fault suites' business.
constexpr qint64 kTempoMaximo = 1000;

// `corpo` followed by its check digit (mod 10, weights 3 and 1 from the right).
QString comDigito(const QString &corpo)
{
    int soma = 0;
    for (qsizetype i = 0; i < corpo.size(); ++i)
        soma += corpo.at(corpo.size() - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return corpo + QString::number((10 - soma % 10) % 10);
}

// The i-th code of the journey: a valid EAN-13.
QString codigo(int i)
{
    return comDigito(QStringLiteral("789100020%1").arg(i, 3, 10, QLatin1Char('0')));
}

// The states of the consultation window a scan must get through, one table row each.
enum class Estado {
    SaidaCupom, // Saída -> Cupom
    SaidaVendaRegimeCliente, // Saída -> Venda -> regime -> client type
    EntradaRevenda, // Entrada -> Revenda
    RegimeCancelado, // Saída -> Venda, then the regime menu cancelled
    CliqueNoCampo, // a click into the field that holds the last code
    AvisoCopia, // "Copia Prod." with its notice open
    ListaCatalogo, // a catalogue page showing a list
    JanelaDetalhe, // the detail window of a catalogue item in front
    Anuncio, // the advertisement open
};

} // namespace

Q_DECLARE_METATYPE(Estado)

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
    int m_proximo = 100; // the number of the next code the table rows scan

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
    // What the control with the keyboard is called, for those that share an object name
    // (the options of a menu).
    static QString focoNome()
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w->accessibleName() : QStringLiteral("<nothing>");
    }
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

    // The scanner: every digit and then Enter into whatever window has the keyboard at that
    // moment, 5 ms apart.
    void escaneia(const QString &codigo)
    {
        QElapsedTimer t;
        t.start();
        for (const QChar c : codigo) {
            QTest::qWait(kPassoLeitor);
            QTest::keyClick(janelaAtiva(), char(c.unicode()));
        }
        QTest::qWait(kPassoLeitor);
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

    // Waits for the option `texto` of the menu or chooser that has come up, Tabs to it and
    // presses Enter.
    void escolhe(const QString &texto)
    {
        QTRY_VERIFY(optionShown(Frm_tributacao, texto));
        for (int i = 0; i < 30 && focoNome() != texto; ++i)
            tecla(Qt::Key_Tab);
        QCOMPARE(focoNome(), texto);
        tecla(Qt::Key_Return);
    }

    // From the invoice page: "Nota Ent/Sai", then `passos` one after the other.
    void escolheNota(const QStringList &passos)
    {
        FAZ(vaiParaPaginaNota());
        FAZ(tabAte(QStringLiteral("Rct_tipo_nota")));
        tecla(Qt::Key_Return);
        for (const QString &p : passos)
            FAZ(escolhe(p));
    }

    // An invoice type picked to its end: the product on display is queried again with it.
    void escolheNotaConsultando(const QStringList &passos, const QString &codigoNota)
    {
        const QString barras = text(Frm_tributacao, QStringLiteral("Lbl_barras"));
        FAZ(escolheNota(passos));
        m_esperado << QStringLiteral("P ") + barras;
        FAZ(confere());
        QCOMPARE(Frm_tributacao->invoiceCode(), codigoNota);
    }

    QAbstractItemModel *listaAcougue() const
    {
        return find<QAbstractItemView>(Frm_tributacao, QStringLiteral("Lvw_acougue"))->model();
    }

    // The butcher page with the list of a description search, typed by hand.
    void listaDoAcougue()
    {
        FAZ(tabAte(QStringLiteral("Lyt_menu_acougue")));
        tecla(Qt::Key_Return);
        QTRY_COMPARE(foco(), QStringLiteral("Edt_aco_buscar"));
        digita(QStringLiteral("picanha"));
        tecla(Qt::Key_Return);
        m_esperado << QStringLiteral("C PICANHA");
        FAZ(confere());
        QTRY_VERIFY(listaAcougue()->rowCount() > 0);
    }

    // Puts the consultation window in `estado`; returns the code for the row's first scan.
    void preparaEstado(Estado estado, QString &primeiro)
    {
        switch (estado) {
        case Estado::SaidaCupom:
            FAZ(escolheNotaConsultando({ QStringLiteral("Saída"), QStringLiteral("Cupom Rezova (SAT/NFCe)") },
                QStringLiteral("S000000")));
            break;
        case Estado::SaidaVendaRegimeCliente:
            FAZ(escolheNotaConsultando(
                { QStringLiteral("Saída"), QStringLiteral("Venda Prod. Própria/Terceiro"),
                    QStringLiteral("Simples Nacional"), QStringLiteral("Consumidor Final") },
                QStringLiteral("S220101")));
            break;
        case Estado::EntradaRevenda:
            FAZ(escolheNotaConsultando({ QStringLiteral("Entrada"), QStringLiteral("Produtos para Revenda") },
                QStringLiteral("E0100")));
            break;
        case Estado::RegimeCancelado:
            FAZ(escolheNota({ QStringLiteral("Saída"), QStringLiteral("Venda Prod. Própria/Terceiro") }));
            QTRY_VERIFY(optionShown(Frm_tributacao, QStringLiteral("Simples Nacional")));
            tecla(Qt::Key_Escape);
            QTRY_VERIFY(!optionShown(Frm_tributacao, QStringLiteral("Simples Nacional")));
            break;
        case Estado::CliqueNoCampo:
            // The caret lands inside the last code, which is no longer selected.
            QTest::mouseClick(campo(), Qt::LeftButton, {}, QPoint(40, campo()->height() / 2));
            QCOMPARE(QApplication::focusWidget(), campo());
            QVERIFY(!campo()->hasSelectedText());
            break;
        case Estado::AvisoCopia:
            FAZ(tabAte(QStringLiteral("Rct_copia1")));
            tecla(Qt::Key_Return);
            FAZ(esperaDialogo(QStringLiteral("Informação")));
            break;
        case Estado::ListaCatalogo:
            FAZ(listaDoAcougue());
            primeiro = kBalanca;
            break;
        case Estado::JanelaDetalhe: {
            FAZ(listaDoAcougue());
            // Down to the first item of the list, Enter opens it; the window looks it up.
            for (int i = 0; i < 10 && foco() != QStringLiteral("Lvw_acougue"); ++i)
                tecla(Qt::Key_Tab);
            QCOMPARE(foco(), QStringLiteral("Lvw_acougue"));
            tecla(Qt::Key_Down);
            tecla(Qt::Key_Return);
            QTRY_VERIFY(Frm_produtos && Frm_produtos->isActiveWindow());
            QTRY_COMPARE_WITH_TIMEOUT(pedidos().size(), m_esperado.size() + 1, kLongo);
            QVERIFY(pedidos().constLast().startsWith(QStringLiteral("P A")));
            m_esperado << pedidos().constLast();
            QTRY_VERIFY_WITH_TIMEOUT(!TLoading::isShown(), kLongo);
            break;
        }
        case Estado::Anuncio:
            FAZ(escaneiaProduto(kAnuncio));
            QTRY_VERIFY(Frm_tributacao->propaganda()->isVisible());
            break;
        }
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
            if (busca == kAnuncio) {
                mudancas.insert(QStringLiteral("propaganda_img"), QStringLiteral("oferta"));
                mudancas.insert(QStringLiteral("propaganda_tempo"), 5);
            }
            return resposta(200, produtosJson(1, mudancas), kTipoJson, busca == kLento ? kAtrasoLento : 0);
        });
        m_program.create(docs, m_api->port(), m_api->baseUrl());
    }

    void cleanupTestCase()
    {
        if (!m_leituras.isEmpty()) {
            std::sort(m_leituras.begin(), m_leituras.end());
            qInfo("scans typed in %lld ms (median), %lld ms (slowest)", m_leituras.at(m_leituras.size() / 2),
                m_leituras.constLast());
        }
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

        // 12, 13: the butcher tab: a description typed there searches its catalogue; the
        // product tab: the scan looks the code up.
        FAZ(tabAte(QStringLiteral("Lyt_menu_acougue")));
        tecla(Qt::Key_Return);
        QCOMPARE(Frm_tributacao->tabControl()->currentIndex(), 1);
        QTRY_COMPARE(foco(), QStringLiteral("Edt_aco_buscar"));
        digita(QStringLiteral("alcatra"));
        tecla(Qt::Key_Return);
        m_esperado << QStringLiteral("C ALCATRA");
        FAZ(confere());
        QTRY_COMPARE(foco(), QStringLiteral("Edt_aco_buscar"));
        QCOMPARE(find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_aco_buscar"))->selectedText(),
            QStringLiteral("alcatra"));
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

        // 18, 19, 20: a search of the produce tab's catalogue, then a failure whose dialog stays up
        // while the clerk goes on, and a last scan.
        FAZ(tabAte(QStringLiteral("Lyt_menu_horti")));
        tecla(Qt::Key_Return);
        QTRY_COMPARE(foco(), QStringLiteral("Edt_hor_buscar"));
        digita(QStringLiteral("banana"));
        tecla(Qt::Key_Return);
        m_esperado << QStringLiteral("C BANANA");
        FAZ(confere());
        FAZ(tabAte(QStringLiteral("Lyt_menu_produto")));
        tecla(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), campo());
        FAZ(escaneia(kFalha));
        m_esperado << QStringLiteral("P ") + kFalha;
        FAZ(esperaDialogo(QStringLiteral("Erro Consulta Produtos")));
        tecla(Qt::Key_Return);
        FAZ(escaneiaProduto(codigo(16)));
    }

    // Each state, then two scans in a row: each is looked up on the product page.
    void estados_data()
    {
        QTest::addColumn<Estado>("estado");
        QTest::newRow("Saída, Cupom") << Estado::SaidaCupom;
        QTest::newRow("Saída, Venda, regime, cliente") << Estado::SaidaVendaRegimeCliente;
        QTest::newRow("Entrada, Revenda") << Estado::EntradaRevenda;
        QTest::newRow("Saída, Venda, regime cancelado") << Estado::RegimeCancelado;
        QTest::newRow("clique no campo") << Estado::CliqueNoCampo;
        QTest::newRow("aviso de Copia Prod. aberto") << Estado::AvisoCopia;
        QTest::newRow("lista do catálogo") << Estado::ListaCatalogo;
        QTest::newRow("janela de detalhe") << Estado::JanelaDetalhe;
        QTest::newRow("anúncio aberto") << Estado::Anuncio;
    }

    void estados()
    {
        QFETCH(Estado, estado);
        QString primeiro = codigo(m_proximo++);
        FAZ(preparaEstado(estado, primeiro));
        const bool catalogo = estado == Estado::ListaCatalogo || estado == Estado::JanelaDetalhe;
        const int lista = catalogo ? int(listaAcougue()->rowCount()) : -1;

        FAZ(escaneiaProduto(primeiro));
        QVERIFY(Frm_tributacao->isActiveWindow());
        QVERIFY(!Frm_tributacao->propaganda()->isVisible());
        QTRY_VERIFY(!dialogOf(Frm_tributacao)->isShown());
        if (lista >= 0) // the catalogue list is left as it was
            QCOMPARE(listaAcougue()->rowCount(), lista);
        if (estado == Estado::JanelaDetalhe) // behind the consultation window, still open
            QVERIFY(Frm_produtos && Frm_produtos->isVisible());
        FAZ(escaneiaProduto(codigo(m_proximo++)));
    }

    // After Tab, one ring, the same on every control and drawn to its shape: the dark line
    // along the edge (a light one inside it), nothing in the corners a rounded control does
    // not fill, and no other frame. Seen on the screen: the control with its ring against
    // the same control after a mouse press has taken the ring down.
    void anelDoTeclado_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("arredondado");
        QTest::newRow("Buscar (pílula)") << QStringLiteral("Sbt_pro_buscar") << true;
        QTest::newRow("Copia Prod.") << QStringLiteral("Rct_copia1") << true;
        QTest::newRow("barra de baixo (quadrada)") << QStringLiteral("Lyt_menu_mais") << false;
    }

    void anelDoTeclado()
    {
        QFETCH(QString, nome);
        QFETCH(bool, arredondado);
        FAZ(tabAte(nome));
        QWidget *w = QApplication::focusWidget();
        QVERIFY(TKeyboardNavigation::ringShown(w));
        const QImage comAnel = w->grab().toImage();
        QTest::mousePress(Frm_tributacao, Qt::LeftButton, {}, QPoint(200, 30));
        QCOMPARE(QApplication::focusWidget(), w);
        QVERIFY(!TKeyboardNavigation::ringShown(w));
        const QImage semAnel = w->grab().toImage();
        QTest::mouseRelease(Frm_tributacao, Qt::LeftButton, {}, QPoint(200, 30));

        const QRgb anel = QColor::fromRgba(Theme::FocusRing).rgb();
        const int meio = comAnel.width() / 2;
        QCOMPARE(QColor(comAnel.pixel(meio, 0)).rgb(), anel); // top edge
        QCOMPARE(QColor(comAnel.pixel(meio, comAnel.height() - 1)).rgb(), anel); // bottom edge
        QCOMPARE(QColor(comAnel.pixel(meio, 2)).rgb(), QColor(Qt::white).rgb()); // the light line
        QVERIFY(comAnel.pixel(meio, comAnel.height() / 2) == semAnel.pixel(meio, comAnel.height() / 2));
        if (arredondado) // the corner outside the rounded shape stays as it was
            QCOMPARE(comAnel.pixel(0, 0), semAnel.pixel(0, 0));
        else
            QCOMPARE(QColor(comAnel.pixel(0, 0)).rgb(), anel);
        QVERIFY(comAnel != semAnel);
    }

    // Mouse only, from the start screen: "Criar minha conta", then back to the login tab.
    // The controls the program puts the keyboard on show nothing of it: the window looks the
    // same with their focus as without. Nor does the loading overlay's text, which holds the
    // keyboard after an Enter.
    void semAnelAposMouse()
    {
        FAZ(escaneia(kLento));
        m_esperado << QStringLiteral("P ") + kLento;
        QTRY_VERIFY(TLoading::isShown());
        QWidget *texto = find(Frm_tributacao, QStringLiteral("LoadingText"));
        QVERIFY(texto && texto->hasFocus());
        QVERIFY(!TKeyboardNavigation::ringShown(texto));
        FAZ(confere());

        Frm_inicio->show();
        Frm_inicio->raise();
        Frm_inicio->activateWindow();
        QTRY_VERIFY(Frm_inicio->isActiveWindow());
        const QList<QPair<QString, int>> cliques { { QStringLiteral("Lbl_tab2_criarconta"),
                                                       TFrm_inicio::TabConfiguracoes },
            { QStringLiteral("Sbt_tab3_voltar"), TFrm_inicio::TabSenha } };
        for (const auto &[nome, aba] : cliques) {
            QVERIFY2(click(Frm_inicio, nome), qPrintable(nome));
            QTRY_COMPARE(Frm_inicio->tabAtual(), aba);
            // The tab has slid into place once two pictures in a row are the same.
            QImage antes;
            QTRY_VERIFY([&] {
                const QImage agora = Frm_inicio->grab().toImage();
                const bool parado = agora == antes;
                antes = agora;
                return parado;
            }());
            QWidget *w = QApplication::focusWidget();
            QVERIFY2(w && w->window() == Frm_inicio, qPrintable(nome));
            const QImage comFoco = Frm_inicio->grab().toImage();
            w->clearFocus();
            const QImage semFoco = Frm_inicio->grab().toImage();
            QVERIFY2(comFoco == semFoco,
                qPrintable(QStringLiteral("%1: %2 shows its focus").arg(nome, w->objectName())));
        }
    }
};

QTEST_MAIN(TstE2eTeclado)
#include "tst_e2e_teclado.moc"

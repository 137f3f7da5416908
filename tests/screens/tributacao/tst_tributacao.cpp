// The consultation window against a scripted server: validation and lookup, the tax and
// invoice panels, the invoice-type chain, the busy flag and failures, photos, the
// advertisement overlay, the "Mais" page and the navigation bar.

#include "ApiPaths.h"
#include "Avisos.h"
#include "DadosComServidor.h"
#include "Imagens.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TCustomCombobox.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "TSlideStack.h"
#include "Tarefas.h"
#include "common/TEscolhaNota.h"
#include "common/TFoto.h"
#include "common/TLinhaPainel.h"
#include "common/TPainelNota.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"
#include "common/TRotuloAjustado.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

// Each test opens a fresh consultation window in init() and deletes it in cleanup(). The window
// answers against a scripted server whose product and photo handlers read the shared script kept
// in m_mudancas and m_fotos.
class TstTributacao : public QObject
{
    Q_OBJECT

private slots:
    // Installs the server's handlers once for the whole run; init() only rewrites what they read,
    // so every test starts from the same base product.
    void initTestCase();
    // Resets the script, the probe, the account and the photo settings before creating the window,
    // so the window reads a known state when it first shows.
    void init();
    // Deletes the window and waits for background tasks, so a late reply from one test cannot
    // reach the next test's window.
    void cleanup();
    void cleanupTestCase();

    // Rows pair a typed text with the refusal message expected, or an empty message when the
    // search is accepted, plus what the field must show afterwards.
    void validacao_data();
    void validacao();
    // Rows give product fields to override, the labels to read, and the text each label must show.
    void mapeamento_data();
    void mapeamento();
    void semRegistro();
    // One row per invoice purpose, with the options the chain asks for and the code the next
    // lookup must carry.
    void tipoNota_data();
    void tipoNota();
    void tipoNotaCancelado();
    void infAdicionais();
    void ocupado();
    // Rows vary the connectivity probe status and the product body, giving the error text and how
    // many product requests must reach the server.
    void falha_data();
    void falha();
    // Rows vary the advertisement's picture name and display time, saying whether the overlay
    // shows and whether a real picture loads.
    void propaganda_data();
    void propaganda();
    void propagandaSegundaResposta();
    // Rows combine the photo option, the photo base folder and whether the server has the picture,
    // giving whether a photo is asked for and shown.
    void fotos_data();
    void fotos();
    void fotoAtrasada();
    void copiaEPaginaNota();
    void navegacao_data();
    void navegacao();
    // Rows set the account's photo base and the stored FOTO PRODUTO text, giving whether photos
    // end up enabled.
    void opcaoFoto_data();
    void opcaoFoto();
    void alternaFoto();
    void avisosMais_data();
    void avisosMais();
    void fecharDuranteConsulta();
    void fecharDurantePropaganda();
    void umaSoBarraDeBusca();
    void janelaCresce();
    void tamanhoLembrado_data();
    void tamanhoLembrado();
    void botoesETitulosDosPaineis();

private:
    // Scripts the product answer: the base product with `mudancas`, echoing the barcode asked
    // for unless `mudancas` names one. `semRegistro` answers "Sem Registro".
    void scriptProduto(const QJsonObject &mudancas = {}, int atraso = 0);
    // Keys the picture by barcode; the photo handler serves it for any file name whose first part,
    // minus a four-character extension, matches.
    void scriptFoto(const QString &barras, QColor cor, int atraso = 0);
    // Types into the product search field and clicks Buscar without waiting, for tests that look
    // at the window while the lookup runs.
    void busca(const QString &texto);
    // Waits for exactly one new product request, then for the busy flag to clear, so the panel
    // shows that answer when it returns.
    void buscaEspera(const QString &texto);
    // Logs a warning that names the label when it is absent, so a renamed widget shows up by name
    // in the log.
    QLabel *rotulo(const QString &nome) const;
    // Option lists are rows of labels named "lblItem"; only visible ones count, and `ocorrencia`
    // picks among equal texts in order, for purposes listed twice under one name.
    void clicaOpcao(const QString &texto, int ocorrencia = 0);
    QStringList ultimaConsulta() const; // e-mail, device, nota, busca
    // Returns an invalid color when the photo shows no bitmap, so a placeholder never compares
    // equal to a scripted color.
    QColor corDe(const TFoto *foto) const;

    // Holds the documents folder, the data module and the scripted server the window talks to.
    DadosComServidor m_dados;
    // Guarded pointer: it becomes null when the window deletes itself on close, which several
    // tests wait for.
    QPointer<TFrm_tributacao> w;

    // Taken by both the server handlers and the script helpers around every read or write of the
    // two fields below.
    QMutex m_lock;
    // Overrides for the next product answers. Keys starting with "__" steer the handler and are
    // not product fields.
    QJsonObject m_mudancas;
    QMap<QString, QPair<QByteArray, int>> m_fotos; // barcode -> picture, delay
};

// Sets the pt-BR locale, because the expected rates use a decimal comma, and turns animations off
// so visibility changes happen at once.
void TstTributacao::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAnimations::setEnabled(false);
    QVERIFY(m_dados.documentos.isValid());
    // The product handler checks the script in order: "__sem_registro" answers "Sem Registro",
    // "__corpo" answers that raw body, and otherwise the base product is sent with the overrides
    // applied.
    m_dados.servidor.on(QStringLiteral("GET"), kProduto, [this](const Request &r) {
        QMutexLocker lock(&m_lock);
        if (m_mudancas.value(QStringLiteral("__sem_registro")).toBool())
            return resposta(200, QByteArray("Sem Registro"));
        if (m_mudancas.contains(QStringLiteral("__corpo")))
            return resposta(200, m_mudancas.value(QStringLiteral("__corpo")).toString().toUtf8());
        // Path segments after the product path are e-mail, device code, invoice code and barcode;
        // the barcode asked for is echoed in "barras".
        const QStringList seg = r.segmentsAfter(kProduto);
        QJsonObject o = produtoJson();
        o.insert(QStringLiteral("barras"), seg.value(3));
        // "__atraso" becomes the reply delay, not a field. For example, scriptProduto({}, 400)
        // yields the base product sent after 400 ms.
        for (auto it = m_mudancas.begin(); it != m_mudancas.end(); ++it)
            if (it.key() != QLatin1String("__atraso"))
                o.insert(it.key(), it.value());
        // The answer is a JSON array holding one product object, sent with a UTF-8 JSON content
        // type.
        return resposta(200, QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact),
            "application/json; charset=utf-8", m_mudancas.value(QStringLiteral("__atraso")).toInt());
    });
    // Serves product photos from m_fotos. An unscripted barcode gets 404, which the photos tests
    // read as a missing photo.
    m_dados.servidor.on(QStringLiteral("GET"), kFotosProduto, [this](const Request &r) {
        QMutexLocker lock(&m_lock);
        const QString nome = r.segmentsAfter(kFotosProduto).value(0);
        // Removes the extension, for example "78900020.jpg" becomes "78900020", the key scriptFoto
        // stored.
        const QString barras = nome.chopped(4);
        if (!m_fotos.contains(barras))
            return resposta(404, QByteArray("not found"));
        return resposta(200, m_fotos.value(barras).first, "image/png", m_fotos.value(barras).second);
    });
    // The "promo" advertisement picture is solid green; propaganda() checks that color to tell it
    // from the no-photo placeholder.
    m_dados.servidor.setReply(QStringLiteral("GET"), kAnuncios + QStringLiteral("promo.png"),
        resposta(200, pngDe(Qt::green), "image/png"));
}

// Fails the run if background tasks are still pending when the last test ends.
void TstTributacao::cleanupTestCase()
{
    QVERIFY(esperaTarefas());
}

// Makes any warning fail the test.
void TstTributacao::init()
{
    falhaEmAviso();
    {
        // The handler may read the script at any moment, so the reset is done under the lock.
        QMutexLocker lock(&m_lock);
        m_mudancas = {};
        m_fotos.clear();
    }
    // A probe status of 200 lets lookups proceed; falha() changes it to make the connectivity
    // check fail.
    m_dados.servidor.setProbeStatus(200);
    // With the account answered as "Sem Registro" there is no account photo base, so the photo
    // option depends only on the stored setting.
    m_dados.servidor.setReply(QStringLiteral("GET"), kUsuario, resposta(200, QByteArray("Sem Registro")));
    QVERIFY(m_dados.fdm.WebConsultaUsuario().has_value()); // no account photo base unless a test sets one
    // Cleared after the account query, so each test counts only its own requests.
    m_dados.servidor.clearRequests();
    m_dados.fdm.setDirFoto1(QString());
    // Stored as NAO, so photos start off and no photo request appears unless a test turns them on.
    m_dados.fdm.Grava_TabConfig(
        QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));
    // One advertisement second lasts a real second here; the advertisement tests shorten it so
    // they run quickly.
    TPropaganda::setMsPorSegundo(1000);

    // The window is also stored in the global pointer; cleanup() expects that global to be null
    // again once the window is deleted.
    Frm_tributacao = new TFrm_tributacao();
    w = Frm_tributacao;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, 1000));
}

// Deleting through the QPointer is a no-op when a test already closed the window and it deleted
// itself.
void TstTributacao::cleanup()
{
    delete w.data();
    QVERIFY(esperaTarefas());
    // Shows that destroying the window resets the global pointer, so later code never sees a
    // deleted window.
    QCOMPARE(Frm_tributacao, nullptr);
}

// A nonzero delay is stored as "__atraso", which the handler turns into the reply delay and leaves
// out of the product fields.
void TstTributacao::scriptProduto(const QJsonObject &mudancas, int atraso)
{
    QMutexLocker lock(&m_lock);
    m_mudancas = mudancas;
    if (atraso)
        m_mudancas.insert(QStringLiteral("__atraso"), atraso);
}

// Stores the solid-color PNG with its delay; the latest call for a barcode replaces the earlier
// one.
void TstTributacao::scriptFoto(const QString &barras, QColor cor, int atraso)
{
    QMutexLocker lock(&m_lock);
    m_fotos.insert(barras, { pngDe(cor), atraso });
}

// The click goes through the same path a user takes, so validation and the busy guard both apply.
void TstTributacao::busca(const QString &texto)
{
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"));
    edit->setText(texto);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
}

// Counts requests before the click, so earlier requests do not satisfy the wait.
void TstTributacao::buscaEspera(const QString &texto)
{
    // The baseline is taken before the click, because a fast reply could otherwise be counted in
    // it.
    const int antes = m_dados.servidor.requestsTo(kProduto).size();
    busca(texto);
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), antes + 1);
    QTRY_VERIFY(!w->consultando());
}

// Returns null when no label has that name; callers verify it before use.
QLabel *TstTributacao::rotulo(const QString &nome) const
{
    auto *l = w->findChild<QLabel *>(nome);
    if (!l)
        qWarning("no label %s", qPrintable(nome));
    return l;
}

// Clicks the Nth visible label with the given text, from the window's lists of choices.
void TstTributacao::clicaOpcao(const QString &texto, int ocorrencia)
{
    // Filled only with visible labels, since hidden menus keep labels with the same texts.
    QList<QLabel *> achados;
    const auto todos = w->findChildren<QLabel *>(QStringLiteral("lblItem"));
    for (QLabel *l : todos)
        if (l->text() == texto && l->isVisible())
            achados.append(l);
    // Fails with the option's text when fewer than ocorrencia + 1 matches are visible.
    QVERIFY2(achados.size() > ocorrencia, qPrintable(QStringLiteral("option not shown: ") + texto));
    QTest::mouseClick(achados.at(ocorrencia), Qt::LeftButton);
}

// Returns an empty list when no product request has been made, so value(i) then yields empty
// strings instead of failing.
QStringList TstTributacao::ultimaConsulta() const
{
    const auto pedidos = m_dados.servidor.requestsTo(kProduto);
    return pedidos.isEmpty() ? QStringList() : pedidos.last().segmentsAfter(kProduto);
}

// Samples pixel (1,1), which is enough because the scripted pictures are single colors.
QColor TstTributacao::corDe(const TFoto *foto) const
{
    if (!foto->mostraBitmap())
        return {};
    // Converting the pixmap to an image lets the pixel be read exactly.
    return foto->pixmap().toImage().pixelColor(1, 1);
}

// ---------------------------------------------------------------------------------------

void TstTributacao::validacao_data()
{
    // The exact text placed in the search field before the search.
    QTest::addColumn<QString>("digitado");
    // True triggers the search with Enter in the field; false clicks Buscar.
    QTest::addColumn<bool>("enter");
    // Empty means the search must go through; otherwise the error dialog's text.
    QTest::addColumn<QString>("mensagem"); // empty: accepted
    // The field's text after the search: trimmed, but otherwise as typed.
    QTest::addColumn<QString>("noCampo");

    // The non-digit check runs first. For example, "12-3" is both short and non-numeric and gets
    // this message, not the short one.
    const QString naoNumerico = QStringLiteral("Consulta por código de barras, digite somente números.");
    const QString curto = QStringLiteral("Código de barras com menos de 8 carácteres.");
    // Surrounding spaces, tabs and line breaks are trimmed before validation, so "  \t78910001\r\n
    // " is looked up as "78910001".
    QTest::newRow("blanks around digits")
        << QStringLiteral("  \t78910001\r\n ") << false << QString() << QStringLiteral("78910001");
    QTest::newRow("enter acts as Buscar")
        << QStringLiteral("7891000100103") << true << QString() << QStringLiteral("7891000100103");
    QTest::newRow("hyphen among digits")
        << QStringLiteral("7891-0001") << false << naoNumerico << QStringLiteral("7891-0001");
    QTest::newRow("short with hyphen is non-numeric first")
        << QStringLiteral("12-3") << false << naoNumerico << QStringLiteral("12-3");
    QTest::newRow("letters") << QStringLiteral("abcdefgh") << true << naoNumerico
                             << QStringLiteral("abcdefgh");
    // Seven digits, trimmed from " 1234567 ", are one short of the eight-digit minimum.
    QTest::newRow("seven digits") << QStringLiteral(" 1234567 ") << false << curto
                                  << QStringLiteral("1234567");
    QTest::newRow("empty") << QString() << false << curto << QString();
    // Blanks only are trimmed to nothing, so the field ends up empty and the short-code message
    // shows.
    QTest::newRow("only blanks") << QStringLiteral("   ") << true << curto << QString();
    // Exactly eight digits is the shortest barcode that is accepted.
    QTest::newRow("eight digits") << QStringLiteral("12345678") << false << QString()
                                  << QStringLiteral("12345678");
}

// One search per row, then either the request is checked or the lack of any request is.
void TstTributacao::validacao()
{
    QFETCH(QString, digitado);
    QFETCH(bool, enter);
    QFETCH(QString, mensagem);
    QFETCH(QString, noCampo);

    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"));
    edit->setText(digitado);
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
    // The field is trimmed even when the search is refused, so the user sees what was validated.
    QCOMPARE(edit->text(), noCampo);

    if (mensagem.isEmpty()) {
        // The first search in a fresh window, so exactly one request shows it was sent.
        QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
        const QStringList seg = ultimaConsulta();
        // With no invoice type chosen, the window sends the coupon code "S000000" alongside the
        // account e-mail, the device code and the trimmed barcode.
        QCOMPARE(seg,
            (QStringList { QStringLiteral("demo@zn4.com.br"), QString::number(m_dados.fdm.deviceCode()),
                QStringLiteral("S000000"), noCampo }));
        QTRY_VERIFY(!w->consultando());
        QVERIFY(!w->fancyDialog()->isShown());
        // The panel's barcode row shows the trimmed text, the same one sent to the server.
        QCOMPARE(rotulo(QStringLiteral("Lbl_barras"))->text(), noCampo);
        // The field keeps the focus with its text selected: the next scan replaces it.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), noCampo);
    } else {
        // A refused search shows an error dialog at once, without waiting for a server.
        QVERIFY(w->fancyDialog()->isShown());
        QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Error);
        QCOMPARE(w->fancyDialog()->titulo(), QStringLiteral("Erro Consulta Cód. Barras"));
        QCOMPARE(w->fancyDialog()->mensagem(), mensagem);
        // The busy flag was never set, so the user can correct the text and search again.
        QVERIFY(!w->consultando());
        QVERIFY(esperaTarefas()); // a refused search starts no lookup, not even a late one
        QCOMPARE(m_dados.servidor.requestsTo(kProduto).size(), 0);
    }
}

// Overrides are merged into the base product by the handler; the labels list pairs, by index, with
// the expected texts.
void TstTributacao::mapeamento_data()
{
    QTest::addColumn<QJsonObject>("mudancas");
    QTest::addColumn<QStringList>("rotulos");
    QTest::addColumn<QStringList>("esperados");

    // Every label on the product page and on the invoice page, including the invoice page's two
    // title rows.
    const QStringList todos = { QStringLiteral("Lbl_produto"), QStringLiteral("Lbl_barras"),
        QStringLiteral("Lbl_ncm"), QStringLiteral("Lbl_cest"), QStringLiteral("Lbl_icms"),
        QStringLiteral("Lbl_aliq_icms"), QStringLiteral("Lbl_cst"), QStringLiteral("Lbl_reducao"),
        QStringLiteral("Lbl_pis"), QStringLiteral("Lbl_cst_ent_sai"), QStringLiteral("Lbl_receita"),
        QStringLiteral("Lbl_pis_cof"), QStringLiteral("Lbl_produto_nota"), QStringLiteral("Lbl_barras_nota"),
        QStringLiteral("Lbl_ncm_nota"), QStringLiteral("Lbl_cest_nota"), QStringLiteral("Lbl_icms_nota"),
        QStringLiteral("Lbl_tit_produto_nota1"), QStringLiteral("Lbl_tit_produto_nota2"),
        QStringLiteral("Lbl_cfop_nota"), QStringLiteral("Lbl_aliq_icms_nota"), QStringLiteral("Lbl_cst_nota"),
        QStringLiteral("Lbl_reducao_nota") };
    // The base product plus two fields it does not carry by default; the expected texts follow the
    // same order as the labels above.
    QTest::newRow("every row") << QJsonObject { { QStringLiteral("reducao_nota"), QStringLiteral("33,33") },
        { QStringLiteral("nat_rec"), QStringLiteral("101") } }
                               << todos
                               << QStringList { QStringLiteral("ARROZ BRANCO TIPO 1 5KG"), kBarras,
                                      QStringLiteral("10063021"), QStringLiteral("1702100"),
                                      QStringLiteral("T18"), QStringLiteral("18,00"), QStringLiteral("000"),
                                      QStringLiteral("0,00"), QStringLiteral("1,65 / 7,60"),
                                      QStringLiteral("01 / 50"), QStringLiteral("101"),
                                      QStringLiteral("Tributado PIS/COFINS alíquota básica"),
                                      QStringLiteral("ARROZ BRANCO TIPO 1 5KG"), kBarras,
                                      QStringLiteral("10063021"), QStringLiteral("1702100"),
                                      QStringLiteral("T18"),
                                      QStringLiteral("Informações para Nota ( SAÍDA )"),
                                      QStringLiteral("CUPOM FISCAL (SAT/NFCe)"), QStringLiteral("5102"),
                                      QStringLiteral("18,00"), QStringLiteral("000"),
                                      QStringLiteral("33,33") };
    // An empty CEST shows as seven zeros on both pages.
    QTest::newRow("empty cest on both pages")
        << QJsonObject { { QStringLiteral("cest"), QStringLiteral("") } }
        << QStringList { QStringLiteral("Lbl_cest"), QStringLiteral("Lbl_cest_nota") }
        << QStringList { QStringLiteral("0000000"), QStringLiteral("0000000") };
    // A JSON null CEST is shown the same way as an empty one.
    QTest::newRow("null cest") << QJsonObject { { QStringLiteral("cest"), QJsonValue::Null } }
                               << QStringList { QStringLiteral("Lbl_cest") }
                               << QStringList { QStringLiteral("0000000") };
    // Only the four-digit code before the description is shown.
    QTest::newRow("cfop with text after the code")
        << QJsonObject { { QStringLiteral("cfop_nota"),
               QStringLiteral("5405 - Venda de mercadoria sujeita a ST") } }
        << QStringList { QStringLiteral("Lbl_cfop_nota") } << QStringList { QStringLiteral("5405") };
    // The server may send a decimal point; the label shows the pt-BR comma with two decimals.
    QTest::newRow("reducao with a point")
        << QJsonObject { { QStringLiteral("reducao"), QStringLiteral("33.33") } }
        << QStringList { QStringLiteral("Lbl_reducao") } << QStringList { QStringLiteral("33,33") };
    // -0.001 and -0.004 round to zero at two decimals and show as "0,00", not "-0,00".
    QTest::newRow("negative rates that round to zero show no sign")
        << QJsonObject { { QStringLiteral("reducao"), QStringLiteral("-0.001") },
               { QStringLiteral("aliq_icms"), -0.004 } }
        << QStringList { QStringLiteral("Lbl_reducao"), QStringLiteral("Lbl_aliq_icms") }
        << QStringList { QStringLiteral("0,00"), QStringLiteral("0,00") };
    // Text that parses as NaN or infinity is shown as zero instead of a non-number.
    QTest::newRow("rates that read as NaN or infinity show zero")
        << QJsonObject { { QStringLiteral("reducao"), QStringLiteral("nan") },
               { QStringLiteral("aliq_icms_nota"), QStringLiteral("inf") } }
        << QStringList { QStringLiteral("Lbl_reducao"), QStringLiteral("Lbl_aliq_icms_nota") }
        << QStringList { QStringLiteral("0,00"), QStringLiteral("0,00") };
    // A non-numeric reducao falls back to "0,00".
    QTest::newRow("reducao that is no number")
        << QJsonObject { { QStringLiteral("reducao"), QStringLiteral("isento") } }
        << QStringList { QStringLiteral("Lbl_reducao") } << QStringList { QStringLiteral("0,00") };
    // Empty or null reducao and aliq_icms show "0,00", but an empty invoice rate leaves its label
    // empty.
    QTest::newRow("empty reducao and aliq_icms, empty invoice rate")
        << QJsonObject { { QStringLiteral("reducao"), QStringLiteral("") },
               { QStringLiteral("aliq_icms"), QJsonValue::Null },
               { QStringLiteral("aliq_icms_nota"), QStringLiteral("") } }
        << QStringList { QStringLiteral("Lbl_reducao"), QStringLiteral("Lbl_aliq_icms"),
               QStringLiteral("Lbl_aliq_icms_nota") }
        << QStringList { QStringLiteral("0,00"), QStringLiteral("0,00"), QString() };
    // A JSON number 7.5 and strings "12" and "1234.5" all get two decimals; 1234.5 becomes
    // "1234,50" with no thousands separator.
    QTest::newRow("fractional rates, no thousands separator")
        << QJsonObject { { QStringLiteral("aliq_icms"), 7.5 },
               { QStringLiteral("aliq_icms_nota"), QStringLiteral("12") },
               { QStringLiteral("reducao"), QStringLiteral("1234.5") } }
        << QStringList { QStringLiteral("Lbl_aliq_icms"), QStringLiteral("Lbl_aliq_icms_nota"),
               QStringLiteral("Lbl_reducao") }
        << QStringList { QStringLiteral("7,50"), QStringLiteral("12,00"), QStringLiteral("1234,50") };
    // The description is shown as plain text, so tags and the ampersand appear as typed.
    QTest::newRow("description that looks like markup stays text")
        << QJsonObject { { QStringLiteral("produto"), QStringLiteral("<b>QUEIJO</b> & CIA") } }
        << QStringList { QStringLiteral("Lbl_produto") }
        << QStringList { QStringLiteral("<b>QUEIJO</b> & CIA") };
}

// Fills the panel from one scripted answer, then compares each listed label.
void TstTributacao::mapeamento()
{
    QFETCH(QJsonObject, mudancas);
    QFETCH(QStringList, rotulos);
    QFETCH(QStringList, esperados);

    scriptProduto(mudancas);
    buscaEspera(kBarras);
    // A normal answer shows no dialog and swaps the start pictures for the product panel.
    QVERIFY(!w->fancyDialog()->isShown());
    QVERIFY(w->painelProduto()->isVisible());
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("Img_SemProduto"))->isHidden());
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("Lyt_inicialPro_ajuda"))->isHidden());
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("Lyt_inicialPro_zn4"))->isHidden());
    for (int i = 0; i < rotulos.size(); ++i) {
        QLabel *l = rotulo(rotulos.at(i));
        QVERIFY(l);
        QCOMPARE(l->text(), esperados.at(i));
        // Every mapped label must use plain text format, so server text can never be read as
        // markup.
        QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(rotulos.at(i)));
    }
}

// Shows the not-found picture in place of the panel for a "Sem Registro" reply.
void TstTributacao::semRegistro()
{
    // A product on display, then a barcode the server does not know: the not-found picture.
    buscaEspera(kBarras);
    QVERIFY(w->painelProduto()->isVisible());
    // "__sem_registro" makes the handler return before reading any other key.
    scriptProduto(QJsonObject { { QStringLiteral("__sem_registro"), true },
        { QStringLiteral("propaganda_img"), QStringLiteral("promo") },
        { QStringLiteral("propaganda_tempo"), 5 } });
    // A barcode the handler does not treat differently; the "Sem Registro" answer comes from the
    // script.
    buscaEspera(QStringLiteral("78999999"));
    QVERIFY(!w->fancyDialog()->isShown());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("Img_SemProduto"))->isHidden());
    // The previous product's panel is hidden, so its data is not left beside the not-found
    // picture.
    QVERIFY(w->painelProduto()->isHidden());
    QVERIFY(w->propaganda()->isHidden());
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("Lyt_inicialPro_ajuda"))->isHidden());
}

// Each row follows the chain: type, then purpose, then regime and client kind when those menus
// open.
void TstTributacao::tipoNota_data()
{
    // Also shows in the invoice title in upper case.
    QTest::addColumn<QString>("tipo"); // "Saída" or "Entrada"
    QTest::addColumn<QString>("finalidade");
    // Index among visible labels with the same text, for purposes that appear twice.
    QTest::addColumn<int>("ocorrencia"); // which of two equal labels
    // Empty when the purpose does not open the regime menu.
    QTest::addColumn<QString>("regime"); // option text, empty when not asked
    // Empty when the purpose does not open the client-kind menu.
    QTest::addColumn<QString>("cliente"); // option text, empty when not asked
    // The invoice code the follow-up lookup must carry in its third path segment.
    QTest::addColumn<QString>("codigo");

    const QString sai = QStringLiteral("Saída");
    const QString ent = QStringLiteral("Entrada");
    const QString simples = QStringLiteral("Simples Nacional");
    const QString real = QStringLiteral("Lucro Real / Presumido");
    const QString consumidor = QStringLiteral("Consumidor Final");
    const QString revendedor = QStringLiteral("Revendedor");
    // Builds the row name from all its parts, so the two "Remessa para Conserto" rows stay
    // distinct through #0 and #1.
    auto linha = [](const QString &t, const QString &f, int o, const QString &r, const QString &c,
                     const QString &cod) {
        QTest::newRow(qPrintable(t + QStringLiteral(" ") + f + QStringLiteral(" ") + r + QStringLiteral(" ")
            + c + QStringLiteral(" #") + QString::number(o)))
            << t << f << o << r << c << cod;
    };
    // The coupon purpose keeps the default code "S000000".
    linha(sai, QStringLiteral("Cupom Rezova (SAT/NFCe)"), 0, {}, {}, QStringLiteral("S000000"));
    // Lucro Real with Consumidor Final turns the provisional "S0101" into "S120101".
    linha(
        sai, QStringLiteral("Venda Prod. Própria/Terceiro"), 0, real, consumidor, QStringLiteral("S120101"));
    linha(sai, QStringLiteral("Venda Prod. Própria/Terceiro"), 0, simples, revendedor,
        QStringLiteral("S210101"));
    linha(sai, QStringLiteral("Venda Decorrente de Lançamento em SAT/NFCe"), 0, {}, {},
        QStringLiteral("S120102"));
    linha(sai, QStringLiteral("Devolução de Compra (Revendedor)"), 0, simples, {}, QStringLiteral("S210201"));
    linha(sai, QStringLiteral("Devolução de Compra (Fabricante/Importador)"), 0, real, {},
        QStringLiteral("S110207"));
    linha(sai, QStringLiteral("Devolução de Mercadoria p/ Troca"), 0, simples, {}, QStringLiteral("S210203"));
    linha(sai, QStringLiteral("Devolução de Merc. p/ Troca (Fabric./Impor.)"), 0, real, {},
        QStringLiteral("S110209"));
    linha(sai, QStringLiteral("Remessa em Bonificação"), 0, simples, consumidor, QStringLiteral("S220301"));
    linha(sai, QStringLiteral("Remessa para Conserto"), 0, {}, {}, QStringLiteral("S110303"));
    linha(sai, QStringLiteral("Retorno de Comodato"), 0, {}, {}, QStringLiteral("S110323"));
    linha(sai, QStringLiteral("Remessa em Doação"), 0, real, revendedor, QStringLiteral("S110326"));
    linha(sai, QStringLiteral("Transferência"), 0, simples, {}, QStringLiteral("S210401"));
    linha(sai, QStringLiteral("Venda de Ativo Imobilizado"), 0, real, {}, QStringLiteral("S110501"));
    // The second label with this text yields a different code from the first.
    linha(sai, QStringLiteral("Remessa para Conserto"), 1, {}, {}, QStringLiteral("S110504"));
    linha(sai, QStringLiteral("Compra de Ativo Imobilizado"), 0, {}, {}, QStringLiteral("S110506"));
    linha(sai, QStringLiteral("Baixa de Produtos para Uso e Comsumo"), 0, simples, {},
        QStringLiteral("S210701"));
    linha(sai, QStringLiteral("Baixa de Produtos Decor. Perda/Roubo/Deter."), 0, real, {},
        QStringLiteral("S110703"));
    linha(sai, QStringLiteral("Remessa de Brinde para Clientes"), 0, simples, {}, QStringLiteral("S210704"));
    linha(sai, QStringLiteral("Devolução de Venda"), 0, simples, consumidor, QStringLiteral("S220706"));
    // Incoming purposes ask for no regime or client and give five-character codes.
    linha(ent, QStringLiteral("Produtos para Revenda"), 0, {}, {}, QStringLiteral("E0100"));
    linha(ent, QStringLiteral("Bonificação ou Brinde"), 0, {}, {}, QStringLiteral("E0200"));
    linha(ent, QStringLiteral("Troca"), 0, {}, {}, QStringLiteral("E0300"));
    linha(ent, QStringLiteral("Produtor Rural"), 0, {}, {}, QStringLiteral("E0500"));
    linha(ent, QStringLiteral("Devolução de Venda"), 0, {}, {}, QStringLiteral("E0600"));
    linha(ent, QStringLiteral("Ativo Imobilizado"), 0, {}, {}, QStringLiteral("E1000"));
    linha(ent, QStringLiteral("Consumo"), 0, {}, {}, QStringLiteral("E1100"));
    linha(ent, QStringLiteral("Comodato"), 0, {}, {}, QStringLiteral("E1300"));
    linha(ent, QStringLiteral("Transferência"), 0, {}, {}, QStringLiteral("E2000"));
}

// Walks the menu chain after a lookup and checks the code of the second lookup that the chain
// starts.
void TstTributacao::tipoNota()
{
    QFETCH(QString, tipo);
    QFETCH(QString, finalidade);
    QFETCH(int, ocorrencia);
    QFETCH(QString, regime);
    QFETCH(QString, cliente);
    QFETCH(QString, codigo);

    buscaEspera(kBarras);
    // "Rct_nota" opens the invoice page, which is page index 5.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Rct_nota")), Qt::LeftButton);
    QCOMPARE(w->tabControl()->currentIndex(), 5);
    // The user edits the search field meanwhile: the choice is still about the product on display.
    w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(QStringLiteral("12-34"));

    // Opens the invoice-type menu, the first step of the chain.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Rct_tipo_nota")), Qt::LeftButton);
    QVERIFY(w->escolhaNota()->menu_nota()->isMenuShown());
    clicaOpcao(tipo);
    // The title changes as soon as the type is chosen, before the purpose.
    QCOMPARE(rotulo(QStringLiteral("Lbl_tit_produto_nota1"))->text(),
        QStringLiteral("Informações para Nota ( ") + tipo.toUpper() + QStringLiteral(" )"));
    clicaOpcao(finalidade, ocorrencia);
    if (!regime.isEmpty()) {
        QVERIFY(w->escolhaNota()->menu_regime()->isMenuShown());
        // Before a regime is chosen, the code is "S" plus four purpose digits, for example
        // "S0101".
        QCOMPARE(w->invoiceCode().size(), 5); // provisional: "S" + purpose
        clicaOpcao(regime);
    }
    if (!cliente.isEmpty()) {
        QVERIFY(w->escolhaNota()->menu_tp_cliente()->isMenuShown());
        clicaOpcao(cliente);
    }
    // The completed chain starts a second product lookup, after the first one made by buscaEspera.
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 2);
    QTRY_VERIFY(!w->consultando());
    QCOMPARE(ultimaConsulta().value(2), codigo);
    // The lookup is for the product on display, not for the "12-34" typed into the field
    // meanwhile.
    QCOMPARE(ultimaConsulta().value(3), kBarras);
    QCOMPARE(w->invoiceCode(), codigo);
    QCOMPARE(w->tabControl()->currentIndex(), 5); // the page stays where the choice was made
    // Every menu of the chain is closed once the lookup starts.
    QVERIFY(!w->escolhaNota()->menu_regime()->isMenuShown());
    QVERIFY(!w->escolhaNota()->menu_tp_cliente()->isMenuShown());
    QVERIFY(!w->escolhaNota()->c_sai()->Visible());
    QVERIFY(!w->escolhaNota()->c_ent()->Visible());

    // A new barcode lookup goes back to the coupon code and the outgoing title.
    buscaEspera(kBarras);
    // A plain search sends the default code again, and the title goes back to SAÍDA.
    QCOMPARE(ultimaConsulta().value(2), QStringLiteral("S000000"));
    QCOMPARE(rotulo(QStringLiteral("Lbl_tit_produto_nota1"))->text(),
        QStringLiteral("Informações para Nota ( SAÍDA )"));
}

// Cancels the chain at two points and checks that neither cancel starts a lookup or clears the
// provisional code.
void TstTributacao::tipoNotaCancelado()
{
    buscaEspera(kBarras);
    w->Img_notaClick();
    // Cancelling the regime menu leaves the provisional code current and queries nothing.
    w->Img_tipo_notaClick();
    clicaOpcao(QStringLiteral("Saída"));
    clicaOpcao(QStringLiteral("Venda Prod. Própria/Terceiro"));
    QVERIFY(w->escolhaNota()->menu_regime()->isMenuShown());
    // A click on the menu's background closes it as a cancel.
    w->escolhaNota()->menu_regime()->ClickBackground(nullptr);
    QVERIFY(!w->escolhaNota()->menu_regime()->isMenuShown());
    // The provisional code from "Venda Prod. Própria/Terceiro" stays current after the cancel.
    QCOMPARE(w->invoiceCode(), QStringLiteral("S0101"));

    // Cancelling the incoming chooser: the title says ENTRADA, the code stays.
    w->Img_tipo_notaClick();
    clicaOpcao(QStringLiteral("Entrada"));
    QVERIFY(w->escolhaNota()->c_ent()->Visible());
    // Several "btnBack" widgets exist; the visible one belongs to the open incoming chooser.
    QWidget *voltar = nullptr;
    for (QWidget *b : w->findChildren<QWidget *>(QStringLiteral("btnBack")))
        if (b->isVisible())
            voltar = b;
    QVERIFY(voltar);
    QTest::mouseClick(voltar, Qt::LeftButton);
    QTRY_VERIFY(!w->escolhaNota()->c_ent()->Visible());
    QCOMPARE(rotulo(QStringLiteral("Lbl_tit_produto_nota1"))->text(),
        QStringLiteral("Informações para Nota ( ENTRADA )"));
    // Choosing ENTRADA and backing out changes the title only; the outgoing code stays.
    QCOMPARE(w->invoiceCode(), QStringLiteral("S0101"));
    QVERIFY(esperaTarefas()); // choosing the invoice type starts no lookup
    // Only the first buscaEspera lookup reached the server.
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
}

// "Inf. Adicionais" closes the menu at once and changes the headers without asking for a purpose.
void TstTributacao::infAdicionais()
{
    buscaEspera(kBarras);
    w->Img_notaClick();
    w->Img_tipo_notaClick();
    clicaOpcao(QStringLiteral("Inf. Adicionais"));
    QVERIFY(!w->escolhaNota()->menu_nota()->isMenuShown());
    QCOMPARE(rotulo(QStringLiteral("Lbl_tit_nota"))->text(), QStringLiteral("NOTA VAVOZO OUTRAS"));
    QCOMPARE(rotulo(QStringLiteral("Lbl_tit_produto_nota1"))->text(),
        QStringLiteral("Informações para Nota ( OUTRAS )"));
    // The code stays the coupon default, since this choice sets no purpose.
    QCOMPARE(w->invoiceCode(), QStringLiteral("S000000"));
    // The header's font shrinks until the whole title fits the 400-wide window.
    auto *titulo = w->findChild<TRotuloAjustado *>(QStringLiteral("Lbl_tit_nota"));
    // Rebuilds the font at the label's fitted pixel size to measure what it actually draws.
    QFont f = titulo->font();
    f.setPixelSize(titulo->tamanhoAjustado());
    QVERIFY(QFontMetrics(f).horizontalAdvance(titulo->text()) <= titulo->contentsRect().width());
    QVERIFY(esperaTarefas()); // choosing the invoice type starts no lookup
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    // A new lookup keeps the header (only a new window starts again from "Dados do Produto").
    buscaEspera(kBarras);
    QCOMPARE(rotulo(QStringLiteral("Lbl_tit_nota"))->text(), QStringLiteral("NOTA VAVOZO OUTRAS"));
}

// A 400 ms reply keeps the window busy long enough to try new requests during it.
void TstTributacao::ocupado()
{
    scriptProduto({}, 400);
    busca(kBarras);
    // The busy flag is set as soon as the search starts, before the reply.
    QVERIFY(w->consultando());
    // The Buscar button's TagString property reads "S" while a lookup runs.
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar"))->property("TagString").toString(),
        QStringLiteral("S"));
    // The loading overlay shows with the lookup's text.
    QVERIFY(TLoading::isShown());
    QCOMPARE(TLoading::text(), QStringLiteral("Consultando Produto"));
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    // A second request while the first runs is dropped: by the button, by Enter, by a choice.
    busca(QStringLiteral("78900000"));
    // Enter in the field is the second attempt; the button click just before is the first.
    QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar")), Qt::Key_Return);
    // An incoming choice that would complete the chain while the lookup runs is the third.
    w->escolhaNota()->Escolhe_Tipo_Nota(QStringLiteral("Entrada"));
    QTRY_VERIFY(w->escolhaNota()->c_ent()->Visible());
    clicaOpcao(QStringLiteral("Consumo"));
    QTRY_VERIFY(!w->consultando());
    QVERIFY(!TLoading::isShown());
    // All three attempts were dropped: still one request, and it was for the first barcode.
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    QCOMPARE(ultimaConsulta().value(3), kBarras);
    // The search field's text is selected, so the next scan replaces it.
    QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->hasSelectedText());
}

// Covers a server error passed through as text, an empty reply, and a failed connectivity probe.
void TstTributacao::falha_data()
{
    QTest::addColumn<int>("sonda");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("pedidos");

    // A body that is not product JSON is shown as it is in the dialog.
    QTest::newRow("server error text") << 200 << QByteArray("ERRO(500) Base de produtos indisponível.")
                                       << QStringLiteral("ERRO(500) Base de produtos indisponível.") << 1;
    QTest::newRow("empty body") << 200 << QByteArray()
                                << QStringLiteral("Erro (API). Servidor não respondendo.") << 1;
    // A refused probe stops the lookup before any product request, so none is counted.
    QTest::newRow("probe refused") << 503 << QByteArray()
                                   << QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet.")
                                   << 0;
}

// Puts a product on display, makes the next lookup fail, then checks that a later lookup works.
void TstTributacao::falha()
{
    QFETCH(int, sonda);
    QFETCH(QByteArray, corpo);
    QFETCH(QString, mensagem);
    QFETCH(int, pedidos);

    buscaEspera(kBarras); // a product on display first
    // The probe status is checked before a product is requested.
    m_dados.servidor.setProbeStatus(sonda);
    // An empty QByteArray gives an empty "__corpo" string; the key is still present, so the
    // handler replies with an empty body.
    scriptProduto(QJsonObject { { QStringLiteral("__corpo"), QString::fromUtf8(corpo) } });
    // Counts only requests of the failing lookup, not the first product's.
    m_dados.servidor.clearRequests();
    busca(QStringLiteral("78900001"));
    QTRY_VERIFY(!w->consultando());
    QVERIFY(!TLoading::isShown());
    QCOMPARE(m_dados.servidor.requestsTo(kProduto).size(), pedidos);
    QVERIFY(w->fancyDialog()->isShown());
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Error);
    QCOMPARE(w->fancyDialog()->titulo(), QStringLiteral("Erro Consulta Produtos"));
    QCOMPARE(w->fancyDialog()->mensagem(), mensagem);
    // The old product is hidden on failure, with the not-found picture in its place.
    QVERIFY(w->painelProduto()->isHidden());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("Img_SemProduto"))->isHidden());
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("Lyt_inicialPro_ajuda"))->isHidden());

    // The flag is clear: the user can try again once the server is back.
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
    QTRY_VERIFY(!w->fancyDialog()->isShown());
    m_dados.servidor.setProbeStatus(200);
    scriptProduto();
    // Succeeds only if the failure cleared the busy flag.
    buscaEspera(QStringLiteral("78900002"));
    QVERIFY(w->painelProduto()->isVisible());
    QCOMPARE(rotulo(QStringLiteral("Lbl_barras"))->text(), QStringLiteral("78900002"));
}

void TstTributacao::propaganda_data()
{
    QTest::addColumn<QString>("imagem");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<bool>("mostra");
    QTest::addColumn<bool>("temFigura"); // false: the no-photo picture

    // With 300 ms per second, a time of 1 keeps the close button hidden for 300 ms.
    QTest::newRow("picture and time") << QStringLiteral("promo") << 1 << true << true;
    // The overlay still shows; the failed download leaves the no-photo placeholder.
    QTest::newRow("missing picture") << QStringLiteral("nao_existe") << 1 << true << false;
    // A time of zero shows no overlay.
    QTest::newRow("time 0") << QStringLiteral("promo") << 0 << false << false;
    QTest::newRow("negative time") << QStringLiteral("promo") << -3 << false << false;
    // No picture name shows no overlay, even with a time set.
    QTest::newRow("no picture name") << QString() << 5 << false << false;
}

void TstTributacao::propaganda()
{
    QFETCH(QString, imagem);
    QFETCH(int, tempo);
    QFETCH(bool, mostra);
    QFETCH(bool, temFigura);

    // Each advertised second lasts 300 ms, so the test waits 300 ms instead of whole seconds.
    TPropaganda::setMsPorSegundo(300);
    scriptProduto(QJsonObject {
        { QStringLiteral("propaganda_img"), imagem }, { QStringLiteral("propaganda_tempo"), tempo } });
    // Started before the search, so the elapsed time covers the whole wait for the close button.
    QElapsedTimer relogio;
    relogio.start();
    buscaEspera(kBarras);
    auto *overlay = w->propaganda();
    auto *fechar = w->findChild<TFoto *>(QStringLiteral("Img_propaganda_cancelar"));
    auto *figura = w->findChild<TFoto *>(QStringLiteral("Img_propaganda"));
    // The product panel is filled whether or not an advertisement covers it.
    QVERIFY(w->painelProduto()->isVisible()); // the panel is filled behind the overlay
    if (!mostra) {
        QVERIFY(overlay->isHidden());
        QVERIFY(esperaTarefas()); // no advertisement named: no download either
        // With no overlay, no advertisement picture is requested.
        QCOMPARE(m_dados.servidor.requestsTo(QStringLiteral("/imagens/ZN4_PROPAGANDA_REZOVA")).size(), 0);
        return;
    }
    QVERIFY(overlay->isVisible());
    // The overlay covers the whole window.
    QCOMPARE(overlay->geometry(), w->rect());
    // The stored time is the advertised seconds times 1000, whatever the speed setting.
    QCOMPARE(overlay->propaganda_tmp(), tempo * 1000);
    // The hidden check is made only when well under 300 ms have passed, so a slow lookup cannot
    // make it flaky.
    if (relogio.elapsed() < 250)
        QVERIFY(fechar->isHidden());
    // Clicks land on the overlay, never on the navigation bar or the search button beneath.
    for (const QPoint p : { QPoint(360, w->height() - 30), QPoint(5, 100) }) {
        QWidget *alvo = w->childAt(p);
        QVERIFY(alvo == overlay || overlay->isAncestorOf(alvo));
    }

    QTRY_VERIFY(fechar->isVisible());
    // The close button appeared only after the full 300 ms, that is 1 second at 300 ms per second.
    QVERIFY(relogio.elapsed() >= 300);
    if (temFigura)
        QTRY_COMPARE(corDe(figura), QColor(Qt::green));
    else
        QTRY_COMPARE(figura->recurso(), QStringLiteral(":/assets/common/sem_foto.svg"));
    // The picture is asked for once, under its name with ".png".
    QCOMPARE(
        m_dados.servidor
            .requestsTo(QStringLiteral("/imagens/ZN4_PROPAGANDA_REZOVA/") + imagem + QStringLiteral(".png"))
            .size(),
        1);

    // Closing hides the overlay and its close button together.
    QTest::mouseClick(fechar, Qt::LeftButton);
    QVERIFY(overlay->isHidden());
    QVERIFY(fechar->isHidden());
}

// Two advertisements in a row, with the first one's picture arriving after the second's.
void TstTributacao::propagandaSegundaResposta()
{
    // A second answer while the overlay is open: the close button hides again, a new wait
    // starts, and a late picture of the first answer does not replace the second one's.
    TPropaganda::setMsPorSegundo(200);
    // The first picture is red and delayed 500 ms; the second is blue and sent at once.
    m_dados.servidor.setReply(QStringLiteral("GET"), kAnuncios + QStringLiteral("lenta.png"),
        resposta(200, pngDe(Qt::red), "image/png", 500));
    m_dados.servidor.setReply(QStringLiteral("GET"), kAnuncios + QStringLiteral("rapida.png"),
        resposta(200, pngDe(Qt::blue), "image/png"));
    scriptProduto(QJsonObject { { QStringLiteral("propaganda_img"), QStringLiteral("lenta") },
        { QStringLiteral("propaganda_tempo"), 1 } });
    buscaEspera(kBarras);
    auto *fechar = w->findChild<TFoto *>(QStringLiteral("Img_propaganda_cancelar"));
    auto *figura = w->findChild<TFoto *>(QStringLiteral("Img_propaganda"));
    QTRY_VERIFY(fechar->isVisible());

    scriptProduto(QJsonObject { { QStringLiteral("propaganda_img"), QStringLiteral("rapida") },
        { QStringLiteral("propaganda_tempo"), 2 } });
    // Enter searches again with the barcode still in the field, producing the second answer.
    QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar")), Qt::Key_Return);
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 2);
    QTRY_VERIFY(!w->consultando());
    QVERIFY(fechar->isHidden());
    // The second answer's 2 seconds replace the first's 1.
    QCOMPARE(w->propaganda()->propaganda_tmp(), 2000);
    QTRY_COMPARE(corDe(figura), QColor(Qt::blue));
    // The red reply has come in by now; the figure must still be blue.
    QVERIFY(esperaTarefas()); // the first answer's slow picture has arrived by now
    QCOMPARE(corDe(figura), QColor(Qt::blue));
    // The close button shows again once the second, longer wait ends.
    QTRY_VERIFY(fechar->isVisible());
}

// Each row runs after a first product whose photo is already showing, so a stale photo would be
// seen.
void TstTributacao::fotos_data()
{
    QTest::addColumn<bool>("opcao");
    QTest::addColumn<QString>("dirFoto");
    QTest::addColumn<bool>("servida");
    QTest::addColumn<bool>("pedeFoto");
    QTest::addColumn<bool>("mostraFoto");

    QTest::newRow("on, photo served") << true << QStringLiteral("JPG/") << true << true << true;
    QTest::newRow("on, photo missing") << true << QStringLiteral("JPG/") << false << true << false;
    // With the option off, no photo is asked for even though one is served.
    QTest::newRow("off") << false << QStringLiteral("JPG/") << true << false << false;
    // Without a photo base no photo is asked for, even with the option on.
    QTest::newRow("no photo base") << true << QString() << true << false << false;
}

// Shows the first product's photo, then applies the row's settings and looks up a second product.
void TstTributacao::fotos()
{
    QFETCH(bool, opcao);
    QFETCH(QString, dirFoto);
    QFETCH(bool, servida);
    QFETCH(bool, pedeFoto);
    QFETCH(bool, mostraFoto);

    // A first product with its photo on display.
    m_dados.fdm.setDirFoto1(QStringLiteral("JPG/"));
    // Clicking as if from the "nao" icon turns photos on; a click from the "sim" icon turns them
    // off.
    w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao")));
    QVERIFY(w->photosEnabled());
    scriptFoto(QStringLiteral("78900010"), Qt::red);
    buscaEspera(QStringLiteral("78900010"));
    auto *foto = w->findChild<TFoto *>(QStringLiteral("Img_produto"));
    QTRY_COMPARE(corDe(foto), QColor(Qt::red));

    // Then the case under test, for a second product.
    if (!opcao)
        w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_sim")));
    QCOMPARE(w->photosEnabled(), opcao);
    // The base folder is read at lookup time, so changing it here affects the second product.
    m_dados.fdm.setDirFoto1(dirFoto);
    if (servida)
        scriptFoto(QStringLiteral("78900020"), Qt::blue);
    // From here on only the second lookup's photo request is counted.
    m_dados.servidor.clearRequests();
    buscaEspera(QStringLiteral("78900020"));
    // Waits out any photo download, so a missing request is really absent and not just late.
    QVERIFY(esperaTarefas());
    QCOMPARE(m_dados.servidor.requestsTo(kFotosProduto).size(), pedeFoto ? 1 : 0);
    if (pedeFoto)
        QCOMPARE(m_dados.servidor.requestsTo(kFotosProduto).first().rawTarget,
            QByteArray("/imagens/JPG/78900020.jpg"));
    if (mostraFoto) {
        QCOMPARE(corDe(foto), QColor(Qt::blue));
    } else {
        // Never the first product's photo beside the second product's data.
        QVERIFY(!foto->mostraBitmap());
        QCOMPARE(foto->recurso(), QStringLiteral(":/assets/common/sem_foto.svg"));
    }
}

// The first photo, red and delayed 600 ms, must not replace the second product's blue one when it
// arrives late.
void TstTributacao::fotoAtrasada()
{
    m_dados.fdm.setDirFoto1(QStringLiteral("JPG/"));
    w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao")));
    scriptFoto(QStringLiteral("78900030"), Qt::red, 600);
    scriptFoto(QStringLiteral("78900040"), Qt::blue);
    buscaEspera(QStringLiteral("78900030"));
    buscaEspera(QStringLiteral("78900040"));
    auto *foto = w->findChild<TFoto *>(QStringLiteral("Img_produto"));
    QTRY_COMPARE(corDe(foto), QColor(Qt::blue));
    // Both photos were requested; the first one's reply is discarded.
    QTRY_COMPARE(m_dados.servidor.requestsTo(kFotosProduto).size(), 2);
    QVERIFY(esperaTarefas()); // the slow photo of the first lookup has arrived
    QCOMPARE(corDe(foto), QColor(Qt::blue));
    // The panel still shows the second barcode.
    QCOMPARE(rotulo(QStringLiteral("Lbl_barras"))->text(), QStringLiteral("78900040"));
}

// Copies the description from both panels and checks that the photo follows to the invoice page.
void TstTributacao::copiaEPaginaNota()
{
    m_dados.fdm.setDirFoto1(QStringLiteral("JPG/"));
    w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao")));
    scriptFoto(kBarras, Qt::red);
    buscaEspera(kBarras);
    QTRY_COMPARE(corDe(w->findChild<TFoto *>(QStringLiteral("Img_produto"))), QColor(Qt::red));

    // The clipboard is cleared first, so the comparison proves the click wrote it.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Rct_copia1")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Info);
    QCOMPARE(w->fancyDialog()->titulo(), QStringLiteral("Informação"));
    QCOMPARE(w->fancyDialog()->mensagem(),
        QStringLiteral("A descrição do produto foi copiada com sucesso. Sinta-se à vontade para colá-la em "
                       "seu sistema."));
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
    QTRY_VERIFY(!w->fancyDialog()->isShown());

    // "SAT / NFCe" takes the picture along to the invoice page; the back button returns.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Rct_nota")), Qt::LeftButton);
    QCOMPARE(w->tabControl()->currentIndex(), 5);
    // The invoice page shows the photo already loaded, without a new download.
    QCOMPARE(corDe(w->findChild<TFoto *>(QStringLiteral("Img_produto_nota"))), QColor(Qt::red));
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Rct_copia2")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
    QTRY_VERIFY(!w->fancyDialog()->isShown());
    // The back button returns to the product page with the panel still filled.
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("Sbt_pro_voltar")), Qt::LeftButton);
    QCOMPARE(w->tabControl()->currentIndex(), 0);
    QVERIFY(w->painelProduto()->isVisible());
}

// Each entry of the bottom bar and the page index it opens.
void TstTributacao::navegacao_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<int>("pagina");
    QTest::newRow("Produto") << QStringLiteral("Lyt_menu_produto") << 0;
    QTest::newRow("Açougue") << QStringLiteral("Lyt_menu_acougue") << 1;
    QTest::newRow("Hortifrúti") << QStringLiteral("Lyt_menu_horti") << 2;
    QTest::newRow("Padaria") << QStringLiteral("Lyt_menu_padaria") << 3;
    QTest::newRow("Mais") << QStringLiteral("Lyt_menu_mais") << 4;
}

// Checks the highlighted entry before and after switching pages, and that switching queries
// nothing.
void TstTributacao::navegacao()
{
    QFETCH(QString, entrada);
    QFETCH(int, pagina);
    const QStringList nomes = { QStringLiteral("Lyt_menu_produto"), QStringLiteral("Lyt_menu_acougue"),
        QStringLiteral("Lyt_menu_horti"), QStringLiteral("Lyt_menu_padaria"),
        QStringLiteral("Lyt_menu_mais") };
    // The active entry is at full opacity and the others at half; "Produto" is active at start.
    for (const QString &n : nomes)
        QCOMPARE(w->findChild<TRectangle *>(n)->opacity(), n == nomes.first() ? 1.0 : 0.5);

    buscaEspera(kBarras);
    // Goes to "Mais" first, so the "Produto" row also makes a real switch.
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais")), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QWidget *>(entrada), Qt::LeftButton);
    QCOMPARE(w->tabControl()->currentIndex(), pagina);
    for (const QString &n : nomes)
        QCOMPARE(w->findChild<TRectangle *>(n)->opacity(), n == entrada ? 1.0 : 0.5);
    QCOMPARE(m_dados.servidor.requestsTo(QStringLiteral("/api/trib/produtos")).size(),
        0); // switching queries nothing

    // Back on "Produto" the panel is as it was left.
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_produto")), Qt::LeftButton);
    QCOMPARE(w->tabControl()->currentIndex(), 0);
    QVERIFY(w->painelProduto()->isVisible());
    QCOMPARE(rotulo(QStringLiteral("Lbl_barras"))->text(), kBarras);
}

// The account's photo base wins over the stored text; without one, only the exact text "SIM" turns
// photos on.
void TstTributacao::opcaoFoto_data()
{
    QTest::addColumn<QString>("foto1");
    QTest::addColumn<QString>("gravado"); // empty: nothing stored
    QTest::addColumn<bool>("ligado");
    QTest::newRow("account photo base wins over NAO")
        << QStringLiteral("https://fotos/x/") << QStringLiteral("NAO") << true;
    QTest::newRow("no base, nothing stored") << QString() << QString() << false;
    QTest::newRow("no base, SIM") << QString() << QStringLiteral("SIM") << true;
    // Lowercase "sim" does not count as SIM.
    QTest::newRow("no base, other text") << QString() << QStringLiteral("sim") << false;
}

// Sets the account and the stored option, then shows the window again and reads the result.
void TstTributacao::opcaoFoto()
{
    QFETCH(QString, foto1);
    QFETCH(QString, gravado);
    QFETCH(bool, ligado);

    QJsonObject conta { { QStringLiteral("email"), QStringLiteral("demo@zn4.com.br") },
        { QStringLiteral("foto1"), foto1 } };
    m_dados.servidor.setReply(QStringLiteral("GET"), kUsuario,
        resposta(200, QJsonDocument(QJsonArray { conta }).toJson(QJsonDocument::Compact), kTipoJson));
    QVERIFY(m_dados.fdm.WebConsultaUsuario().has_value());
    // Clears every setting so the NAO from init() is gone; only the e-mail is written back.
    m_dados.fdm.Apaga_TabConfig();
    m_dados.fdm.Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    if (!gravado.isEmpty())
        m_dados.fdm.Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), gravado);

    // Every showing recomputes the option.
    w->hide();
    w->show();
    // The option is worked out when the window shows, from the account and the stored text.
    QCOMPARE(w->photosEnabled(), ligado);
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("Img_tab5_pro_sim"))->isHidden(), !ligado);
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("Img_tab5_pro_nao"))->isHidden(), ligado);
    QCOMPARE(rotulo(QStringLiteral("Lbl_tab5_foto1"))->text(),
        ligado ? QStringLiteral("Mostrar Foto dos Produtos")
               : QStringLiteral("Não Mostrar Foto dos Produtos"));
    // Showing does not write the setting.
    QCOMPARE(m_dados.fdm.Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("<nada>")),
        gravado.isEmpty() ? QStringLiteral("<nada>") : gravado);
}

// Clicks the visible icon on "Mais" twice and checks the option, the icons, the text and the
// stored setting each time.
void TstTributacao::alternaFoto()
{
    // The window is hidden first, because the stored value is read only when it is shown again.
    w->hide();
    m_dados.fdm.Grava_TabConfig(
        QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("SIM"));
    w->show();
    QVERIFY(w->photosEnabled());
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais")), Qt::LeftButton);
    auto *sim = w->findChild<QWidget *>(QStringLiteral("Img_tab5_pro_sim"));
    auto *nao = w->findChild<QWidget *>(QStringLiteral("Img_tab5_pro_nao"));
    QTest::mouseClick(sim, Qt::LeftButton);
    // The click turns photos off, stores NAO and shows the other icon.
    QVERIFY(!w->photosEnabled());
    QVERIFY(sim->isHidden() && !nao->isHidden());
    QCOMPARE(
        rotulo(QStringLiteral("Lbl_tab5_foto1"))->text(), QStringLiteral("Não Mostrar Foto dos Produtos"));
    QCOMPARE(
        m_dados.fdm.Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()), QStringLiteral("NAO"));
    // The click on the other icon stores SIM again.
    QTest::mouseClick(nao, Qt::LeftButton);
    QVERIFY(w->photosEnabled());
    QVERIFY(!sim->isHidden() && nao->isHidden());
    QCOMPARE(rotulo(QStringLiteral("Lbl_tab5_foto1"))->text(), QStringLiteral("Mostrar Foto dos Produtos"));
    QCOMPARE(
        m_dados.fdm.Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()), QStringLiteral("SIM"));
}

// Each icon on "Mais" and the information message it opens.
void TstTributacao::avisosMais_data()
{
    QTest::addColumn<QString>("icone");
    QTest::addColumn<QString>("mensagem");
    const QString duvida
        = QStringLiteral("Para dúvidas ou sugestões, por favor, envie um e-mail para suporte@zn4.com.br.");
    QTest::newRow("Estado") << QStringLiteral("Img_tab5_estado")
                            << QStringLiteral("No momento a consulta só funciona no estado de \"SP\".");
    QTest::newRow("Dúvida") << QStringLiteral("Img_tab5_duvida") << duvida;
    // "Enviar Prod." shows the same message as "Dúvida".
    QTest::newRow("Enviar Prod.") << QStringLiteral("Img_tab5_produto") << duvida;
}

void TstTributacao::avisosMais()
{
    QFETCH(QString, icone);
    QFETCH(QString, mensagem);
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais")), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QWidget *>(icone), Qt::LeftButton);
    QVERIFY(w->fancyDialog()->isShown());
    QCOMPARE(w->fancyDialog()->icon(), TIconDialog::Info);
    QCOMPARE(w->fancyDialog()->titulo(), QStringLiteral("Informação"));
    QCOMPARE(w->fancyDialog()->mensagem(), mensagem);
}

// Closes the window while a 300 ms lookup with an advertisement is running, then opens a new
// window.
void TstTributacao::fecharDuranteConsulta()
{
    scriptProduto(QJsonObject { { QStringLiteral("propaganda_img"), QStringLiteral("promo") },
                      { QStringLiteral("propaganda_tempo"), 1 } },
        300);
    m_dados.fdm.setDirFoto1(QStringLiteral("JPG/"));
    busca(kBarras);
    QVERIFY(w->consultando());
    QTRY_COMPARE(m_dados.servidor.requestsTo(kProduto).size(), 1);
    // The global pointer is cleared at close, while the object itself is deleted later.
    w->close();
    QCOMPARE(Frm_tributacao, nullptr);
    QTRY_VERIFY(w.isNull());
    QVERIFY(!TLoading::isShown());
    // Waiting for tasks lets the lookup finish after the window is gone, without a warning, which
    // would fail the test.
    QVERIFY(esperaTarefas()); // the lookup's completion arrives for a window that is gone

    // The next login opens a fresh window in its start view.
    Frm_tributacao = new TFrm_tributacao();
    w = Frm_tributacao;
    w->show();
    QVERIFY(w->painelProduto()->isHidden());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("Lyt_inicialPro_ajuda"))->isHidden());
    QCOMPARE(w->tabControl()->currentIndex(), 0);
    // The invoice code is back to the coupon default.
    QCOMPARE(w->invoiceCode(), QStringLiteral("S000000"));
}

// Closes the window while the overlay waits and while a 300 ms photo and a 300 ms picture are on
// their way.
void TstTributacao::fecharDurantePropaganda()
{
    TPropaganda::setMsPorSegundo(200);
    m_dados.servidor.setReply(QStringLiteral("GET"), kAnuncios + QStringLiteral("lenta.png"),
        resposta(200, pngDe(Qt::red), "image/png", 300));
    m_dados.fdm.setDirFoto1(QStringLiteral("JPG/"));
    w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_nao")));
    scriptFoto(kBarras, Qt::red, 300);
    scriptProduto(QJsonObject { { QStringLiteral("propaganda_img"), QStringLiteral("lenta") },
        { QStringLiteral("propaganda_tempo"), 1 } });
    buscaEspera(kBarras);
    QVERIFY(w->propaganda()->isVisible());
    w->close();
    QTRY_VERIFY(w.isNull());
    QVERIFY(esperaTarefas());
    // At 200 ms per second a time of 1 ends after 200 ms; 300 ms goes past that end.
    QTest::qWait(300); // past the display time: the wait's end finds no window
    QCOMPARE(Frm_tributacao, nullptr);
}

// A taller window shows the whole product, every row down to the PIS/COFINS note, without
// scrolling; wider, the bottom bar and the panel still span it.
void TstTributacao::janelaCresce()
{
    // The window opens at its minimum size, 400 by 670.
    QCOMPARE(w->minimumSize(), QSize(400, 670));
    QCOMPARE(w->size(), QSize(400, 670));
    buscaEspera(kBarras);
    auto *area = w->findChild<QScrollArea *>(QStringLiteral("Vsb_produto"));
    // Waits for layout, because the scroll bar range is zero until the panel is laid out.
    QTRY_VERIFY(
        area->verticalScrollBar()->maximum() > 0); // at the start size, the panel scrolls (once laid out)

    // The PIS/COFINS note is the last row of the panel.
    QWidget *ultima = rotulo(QStringLiteral("Lbl_pis_cof"));
    // Visible means no scrolling at all and the last row wholly inside the viewport.
    const auto visivel = [&] {
        const QRect r(ultima->mapTo(area->viewport(), QPoint(0, 0)), ultima->size());
        return area->verticalScrollBar()->maximum() == 0 && area->viewport()->rect().contains(r);
    };
    w->resize(400, 1000);
    QTRY_VERIFY(visivel());
    w->resize(600, 1000);
    QTRY_VERIFY(visivel());
    // At 600 wide, the bar's line spans the full width.
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("Lin_menu"))->width(), 600);
    // The right edge is inclusive, so 599 is the last pixel of a 600-wide window.
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais"))->geometry().right(), 599);
    QCOMPARE(w->painelProduto()->width(), area->viewport()->width());
}

// The size the user gave the window comes back at the next opening (the next sign-in); a
// kept size below the minimum or that reads as no size opens it at its usual size.
void TstTributacao::tamanhoLembrado_data()
{
    // The size the user gives before closing.
    QTest::addColumn<QSize>("dado");
    QTest::addColumn<QString>("guardado"); // written over the kept size after closing; empty: none
    // Expected reopened size before the screen bound and the minimum are applied.
    QTest::addColumn<QSize>("reaberta");
    // Never taller or wider than the screen's free area (the test screen's is 800 x 600).
    QTest::newRow("maior") << QSize(480, 900) << QString() << QSize(480, 900);
    // 100x100 is under the 400x670 minimum, so the usual size is used.
    QTest::newRow("abaixo do mínimo") << QSize(400, 670) << QStringLiteral("100x100") << QSize(400, 670);
    // Text that does not read as a size also gives the usual size.
    QTest::newRow("ilegível") << QSize(400, 670) << QStringLiteral("alta") << QSize(400, 670);
}

// Closing stores the size, an optional overwrite replaces it, and a new window reads it.
void TstTributacao::tamanhoLembrado()
{
    QFETCH(QSize, dado);
    QFETCH(QString, guardado);
    QFETCH(QSize, reaberta);
    w->resize(dado);
    w->close();
    QTRY_VERIFY(w.isNull());
    // Stored as width "x" height, for example "480x900".
    QCOMPARE(m_dados.fdm.Consulta_TabConfig(QStringLiteral("TAMANHO CONSULTAS"), QString()),
        QStringLiteral("%1x%2").arg(dado.width()).arg(dado.height()));
    if (!guardado.isEmpty())
        m_dados.fdm.Grava_TabConfig(QStringLiteral("TAMANHO CONSULTAS"), QStringLiteral("TEXTO"), guardado);
    Frm_tributacao = new TFrm_tributacao();
    w = Frm_tributacao;
    w->show();
    // For 480x900, bounding to the 800x600 area gives 480x600, and the minimum then raises it to
    // 480x670.
    QCOMPARE(w->size(), reaberta.boundedTo(w->screen()->availableSize()).expandedTo(w->minimumSize()));
    // Stores the usual size at close, so the next test does not open at this row's size.
    w->resize(400, 670);
    w->close(); // the next test opens at the usual size
    QTRY_VERIFY(w.isNull());
}

// The four search pages show one search bar: the same band, field, button and text, in the
// same place; only the names (and the product page's camera) differ.
void TstTributacao::umaSoBarraDeBusca()
{
    // Object names of each page's bar parts, in the bar's order.
    struct Pagina
    {
        const char *menu, *campo, *edit, *botao;
    };
    const Pagina paginas[] = {
        { "Lyt_menu_produto", "Rct_pro_campo", "Edt_pro_buscar", "Sbt_pro_buscar" },
        { "Lyt_menu_acougue", "Rct_aco_campo", "Edt_aco_buscar", "Sbt_aco_buscar" },
        { "Lyt_menu_horti", "Rct_hor_campo", "Edt_hor_buscar", "Sbt_hor_buscar" },
        { "Lyt_menu_padaria", "Rct_pad_campo", "Edt_pad_buscar", "Sbt_pad_buscar" },
    };
    // What is compared between pages: geometry in window coordinates, style sheets, texts, fonts
    // and field height.
    struct Visto
    {
        QRect barra, campo, botao;
        QString estiloCampo, estiloBotao, estiloEdit, texto;
        QFont fonteBotao, fonteEdit;
        int alturaEdit;
    };
    QList<Visto> vistos;
    for (const Pagina &p : paginas) {
        QTest::mouseClick(w->findChild<QWidget *>(QLatin1String(p.menu)), Qt::LeftButton);
        auto *campo = w->findChild<QWidget *>(QLatin1String(p.campo));
        // The field and button must both be children of the rounded field, checked below.
        auto *edit = w->findChild<QLineEdit *>(QLatin1String(p.edit));
        auto *botao = w->findChild<QPushButton *>(QLatin1String(p.botao));
        QVERIFY2(campo && edit && botao, p.campo);
        // Waits until the page switch shows the bar before measuring it.
        QTRY_VERIFY(botao->isVisible());
        QCOMPARE(edit->parentWidget(), campo);
        QCOMPARE(botao->parentWidget(), campo);
        QWidget *barra = campo->parentWidget();
        const auto noJanela = [this](QWidget *x) { return QRect(x->mapTo(w, QPoint(0, 0)), x->size()); };
        // The field's own name is replaced in its style sheet, so selectors that differ only by
        // name compare equal.
        vistos.append({ noJanela(barra), noJanela(campo), noJanela(botao),
            campo->styleSheet().replace(QLatin1String(p.campo), QStringLiteral("campo")), botao->styleSheet(),
            edit->styleSheet(), botao->text(), botao->font(), edit->font(), edit->height() });
    }
    // The product page is the reference for the other three.
    const Visto &produto = vistos.first();
    QCOMPARE(produto.texto, QStringLiteral("Buscar"));
    QVERIFY(produto.fonteBotao.bold());
    for (qsizetype i = 1; i < vistos.size(); ++i) {
        const Visto &v = vistos.at(i);
        QCOMPARE(v.barra, produto.barra);
        QCOMPARE(v.campo, produto.campo);
        QCOMPARE(v.botao, produto.botao);
        QCOMPARE(v.estiloCampo, produto.estiloCampo);
        QCOMPARE(v.estiloBotao, produto.estiloBotao);
        QCOMPARE(v.estiloEdit, produto.estiloEdit);
        QCOMPARE(v.texto, produto.texto);
        QCOMPARE(v.fonteBotao, produto.fonteBotao);
        QCOMPARE(v.fonteEdit, produto.fonteEdit);
        QCOMPARE(v.alturaEdit, produto.alturaEdit);
    }
    // The pill sits inside its rounded field, with room around it.
    QVERIFY(produto.campo.adjusted(1, 1, -1, -1).contains(produto.botao));
}

// "Copia Prod." is one button on both panels; every row title of a panel is one line, clear
// of the left edge, and the titles end in one column; the "Mais" values stay on one line.
void TstTributacao::botoesETitulosDosPaineis()
{
    // Compares the copy buttons of the product and invoice panels on text, icon, style, font and
    // size hint.
    auto *c1 = w->findChild<QPushButton *>(QStringLiteral("Rct_copia1"));
    auto *c2 = w->findChild<QPushButton *>(QStringLiteral("Rct_copia2"));
    QVERIFY(c1 && c2);
    QCOMPARE(c1->text(), QStringLiteral("Copia Prod."));
    QCOMPARE(c2->text(), c1->text());
    QCOMPARE(c1->icon().isNull(), c2->icon().isNull());
    // Icons are compared as 16-pixel images, since QIcon has no value comparison.
    QCOMPARE(c1->icon().pixmap(16).toImage(), c2->icon().pixmap(16).toImage());
    QCOMPARE(c2->iconSize(), c1->iconSize());
    QCOMPARE(c2->styleSheet(), c1->styleSheet());
    QCOMPARE(c2->font(), c1->font());
    QCOMPARE(c2->sizeHint(), c1->sizeHint());

    // A product fills both panels, so their rows are laid out before they are measured.
    buscaEspera(kBarras);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Rct_nota")), Qt::LeftButton);
    QCOMPARE(w->tabControl()->currentIndex(), 5);
    // Both header rows keep the same side margins.
    QCOMPARE(c2->mapTo(w, QPoint(0, 0)).x(), c1->mapTo(w, QPoint(0, 0)).x());
    for (const char *painel : { "Lyt_central", "Lyt_nota" }) {
        const QList<TLinhaPainel *> linhas
            = w->findChild<QWidget *>(QLatin1String(painel))->findChildren<TLinhaPainel *>();
        // At least eight rows per panel, so an empty panel cannot pass.
        QVERIFY(linhas.size() >= 8);
        // -1 means no column yet; the first title's right edge becomes the column all the others
        // must match.
        int fim = -1;
        for (TLinhaPainel *l : linhas) {
            QLabel *t = l->titulo();
            QVERIFY(!t->wordWrap());
            // The text must fit on one line inside the label's contents rect.
            const int precisa = QFontMetrics(t->font()).horizontalAdvance(t->text());
            QVERIFY2(precisa <= t->contentsRect().width(), qPrintable(t->text()));
            // Titles keep at least 12 pixels from the panel's left edge.
            QVERIFY2(t->x() >= 12, qPrintable(t->text()));
            if (fim < 0)
                fim = t->geometry().right();
            QCOMPARE(t->geometry().right(), fim);
            // Each title ends before its value starts.
            QVERIFY(t->geometry().right() < l->valor()->x());
        }
    }

    // "Mais": the photo option's longer text whole, at the size of the other rows' values.
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("Lyt_menu_mais")), Qt::LeftButton);
    // A click from "sim" turns photos off, giving the longer "Não Mostrar…" text to check.
    w->Img_tab5_pro_simClick(w->findChild<QObject *>(QStringLiteral("Img_tab5_pro_sim")));
    auto *foto = rotulo(QStringLiteral("Lbl_tab5_foto1"));
    QCOMPARE(foto->text(), QStringLiteral("Não Mostrar Foto dos Produtos"));
    QTRY_VERIFY(foto->isVisible());
    QCOMPARE(foto->font().pixelSize(), rotulo(QStringLiteral("Lbl_tab5_estado"))->font().pixelSize());
    // The label is tall enough for its text at its current width, so no line is cut.
    QVERIFY(foto->height() >= foto->heightForWidth(foto->width()));
}

QTEST_MAIN(TstTributacao)
#include "tst_tributacao.moc"

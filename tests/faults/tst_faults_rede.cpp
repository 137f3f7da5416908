// Bad networks and bad servers, met through the real windows: the barcode lookup, a
// catalogue page, the login and the account save each face the same list of faults and
// must end in a message the user can act on, with the overlay gone, the busy flag clear
// and the window still answering (it then completes the same action against a sound server).

#include "ApiPaths.h"
#include "Avisos.h"
#include "DripServer.h"
#include "FaultKit.h"
#include "RawServer.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TSlideStack.h"
#include "Tarefas.h"
#include "common/TFoto.h"
#include "common/TPainelProduto.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kInternet = QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet.");
const QString kServidor = QStringLiteral("Erro (API). Servidor não respondendo.");
const QString kRecusa = QStringLiteral("ERRO(404) Senha Inválida.");
const int kTempoRecepcao = 400 * kLentidao; // the receive time-out while a server keeps silent

enum class Op { Produto, Catalogo, Login, Salvar };
enum class Falha {
    Recusada, // nothing listens on the API port
    Muda, // the connection is taken and nothing comes back
    Cortada, // the body stops half-way and the connection closes
    Html500, // 500 with an HTML page
    NaoAutorizado, // 401 on every attempt
    Redirecao, // a redirect to itself
    BombaGzip, // 64 MiB of zeros in a few KiB of gzip
    CodificacaoBr, // Content-Encoding: br
    Utf8Invalido, // bytes that are no UTF-8 inside a sound answer
    Json50Mb, // a 50 MB JSON array
    TipoTexto, // a text field given an object
    TipoInteiro, // an integer field given text
    TipoReal, // a float field given true
    MilItens, // a thousand products in one answer
};

QString titulo(Op op)
{
    switch (op) {
    case Op::Produto:
    case Op::Catalogo:
        return QStringLiteral("Erro Consulta Produtos");
    case Op::Login:
        return QStringLiteral("Erro no Acesso ao Sistema");
    case Op::Salvar:
        return QStringLiteral("Erro na Gravação do Usuário");
    }
    return {};
}

QString prefixo(Op op)
{
    return op == Op::Login ? QStringLiteral("Erro API Login: ")
        : op == Op::Salvar ? QStringLiteral("Erro API Usuário: ")
                           : QString();
}

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Falha)

class TstFaultsRede : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void produto_data() { matriz(Op::Produto); }
    void produto() { executa(); }
    void catalogo_data() { matriz(Op::Catalogo); }
    void catalogo() { executa(); }
    void login_data() { matriz(Op::Login); }
    void login() { executa(); }
    void salvar_data() { matriz(Op::Salvar); }
    void salvar() { executa(); }

    void sondaPresa_data();
    void sondaPresa();

    void gotejamento_data();
    void gotejamento();
    void fechaNoMeio_data();
    void fechaNoMeio();

private:
    void matriz(Op op);
    void executa();

    // The fault server answers by the current fault; every other request goes to `m_bom`.
    Reply respostaMa(const Request &r);
    void aponta(Falha f);
    void apontaBom();

    void inicia(Op op);
    bool ocupado(Op op) const;
    void fechaDialogo(TFancyDialog *f, QWidget *host);
    TFancyDialog *dialogo(Op op) const;
    QWidget *hostDe(Op op) const;
    void preparaSalvar();
    void confirmaSim();
    void voltaAoLogin(); // from the account tab back to the login tab

    QTemporaryDir m_docs;
    std::unique_ptr<ScriptedServer> m_bom;
    std::unique_ptr<ScriptedServer> m_mau;
    std::unique_ptr<RawServer> m_cortada;
    std::unique_ptr<SilentListener> m_muda;
    QByteArray m_bomba, m_json50;
    QMutex m_lock;
    Falha m_falha = Falha::Recusada;
    TFrm_inicio *m_inicio = nullptr;
    TFrm_tributacao *m_trib = nullptr;
    TCatalogPage *m_catalogo = nullptr;
};

void TstFaultsRede::initTestCase()
{
    QVERIFY(m_docs.isValid());
    preparaPrograma(m_docs.path());
    FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("NAO"));

    m_bomba = gzipBomb(64LL << 20);
    m_json50 = bigJsonArray(50LL << 20);

    m_bom = std::make_unique<ScriptedServer>();
    m_bom->setReply(QStringLiteral("GET"), kUsuario, resposta(200, "Sem Registro"));
    m_bom->setReply(QStringLiteral("GET"), kVersao, resposta(200, "1.10"));
    m_bom->setReply(QStringLiteral("GET"), kProduto, resposta(200, produtosJson(1), "application/json"));
    m_bom->setReply(QStringLiteral("GET"), kCatalogo, resposta(200, produtosJson(3), "application/json"));
    m_bom->setReply(QStringLiteral("GET"), kLogin, resposta(200, kRecusa.toUtf8()));
    m_bom->setReply(QStringLiteral("POST"), kUsuario, resposta(200, "OK"));

    m_mau = std::make_unique<ScriptedServer>();
    m_mau->on(QStringLiteral("*"), QStringLiteral("/"), [this](const Request &r) { return respostaMa(r); });
    m_cortada = std::make_unique<RawServer>(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                       "Content-Length: 5000\r\nConnection: close\r\n\r\n"
                                                       "[{\"nota\":\"CUPOM\",\"produto\":\"ARR"));
    m_muda = std::make_unique<SilentListener>();
    pointFdmAt(FDM, *m_bom);
    FDM->setReceiveTimeoutMs(kTempoRecepcao);

    abreInicio(*m_bom, m_inicio);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabSenha));

    m_trib = new TFrm_tributacao;
    Frm_tributacao = m_trib;
    m_trib->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_trib));
    for (TCatalogPage *p : m_trib->findChildren<TCatalogPage *>())
        if (p->kind() == TCatalogKind::Acougue)
            m_catalogo = p;
    QVERIFY(m_catalogo);
}

void TstFaultsRede::cleanupTestCase()
{
    QVERIFY(esperaTarefas(20000));
    delete m_trib;
    delete m_inicio;
    QCOMPARE(Frm_tributacao, nullptr);
    m_mau.reset();
    m_bom.reset();
    delete FDM;
}

void TstFaultsRede::init()
{
    falhaEmAviso();
    apontaBom();
    QVERIFY(!TLoading::isShown());
    QVERIFY(!m_inicio->fancy->isShown());
    QVERIFY(!m_trib->fancyDialog()->isShown());
}

void TstFaultsRede::cleanup()
{
    apontaBom();
    // Leave no dialog up for the next row, whatever happened in this one.
    if (m_inicio->fancy->isShown())
        fechaDialogo(m_inicio->fancy, m_inicio);
    if (m_trib->fancyDialog()->isShown())
        fechaDialogo(m_trib->fancyDialog(), m_trib);
    QTRY_VERIFY_WITH_TIMEOUT(!m_inicio->ocupado(), 10000);
}

// ---- the matrix -------------------------------------------------------------------------

void TstFaultsRede::matriz(Op op)
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<Falha>("falha");
    QTest::addColumn<QString>("mensagem"); // the dialog's text; empty: the answer is used

    const QString p = prefixo(op);
    const bool consulta = op == Op::Produto || op == Op::Catalogo;
    const QString corpoInvalido = QStringLiteral("Erro (API). Resposta inválida do servidor.");
    auto linha
        = [&](const char *nome, Falha f, const QString &msg) { QTest::newRow(nome) << op << f << msg; };

    linha("connection refused", Falha::Recusada, kServidor);
    linha("accepted, never answered", Falha::Muda, kServidor);
    // Broken after a success status line: a failed transfer, never shown as "OK".
    linha("connection closed mid-body", Falha::Cortada, kServidor);
    linha("redirect loop", Falha::Redirecao, kServidor);
    linha("gzip bomb", Falha::BombaGzip, kServidor);
    linha("unknown content encoding", Falha::CodificacaoBr, kServidor);
    linha("50 MB JSON array", Falha::Json50Mb, kServidor);
    linha("invalid UTF-8", Falha::Utf8Invalido, QString());
    if (consulta) {
        // The queries read the body as a JSON array: a page of markup is no such array.
        linha("500 with HTML", Falha::Html500, corpoInvalido);
        linha("401 always", Falha::NaoAutorizado, corpoInvalido);
        linha("text field given an object", Falha::TipoTexto, QStringLiteral("produto"));
        linha("float field given true", Falha::TipoReal, QStringLiteral("aliq_icms"));
        if (op == Op::Produto)
            linha("integer field given text", Falha::TipoInteiro, QStringLiteral("propaganda_tempo"));
        linha("a thousand products", Falha::MilItens, QString());
    } else if (op == Op::Login) {
        // A server that failed, or refused the program's own credentials, is an error, not
        // a refusal of the user's e-mail or password.
        linha("500 with HTML", Falha::Html500, p + QStringLiteral("erro interno do servidor (500)"));
        linha("401 always", Falha::NaoAutorizado,
            p + QStringLiteral("acesso do programa não autorizado (401)"));
    } else {
        // An error status with no refusal text did not save anything: never "Sucesso".
        linha("500 with HTML", Falha::Html500, p + QStringLiteral("erro interno do servidor (500)"));
        linha("401 always", Falha::NaoAutorizado,
            p + QStringLiteral("acesso do programa não autorizado (401)"));
    }
}

Reply TstFaultsRede::respostaMa(const Request &r)
{
    Falha f;
    {
        QMutexLocker lock(&m_lock);
        f = m_falha;
    }
    const bool login = r.path.startsWith(kLogin);
    const bool post = r.method == QLatin1String("POST");
    const bool catalogo = r.path.startsWith(kCatalogo);
    switch (f) {
    case Falha::Html500:
        return resposta(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
    case Falha::NaoAutorizado: {
        Reply rep = resposta(401, "Unauthorized");
        rep.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"api\"")));
        return rep;
    }
    case Falha::Redirecao: {
        Reply rep = resposta(302, "");
        rep.headers.append(qMakePair(QByteArray("Location"), QByteArray(r.rawTarget)));
        return rep;
    }
    case Falha::BombaGzip: {
        Reply rep = resposta(200, m_bomba, "application/json");
        rep.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return rep;
    }
    case Falha::CodificacaoBr: {
        Reply rep = resposta(200, QByteArray("\x1b\x03\x00\xf8\xa5", 5), "application/json");
        rep.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("br")));
        return rep;
    }
    case Falha::Json50Mb:
        return resposta(200, m_json50, "application/json");
    case Falha::Utf8Invalido:
        if (login)
            return resposta(200, "ACESSO LIBERADO\xff\xfe");
        if (post)
            return resposta(200, "OK \xc3\x28");
        return resposta(
            200, produtosJson(1).replace("ARROZ", "ARR\xff\xc3\x28Z"), "application/json; charset=utf-8");
    case Falha::TipoTexto:
        return resposta(200,
            produtosJson(1, { { QStringLiteral("produto"), QJsonObject { { QStringLiteral("a"), 1 } } } }),
            "application/json");
    case Falha::TipoInteiro:
        return resposta(200,
            produtosJson(1, { { QStringLiteral("propaganda_tempo"), QStringLiteral("dez") } }),
            "application/json");
    case Falha::TipoReal:
        return resposta(200, produtosJson(1, { { QStringLiteral("aliq_icms"), true } }), "application/json");
    case Falha::MilItens:
        return resposta(200, produtosJson(1000), "application/json");
    default:
        break;
    }
    Q_UNUSED(catalogo)
    return resposta(404, "not scripted");
}

void TstFaultsRede::aponta(Falha f)
{
    {
        QMutexLocker lock(&m_lock);
        m_falha = f;
    }
    switch (f) {
    case Falha::Recusada:
        FDM->setServidor(QStringLiteral("127.0.0.1"), closedPort());
        break;
    case Falha::Muda:
        FDM->setServidor(QStringLiteral("127.0.0.1"), m_muda->port());
        break;
    case Falha::Cortada:
        FDM->setServidor(QStringLiteral("127.0.0.1"), m_cortada->port());
        break;
    default:
        FDM->setServidor(QStringLiteral("127.0.0.1"), m_mau->port());
        break;
    }
}

void TstFaultsRede::apontaBom()
{
    pointFdmAt(FDM, *m_bom);
}

TFancyDialog *TstFaultsRede::dialogo(Op op) const
{
    return (op == Op::Login || op == Op::Salvar) ? m_inicio->fancy : m_trib->fancyDialog();
}

QWidget *TstFaultsRede::hostDe(Op op) const
{
    return (op == Op::Login || op == Op::Salvar) ? static_cast<QWidget *>(m_inicio) : m_trib;
}

bool TstFaultsRede::ocupado(Op op) const
{
    switch (op) {
    case Op::Produto:
        return m_trib->consultando();
    case Op::Catalogo:
        return m_catalogo->listView()->tagString() == QLatin1String("S");
    case Op::Login:
    case Op::Salvar:
        return m_inicio->ocupado();
    }
    return false;
}

void TstFaultsRede::fechaDialogo(TFancyDialog *f, QWidget *host)
{
    QWidget *b = host->findChild<QWidget *>(QStringLiteral("RectBtn1"));
    QVERIFY(b);
    QTRY_VERIFY(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY(!f->isShown());
}

void TstFaultsRede::confirmaSim()
{
    QTRY_VERIFY(m_inicio->fancy->isShown());
    QCOMPARE(m_inicio->fancy->titulo(), QStringLiteral("Confirmação"));
    QWidget *b = m_inicio->findChild<QWidget *>(QStringLiteral("RectBtn1"));
    QTRY_VERIFY(b && b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
}

void TstFaultsRede::preparaSalvar()
{
    if (m_inicio->tabAtual() != TFrm_inicio::TabConfiguracoes) {
        m_inicio->Lbl_tab2_criarcontaClick();
        QTRY_COMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
    }
    const QList<QPair<const char *, const char *>> valores = {
        { "Lbl_tab3_email", "nova@loja.com.br" },
        { "Lbl_tab3_usuario", "JOAO" },
        { "Lbl_tab3_celular", "(11) 91234-5678" },
        { "Lbl_tab3_empresa", "PADARIA SOL" },
        { "Lbl_tab3_ramo", "PADARIA" },
        { "Lbl_tab3_regime", "SIMPLES NACIONAL" },
        { "Lbl_tab3_origem", "FABRICANTE" },
        { "Lbl_tab3_cep", "01001-000" },
    };
    for (const auto &[nome, valor] : valores)
        m_inicio->findChild<QLabel *>(QString::fromLatin1(nome))->setText(QString::fromUtf8(valor));
    if (m_inicio->findChild<QWidget *>(QStringLiteral("Img_tab3_contrato_sim"))->isHidden())
        QTest::mouseClick(m_inicio->findChild<QWidget *>(QStringLiteral("Lbl_aceito")), Qt::LeftButton);
    QVERIFY(!m_inicio->findChild<QWidget *>(QStringLiteral("Img_tab3_contrato_sim"))->isHidden());
}

void TstFaultsRede::inicia(Op op)
{
    switch (op) {
    case Op::Produto:
        m_trib->tabControl()->setCurrentIndex(0, false);
        m_trib->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(kBarras);
        QTest::mouseClick(m_trib->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
        break;
    case Op::Catalogo:
        m_trib->tabControl()->setCurrentIndex(1, false);
        QTRY_VERIFY(m_catalogo->isVisible());
        m_catalogo->findChild<QLineEdit *>(QStringLiteral("Edt_aco_buscar"))
            ->setText(QStringLiteral("picanha"));
        QTest::mouseClick(
            m_catalogo->findChild<QPushButton *>(QStringLiteral("Sbt_aco_buscar")), Qt::LeftButton);
        break;
    case Op::Login:
        QCOMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario"))
            ->setText(QStringLiteral("ana@loja.com.br"));
        m_inicio->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_senha"))
            ->setText(QStringLiteral("segredo"));
        QTest::mouseClick(
            m_inicio->findChild<QPushButton *>(QStringLiteral("Sbt_tab2_acessar")), Qt::LeftButton);
        break;
    case Op::Salvar:
        preparaSalvar();
        QTest::mouseClick(
            m_inicio->findChild<QPushButton *>(QStringLiteral("Sbt_tab3_gravar")), Qt::LeftButton);
        confirmaSim();
        break;
    }
}

void TstFaultsRede::executa()
{
    QFETCH(Op, op);
    QFETCH(Falha, falha);
    QFETCH(QString, mensagem);

    TFancyDialog *f = dialogo(op);
    aponta(falha);
    Heartbeat pulso;
    QElapsedTimer relogio;
    relogio.start();
    inicia(op);
    if (QTest::currentTestFailed())
        return;
    // The save starts from the confirmation's button, on the next turn of the event loop.
    QTRY_VERIFY(ocupado(op) || (f->isShown() && f->titulo() != QStringLiteral("Confirmação")));
    QTRY_VERIFY_WITH_TIMEOUT(!ocupado(op), 15000);
    const qint64 duracao = relogio.elapsed();

    // Every fault ends in bounded time, with the overlay gone, the busy flag clear and a
    // UI thread that never stalled.
    QVERIFY2(duracao < 6000 * kLentidao, qPrintable(QStringLiteral("took %1 ms").arg(duracao)));
    QVERIFY(!TLoading::isShown());
    QVERIFY2(pulso.longestGapMs() < kPausaMaximaUiMs,
        qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(pulso.longestGapMs())));

    const bool campo = falha == Falha::TipoTexto || falha == Falha::TipoInteiro || falha == Falha::TipoReal;
    if (!mensagem.isEmpty()) {
        QVERIFY(f->isShown());
        QCOMPARE(f->titulo(), titulo(op));
        QCOMPARE(f->icon(), TIconDialog::Error);
        if (campo) // the loader names the field that could not be read
            QVERIFY2(f->mensagem().contains(QLatin1Char('"') + mensagem + QLatin1Char('"')),
                qPrintable(f->mensagem()));
        else
            QCOMPARE(f->mensagem(), mensagem);
    } else {
        const QChar substituto(QChar::ReplacementCharacter);
        switch (op) {
        case Op::Produto: {
            QVERIFY(!f->isShown());
            QVERIFY(!m_trib->painelProduto()->isHidden());
            QCOMPARE(m_trib->findChild<QLabel *>(QStringLiteral("Lbl_barras"))->text(), kBarras);
            const QString descricao = m_trib->findChild<QLabel *>(QStringLiteral("Lbl_produto"))->text();
            if (falha == Falha::Utf8Invalido)
                QVERIFY2(descricao.startsWith(QStringLiteral("ARR")) && descricao.contains(substituto),
                    qPrintable(descricao));
            else
                QCOMPARE(descricao, QStringLiteral("ARROZ BRANCO TIPO 1 5KG 0")); // the first record only
            break;
        }
        case Op::Catalogo:
            QVERIFY(!f->isShown());
            if (falha == Falha::Utf8Invalido) {
                QCOMPARE(m_catalogo->model()->count(), 1);
                QVERIFY(m_catalogo->model()->item(0).produto.contains(substituto));
            } else {
                // A page keeps at most its cap of rows and then counts as full: paging goes on.
                QCOMPARE(m_catalogo->model()->count(), TFDM::kMaxLinhasCatalogo);
                QCOMPARE(m_catalogo->listView()->tag(), 1);
            }
            break;
        case Op::Login:
            // Whatever the server sent instead of the one accepted text is a refusal.
            QVERIFY(f->isShown());
            QCOMPARE(f->titulo(), QStringLiteral("Erro"));
            QVERIFY(f->mensagem() != QStringLiteral("ACESSO LIBERADO"));
            QVERIFY(FDM->Consulta_TabConfig(QStringLiteral("USUARIO SENHA"), QString())
                != QStringLiteral("segredo"));
            break;
        case Op::Salvar:
            QVERIFY(f->isShown());
            QCOMPARE(f->titulo(), QStringLiteral("Sucesso"));
            break;
        }
    }
    if (QTest::currentTestFailed())
        return;

    // The window answers: dismiss the message and the same action succeeds against a sound server.
    if (f->isShown())
        fechaDialogo(f, hostDe(op));
    apontaBom();
    const int antes = m_bom->requests().size();
    inicia(op);
    QTRY_VERIFY(ocupado(op) || m_bom->requests().size() > antes);
    QTRY_VERIFY_WITH_TIMEOUT(!ocupado(op) && m_bom->requests().size() > antes, 10000);
    QTRY_VERIFY(!TLoading::isShown());
    switch (op) {
    case Op::Produto:
        QCOMPARE(m_trib->findChild<QLabel *>(QStringLiteral("Lbl_produto"))->text(),
            QStringLiteral("ARROZ BRANCO TIPO 1 5KG 0"));
        QVERIFY(!m_trib->painelProduto()->isHidden());
        QVERIFY(!f->isShown());
        break;
    case Op::Catalogo:
        QCOMPARE(m_catalogo->model()->count(), 3);
        QVERIFY(!f->isShown());
        break;
    case Op::Login:
        QTRY_VERIFY(f->isShown());
        QCOMPARE(f->mensagem(), kRecusa);
        break;
    case Op::Salvar:
        QTRY_VERIFY(f->isShown());
        QCOMPARE(f->titulo(), QStringLiteral("Sucesso"));
        break;
    }
}

void TstFaultsRede::voltaAoLogin()
{
    if (m_inicio->tabAtual() != TFrm_inicio::TabSenha) {
        QTest::mouseClick(m_inicio->findChild<QWidget *>(QStringLiteral("Sbt_tab3_voltar")), Qt::LeftButton);
        QTRY_COMPARE(m_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        QTRY_VERIFY_WITH_TIMEOUT(!m_inicio->ocupado(), 10000);
    }
}

void TstFaultsRede::sondaPresa_data()
{
    QTest::addColumn<Op>("naConsulta"); // an operation of the consultation window
    QTest::addColumn<Op>("noInicio"); // and one of the start screen, at the same time
    QTest::newRow("lookup and login") << Op::Produto << Op::Login;
    QTest::newRow("catalogue and account save") << Op::Catalogo << Op::Salvar;
}

void TstFaultsRede::sondaPresa()
{
    QFETCH(Op, naConsulta);
    QFETCH(Op, noInicio);

    voltaAoLogin();
    // The connectivity check reaches a site that takes the connection and never answers.
    FDM->setProbeUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_muda->port()));
    const int antes = m_bom->requests().size();
    Heartbeat pulso;
    QElapsedTimer relogio;
    relogio.start();
    inicia(naConsulta);
    inicia(noInicio);
    QTRY_VERIFY(ocupado(noInicio));
    QTRY_VERIFY_WITH_TIMEOUT(!ocupado(naConsulta) && !ocupado(noInicio), 20000);
    const qint64 duracao = relogio.elapsed();

    QVERIFY2(duracao < 12000 * kLentidao, qPrintable(QStringLiteral("the wait took %1 ms").arg(duracao)));
    QVERIFY(!TLoading::isShown());
    for (Op op : { naConsulta, noInicio }) {
        TFancyDialog *f = dialogo(op);
        QVERIFY(f->isShown());
        QCOMPARE(f->titulo(), titulo(op));
        QCOMPARE(f->mensagem(), kInternet);
    }
    QCOMPARE(m_bom->requests().size(), antes); // nothing reached the API

    // Two waits would fill Qt's shared thread pool on a two-core machine, and the raster
    // painter uses that pool too: painting must not wait for the network.
    QVERIFY2(pulso.longestGapMs() < kPausaMaximaUiMs,
        qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(pulso.longestGapMs())));
}

// ---- slow servers ------------------------------------------------------------------------

namespace {

// The requests' deadline in these rows, and the pace of the drips: both fixed, so the rows
// take the same time in the sanitizer builds. In the plain build the drip is never idle for
// a receive time-out, and the deadline is several of them.
const int kPrazo = 1500;
const int kGota = 100; // ms between two drops of two bytes

// Keeps the suite's deadlines for the length of a row, and puts the program's back after it.
struct Prazos
{
    explicit Prazos(int ms)
        : antes(FDM->deadlines())
    {
        FDM->setDeadlines({ ms, ms, ms });
    }
    ~Prazos() { FDM->setDeadlines(antes); }
    TFDM::Deadlines antes;
};

// An answer that drips two bytes at a time, never idle for a receive time-out.
DripServer::Script gotejando()
{
    DripServer::Script s;
    s.bytesPerTick = 2;
    s.tickMs = kGota;
    return s;
}

} // namespace

void TstFaultsRede::gotejamento_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<bool>("cabecalho"); // the headers drip; the body then comes at once
    QTest::addColumn<QString>("mensagem"); // the dialog's text; empty: the answer is used
    const QList<QPair<const char *, Op>> ops = { { "lookup", Op::Produto }, { "catalogue", Op::Catalogo },
        { "login", Op::Login }, { "account save", Op::Salvar } };
    // A body that never ends is given up at the deadline, with the server-not-answering message.
    for (const auto &[nome, op] : ops)
        QTest::newRow(qPrintable(QStringLiteral("endless drip, ") + QLatin1String(nome)))
            << op << false << kServidor;
    // Headers that come slowly but keep coming are not cut by the receive time-out.
    QTest::newRow("header drip, lookup") << Op::Produto << true << QString();
    QTest::newRow("header drip, login") << Op::Login << true << QString();
}

void TstFaultsRede::gotejamento()
{
    QFETCH(Op, op);
    QFETCH(bool, cabecalho);
    QFETCH(QString, mensagem);

    DripServer::Script script = gotejando();
    if (cabecalho) {
        const QByteArray corpo = op == Op::Produto ? produtosJson(1) : kRecusa.toUtf8();
        script.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(corpo.size()) + "\r\n\r\n";
        script.body = corpo;
        script.dripHead = true;
        script.dripBody = false;
        script.endless = false;
    }
    if (op == Op::Login)
        voltaAoLogin();
    DripServer gotas(script);
    // Slow headers take several deadlines of the endless rows: only the time-out is at stake there.
    const Prazos prazos(cabecalho ? 60000 : kPrazo);
    FDM->setServidor(QStringLiteral("127.0.0.1"), gotas.port());

    TFancyDialog *f = dialogo(op);
    Heartbeat pulso;
    QElapsedTimer relogio;
    relogio.start();
    inicia(op);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(ocupado(op) || (f->isShown() && f->titulo() != QStringLiteral("Confirmação")));
    QTRY_VERIFY_WITH_TIMEOUT(!ocupado(op), 30000 * kLentidao);
    const qint64 duracao = relogio.elapsed();
    qInfo("ended after %lld ms, %lld bytes dripped", duracao, gotas.bytesSent());
    QVERIFY(!TLoading::isShown());
    QVERIFY2(pulso.longestGapMs() < kPausaMaximaUiMs,
        qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(pulso.longestGapMs())));

    if (!mensagem.isEmpty()) {
        QVERIFY2(
            duracao >= kPrazo && duracao < kPrazo + 1500 * kLentidao, qPrintable(QString::number(duracao)));
        QVERIFY(f->isShown());
        QCOMPARE(f->titulo(), titulo(op));
        QCOMPARE(f->mensagem(), mensagem);
        // The program hung up: the server is not left dripping into a forgotten connection.
        QTRY_COMPARE_WITH_TIMEOUT(gotas.closedByClient(), 1, 2000 * kLentidao);
        return;
    }
    // The headers took their time to come (about 80 bytes at 20 bytes a second), in the plain
    // build ten receive time-outs.
    const qint64 cabecalhoMs = script.head.size() / script.bytesPerTick * kGota;
    QVERIFY(kLentidao > 1 || cabecalhoMs > 5 * kTempoRecepcao);
    QVERIFY2(duracao >= cabecalhoMs - kGota, qPrintable(QString::number(duracao)));
    if (op == Op::Produto) {
        QVERIFY(!f->isShown());
        QCOMPARE(m_trib->findChild<QLabel *>(QStringLiteral("Lbl_produto"))->text(),
            QStringLiteral("ARROZ BRANCO TIPO 1 5KG 0"));
    } else {
        QTRY_VERIFY(f->isShown());
        QCOMPARE(f->mensagem(), kRecusa); // the server's answer, read whole
    }
}

void TstFaultsRede::fechaNoMeio_data()
{
    QTest::addColumn<QString>("janela");
    QTest::newRow("consultation window, lookup") << QStringLiteral("produto");
    QTest::newRow("consultation window, catalogue page") << QStringLiteral("catalogo");
    QTest::newRow("detail window, lookup") << QStringLiteral("detalhe");
}

void TstFaultsRede::fechaNoMeio()
{
    // Closing a window whose answer is still dripping hangs up at once: the transfer does not
    // go on in the background until a time-out, and the other windows carry on.
    QFETCH(QString, janela);
    DripServer gotas(gotejando());
    const Prazos prazos(60000); // far away: only the close may end the transfer
    FDM->setServidor(QStringLiteral("127.0.0.1"), gotas.port());

    QPointer<QWidget> w;
    if (janela == QLatin1String("detalhe")) {
        TProdutoItem item;
        item.produto = QStringLiteral("PICANHA BOVINA KG");
        item.barras = kBarras;
        item.grupo = QStringLiteral("A");
        w = TFrm_produtos::Abre_Item(item);
    } else {
        auto *consulta = new TFrm_tributacao; // a second consultation window, beside the suite's
        consulta->show();
        w = consulta;
        QVERIFY(QTest::qWaitForWindowExposed(consulta));
        if (janela == QLatin1String("produto")) {
            consulta->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(kBarras);
            QTest::mouseClick(
                consulta->findChild<QPushButton *>(QStringLiteral("Sbt_pro_buscar")), Qt::LeftButton);
        } else {
            consulta->tabControl()->setCurrentIndex(1, false);
            QWidget *pagina = consulta->findChild<QLineEdit *>(QStringLiteral("Edt_aco_buscar"));
            QTRY_VERIFY(pagina && pagina->isVisible());
            static_cast<QLineEdit *>(pagina)->setText(QStringLiteral("picanha"));
            QTest::mouseClick(
                consulta->findChild<QPushButton *>(QStringLiteral("Sbt_aco_buscar")), Qt::LeftButton);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(gotas.bytesSent() > 0, 5000 * kLentidao);
    // Two receive time-outs (of the plain build) later the answer is still under way: it
    // never stops moving. Time is what is tested, so a plain wait.
    QTest::qWait(2 * 400);
    QCOMPARE(gotas.closedByClient(), 0);
    QVERIFY(TLoading::isShown());

    const qint64 fechou = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(w->close());
    QTRY_COMPARE_WITH_TIMEOUT(gotas.closedByClient(), 1, 5000 * kLentidao);
    const qint64 depois = gotas.lastCloseAfter(fechou);
    qInfo("the server saw the connection closed %lld ms after the window", depois);
    QVERIFY2(depois >= 0 && depois < 500 * kLentidao, qPrintable(QString::number(depois)));
    QTRY_VERIFY(w.isNull()); // the window freed itself
    QVERIFY(!TLoading::isShown());
    QCOMPARE(Frm_tributacao, m_trib);
    QCOMPARE(Frm_produtos, nullptr);
    QCOMPARE(gotas.connections(), 1);
}

QTEST_MAIN(TstFaultsRede)
#include "tst_faults_rede.moc"

// Saves pictures of the start screen's tabs, notice panels, menus and dialog, and of every
// kind of the field editor, against a scripted server. For looking at, not a test.
#include "ScriptedServer.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "Tasks.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// The output folder. main sets it once, before any picture is taken.
static QString pasta;

// Waits 80 ms so pending layout and paint events run, then saves the widget as <pasta>/<nome>.png.
static void foto(QWidget *w, const QString &nome)
{
    QTest::qWait(80);
    w->grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

// Clicks, at its centre, the child widget with this object name.
static void clicar(QWidget *host, const char *nome)
{
    QTest::mouseClick(host->findChild<QWidget *>(QString::fromLatin1(nome)), Qt::LeftButton);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // With no argument, the pictures go to the current directory.
    pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(pasta);
    TAnimations::setEnabled(false);
    QTemporaryDir docs;
    ScriptedServer server;
    // The version query answers "1.11", and the update-notice picture depends on that answer.
    server.setReply(
        QStringLiteral("GET"), QStringLiteral("/api/trib/versao"), { 200, "1.11", "text/plain", {}, 600 });
    server.setReply(QStringLiteral("GET"), QStringLiteral("/api/trib/usuario"),
        { 200,
            R"([{"usuario_aparelho":"MARIA APARECIDA DOS SANTOS","email":"maria.aparecida@mercadobomdia.com.br",)"
            R"("codigo":"s3nh4x","empresa":"MERCADO BOM DIA COMERCIO DE ALIMENTOS LTDA","ramo":"HORTIFRÚTI",)"
            R"("regime":"SIMPLES NACIONAL","origem":"REVENDEDOR","celular":"(11) 98888-7777","cep":"01001-000"}])",
            "application/json", {}, 0 });
    // The login failure comes as a 200 reply whose body carries the error text.
    server.setReply(QStringLiteral("GET"), QStringLiteral("/api/trib/login"),
        { 200, "ERRO(404) Senha Inválida.", "text/plain", {}, 0 });

    FDM = new TFDM;
    FDM->setDocumentsFolder(docs.path());
    FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"),
        QStringLiteral("maria.aparecida@mercadobomdia.com.br"));
    // The editor and the start form both exist before pointFdmAt, and their requests go to the
    // scripted server from then on.
    Frm_edicao = new TFrm_edicao;
    auto *frm = new TFrm_inicio;
    Frm_inicio = frm;
    pointFdmAt(FDM, server);
    // The welcome tab stays up for the pause; the version query, and so the update notice,
    // follow it.
    frm->setPausaPrimeiroAcessoMs(1500);
    frm->show();
    // This picture is taken during the pause set above, so it shows the welcome tab.
    foto(frm, QStringLiteral("01_boas_vindas"));
    (void)QTest::qWaitFor([&] { return !frm->ocupado(); }, 10000);
    // This picture is taken after waiting up to 10 s for the form to stop being busy.
    foto(frm, QStringLiteral("02_atualizacao"));
    // Closing the notice leaves the login tab for the next picture.
    clicar(frm, "Img_cancelar");
    foto(frm, QStringLiteral("03_login"));

    // Any non-empty password sends the login, which the scripted reply refuses.
    frm->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_senha"))->setText(QStringLiteral("x"));
    clicar(frm, "Sbt_tab2_acessar");
    (void)QTest::qWaitFor([&] { return frm->fancy->isShown() && !frm->ocupado(); }, 10000);
    // The 700 ms wait lets the refusal dialog settle before the grab.
    QTest::qWait(700);
    foto(frm, QStringLiteral("04_dialogo_recusa"));
    // The first dialog button leads to the password panel shown in the next picture.
    clicar(frm, "RectBtn1");
    QTest::qWait(300);
    foto(frm, QStringLiteral("05_painel_senha"));
    clicar(frm, "Img_senha_cancelar");
    // Swapping the login reply makes the second attempt report an unknown e-mail, which leads to
    // the e-mail panel instead.
    server.setReply(QStringLiteral("GET"), QStringLiteral("/api/trib/login"),
        { 200, "ERRO(404) E-mail não cadastrado.", "text/plain", {}, 0 });
    clicar(frm, "Sbt_tab2_acessar");
    (void)QTest::qWaitFor([&] { return frm->fancy->isShown() && !frm->ocupado(); }, 10000);
    QTest::qWait(700);
    clicar(frm, "RectBtn1");
    QTest::qWait(300);
    foto(frm, QStringLiteral("06_painel_email"));
    // The register button on the e-mail panel opens the account form.
    clicar(frm, "Rct_email_cadastrar");
    foto(frm, QStringLiteral("07_criar_conta"));

    clicar(frm, "Sbt_tab3_voltar");
    (void)QTest::qWaitFor([&] { return !frm->ocupado(); }, 10000);
    clicar(frm, "Sbt_tab2_configuracoes");
    (void)QTest::qWaitFor([&] { return !frm->ocupado(); }, 10000);
    foto(frm, QStringLiteral("08_configuracoes"));
    clicar(frm, "Img_tab3_ramo");
    QTest::qWait(400);
    foto(frm, QStringLiteral("09_menu_segmento"));
    // Each menu is hidden before the next one opens, so each picture shows a single menu.
    frm->menu_ram->HideMenu();
    clicar(frm, "Img_tab3_regime");
    QTest::qWait(400);
    foto(frm, QStringLiteral("10_menu_regime"));
    frm->menu_reg->HideMenu();
    clicar(frm, "Img_tab3_origem");
    QTest::qWait(400);
    foto(frm, QStringLiteral("11_menu_origem"));
    frm->menu_ori->HideMenu();
    clicar(frm, "Sbt_tab3_gravar");
    QTest::qWait(700);
    foto(frm, QStringLiteral("12_pergunta_salvar"));
    // The second button of the save question is clicked before the overlay picture.
    clicar(frm, "RectBtn2");
    QTest::qWait(300);
    // The saving overlay is shown and hidden directly, only for its picture.
    TLoading::Show(frm, QStringLiteral("Gravando Usuário"));
    foto(frm, QStringLiteral("13_gravando"));
    TLoading::Hide();

    // The field editor, every kind.
    QLabel alvo;
    // Every editor call targets the same label, and each call replaces the previous kind in the
    // one editor window.
    Frm_edicao->Editar(&alvo, TTipoCampo::Edit, QStringLiteral("Nome"), QStringLiteral("Informe o Nome"),
        QStringLiteral("MARIA APARECIDA"), false, QStringLiteral("M40"), {});
    foto(Frm_edicao, QStringLiteral("20_editor_texto"));
    Frm_edicao->Editar(&alvo, TTipoCampo::Senha, QStringLiteral("Senha"), QStringLiteral("Informe a Senha"),
        QStringLiteral("s3nh4x"), false, QStringLiteral("20"), {});
    foto(Frm_edicao, QStringLiteral("21_editor_senha"));
    Frm_edicao->Editar(&alvo, TTipoCampo::Memo, QStringLiteral("Observação"), QString(),
        QStringLiteral("Entregar pela manhã, portão lateral. Falar com o Sr. João no depósito."), false,
        QStringLiteral("200"), {});
    foto(Frm_edicao, QStringLiteral("22_editor_memo"));
    Frm_edicao->Editar(&alvo, TTipoCampo::Data, QStringLiteral("Vencimento"), QString(),
        QStringLiteral("2023-03-05"), false, QStringLiteral("99"), {});
    foto(Frm_edicao, QStringLiteral("23_editor_data"));
    Frm_edicao->Editar(&alvo, TTipoCampo::Moeda, QStringLiteral("@Total"), QStringLiteral("Arroz Tipo 1 5kg"),
        QStringLiteral("1234,50"), false, QStringLiteral("4"), {});
    foto(Frm_edicao, QStringLiteral("24_editor_moeda"));
    Frm_edicao->Editar(&alvo, TTipoCampo::Valor, QStringLiteral("Peso"), QStringLiteral("Queijo Minas"),
        QStringLiteral("1,25"), false, QString(), {});
    foto(Frm_edicao, QStringLiteral("25_editor_valor"));
    Frm_edicao->Editar(&alvo, TTipoCampo::Inteiro, QStringLiteral("*Quantidade"),
        QStringLiteral("Leite Integral 1L"), QStringLiteral("12"), false, QStringLiteral("R$ 4,99"), {});
    foto(Frm_edicao, QStringLiteral("26_editor_inteiro"));
    Frm_edicao->hide();

    // The forms are deleted first, then pending tasks are awaited, and FDM goes last so it still
    // exists while those tasks finish.
    delete frm;
    delete Frm_edicao;
    zn4::waitForTasks();
    delete FDM;
    return 0;
}

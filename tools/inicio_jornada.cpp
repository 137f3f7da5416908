// A new user's first run against a development server on 127.0.0.1:<port>: the update notice,
// registration through the field editor and the menus, the password from the server's
// outbox, sign-in from the keyboard, the consultation window. Prints each step; exit code 0
// when the whole journey worked. Not a test: it needs a running zn4-devserver.
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "Tasks.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// The picture folder, taken from the third argument.
static QString fotos;

// Waits 100 ms for pending paints, then saves <fotos>/<nome>.png.
static void foto(QWidget *w, const QString &nome)
{
    QTest::qWait(100);
    w->grab().save(fotos + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

// Waits up to 15 s for the condition, then prints "ok" or "FAIL" with the step name. The flush
// makes each line appear at once even when stdout is a pipe or a file.
static bool esperar(const std::function<bool()> &cond, const char *passo)
{
    const bool ok = QTest::qWaitFor(cond, 15000);
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", passo);
    std::fflush(stdout);
    return ok;
}

static void clicar(QWidget *host, const QString &nome)
{
    QTest::mouseClick(host->findChild<QWidget *>(nome), Qt::LeftButton);
}

// Waits up to 5 s for the dialog to be shown and stop animating, then clicks a button: n = 1 picks
// RectBtn1 and any other value picks RectBtn2. The 400 ms wait afterwards lets the dialog close.
static void botaoDialogo(TFrm_inicio *frm, int n)
{
    (void)QTest::qWaitFor([&] { return frm->fancy->isShown() && !frm->fancy->isAnimating(); }, 5000);
    clicar(frm, n == 1 ? QStringLiteral("RectBtn1") : QStringLiteral("RectBtn2"));
    QTest::qWait(400);
}

// Clicking the icon opens the field editor. Selecting all makes the typed value replace the old
// one, and Return confirms it.
static void editar(TFrm_inicio *frm, const QString &icone, const QString &valor)
{
    clicar(frm, icone);
    auto *edt = Frm_edicao->findChild<QLineEdit *>(QStringLiteral("Edt_texto"));
    edt->selectAll();
    QTest::keyClicks(edt, valor);
    QTest::keyClick(edt, Qt::Key_Return);
}

// Opens the menu, then clicks the first visible item label whose text matches exactly. Hidden
// labels with the same object name, belonging to other menus, are skipped, and nothing is clicked
// when no label matches.
static void escolher(TFrm_inicio *frm, const QString &icone, const QString &opcao)
{
    clicar(frm, icone);
    QTest::qWait(400);
    for (QLabel *l : frm->findChildren<QLabel *>(QStringLiteral("lblItem")))
        if (l->text() == opcao && l->isVisible()) {
            QTest::mouseClick(l, Qt::LeftButton);
            break;
        }
    QTest::qWait(400);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // All three arguments are required; without them the program exits with code 2.
    if (argc < 4) {
        std::fprintf(stderr, "usage: inicio_jornada <port> <outbox> <pictures>\n");
        return 2;
    }
    const int porta = QString::fromLocal8Bit(argv[1]).toInt();
    const QDir outbox(QString::fromLocal8Bit(argv[2]));
    fotos = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(fotos);
    QTemporaryDir docs;

    FDM = new TFDM;
    FDM->setDocumentsFolder(docs.path());
    auto *frm = new TFrm_inicio;
    Frm_inicio = frm;
    Frm_edicao = new TFrm_edicao;
    FDM->setServidor(QStringLiteral("127.0.0.1"), porta);
    FDM->setProbeUrl(QStringLiteral("http://127.0.0.1:%1/").arg(porta));
    frm->show();
    // The journey's result builds up in ok through &=, which does not short-circuit, so later
    // steps still run and print after a failure.
    bool ok = esperar([&] { return !frm->ocupado() && frm->tabAtual() == TFrm_inicio::TabSenha; },
        "welcome, then the login tab");
    ok &= esperar([&] { return frm->findChild<QWidget *>(QStringLiteral("Rct_atualizacao"))->isVisible(); },
        "update notice for a newer server version");
    // Waits 2.8 s before the picture.
    QTest::qWait(2800);
    foto(frm, QStringLiteral("j1_atualizacao"));
    clicar(frm, QStringLiteral("Img_cancelar"));

    // Registration.
    clicar(frm, QStringLiteral("Lbl_tab2_criarconta"));
    const QString email
        = QStringLiteral("novo%1@padaria.com.br").arg(QDateTime::currentSecsSinceEpoch() % 100000);
    editar(frm, QStringLiteral("Img_tab3_email"), email);
    editar(frm, QStringLiteral("Img_tab3_usuario"), QStringLiteral("jose da silva"));
    editar(frm, QStringLiteral("Img_tab3_celular"), QStringLiteral("(11) 97777-1234"));
    editar(frm, QStringLiteral("Img_tab3_empresa"), QStringLiteral("padaria do jose"));
    escolher(frm, QStringLiteral("Img_tab3_ramo"), QStringLiteral("Padaria"));
    escolher(frm, QStringLiteral("Img_tab3_regime"), QStringLiteral("Simples Nacional"));
    escolher(frm, QStringLiteral("Img_tab3_origem"), QStringLiteral("Fabricante"));
    editar(frm, QStringLiteral("Img_tab3_cep"), QStringLiteral("01310-100"));
    clicar(frm, QStringLiteral("Lbl_aceito"));
    foto(frm, QStringLiteral("j2_cadastro_preenchido"));
    clicar(frm, QStringLiteral("Sbt_tab3_gravar"));
    // The first button of the confirmation dialog sends the registration.
    botaoDialogo(frm, 1);
    ok &= esperar(
        [&] {
            return !frm->ocupado() && frm->fancy->isShown()
                && frm->fancy->titulo() == QLatin1String("Sucesso");
        },
        "account saved");
    // The dialog's title and message are printed whatever the outcome.
    std::printf(
        "     dialog: %s / %s\n", qPrintable(frm->fancy->titulo()), qPrintable(frm->fancy->mensagem()));
    QTest::qWait(700);
    foto(frm, QStringLiteral("j3_cadastro_salvo"));
    // Closes the success dialog.
    botaoDialogo(frm, 1);

    // The password from the outbox.
    QString senha;
    ok &= esperar(
        [&] {
            // Reads the outbox files newest first and skips any that do not mention this run's
            // address. From the first match it takes the text after "Senha ...:"; for example,
            // "Sua senha de acesso: Ab12cd" gives Ab12cd.
            for (const QFileInfo &fi : outbox.entryInfoList(QDir::Files, QDir::Time)) {
                QFile f(fi.absoluteFilePath());
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QString t = QString::fromUtf8(f.readAll());
                if (!t.contains(email))
                    continue;
                const auto m = QRegularExpression(QStringLiteral("[Ss]enha[^:\\n]*:\\s*(\\S+)")).match(t);
                if (m.hasMatch()) {
                    senha = m.captured(1);
                    return true;
                }
            }
            return false;
        },
        "password found in the outbox");
    // Printed even when empty, that is, when the outbox step failed.
    std::printf("     password: %s\n", qPrintable(senha));

    // Sign in from the keyboard.
    clicar(frm, QStringLiteral("Sbt_tab3_voltar"));
    (void)QTest::qWaitFor([&] { return !frm->ocupado(); }, 5000);
    auto *usuario = frm->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_usuario"));
    auto *senhaEdt = frm->findChild<QLineEdit *>(QStringLiteral("Edt_tab2_senha"));
    // Shows what the login box holds after coming back from the account form.
    std::printf("     login e-mail box: %s\n", qPrintable(usuario->text()));
    frm->activateWindow();
    usuario->setFocus();
    // Tab is pressed from the e-mail box, as a keyboard user would, before the password is typed.
    QTest::keyClick(usuario, Qt::Key_Tab);
    senhaEdt->clear();
    QTest::keyClicks(senhaEdt, senha);
    foto(frm, QStringLiteral("j4_login"));
    // Return in the password box submits the login.
    QTest::keyClick(senhaEdt, Qt::Key_Return);
    ok &= esperar([&] { return Frm_tributacao && Frm_tributacao->isVisible(); }, "consultation window open");
    ok &= esperar(
        [&] { return !frm->findChild<QWidget *>(QStringLiteral("Sbt_tab2_configuracoes"))->isHidden(); },
        "settings button shown");
    // Frm_tributacao is null when sign-in never opened the window, so the picture is taken only
    // when the window exists.
    if (Frm_tributacao) {
        QTest::qWait(1500);
        foto(Frm_tributacao, QStringLiteral("j5_consulta"));
        delete Frm_tributacao;
    }
    delete frm;
    delete Frm_edicao;
    zn4::waitForTasks();
    delete FDM;
    std::printf("%s\n", ok ? "JOURNEY OK" : "JOURNEY FAILED");
    // The exit code is 0 only when every step printed "ok".
    return ok ? 0 : 1;
}

// Shows the consultation window against a scripted server, saves screenshots of its pages,
// menus, choosers and overlays, and times the window's own work on a barcode lookup.
//
//   tributacao_viewer <output folder>      (QT_QPA_PLATFORM=offscreen or under xvfb-run)
//   tributacao_viewer <output folder> <port> <barcode>
//       against the development server on 127.0.0.1:<port> (demo account): looks the barcode
//       up, then for a few invoice types, and saves each panel.

#include "Imagens.h"
#include "Respostas.h"
#include "ScriptedServer.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TCustomCombobox.h"
#include "TFDM.h"
#include "TFancyDialog.h"
#include "TSlideStack.h"
#include "Tasks.h"
#include "common/TEscolhaNota.h"
#include "common/TPropaganda.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Draws a w by h image with a diagonal gradient from a at the top left to b at the bottom right,
// with centred, word-wrapped, bold white text at h / 10 pixels. For example, 400 by 400 gives
// 40-pixel letters and 600 by 900 gives 90-pixel letters. The result is encoded by
// imagemCodificada.
QByteArray png(int w, int h, QColor a, QColor b, const QString &texto)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(h / 10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, texto);
    p.end();
    return imagemCodificada(img);
}

// CPU time of the calling thread: what the UI thread itself spends, whatever the machine's load.
double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are combined into milliseconds: 2 s and 500000 ns give 2000.5 ms.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Processes events in slices of up to 5 ms until ms milliseconds have passed.
void espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Without an argument, the pictures go to "shots".
    const QString saida = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(saida);
    TAnimations::setEnabled(false);

    QTemporaryDir docs;
    TFDM fdm;
    FDM = &fdm;
    fdm.setDocumentsFolder(docs.path());
    fdm.setDeviceIdentifier(QStringLiteral("ZN4"));
    fdm.Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    fdm.Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("SIM"));
    ScriptedServer server;
    pointFdmAt(&fdm, server);
    // The photo folder "JPG/" pairs with the /imagens/JPG/ route registered below.
    fdm.setDirFoto1(QStringLiteral("JPG/"));

    // Captured by reference, so the route reads the current value at each request. main turns it
    // on for the ad pictures and off again afterwards.
    bool comPropaganda = false;
    server.on(
        QStringLiteral("GET"), QStringLiteral("/api/trib/v1/produto"), [&comPropaganda](const Request &r) {
            const QStringList seg = r.segmentsAfter(QStringLiteral("/api/trib/v1/produto"));
            // The invoice text depends on whether the third segment after the prefix is S000000,
            // and the barcode is echoed from the fourth segment.
            QJsonObject o {
                { QStringLiteral("nota"),
                    seg.value(2) == QLatin1String("S000000")
                        ? QStringLiteral("CUPOM FISCAL (SAT/NFCe)")
                        : QStringLiteral("VENDA PROD. PRÓPRIA/TERCEIRO") },
                { QStringLiteral("produto"), QStringLiteral("ARROZ BRANCO TIPO 1 CAMIL PACOTE 5KG") },
                { QStringLiteral("barras"), seg.value(3) },
                { QStringLiteral("ncm"), QStringLiteral("10063021") },
                { QStringLiteral("cest"), QStringLiteral("") },
                { QStringLiteral("icms"), QStringLiteral("Tributado") },
                { QStringLiteral("aliq_icms"), 7 },
                { QStringLiteral("cst"), QStringLiteral("020") },
                { QStringLiteral("reducao"), QStringLiteral("61.11") },
                { QStringLiteral("icms_nota"), QStringLiteral("Tributado") },
                { QStringLiteral("cfop_nota"),
                    QStringLiteral("5102 - Venda de mercadoria adquirida ou recebida de terceiros") },
                { QStringLiteral("aliq_icms_nota"), QStringLiteral("7,00") },
                { QStringLiteral("cst_nota"), QStringLiteral("020") },
                { QStringLiteral("reducao_nota"), QStringLiteral("61,11") },
                { QStringLiteral("aliq_pis"), QStringLiteral("0,00") },
                { QStringLiteral("aliq_cofins"), QStringLiteral("0,00") },
                { QStringLiteral("cst_sai"), QStringLiteral("06") },
                { QStringLiteral("cst_ent"), QStringLiteral("73") },
                { QStringLiteral("nat_rec"), QStringLiteral("105") },
                { QStringLiteral("desc_pis_cof"),
                    QStringLiteral("Alíquota zero - produtos da cesta básica (Lei 10.925/2004)") },
                { QStringLiteral("propaganda_img"), comPropaganda ? QStringLiteral("oferta") : QString() },
                { QStringLiteral("propaganda_tempo"), comPropaganda ? 1 : 0 },
            };
            return resposta(
                200, QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact), "application/json");
        });
    // Every photo request under this prefix gets the same image, which is built once here.
    server.setReply(QStringLiteral("GET"), QStringLiteral("/imagens/JPG/"),
        resposta(200,
            png(400, 400, QColor(0xF2, 0xE6, 0xC8), QColor(0xC9, 0xA2, 0x5B), QStringLiteral("ARROZ 5KG")),
            "image/png"));
    // The ad image, served for every request under this prefix.
    server.setReply(QStringLiteral("GET"), QStringLiteral("/imagens/ZN4_PROPAGANDA_REZOVA/"),
        resposta(200,
            png(600, 900, QColor(0x01, 0x8A, 0xBE), QColor(0x02, 0x45, 0x7A),
                QStringLiteral("OFERTA\nDA SEMANA")),
            "image/png"));

    // The development branch takes a port and a barcode, and returns before any of the scripted
    // pictures.
    if (argc > 3) {
        // Against the development server instead of the script.
        const int porta = QString::fromLocal8Bit(argv[2]).toInt();
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(porta);
        fdm.setServidor(QStringLiteral("127.0.0.1"), porta);
        fdm.setProbeUrl(base + QLatin1Char('/'));
        fdm.setImageBaseUrl(base + QStringLiteral("/imagens/"));
        fdm.setWaitMs(0);
        // When the account lookup yields a result, the first record's foto1 becomes the photo
        // folder; otherwise "JPG/" from above stays.
        auto conta = fdm.WebConsultaUsuario();
        if (conta) {
            conta->First();
            fdm.setDirFoto1(conta->FieldByName(QStringLiteral("foto1")).toString());
        }
        Frm_tributacao = new TFrm_tributacao();
        TFrm_tributacao *w = Frm_tributacao;
        w->show();
        // Waits until the lookup is over, then 600 ms more so photos and overlays can appear.
        auto espera2 = [&]() {
            while (w->consultando())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            espera(600);
        };
        w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(QString::fromLocal8Bit(argv[3]));
        w->Sbt_pro_buscarClick();
        espera2();
        w->grab().save(saida + QStringLiteral("/dev_01_produto.png"));
        // Closes the ad overlay before moving to the invoice page.
        w->propaganda()->Img_propaganda_cancelarClick();
        w->Img_notaClick();
        espera(100);
        w->grab().save(saida + QStringLiteral("/dev_02_nota.png"));
        // Numbers the pictures from 3 on, giving dev_03_nota and dev_04_nota for the two types.
        int n = 3;
        for (const auto &[tipo, rotulo] :
            { std::pair { QStringLiteral("Entrada"), QStringLiteral("Produtos para Revenda") },
                std::pair { QStringLiteral("Saída"), QStringLiteral("Devolução de Compra (Revendedor)") } }) {
            // Picks the type, then triggers the named option by invoking the visible label's
            // clicked signal instead of sending a mouse click.
            w->escolhaNota()->Escolhe_Tipo_Nota(tipo);
            for (QLabel *l : w->findChildren<QLabel *>(QStringLiteral("lblItem")))
                if (l->text() == rotulo && l->isVisible()) {
                    QMetaObject::invokeMethod(l, "clicked");
                    break;
                }
            // When the regime menu opens, it is answered with "2".
            if (w->escolhaNota()->menu_regime()->isMenuShown())
                w->escolhaNota()->Escolhe_Regime(QStringLiteral("2"));
            espera2();
            w->propaganda()->Img_propaganda_cancelarClick();
            // Prints the type, the option and the invoice code the window ended up with.
            std::printf(
                "%s %s -> code %s\n", qPrintable(tipo), qPrintable(rotulo), qPrintable(w->invoiceCode()));
            w->grab().save(saida + QStringLiteral("/dev_0%1_nota.png").arg(n++));
        }
        delete w;
        zn4::waitForTasks();
        return 0;
    }

    Frm_tributacao = new TFrm_tributacao();
    TFrm_tributacao *w = Frm_tributacao;
    w->show();
    // Waits 60 ms, saves the picture and prints its path.
    auto foto = [&](const QString &nome) {
        espera(60);
        w->grab().save(saida + QLatin1Char('/') + nome + QStringLiteral(".png"));
        std::printf("%s\n", qPrintable(saida + QLatin1Char('/') + nome + QStringLiteral(".png")));
    };
    // Returns as soon as the lookup ends; callers add their own wait when photos must appear.
    auto buscaEspera = [&](const QString &barras) {
        w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(barras);
        w->Sbt_pro_buscarClick();
        while (w->consultando())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    foto(QStringLiteral("00_inicio"));
    buscaEspera(QStringLiteral("7896006711117"));
    espera(300);
    foto(QStringLiteral("01_produto"));
    // Scrolls to the bottom for a second picture and then back to the top; this is done only when
    // the scroll area exists.
    if (auto *rolagem = w->findChild<QScrollArea *>(QStringLiteral("Vsb_produto"))) {
        rolagem->verticalScrollBar()->setValue(rolagem->verticalScrollBar()->maximum());
        foto(QStringLiteral("01b_produto_fim"));
        rolagem->verticalScrollBar()->setValue(0);
    }
    w->Img_notaClick();
    foto(QStringLiteral("02_nota"));
    w->Img_tipo_notaClick();
    foto(QStringLiteral("03_menu_nota"));
    w->escolhaNota()->Escolhe_Tipo_Nota(QStringLiteral("Saída"));
    foto(QStringLiteral("04_c_sai"));
    // Each chooser menu is hidden before the next opens, so each picture shows a single menu.
    w->escolhaNota()->c_sai()->HideMenu();
    w->escolhaNota()->Escolhe_Tipo_Nota(QStringLiteral("Entrada"));
    foto(QStringLiteral("05_c_ent"));
    w->escolhaNota()->c_ent()->HideMenu();
    w->escolhaNota()->menu_regime()->ShowMenu();
    foto(QStringLiteral("06_menu_regime"));
    w->escolhaNota()->menu_regime()->HideMenu();
    w->escolhaNota()->menu_tp_cliente()->ShowMenu();
    foto(QStringLiteral("07_menu_tp_cliente"));
    w->escolhaNota()->menu_tp_cliente()->HideMenu();
    w->escolhaNota()->Escolhe_Tipo_Nota(QStringLiteral("Outras"));
    foto(QStringLiteral("08_outras"));
    w->Img_nota_voltarClick();
    foto(QStringLiteral("09_produto_outras"));
    // Tab 4 and tab 1 are shown, then tab 0, the product page, is restored for the next lookup.
    w->tabControl()->setCurrentIndex(4, false);
    foto(QStringLiteral("10_mais"));
    w->tabControl()->setCurrentIndex(1, false);
    foto(QStringLiteral("10b_acougue"));
    w->tabControl()->setCurrentIndex(0, false);
    // Turns on the ad fields for the requests that follow.
    comPropaganda = true;
    TPropaganda::setMsPorSegundo(300);
    buscaEspera(QStringLiteral("7896006711117"));
    espera(200);
    // The two ad pictures are taken 200 ms and 600 ms after the lookup ends.
    foto(QStringLiteral("11_propaganda"));
    espera(400);
    foto(QStringLiteral("12_propaganda_fechar"));
    w->propaganda()->Img_propaganda_cancelarClick();
    comPropaganda = false;
    // The picture is taken right after the click, without waiting for a lookup.
    w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))->setText(QStringLiteral("12-34"));
    w->Sbt_pro_buscarClick();
    foto(QStringLiteral("13_erro_validacao"));

    // Own work from "Buscar" to the filled panel: the click handler (validation, overlay,
    // task start) plus the completion (overlay off, mapping, filling, photo task start),
    // with the server round trip left out.
    w->fancyDialog()->Show(TIconDialog::Info, QString(), QString()); // keep the dialog state simple
    // The photo folder is cleared for the timing runs.
    fdm.setDirFoto1(QString());
    QList<double> clique, termino, total, ida;
    // Runs 60 lookups, each with a different barcode: i = 0 gives 7896006711110 and i = 59 gives
    // 7896006711169.
    for (int i = 0; i < 60; ++i) {
        w->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"))
            ->setText(QStringLiteral("78960067111%1").arg(10 + i));
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        w->Sbt_pro_buscarClick();
        // Records the CPU time spent inside the click handler alone.
        clique.append(cpuMs() - c0);
        double ultimo = 0;
        // Only the last event slice before consultando turns false is kept, as the completion
        // cost; the slices spent waiting before it are overwritten.
        while (w->consultando()) {
            const double e0 = cpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            ultimo = cpuMs() - e0;
        }
        termino.append(ultimo);
        // The wall-clock time from the click to the filled panel, including the server round trip.
        total.append(t.nsecsElapsed() / 1e6);
        QElapsedTimer d;
        d.start();
        (void)fdm.WebConsultaProduto(
            QStringLiteral("7896006711117"), QStringLiteral("S000000"), QStringLiteral("B"));
        // The wall-clock time of a direct FDM lookup with no window involved.
        ida.append(d.nsecsElapsed() / 1e6);
    }
    // Sorts a copy and takes the element at size / 2: index 30 of the 60 lookups, which is the
    // upper of the two middle values, and index 15 of the 30 paint samples.
    auto mediana = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    QList<double> pintura;
    // Times 30 synchronous repaints in the UI thread's CPU time.
    for (int i = 0; i < 30; ++i) {
        const double p0 = cpuMs();
        w->repaint();
        pintura.append(cpuMs() - p0);
    }
    std::printf("UI-thread CPU time:\n");
    std::printf("click handler: median %.3f ms\n", mediana(clique));
    std::printf(
        "one full repaint of the window (part of the completion pass): median %.3f ms\n", mediana(pintura));
    std::printf("completion:    median %.3f ms\n", mediana(termino));
    // Own work is the sum of the two medians, not the median of per-run sums.
    std::printf("own work:      median %.3f ms\n", mediana(clique) + mediana(termino));
    std::printf(
        "wall clock: Buscar -> filled panel: median %.3f ms; bare server round trip: median %.3f ms\n",
        mediana(total), mediana(ida));

    // The window is deleted and pending tasks are awaited before main returns.
    delete w;
    zn4::waitForTasks();
    return 0;
}

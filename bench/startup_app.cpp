// The program's start-up as app/main.cpp runs it (same order, same objects), with one
// addition that does not change what the user sees: a probe on the start screen that
// reports its first paint and then ends the event loop. The shutdown is main's as well.
// With --defer-hidden the windows that wait hidden (field editor, consultation, detail)
// are created only after the start screen's first paint: what start-up would take if
// main created them then. Keep this file in step with app/main.cpp.

#include "StartupProbe.h"
#include "TFDM.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>

#include <curl/curl.h>

int main(int argc, char *argv[])
{
    const long long t0 = zn4bench::takeT0(argc, argv);
    bool deferHidden = false;
    for (int i = 1; i < argc; ++i)
        deferHidden = deferHidden || std::strcmp(argv[i], "--defer-hidden") == 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ZN4 Tributação"));
        QApplication::setQuitOnLastWindowClosed(false);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

        FDM = new TFDM;
        Frm_inicio = new TFrm_inicio;
        QObject::connect(Frm_inicio, &TFrm_inicio::fechado, &app, &QApplication::quit, Qt::QueuedConnection);
        auto hiddenWindows = [] {
            Frm_edicao = new TFrm_edicao;
            if (!Frm_tributacao)
                Frm_tributacao = new TFrm_tributacao;
            if (!Frm_produtos)
                Frm_produtos = new TFrm_produtos;
        };
        zn4bench::FirstPaintProbe probe(Frm_inicio, t0, deferHidden ? std::function<void()>(hiddenWindows) : nullptr);
        if (!deferHidden)
            hiddenWindows();
        Frm_inicio->show();
        rc = app.exec();

        delete Frm_produtos;
        delete Frm_tributacao;
        delete Frm_edicao;
        delete Frm_inicio;
        QThreadPool::globalInstance()->waitForDone();
        delete FDM;
    }
    curl_global_cleanup();
    return rc;
}

#include "HttpClient.h"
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
    // Once, before any thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ZN4 Tributação"));
        QApplication::setQuitOnLastWindowClosed(false);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

        FDM = new TFDM;
        // The start screen is the main window: closing it ends the program.
        Frm_inicio = new TFrm_inicio;
        QObject::connect(Frm_inicio, &TFrm_inicio::fechado, &app, &QApplication::quit, Qt::QueuedConnection);
        Frm_edicao = new TFrm_edicao;
        // The consultation and detail windows wait hidden; they free themselves when closed
        // and are created again when needed.
        if (!Frm_tributacao)
            Frm_tributacao = new TFrm_tributacao;
        if (!Frm_produtos)
            Frm_produtos = new TFrm_produtos;
        Frm_inicio->show();
        rc = app.exec();

        // Windows first (their late completions are dropped with them), then wait for the
        // background work still using the data module, then the data module.
        delete Frm_produtos;
        delete Frm_tributacao;
        delete Frm_edicao;
        delete Frm_inicio;
        zn4::http::abortAllTransfers();
        QThreadPool::globalInstance()->waitForDone();
        delete FDM;
    }
    curl_global_cleanup();
    return rc;
}

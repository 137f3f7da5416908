#include "TLoteComando.h"
#include "inicio/TFrm_inicio.h"
#include "inicio/TPrograma.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    // The batch lookup for scripts (--lote, --help) runs without a window.
    if (TLoteComando::pedido(argc, argv))
        return TLoteComando::main(argc, argv);
    // Once, before any thread exists.
    TPrograma::Prepara_Processo();
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ZN4 Tributação"));
        QApplication::setQuitOnLastWindowClosed(false);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        TPrograma::Define_Icone();

        TPrograma::Cria_Dados();
        TPrograma::Cria_Janela_Inicial();
        TPrograma::Cria_Janelas_Ocultas_Apos_Pintura(Frm_inicio);
        // The start screen is the main window: closing it ends the program.
        QObject::connect(Frm_inicio, &TFrm_inicio::fechado, &app, &QApplication::quit, Qt::QueuedConnection);
        Frm_inicio->show();
        rc = app.exec();
        TPrograma::Libera();
    }
    return rc;
}

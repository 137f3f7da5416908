#include "TLoteComando.h"
#include "TPrograma.h"
#include "inicio/TFrm_inicio.h"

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
        // Qt's own dialogs and menus speak Portuguese too; without the system's translations
        // they stay in English, which is no reason not to start.
        TPrograma::Instala_Traducoes();
        // Every window carries the program's icon (the one the desktop entry names too).
        TPrograma::Define_Icone();

        TPrograma::Cria_Dados();
        // The other windows are built when first needed (the consultation window when a sign-in
        // succeeds): nobody can reach them from the start screen before.
        TPrograma::Cria_Janela_Inicial();
        // The start screen is the main window: closing it ends the program.
        QObject::connect(Frm_inicio, &TFrm_inicio::fechado, &app, &QApplication::quit, Qt::QueuedConnection);
        Frm_inicio->show();
        rc = app.exec();
        // The program ends within moments of its last window closing: work still running
        // then is not waited for.
        if (!TPrograma::Libera())
            TPrograma::Sai_Agora(rc);
    }
    return rc;
}

// The program's start-up as app/main.cpp runs it (the same TPrograma steps), with one
// addition that does not change what the user sees: a probe on the start screen that
// reports its first paint and then ends the event loop. The shutdown is main's as well.
// The probe reports the paint ahead of the work the program puts off past it (the rest of
// the start screen, the hidden windows); it ends the loop only after that work, so the
// peak memory includes it.

#include "StartupProbe.h"
#include "inicio/TFrm_inicio.h"
#include "inicio/TPrograma.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    const long long t0 = zn4bench::takeT0(argc, argv);
    TPrograma::Prepara_Processo();
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ZN4 Tributação"));
        QApplication::setQuitOnLastWindowClosed(false);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

        TPrograma::Cria_Dados();
        TPrograma::Cria_Janela_Inicial();
        QObject::connect(Frm_inicio, &TFrm_inicio::fechado, &app, &QApplication::quit, Qt::QueuedConnection);
        TPrograma::Cria_Janelas_Ocultas_Apos_Pintura(Frm_inicio);
        zn4bench::FirstPaintProbe probe(Frm_inicio, t0);
        Frm_inicio->show();
        rc = app.exec();
        TPrograma::Libera();
    }
    return rc;
}

/*
 * Registers three scan closers on TFocusKeeper: the window's IBS/CBS sheet, the notice and the
 * advertisement overlay. Each returns true only when it closed one that was open.
 */
#include "TFechaNaLeitura.h"

#include "TFancyDialog.h"
#include "TFocusKeeper.h"
#include "TFolhaReforma.h"
#include "TPropaganda.h"

#include <QPointer>

void Fecha_Na_Leitura(TFocusKeeper &teclado, QWidget *janela, TFancyDialog *fancy, TPropaganda *propaganda)
{
    // Each is held by QPointer, so once it is destroyed its closer returns false.
    const QPointer<QWidget> dona = janela;
    teclado.addScanCloser([dona] { return TFolhaReforma::fechaNaJanela(dona); });
    const QPointer<TFancyDialog> dialogo = fancy;
    teclado.addScanCloser([dialogo] { return dialogo && dialogo->closeNotice(); });
    const QPointer<TPropaganda> anuncio = propaganda;
    teclado.addScanCloser([anuncio] {
        if (!anuncio || !anuncio->isVisible())
            return false;
        anuncio->Img_propaganda_cancelarClick();
        return true;
    });
}

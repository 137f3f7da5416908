/*
 * Puts the text on the system clipboard if a clipboard object is returned. Then, only if a dialog
 * was passed, it shows an info message with an OK button.
 */
#include "TCopiaDescricao.h"

#include <QWidget>

#include "TFancyDialog.h"

#include <QClipboard>
#include <QGuiApplication>

void Copia_Descricao(const QString &descricao, TFancyDialog *fancy)
{
    if (auto *area = QGuiApplication::clipboard())
        area->setText(descricao, QClipboard::Clipboard);
    if (fancy)
        fancy->Show(TIconDialog::Info, QStringLiteral("Informação"),
            QStringLiteral("A descrição do produto foi copiada com sucesso. Sinta-se à vontade para colá-la "
                           "em seu sistema."),
            QStringLiteral("OK"));
}

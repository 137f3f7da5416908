#pragma once
// "Copia Prod.": puts the product description on the system clipboard as plain text and
// tells the user so in the window's message dialog.

#include <QString>

class TFancyDialog;

void Copia_Descricao(const QString &descricao, TFancyDialog *fancy);

#include "DadosComServidor.h"

DadosComServidor::DadosComServidor(const QString &email)
{
    fdm.setDocumentsFolder(documentos.path());
    fdm.setDeviceIdentifier(QStringLiteral("ZN4"));
    fdm.Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), email);
    pointFdmAt(&fdm, servidor);
    FDM = &fdm; // the windows under test reach the module through the global
}

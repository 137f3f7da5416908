#pragma once

#include "ScriptedServer.h"
#include "TFDM.h"

#include <QString>
#include <QTemporaryDir>

// A data module of the suite's own that talks to a scripted in-process server: settings in a
// throwaway documents folder, the device "ZN4" and `email` signed in; FDM points at it. Make
// it after the application object (as a member of the test object) and check
// `documentos.isValid()` in initTestCase().
struct DadosComServidor
{
    explicit DadosComServidor(const QString &email = QStringLiteral("demo@zn4.com.br"));

    QTemporaryDir documentos;
    ScriptedServer servidor;
    TFDM fdm; // gone before the server that answers it
};

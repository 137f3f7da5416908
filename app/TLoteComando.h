#pragma once

#include "TExecucaoLote.h"

#include <QString>
#include <QStringList>

class TFDM;
class QTextStream;

// The batch lookup from the command line, for scripts:
//   zn4-tributacao --lote ENTRADA --saida RESULTADO.(csv|xlsx) [--nota CODIGO] [--simultaneas N]
// No window: progress on standard error; the exit code says how it went. A face of
// TConsultaEmLote, as the batch window is.
namespace TLoteComando {

enum Saida {
    Ok = 0, // every valid code got an answer (found or not found)
    ComFalhas = 1, // some codes failed after their retries (listed on standard error)
    EntradaRuim = 2, // wrong arguments, unreadable list or output that cannot be written
    SemUsuario = 3, // nobody signed in (no remembered e-mail in the settings)
    ConfiguracoesIlegiveis = 4, // the settings file cannot be read (in use, damaged, no permission)
};

// True when the arguments ask for the command line (--lote or --help), checked before any
// application object exists so the window's start-up pays nothing for it.
bool pedido(int argc, char **argv);

// Runs the command line as the whole program (makes its own QCoreApplication).
int main(int argc, char **argv);

// How a run from the command line goes: the default options with the user's work-file folder.
TExecucaoLote::Opcoes opcoesPadrao();

// The work itself, for an application object and a data module that already exist.
// `argumentos` leave out the program's name; the help goes to `saida`, everything else to
// `erro`. `opcoes` are the run's (--simultaneas replaces their number of lookups at a time).
int executa(const QStringList &argumentos, TFDM &fdm, QTextStream &saida, QTextStream &erro,
    const TExecucaoLote::Opcoes &opcoes = opcoesPadrao());

QString ajuda();

} // namespace TLoteComando

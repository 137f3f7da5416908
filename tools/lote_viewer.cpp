// Shows the batch lookup window against the development server and saves screenshots:
// the checked list, the results, the divergent ones and the window at its smallest.
//
//   lote_viewer <output folder> <port> <list file>     (under xvfb-run)

#include "TAnimations.h"
#include "TExecucaoLote.h"
#include "TFDM.h"
#include "lote/TFrm_lote.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Processes events in slices of up to 5 ms until ms milliseconds have passed, so the window keeps
// painting and network replies are handled while the caller waits.
void espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // All three arguments are required; without them the program exits with code 2.
    if (argc < 4) {
        std::fprintf(stderr, "usage: lote_viewer <output folder> <port> <list file>\n");
        return 2;
    }
    const QString saida = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(saida);
    TAnimations::setEnabled(false);

    QTemporaryDir docs;
    TFDM fdm;
    FDM = &fdm;
    fdm.setDocumentsFolder(docs.path());
    fdm.setDeviceIdentifier(TFDM::platformDeviceIdentifier());
    fdm.Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    const int porta = QString::fromLocal8Bit(argv[2]).toInt();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(porta);
    fdm.setServidor(QStringLiteral("127.0.0.1"), porta);
    fdm.setProbeUrl(base + QLatin1Char('/'));
    fdm.setImageBaseUrl(base + QStringLiteral("/imagens/"));
    fdm.setWaitMs(0);

    auto *w = new TFrm_lote;
    TExecucaoLote::Opcoes o = w->opcoes();
    // The batch journal folder is placed inside the temporary documents folder, so it is removed
    // at exit.
    o.pastaDiario = docs.filePath(QStringLiteral("lotes"));
    w->setOpcoes(o);
    w->show();
    espera(300);
    w->abreArquivo(QString::fromLocal8Bit(argv[3]));
    // Waits until both the list check and the journal read are over before the first picture.
    while (w->verificando() || w->lendoDiario())
        espera(20);
    espera(200);
    w->grab().save(saida + QStringLiteral("/lote_01_verificada.png"));
    // t measures from the consult click until the run stops executing; the elapsed time is printed
    // to stderr.
    QElapsedTimer t;
    t.start();
    w->Sbt_lote_consultarClick();
    // Loops until an execution exists and has left the Executando state.
    while (!w->execucao() || w->execucao()->estado() == TExecucaoLote::Executando)
        espera(10);
    std::fprintf(stderr, "run: %lld ms\n", static_cast<long long>(t.elapsed()));
    espera(400);
    w->grab().save(saida + QStringLiteral("/lote_02_resultado.png"));
    // The divergent filter button is clicked through the widget itself.
    w->findChild<QPushButton *>(QStringLiteral("Sbt_lote_filtro_divergentes"))->click();
    espera(200);
    w->grab().save(saida + QStringLiteral("/lote_03_divergentes.png"));
    // The last picture shows the window at its minimum size.
    w->resize(w->minimumSize());
    espera(200);
    w->grab().save(saida + QStringLiteral("/lote_04_minimo.png"));
    delete w;
    return 0;
}

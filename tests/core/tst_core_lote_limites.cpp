// The batch lookup's list under sizes that hurt: memory per line, the cap in lines, and a
// reading that a closed window stops. Its own process: the memory test reads the peak of it.
#include "Avisos.h"
#include "TConsultaEmLote.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TMemoriaLivre.h"
#include "Tasks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The peak resident memory of this process so far (VmHWM), in bytes.
qint64 picoBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    qFatal("no VmHWM in /proc/self/status");
}

// `n` distinct valid EAN-13 codes, one a line.
QByteArray codigos(int n)
{
    QByteArray b;
    b.reserve(qsizetype(n) * 14);
    for (int i = 0; i < n; ++i) {
        const QString corpo = QStringLiteral("789%1").arg(i, 9, 10, QLatin1Char('0'));
        b += corpo.toLatin1() + QByteArray::number(TGtin::digitoVerificador(corpo)) + '\n';
    }
    return b;
}

} // namespace

class TstCoreLoteLimites : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString grava(const QString &nome, const QByteArray &bytes)
    {
        const QString caminho = m_dir.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(caminho));
        return caminho;
    }

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A million-line list of codes, read and checked as the window and the command line do,
    // stays under 300 MB, the process's own 25 MiB included (a line's kilobyte once took
    // 1.8 GB). First, so that the peak is this test's.
    void milhaoDeLinhasEmPoucaMemoria()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("The sanitizers' shadow memory and quarantine make the peak meaningless");
#endif
        const QString arquivo = grava(QStringLiteral("milhao.txt"), codigos(1'000'000));
        TConsultaEmLote consulta(nullptr);
        TExecucaoLote::Opcoes o;
        o.pastaDiario.clear(); // no work file: the list alone is measured
        consulta.setOpcoes(o);
        QSignalSpy verificada(&consulta, &TConsultaEmLote::verificada);
        consulta.verificaArquivo(arquivo);
        QVERIFY(verificada.wait(120000));
        QCOMPARE(verificada.first().first().toString(), QString());
        QCOMPARE(consulta.loteVerificado()->consultas().size(), 1'000'000);
        const qint64 pico = picoBytes();
        qInfo("peak for 1,000,000 lines: %.1f MB", double(pico) / 1e6);
        QVERIFY2(pico < 300'000'000, qPrintable(QString::number(pico)));
    }

    // More lines than the cap, however short (bytes alone would let 32 million through), is
    // a message; one line fewer is a list.
    void limiteDeLinhas_data()
    {
        QTest::addColumn<qsizetype>("linhas");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("at the cap") << TLeitorLista::kMaximoLinhas << true;
        QTest::newRow("one over") << TLeitorLista::kMaximoLinhas + 1 << false;
    }
    void limiteDeLinhas()
    {
        QFETCH(qsizetype, linhas);
        QFETCH(bool, aceita);
        // A header and then lines without a code: ignored lines count too.
        const QByteArray lista = "codigo;x\n" + QByteArray(";1\n").repeated(linhas - 1);
        const TListaLida lida = TLeitorLista::lerBytes(lista);
        QCOMPARE(lida.ok, aceita);
        QCOMPARE(lida.erro, aceita ? QString() : TLeitorLista::textoLongaDemais());
        QVERIFY(lida.erro.isEmpty() || lida.erro.contains(QStringLiteral("1.048.575 linhas")));
    }

    // A reading whose task is cancelled (its window closed) ends soon, not at the end of the list.
    void leituraCancelada()
    {
        const QByteArray lista = codigos(1'000'000);
        std::atomic<bool> comecou { false };
        std::atomic<qint64> durou { -1 };
        QString erro;
        QObject dono;
        const zn4::CancelToken token = zn4::runTask(
            &dono,
            [lista, &comecou, &durou] {
                comecou = true;
                QElapsedTimer t;
                t.start();
                const TListaLida lida = TLeitorLista::lerBytes(lista);
                durou = t.elapsed();
                return lida.erro;
            },
            [&erro](const zn4::TaskResult<QString> &r) { erro = r.value; });
        QTRY_VERIFY(comecou.load());
        token.cancel();
        QVERIFY(zn4::waitForTasks(5000));
        QTRY_COMPARE(erro, QStringLiteral("Leitura da lista interrompida."));
        QVERIFY2(durou < 200, qPrintable(QString::number(durou)));
    }
};

int main(int argc, char **argv)
{
    // As the program and its command line start: the allocator set before any thread exists.
    Ajusta_Alocador_De_Memoria();
    QCoreApplication app(argc, argv);
    TstCoreLoteLimites t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_core_lote_limites.moc"

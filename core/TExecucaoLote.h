#pragma once

#include "TDiarioLote.h"
#include "TLote.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class TEmailDaExecucao;
class TFDM;

struct TProgressoLote
{
    int total = 0; // distinct valid codes
    int feitos = 0; // answered or failed for good
    int encontrados = 0;
    int naoEncontrados = 0;
    int falhas = 0;
    int emAndamento = 0; // requests on the way
    int retomados = 0; // taken from the work file of an earlier run
    qint64 restanteMs = -1; // estimate; -1 while unknown
};

// Runs a batch lookup: every distinct valid code of a TLote through the product query
// (TFDM::ConsultaProdutoDoLote, kind "B", the batch's invoice type), a few at a time on the
// thread pool. The e-mail sent is read from the settings once for the run. Lives on the thread that made it
// (the UI thread); its signals arrive there, one per answer, while the lookups go on.
//
// - A failure with no answer of the server (no connection, time-out, "Servidor não
//   respondendo") or a 5xx/408/429 answer is tried again, at most `novasTentativas` times;
//   each such failure holds every new request back for a pause that doubles while the
//   failures go on (the server is in trouble: do not press it). Any answer ends the pause.
//   A Retry-After in seconds lengthens that pause, up to `esperaMaximaServidorMs`.
// - After `falhasParaPausar` such failures in a row, with no answer between them, the run
//   pauses itself and says why (motivoPausa()): a server that fails every request would
//   otherwise hold the run for hours. Resuming gives it as many failures again.
// - "Sem Registro" is an answer (not found), not a failure.
// - The connectivity probe goes before a lookup only until one gets an answer of the server,
//   and again after a failure with no answer: a run sends one request per code, not two.
// - Every outcome is appended to the work file as it arrives.
class TExecucaoLote : public QObject
{
    Q_OBJECT

public:
    enum Estado { Parado, Executando, Pausado, Cancelado, Concluido };
    Q_ENUM(Estado)

    struct Opcoes
    {
        int simultaneas = 2; // 1..4
        int novasTentativas = 3; // after the first attempt
        int pausaInicialMs = 1000; // first pause after a failure; doubles up to pausaMaximaMs
        int pausaMaximaMs = 30000;
        int esperaMaximaServidorMs = 60000; // the longest Retry-After honoured
        int falhasParaPausar = 8; // failures in a row, no answer between, that pause the run
        QString pastaDiario; // empty: no work file
    };

    static constexpr int kMaximoSimultaneas = 4;

    TExecucaoLote(TFDM *fdm, TLote lote, Opcoes opcoes, QObject *parent = nullptr);
    ~TExecucaoLote() override;

    const TLote &lote() const { return m_lote; }
    Estado estado() const { return m_estado; }
    TProgressoLote progresso() const;
    QString caminhoDiario() const;
    QString erroDiario() const { return m_erroDiario; } // the work file could not be written
    // Why the run paused itself; empty when it did not (a pause by the user included).
    QString motivoPausa() const { return m_motivoPausa; }

    // Starts. Answers the batch holds already (put there from the work file of an earlier run,
    // see TConsultaEmLote) are not asked again and count as taken from the work file.
    void start();
    void pausa();
    void retoma();
    void cancela();
    // Drops the work file (after the results were saved elsewhere).
    void descartaDiario();

signals:
    void resultado(int consulta); // lote().linhasDe(consulta) are the lines it answers
    void progressoMudou(const TProgressoLote &progresso);
    void estadoMudou(TExecucaoLote::Estado estado);
    void terminou(); // nothing left to do and nothing on the way

private:
    struct Resposta;
    void agenda();
    void envia(int consulta);
    void chegou(int consulta, const Resposta &r);
    void esperaServidor(const Resposta &r);
    void suspende(const QString &ultimoErro);
    void muda(Estado e);
    void verificaFim();
    void emiteProgresso();
    void registra(
        int consulta, TSituacaoLote s, const QJsonObject &registro, const QString &erro, int tentativas);
    void conta(TSituacaoLote s);

    TFDM *m_fdm;
    std::shared_ptr<TEmailDaExecucao> m_email; // shared with the lookups on their way
    TLote m_lote;
    Opcoes m_opcoes;
    Estado m_estado = Parado;
    std::unique_ptr<TDiarioLote> m_diario;
    QString m_erroDiario;
    QString m_motivoPausa;
    QList<int> m_fila; // codes waiting, next first
    QList<int> m_tentativas; // attempts made per code
    int m_emAndamento = 0;
    int m_falhasSeguidas = 0;
    int m_retomados = 0;
    int m_encontrados = 0;
    int m_naoEncontrados = 0;
    int m_falhas = 0;
    int m_feitosAgora = 0; // answered in this run (for the estimate)
    QTimer m_pausa; // holds new requests after a failure
    QElapsedTimer m_relogio;
    qint64 m_ativoMs = 0; // time spent running, pauses by the user left out
    bool m_terminouEmitido = false;
    bool m_servidorResponde = false; // the last lookup got an answer: no probe before the next
};

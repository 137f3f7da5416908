#pragma once

#include "TExecucaoLote.h"
#include "TLeitorLista.h"
#include "TLote.h"
#include "Tasks.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TFDM;

// What an earlier run of a list left in its work file and was put into the list.
struct TRetomadaLote
{
    int respondidas = 0;
    QDateTime maisAntiga; // when the oldest of those answers came; invalid when none
};

// The batch lookup as one use-case, under the window and the command line alike: it checks a
// list, tells what an earlier run of it left in its work file, runs it (TExecucaoLote) with
// pause, resume and cancel, exports the results and discards the work file. Reading and
// checking the list, reading the work file and writing the export run on the task runner;
// a completion that a newer step made stale, or that arrives after this object is gone, is
// dropped. Lives on the UI thread.
class TConsultaEmLote : public QObject
{
    Q_OBJECT

public:
    explicit TConsultaEmLote(TFDM *fdm, QObject *parent = nullptr);
    ~TConsultaEmLote() override;

    // ---- Rules both faces follow ----
    static QString notaPadrao(); // the cupom SAT/NFC-e
    // An invoice-type code the server takes: "S" and six digits, or "E" and four.
    static bool notaValida(const QString &codigo);
    // Time left or taken: "01:08", "59:59", "1 h 05 min".
    static QString duracao(qint64 ms);
    // Answers kept longer than this are never reused without saying so.
    static constexpr qint64 kRespostaAntigaSegundos = 24 * 3600;
    // "a mais antiga é de 12/05/2025 10:30" when the oldest answer is older than that, else empty.
    static QString avisoIdade(const QDateTime &maisAntiga, const QDateTime &agora);
    // The found lines by IBS/CBS classification: "IBS/CBS, linhas encontradas: alíquota zero 3
    // · redução de 60 % 2 · integral 1 · a conferir 1"; empty when no line was found.
    static QString resumoReforma(const TResumoLote &resumo);
    // "Tabelas IBS/CBS: Tabela cClassTrib de 23/06/2026 · ...": what the classification read.
    static QString versaoTabelas();

    // ---- How the runs go ----
    void setOpcoes(const TExecucaoLote::Opcoes &opcoes) { m_opcoes = opcoes; }
    TExecucaoLote::Opcoes opcoes() const { return m_opcoes; }
    QString nota() const { return m_nota; }
    // A new invoice type checks the list read again; false (nothing changes) for a code that
    // is not valid.
    bool setNota(const QString &codigo);

    // ---- The list ----
    void verificaArquivo(const QString &caminho);
    void verificaTexto(const QString &texto); // pasted; blank text is no list
    void verificaBytes(const QByteArray &bytes); // e.g. standard input
    // The list is being changed (typed): what was checked no longer counts, a check on its
    // way is dropped, and nothing can run until the next check.
    void listaMudando();

    bool verificando() const { return m_verificando; }
    // Changes whenever the list or its invoice type does: an answer to a question about the
    // list (continue?) holds only while it stays the same.
    int sequencia() const { return m_sequencia; }
    // The list as last checked: null while a check is due or runs, or when there is no list.
    const TLote *loteVerificado() const { return m_verificado && !m_verificando ? &m_lote : nullptr; }
    // How the list was read (encoding, header, lines ignored); its items are the checked list's.
    const TListaLida &lida() const { return m_lida; }
    // The list on display: the run's (answers included) when there is one, else the checked one.
    const TLote *loteAtual() const { return m_execucao ? &m_execucao->lote() : loteVerificado(); }
    // The sentence naming the list's columns that are compared with the answers.
    QString colunasComparadas() const;

    // ---- The run ----
    // Takes into the checked list what its work file keeps (read off the UI thread), then runs
    // the rest. Does nothing while a run goes on or is being prepared.
    void inicia();
    void pausa();
    void retoma();
    void cancela();
    bool lendoDiario() const { return m_lendoParaOferecer + m_preparando > 0; }
    bool executando() const;
    TExecucaoLote *execucao() const { return m_execucao; }
    // What the run on display took from the work file.
    TRetomadaLote retomada() const { return m_retomada; }
    bool podeIniciar() const;

    // Drops the checked list's work file: its next run asks every code again.
    void descartaDiario();

    // ---- Export ----
    // Writes the run's results (CSV, or XLSX for a name ending in .xlsx) off the UI thread from
    // a copy, so a paused run may go on. False when there is no run or an export is on its way.
    bool exporta(const QString &caminho);
    bool exportando() const { return m_exportando; }

signals:
    // Anything that turns an action on or off changed (check, work file, run, export).
    void situacaoMudou();
    // The checked list or the run's list is about to be replaced: let go of it.
    void loteVaiMudar();
    // A check ended; `erro` says why the list cannot be read (empty when it could, or when
    // blank text left no list).
    void verificada(const QString &erro);
    // After a check: the work file keeps answers for this list (the offer to continue).
    void retomadaEncontrada(const TRetomadaLote &retomada);
    void execucaoIniciada();
    void resultado(int consulta);
    void progressoMudou(const TProgressoLote &progresso);
    void terminou();
    void exportada(const QString &caminho, const QString &erro);

private:
    struct Verificacao
    {
        TListaLida lida;
        TLote lote;
    };
    struct Preparo
    {
        TLote lote;
        TRetomadaLote retomada;
    };

    void verifica(std::function<TListaLida()> le);
    void verificadaCom(int sequencia, const zn4::TaskResult<Verificacao> &r);
    void leDiario(bool paraIniciar);
    void iniciaCom(TLote lote, const TRetomadaLote &retomada);
    void execucaoTerminou();
    void trocaExecucao(TExecucaoLote *nova);

    TFDM *m_fdm;
    TExecucaoLote::Opcoes m_opcoes;
    QString m_nota;
    TListaLida m_lida; // the list as read, its items left out (m_lote holds them)
    TLote m_lote; // the list checked with the current invoice type
    bool m_verificado = false;
    bool m_verificando = false;
    int m_sequencia = 0; // the newest check; older ones are dropped when they end
    int m_lendoParaOferecer = 0;
    int m_preparando = 0;
    bool m_exportando = false;
    TExecucaoLote *m_execucao = nullptr;
    TRetomadaLote m_retomada;
};

/*
 * Runs a batch of product lookups against the server. start queues each unanswered code, and
 * agenda sends up to `simultaneas` of them at once on the task runner. chegou takes each answer
 * back on this object's thread, records it in the list, appends it to the work file and sends
 * more. A transient failure is put back at the front of the queue, with a growing wait held by the
 * single-shot m_pausa timer; enough failures in a row pause the run. verificaFim emits terminou
 * once, when nothing is in flight and the queue is empty or the run was cancelled.
 */
#include "TExecucaoLote.h"

#include "TFDM.h"
#include "Tasks.h"

struct TExecucaoLote::Resposta
{
    // Transitoria is the default, so a response left unset, such as the refused probe, counts as
    // transient.
    enum Tipo { Achou, NaoAchou, Transitoria, Definitiva } tipo = Transitoria;
    QJsonObject registro;
    QString erro;
    // -1 means the server gave no Retry-After; a value of 0 or more is in seconds.
    qint64 retryAfterSegundos = -1;
};

namespace {

// Failures that say nothing about the code: the server or the way to it is in trouble.
bool transitoria(const ZnError &e)
{
    // HTTP 5xx, 408 and 429, plus the connection and server messages, count as transient. Any
    // other error, such as 404, is final for that code.
    const int s = e.httpStatus();
    return e.message() == zn4::msg::internet() || e.message() == zn4::msg::servidor() || s >= 500 || s == 408
        || s == 429;
}

} // namespace

TExecucaoLote::TExecucaoLote(TFDM *fdm, TLote lote, Opcoes opcoes, QObject *parent)
    : QObject(parent)
    , m_fdm(fdm)
    , m_email(std::make_shared<TEmailDaExecucao>())
    , m_lote(std::move(lote))
    , m_opcoes(std::move(opcoes))
{
    // At least one lookup at a time and at most kMaximoSimultaneas; no negative retries; at least
    // one failure before a pause.
    m_opcoes.simultaneas = qBound(1, m_opcoes.simultaneas, kMaximoSimultaneas);
    m_opcoes.novasTentativas = qMax(0, m_opcoes.novasTentativas);
    m_opcoes.falhasParaPausar = qMax(1, m_opcoes.falhasParaPausar);
    // One attempt counter per list entry, indexed like consultas().
    m_tentativas.fill(0, m_lote.consultas().size());
    m_pausa.setSingleShot(true);
    connect(&m_pausa, &QTimer::timeout, this, &TExecucaoLote::agenda);
}

TExecucaoLote::~TExecucaoLote() = default;

QString TExecucaoLote::caminhoDiario() const
{
    return m_diario ? m_diario->caminho() : QString();
}

void TExecucaoLote::start()
{
    if (m_estado != Parado)
        return;
    // An empty folder means the run keeps no work file.
    if (!m_opcoes.pastaDiario.isEmpty()) {
        m_diario = std::make_unique<TDiarioLote>(TDiarioLote::caminhoPara(m_opcoes.pastaDiario, m_lote));
        if (!m_diario->abre(m_lote, &m_erroDiario))
            m_diario.reset(); // the run goes on; the caller reads erroDiario()
    }
    // Entries already answered, for example ones taken from a work file, are counted as retaken
    // and never sent.
    for (int c = 0; c < m_lote.consultas().size(); ++c) {
        const TSituacaoLote s = m_lote.consultas().at(c).situacao;
        if (s == TSituacaoLote::Pendente) {
            m_fila.append(c);
        } else {
            conta(s);
            ++m_retomados;
        }
    }
    m_relogio.start();
    muda(Executando);
    emiteProgresso();
    agenda();
    // A list with nothing pending ends here at once as Concluido.
    verificaFim();
}

void TExecucaoLote::pausa()
{
    if (m_estado != Executando)
        return;
    // Active time grows only while Executando, so time spent paused does not inflate the estimate.
    m_ativoMs += m_relogio.elapsed();
    m_motivoPausa.clear();
    muda(Pausado);
}

void TExecucaoLote::suspende(const QString &ultimoErro)
{
    m_ativoMs += m_relogio.elapsed();
    m_motivoPausa = QStringLiteral("o servidor falhou nas últimas %1 tentativas seguidas (%2)")
                        .arg(m_falhasSeguidas)
                        .arg(ultimoErro);
    muda(Pausado);
}

void TExecucaoLote::retoma()
{
    if (m_estado != Pausado)
        return;
    // A non-empty reason means a suspension after failures. After a manual pause, any server wait
    // still running keeps holding agenda.
    if (!m_motivoPausa.isEmpty()) {
        // Told to go on after the server failed: at once, with as many failures again.
        m_motivoPausa.clear();
        m_falhasSeguidas = 0;
        m_pausa.stop();
    }
    m_relogio.restart();
    muda(Executando);
    agenda();
    verificaFim();
}

void TExecucaoLote::cancela()
{
    if (m_estado == Cancelado || m_estado == Concluido)
        return;
    if (m_estado == Executando)
        m_ativoMs += m_relogio.elapsed();
    // Lookups already sent still come back. chegou leaves them unanswered, and verificaFim ends
    // the run once the last one returns.
    m_fila.clear();
    m_pausa.stop();
    muda(Cancelado);
    verificaFim();
}

void TExecucaoLote::descartaDiario()
{
    if (m_diario)
        m_diario->remove();
}

void TExecucaoLote::muda(Estado e)
{
    if (m_estado == e)
        return;
    m_estado = e;
    emit estadoMudou(e);
}

void TExecucaoLote::agenda()
{
    while (m_estado == Executando && !m_pausa.isActive() && m_emAndamento < m_opcoes.simultaneas
        && !m_fila.isEmpty())
        envia(m_fila.takeFirst());
}

void TExecucaoLote::envia(int consulta)
{
    ++m_emAndamento;
    ++m_tentativas[consulta];
    // The worker lambda captures only copies and the shared email. Only the completion callback
    // touches this object.
    TFDM *fdm = m_fdm;
    const std::shared_ptr<TEmailDaExecucao> email = m_email;
    const QString codigo = m_lote.consultas().at(consulta).codigo;
    const QString nota = m_lote.nota();
    // After a transient failure, the next lookup first probes connectivity, so its error tells the
    // internet apart from the server.
    const bool sonda = !m_servidorResponde;
    zn4::runTask(
        this,
        [fdm, email, codigo, nota, sonda]() -> Resposta {
            Resposta r;
            try {
                if (!fdm)
                    throw ZnError(zn4::msg::servidor());
                const std::optional<TMemTable> t = fdm->ConsultaProdutoDoLote(*email, codigo, nota, sonda);
                if (!t) {
                    // The connectivity probe refused: nothing was asked.
                    r.erro = zn4::msg::internet();
                    return r;
                }
                if (t->IsEmpty()) {
                    r.tipo = Resposta::NaoAchou;
                } else {
                    r.tipo = Resposta::Achou;
                    r.registro = TLote::registroDe(*t);
                }
            } catch (const ZnError &e) {
                r.tipo = transitoria(e) ? Resposta::Transitoria : Resposta::Definitiva;
                r.erro = e.message();
                r.retryAfterSegundos = e.retryAfterSeconds();
            }
            return r;
        },
        [this, consulta](const zn4::TaskResult<Resposta> &t) {
            Resposta r = t.value;
            if (!t.ok) { // the work itself threw something unexpected
                r.tipo = Resposta::Transitoria;
                r.erro = t.error;
            }
            chegou(consulta, r);
        });
}

void TExecucaoLote::chegou(int consulta, const Resposta &r)
{
    --m_emAndamento;
    const int tentativas = m_tentativas.at(consulta);
    // A refusal ("ERRO…") is an answer of the server too; a failure without one has the next
    // lookup check the way to the server first, so that its message tells which is out.
    m_servidorResponde = r.tipo != Resposta::Transitoria;
    if (r.tipo == Resposta::Transitoria) {
        ++m_falhasSeguidas;
        if (m_estado != Cancelado) {
            // The run suspends before the code is requeued, so the code is still retried after
            // retoma; the backoff wait starts as well.
            if (m_estado == Executando && m_falhasSeguidas >= m_opcoes.falhasParaPausar)
                suspende(r.erro);
            // tentativas includes this send. With novasTentativas 2, a code goes back in the queue
            // after attempts 1 and 2; after attempt 3 it falls through and is recorded as Falha.
            if (tentativas <= m_opcoes.novasTentativas) {
                m_fila.prepend(consulta);
                esperaServidor(r);
                emiteProgresso();
                return;
            }
        } else {
            // Cancelled meanwhile: the code stays unanswered, to be asked next time.
            emiteProgresso();
            verificaFim();
            return;
        }
    } else {
        m_falhasSeguidas = 0;
        // A success during a backoff wait cancels the wait and resumes sending at once.
        if (m_pausa.isActive()) {
            m_pausa.stop(); // the server answers again
            agenda();
        }
    }

    TSituacaoLote s = TSituacaoLote::Falha;
    if (r.tipo == Resposta::Achou)
        s = TSituacaoLote::Encontrado;
    else if (r.tipo == Resposta::NaoAchou)
        s = TSituacaoLote::NaoEncontrado;
    registra(consulta, s, r.registro, r.erro, tentativas);
    ++m_feitosAgora;
    // Only the first failed write is kept in m_erroDiario; the run goes on without stopping.
    if (m_diario && !m_diario->grava(m_lote.consultas().at(consulta)) && m_erroDiario.isEmpty())
        m_erroDiario
            = QStringLiteral("Não foi possível gravar o arquivo de trabalho %1.").arg(m_diario->caminho());
    emit resultado(consulta);
    emiteProgresso();
    agenda();
    verificaFim();
}

void TExecucaoLote::esperaServidor(const Resposta &r)
{
    // The wait doubles with each failure in a row. With pausaInicialMs 1000, the first failure
    // waits 1 s and the third 4 s, capped at pausaMaximaMs; the shift is limited to 16 doublings.
    const int dobras = qMin(m_falhasSeguidas - 1, 16);
    qint64 pausa = qMin<qint64>(qint64(m_opcoes.pausaInicialMs) << dobras, m_opcoes.pausaMaximaMs);
    // The server's own word on when to come back, within reason: a day's Retry-After would
    // hold the run as surely as a server that never answers.
    const qint64 maxima = m_opcoes.esperaMaximaServidorMs;
    // With esperaMaximaServidorMs 60000, a Retry-After of 120 waits 60 s. A Retry-After of 5 waits
    // at least 5000 ms, or longer if the backoff is longer.
    if (r.retryAfterSegundos >= 0)
        pausa = qMax(pausa, r.retryAfterSegundos > maxima / 1000 ? maxima : r.retryAfterSegundos * 1000);
    m_pausa.start(int(pausa));
}

void TExecucaoLote::verificaFim()
{
    if (m_emAndamento > 0 || m_terminouEmitido)
        return;
    // A paused run with nothing in flight just waits for retoma; only an empty queue while
    // Executando, or cancellation, ends the run.
    if (m_estado == Executando && m_fila.isEmpty()) {
        if (m_diario)
            m_diario->fecha();
        muda(Concluido);
    } else if (m_estado != Cancelado) {
        return;
    }
    // This flag keeps terminou to a single emission, even when a late chegou follows a
    // cancellation.
    m_terminouEmitido = true;
    emiteProgresso();
    emit terminou();
}

TProgressoLote TExecucaoLote::progresso() const
{
    TProgressoLote p;
    p.total = int(m_lote.consultas().size());
    p.encontrados = m_encontrados;
    p.naoEncontrados = m_naoEncontrados;
    p.falhas = m_falhas;
    p.feitos = p.encontrados + p.naoEncontrados + p.falhas;
    p.emAndamento = m_emAndamento;
    p.retomados = m_retomados;
    // Retaken answers count in feitos but not in m_feitosAgora. Example: 20 s active, 10 done in
    // this run and 30 left gives 60 s. Before the first answer of the run, restanteMs keeps its
    // default.
    if (p.feitos == p.total) {
        p.restanteMs = 0;
    } else if (m_feitosAgora > 0) {
        const qint64 ativo = m_ativoMs + (m_estado == Executando ? m_relogio.elapsed() : 0);
        p.restanteMs = ativo * (p.total - p.feitos) / m_feitosAgora;
    }
    return p;
}

void TExecucaoLote::registra(
    int consulta, TSituacaoLote s, const QJsonObject &registro, const QString &erro, int tentativas)
{
    m_lote.registra(consulta, s, registro, erro, tentativas);
    conta(s);
}

// Pendente adds to no counter.
void TExecucaoLote::conta(TSituacaoLote s)
{
    if (s == TSituacaoLote::Encontrado)
        ++m_encontrados;
    else if (s == TSituacaoLote::NaoEncontrado)
        ++m_naoEncontrados;
    else if (s == TSituacaoLote::Falha)
        ++m_falhas;
}

void TExecucaoLote::emiteProgresso()
{
    emit progressoMudou(progresso());
}

#include "TConsultaEmLote.h"

#include "TDiarioLote.h"
#include "TExportaLote.h"
#include "TReformClassifier.h"
#include "TTipoNota.h"

#include <QLocale>
#include <QRegularExpression>

#include <utility>

TConsultaEmLote::TConsultaEmLote(TFDM *fdm, QObject *parent)
    : QObject(parent)
    , m_fdm(fdm)
    , m_nota(notaPadrao())
{
    m_opcoes.pastaDiario = TDiarioLote::pastaPadrao();
}

TConsultaEmLote::~TConsultaEmLote()
{
    // The run goes before the list it reads from; its late answers die with it.
    delete m_execucao;
    m_execucao = nullptr;
}

// ---------------------------------------------------------------------------------------
// Rules

QString TConsultaEmLote::notaPadrao()
{
    return zn4::nota::codigoPadrao();
}

bool TConsultaEmLote::notaValida(const QString &codigo)
{
    static const QRegularExpression forma(QStringLiteral("^(S[0-9]{6}|E[0-9]{4})$"));
    return forma.match(codigo).hasMatch();
}

QString TConsultaEmLote::duracao(qint64 ms)
{
    const qint64 s = (qMax<qint64>(ms, 0) + 999) / 1000;
    if (s >= 3600)
        return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TConsultaEmLote::avisoIdade(const QDateTime &maisAntiga, const QDateTime &agora)
{
    if (!maisAntiga.isValid() || maisAntiga.secsTo(agora) <= kRespostaAntigaSegundos)
        return QString();
    return QStringLiteral("a mais antiga é de %1")
        .arg(QLocale().toString(maisAntiga.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
}

QString TConsultaEmLote::resumoReforma(const TResumoLote &r)
{
    if (r.encontradas == 0)
        return QString();
    const QLocale local;
    return QStringLiteral("IBS/CBS, linhas encontradas: alíquota zero %1 · redução de 60 % %2 · integral %3"
                          " · a conferir %4")
        .arg(local.toString(r.aliquotaZero), local.toString(r.reduzidas), local.toString(r.integrais),
            local.toString(r.aConferir));
}

QString TConsultaEmLote::versaoTabelas()
{
    return QStringLiteral("Tabelas IBS/CBS: ") + TReformClassifier::instance().versionText();
}

QString TConsultaEmLote::colunasComparadas() const
{
    return TLeitorLista::textoColunasComparadas(m_lida);
}

// ---------------------------------------------------------------------------------------
// The list

bool TConsultaEmLote::setNota(const QString &codigo)
{
    if (!notaValida(codigo))
        return false;
    if (codigo == m_nota)
        return true;
    m_nota = codigo;
    if (m_lida.ok && !executando()) {
        // The same list, checked again: its items live in the checked list only.
        verifica([lida = m_lida, lote = m_lote]() mutable {
            lida.itens.reserve(lote.linhas().size());
            for (const TLinhaLote &l : lote.linhas())
                lida.itens.append(l.item);
            lote = TLote();
            return std::move(lida);
        });
    }
    return true;
}

void TConsultaEmLote::verificaArquivo(const QString &caminho)
{
    verifica([caminho] { return TLeitorLista::lerArquivo(caminho); });
}

void TConsultaEmLote::verificaBytes(const QByteArray &bytes)
{
    verifica([bytes] { return TLeitorLista::lerBytes(bytes); });
}

void TConsultaEmLote::verificaTexto(const QString &texto)
{
    if (executando())
        return;
    if (texto.trimmed().isEmpty()) {
        // Nothing pasted: no list.
        ++m_sequencia;
        emit loteVaiMudar();
        trocaExecucao(nullptr);
        m_lida = TListaLida();
        m_lote = TLote();
        m_verificado = false;
        m_verificando = false;
        emit verificada(QString());
        emit situacaoMudou();
        return;
    }
    verifica([texto] { return TLeitorLista::lerTexto(texto); });
}

void TConsultaEmLote::listaMudando()
{
    if (executando())
        return;
    ++m_sequencia;
    if (!m_verificando) {
        m_verificando = true;
        emit situacaoMudou();
    }
}

void TConsultaEmLote::verifica(std::function<TListaLida()> le)
{
    if (executando())
        return;
    const int sequencia = ++m_sequencia;
    m_verificando = true;
    m_verificado = false;
    emit situacaoMudou();
    // Reading and checking a long list takes a moment: off the UI thread.
    zn4::runTask(
        this,
        [le = std::move(le), nota = m_nota]() {
            Verificacao v;
            v.lida = le();
            if (v.lida.ok) // the items go to the checked list only: a long list is held once
                v.lote = TLote(v.lida, std::exchange(v.lida.itens, {}), nota);
            return v;
        },
        [this, sequencia](const zn4::TaskResult<Verificacao> &r) { verificadaCom(sequencia, r); });
}

void TConsultaEmLote::verificadaCom(int sequencia, const zn4::TaskResult<Verificacao> &r)
{
    if (sequencia != m_sequencia || executando())
        return; // a newer check is on its way, or a run took over
    m_verificando = false;
    const bool ok = r.ok && r.value.lida.ok;
    // A new list (or invoice type) replaces the one checked and the run that showed it.
    emit loteVaiMudar();
    trocaExecucao(nullptr);
    m_lida = ok ? r.value.lida : TListaLida();
    m_lote = ok ? r.value.lote : TLote();
    m_verificado = ok;
    m_retomada = {};
    emit verificada(ok ? QString() : (r.ok ? r.value.lida.erro : r.error));
    emit situacaoMudou();
    if (ok)
        leDiario(false);
}

// ---------------------------------------------------------------------------------------
// The work file and the run

void TConsultaEmLote::leDiario(bool paraIniciar)
{
    // The work file of a long list holds thousands of answers: it is read, and its answers put
    // into a copy of the checked list, off the UI thread.
    const int sequencia = m_sequencia;
    const QString pasta = m_opcoes.pastaDiario;
    ++(paraIniciar ? m_preparando : m_lendoParaOferecer);
    emit situacaoMudou();
    zn4::runTask(
        this,
        [pasta, lote = m_lote]() mutable {
            Preparo p;
            if (!pasta.isEmpty() && !lote.consultas().isEmpty()) {
                const TDiarioLote diario(TDiarioLote::caminhoPara(pasta, lote));
                const TDiarioLote::Aplicadas a = TDiarioLote::aplica(
                    lote, diario.carrega(lote.identificador(), QDateTime::currentDateTimeUtc()));
                p.retomada.respondidas = a.respostas;
                p.retomada.maisAntiga = a.maisAntiga;
            }
            p.lote = std::move(lote);
            return p;
        },
        [this, sequencia, paraIniciar](const zn4::TaskResult<Preparo> &r) {
            --(paraIniciar ? m_preparando : m_lendoParaOferecer);
            const bool atual = sequencia == m_sequencia && m_verificado && !m_verificando && !executando();
            if (paraIniciar && atual) {
                // An unreadable file is no reason not to run: every code is asked then.
                if (r.ok)
                    iniciaCom(r.value.lote, r.value.retomada);
                else
                    iniciaCom(m_lote, {});
                return;
            }
            emit situacaoMudou();
            if (!paraIniciar && atual && m_preparando == 0 && r.ok && r.value.retomada.respondidas > 0)
                emit retomadaEncontrada(r.value.retomada);
        });
}

bool TConsultaEmLote::executando() const
{
    return m_execucao
        && (m_execucao->estado() == TExecucaoLote::Executando
            || m_execucao->estado() == TExecucaoLote::Pausado);
}

bool TConsultaEmLote::podeIniciar() const
{
    return !executando() && m_verificado && !m_verificando && !lendoDiario() && !m_lote.consultas().isEmpty();
}

void TConsultaEmLote::inicia()
{
    if (executando() || m_preparando > 0 || !m_verificado || m_verificando)
        return;
    leDiario(true);
}

void TConsultaEmLote::iniciaCom(TLote lote, const TRetomadaLote &retomada)
{
    auto *nova = new TExecucaoLote(m_fdm, std::move(lote), m_opcoes, this);
    connect(nova, &TExecucaoLote::resultado, this, &TConsultaEmLote::resultado);
    connect(nova, &TExecucaoLote::progressoMudou, this, &TConsultaEmLote::progressoMudou);
    connect(nova, &TExecucaoLote::estadoMudou, this, &TConsultaEmLote::situacaoMudou);
    connect(nova, &TExecucaoLote::terminou, this, &TConsultaEmLote::execucaoTerminou);
    emit loteVaiMudar();
    trocaExecucao(nova);
    m_retomada = retomada;
    emit execucaoIniciada();
    nova->start();
    emit situacaoMudou();
}

void TConsultaEmLote::trocaExecucao(TExecucaoLote *nova)
{
    delete m_execucao;
    m_execucao = nova;
}

void TConsultaEmLote::execucaoTerminou()
{
    // A run that got every answer leaves nothing to continue: its results are on display or
    // about to be written, and the next run of the list asks the server again.
    const TResumoLote r = m_execucao->lote().resumo();
    if (m_execucao->estado() == TExecucaoLote::Concluido && r.comFalha == 0 && r.pendentes == 0)
        m_execucao->descartaDiario();
    emit terminou();
    emit situacaoMudou();
}

void TConsultaEmLote::pausa()
{
    if (m_execucao)
        m_execucao->pausa();
}

void TConsultaEmLote::retoma()
{
    if (m_execucao)
        m_execucao->retoma();
}

void TConsultaEmLote::cancela()
{
    if (executando())
        m_execucao->cancela();
}

void TConsultaEmLote::descartaDiario()
{
    if (executando() || m_opcoes.pastaDiario.isEmpty() || m_lote.consultas().isEmpty())
        return;
    TDiarioLote(TDiarioLote::caminhoPara(m_opcoes.pastaDiario, m_lote)).remove();
}

// ---------------------------------------------------------------------------------------
// Export

bool TConsultaEmLote::exporta(const QString &caminho)
{
    if (!m_execucao || caminho.isEmpty() || m_exportando)
        return false;
    // A copy of the results (the lists are shared until one side changes).
    const TLote lote = m_execucao->lote();
    m_exportando = true;
    emit situacaoMudou();
    zn4::runTask(
        this, [caminho, lote]() { return TExportaLote::exporta(caminho, lote); },
        [this, caminho](const zn4::TaskResult<QString> &t) {
            m_exportando = false;
            emit situacaoMudou();
            emit exportada(caminho, t.ok ? t.value : t.error);
        });
    return true;
}

/*
 * Prepares each column's ascending row order for the batch shown before any header is clicked.
 * Each change goes through descarta, which gives a column a new version and drops its ready order.
 * It then goes through agenda, which waits for a quiet interval before preparaProxima picks a
 * column. continuaTextos gathers that column's texts in slices between events and sorts them on a
 * worker task. The result is kept only if the column's version has not moved meanwhile.
 */
#include "TOrdensLote.h"

#include "TExportaLote.h"
#include "TLote.h"
#include "TLoteOrdem.h"
#include "Tasks.h"

#include <utility>

TOrdensLote::TOrdensLote(QObject *parent)
    : QObject(parent)
{
    m_espera.setSingleShot(true);
    m_espera.setInterval(kEsperaPadrao);
    connect(&m_espera, &QTimer::timeout, this, &TOrdensLote::preparaProxima);
}

void TOrdensLote::mudou(const TLote *lote, int primeira)
{
    m_lote = lote;
    m_colunas.clear();
    m_prontas.clear();
    if (m_lote) {
        m_colunas.resize(TExportaLote::colunas(*m_lote).size());
        for (int c = 0; c < m_colunas.size(); ++c) {
            m_colunas[c].numerica = TExportaLote::colunaNumerica(*m_lote, c);
            m_colunas[c].daLista = TExportaLote::colunaDaLista(*m_lote, c);
            descarta(m_colunas[c], c);
        }
    }
    agenda(primeira);
}

void TOrdensLote::respostasMudaram(int primeira)
{
    for (int c = 0; c < m_colunas.size(); ++c) {
        // Only the columns not taken from the list depend on answers, so only they lose their
        // prepared order.
        if (!m_colunas.at(c).daLista)
            descarta(m_colunas[c], c);
    }
    agenda(primeira);
}

void TOrdensLote::descarta(Coluna &coluna, int indice)
{
    // One counter serves every column and batch, so a version is never reused and a task begun on
    // old data never matches new data.
    coluna.versao = ++m_versoes;
    m_prontas.remove(indice);
}

void TOrdensLote::agenda(int primeira)
{
    m_primeira = primeira;
    // Each call restarts the wait, so a burst of changes delays the work until the changes stop.
    // An interval of zero prepares at once.
    m_espera.stop();
    if (m_lote && m_espera.interval() == 0)
        preparaProxima();
    else if (m_lote)
        m_espera.start();
}

std::optional<QList<int>> TOrdensLote::ordem(int coluna) const
{
    const auto it = m_prontas.constFind(coluna);
    return it == m_prontas.cend() ? std::nullopt : std::optional<QList<int>>(*it);
}

void TOrdensLote::guarda(int coluna, const QList<int> &ordem)
{
    if (coluna >= 0 && coluna < m_colunas.size())
        m_prontas.insert(coluna, ordem);
}

bool TOrdensLote::prontas() const
{
    return m_lote && proximaColuna() < 0;
}

int TOrdensLote::proximaColuna() const
{
    // The column passed first (the model passes its sort column) goes ahead; otherwise the lowest
    // column without an order goes next.
    if (m_primeira >= 0 && m_primeira < m_colunas.size() && !m_prontas.contains(m_primeira))
        return m_primeira;
    for (int c = 0; c < m_colunas.size(); ++c) {
        if (!m_prontas.contains(c))
            return c;
    }
    return -1;
}

// One column at a time: the other core stays free for the UI, and the column's texts are
// made a piece at a time between the user's events.
void TOrdensLote::preparaProxima()
{
    // Nothing starts while a column is being prepared or while the quiet wait is still running.
    if (!m_lote || m_emPreparo >= 0 || m_espera.isActive())
        return;
    const int coluna = proximaColuna();
    if (coluna < 0)
        return;
    m_emPreparo = coluna;
    m_versaoEmPreparo = m_colunas.at(coluna).versao;
    m_textos.clear();
    continuaTextos();
}

void TOrdensLote::continuaTextos()
{
    const int coluna = m_emPreparo;
    if (!m_lote || coluna >= m_colunas.size() || m_colunas.at(coluna).versao != m_versaoEmPreparo) {
        m_emPreparo = -1; // the data changed meanwhile: its order is made again
        m_textos.clear();
        preparaProxima();
        return;
    }
    const int total = int(m_lote->linhas().size());
    const int feitos = int(m_textos.size());
    // Each turn adds at most kLinhasPorVez texts from where the last turn stopped, then yields to
    // the event loop through a zero-delay timer.
    m_textos += TExportaLote::coluna(*m_lote, coluna, feitos, qMin(total, feitos + kLinhasPorVez));
    if (m_textos.size() < total) {
        QTimer::singleShot(0, this, &TOrdensLote::continuaTextos);
        return;
    }
    zn4::runTask(
        this,
        [textos = std::exchange(m_textos, {}), numerica = m_colunas.at(coluna).numerica] {
            return TLoteOrdem::crescente(textos, numerica);
        },
        [this, coluna, versao = m_versaoEmPreparo](const zn4::TaskResult<QList<int>> &feita) {
            m_emPreparo = -1;
            // Made for older data (a version no column has now): dropped.
            const bool atual = coluna < m_colunas.size() && m_colunas.at(coluna).versao == versao;
            if (atual && !feita.ok)
                return; // the columns left are ordered on the spot when clicked
            if (atual)
                m_prontas.insert(coluna, feita.value); // shared, not copied
            // A stale result is dropped, but the chain goes on, so the changed column is prepared
            // again.
            preparaProxima();
        });
}

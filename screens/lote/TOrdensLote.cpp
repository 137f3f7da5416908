#include "TOrdensLote.h"

#include "TExportaLote.h"
#include "TLote.h"
#include "TLoteOrdem.h"
#include "Tasks.h"

TOrdensLote::TOrdensLote(QObject *parent)
    : QObject(parent)
{
    m_espera.setSingleShot(true);
    m_espera.setInterval(kEsperaPadrao);
    connect(&m_espera, &QTimer::timeout, this, &TOrdensLote::preparaProxima);
}

void TOrdensLote::mudou(const TLote *lote, const QList<bool> &numerica, int primeira)
{
    ++m_versao;
    m_prontas.clear();
    m_lote = lote;
    m_numerica = lote ? numerica : QList<bool>();
    m_primeira = primeira;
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
    if (m_lote && coluna >= 0 && coluna < m_numerica.size())
        m_prontas.insert(coluna, ordem);
}

bool TOrdensLote::prontas() const
{
    return m_lote && proximaColuna() < 0;
}

int TOrdensLote::proximaColuna() const
{
    if (m_primeira >= 0 && m_primeira < m_numerica.size() && !m_prontas.contains(m_primeira))
        return m_primeira;
    for (int c = 0; c < m_numerica.size(); ++c) {
        if (!m_prontas.contains(c))
            return c;
    }
    return -1;
}

// One column at a time: the other core stays free for the UI, and each column's texts are
// made in a slice of their own between the user's events.
void TOrdensLote::preparaProxima()
{
    if (!m_lote || m_emPreparo >= 0 || m_espera.isActive())
        return;
    const int coluna = proximaColuna();
    if (coluna < 0) {
        emit ficaramProntas();
        return;
    }
    m_emPreparo = coluna;
    const quint64 versao = m_versao;
    zn4::runTask(
        this,
        [textos = TExportaLote::coluna(*m_lote, coluna), numerica = m_numerica.at(coluna)] {
            return TLoteOrdem::crescente(textos, numerica);
        },
        [this, coluna, versao](zn4::TaskResult<QList<int>> feita) {
            m_emPreparo = -1;
            const bool atual = versao == m_versao; // else made for older data: dropped
            if (atual && !feita.ok)
                return; // the columns left are ordered on the spot when clicked
            if (atual)
                m_prontas.insert(coluna, std::move(feita.value));
            preparaProxima();
        });
}

/*
 * Maps a TLote's lines onto table rows and draws column names, numeric flags and cell texts from
 * TExportaLote when asked. A sort keeps two inverse arrays, m_ordem (row to line) and
 * m_linhaNaTela (line to row), and both are empty when unsorted. An order comes from TOrdensLote
 * when it is already made there; otherwise it is built on the spot and handed back.
 */
#include "TModeloLote.h"

#include "TExportaLote.h"
#include "TLote.h"
#include "TLoteOrdem.h"
#include "TOrdensLote.h"
#include "Theme.h"

#include <QColor>

#include <algorithm>

TModeloLote::TModeloLote(QObject *parent)
    : QAbstractTableModel(parent)
    , m_ordens(new TOrdensLote(this))
{
}

void TModeloLote::setLote(const TLote *lote)
{
    beginResetModel();
    m_lote = lote;
    m_colunas.clear();
    m_numerica.clear();
    m_ordem.clear();
    m_linhaNaTela.clear();
    if (m_lote) {
        m_colunas = TExportaLote::colunas(*m_lote);
        for (int c = 0; c < m_colunas.size(); ++c)
            m_numerica.append(TExportaLote::colunaNumerica(*m_lote, c));
        // indexOf gives -1 when no column has that name, and then data tints no cell by outcome.
        m_colSituacao = int(m_colunas.indexOf(QStringLiteral("Situação")));
        // The sort column survives a change of batch, so a new list opens sorted the same way
        // unless it has fewer columns.
        if (m_colunaOrdem >= m_colunas.size())
            m_colunaOrdem = -1;
    }
    // Called even for nullptr, so orders prepared for the old batch are dropped and no new
    // preparation starts.
    m_ordens->mudou(m_lote, m_colunaOrdem);
    if (m_lote && m_colunaOrdem >= 0)
        reordena(); // no persistent index survives a reset: nothing to move
    endResetModel();
}

void TModeloLote::sort(int column, Qt::SortOrder order)
{
    // Column and direction are stored before the null check, so a sort asked with no batch applies
    // once setLote gives one.
    m_colunaOrdem = column;
    m_sentido = order;
    if (!m_lote)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the view's current row and selection) follow their lines.
    const QModelIndexList antes = persistentIndexList();
    QList<int> linhas;
    linhas.reserve(antes.size());
    for (const QModelIndex &i : antes)
        linhas.append(linhaDe(i.row()));
    reordena();
    QModelIndexList depois;
    depois.reserve(antes.size());
    for (qsizetype k = 0; k < antes.size(); ++k) {
        const int linha = linhas.at(k);
        depois.append(index(m_linhaNaTela.isEmpty() ? linha : m_linhaNaTela.at(linha), antes.at(k).column()));
    }
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TModeloLote::reordena()
{
    m_ordem.clear();
    m_linhaNaTela.clear();
    if (m_colunaOrdem < 0 || m_colunaOrdem >= m_colunas.size())
        return;
    // A column prepared ahead is copied from TOrdensLote. Otherwise the ascending order is built
    // synchronously and stored there, so the worker skips that column.
    if (const auto pronta = m_ordens->ordem(m_colunaOrdem)) {
        m_ordem = *pronta;
    } else {
        m_ordem = TLoteOrdem::crescente(
            TExportaLote::coluna(*m_lote, m_colunaOrdem), m_numerica.at(m_colunaOrdem));
        m_ordens->guarda(m_colunaOrdem, m_ordem);
    }
    // Only the ascending order is cached. Descending is its reverse, taken on the copy, so the
    // cache is never flipped.
    if (m_sentido == Qt::DescendingOrder)
        std::reverse(m_ordem.begin(), m_ordem.end());
    m_linhaNaTela.resize(m_ordem.size());
    // Inverts row-to-line: m_ordem [2,0,1] gives m_linhaNaTela [1,2,0].
    for (int r = 0; r < m_ordem.size(); ++r)
        m_linhaNaTela[m_ordem.at(r)] = r;
}

void TModeloLote::linhasMudaram(const QList<int> &linhas)
{
    if (!m_lote || m_colunas.isEmpty())
        return;
    // This drops the prepared orders of the answer columns. The check below then finds none for a
    // sorted answer column, and the sort is redone at once.
    m_ordens->respostasMudaram(m_colunaOrdem);
    // Sorted, the rows take their new places at once (a run's answers come in batches); by
    // one of the list's own columns, whose order the answers never change, they stay.
    if (m_colunaOrdem >= 0 && !m_ordens->ordem(m_colunaOrdem))
        sort(m_colunaOrdem, m_sentido);
    // One notice for the whole span: a filtered view checks its rows once per notice.
    const int total = rowCount();
    int primeira = total, ultima = -1;
    for (int l : linhas) {
        if (l < 0 || l >= total)
            continue;
        const int row = m_linhaNaTela.isEmpty() ? l : m_linhaNaTela.at(l);
        primeira = qMin(primeira, row);
        ultima = qMax(ultima, row);
    }
    if (ultima >= 0)
        emit dataChanged(index(primeira, 0), index(ultima, int(m_colunas.size()) - 1));
}

int TModeloLote::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_lote ? 0 : int(m_lote->linhas().size());
}

int TModeloLote::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_colunas.size());
}

bool TModeloLote::difere(int linha, int coluna) const
{
    return TExportaLote::difere(*m_lote, linha, coluna);
}

QVariant TModeloLote::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_lote)
        return {};
    const int linha = linhaDe(index.row());
    const int coluna = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return TExportaLote::celula(*m_lote, linha, coluna);
    case Qt::ToolTipRole: {
        const QString t = TExportaLote::celula(*m_lote, linha, coluna);
        return t.size() > 24 ? QVariant(t) : QVariant();
    }
    case Difere:
        return difere(linha, coluna);
    case Qt::BackgroundRole:
        return difere(linha, coluna) ? QVariant(QColor(Theme::BatchDiffers)) : QVariant();
    case Qt::ForegroundRole:
        // A differing cell's colour wins over the situation column's outcome colour.
        if (difere(linha, coluna))
            return QColor(Theme::BatchDiffersText);
        if (coluna == m_colSituacao) {
            const TSituacaoLote s = m_lote->situacao(linha);
            if (s == TSituacaoLote::Falha || s == TSituacaoLote::Invalido)
                return QColor(Theme::BatchFailed);
            if (s == TSituacaoLote::Pendente || s == TSituacaoLote::NaoEncontrado)
                return QColor(Theme::Muted);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (m_numerica.value(coluna))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TModeloLote::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range columns fall to the base class. For columns, only the
    // display role has a value.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_colunas.at(section);
    return {};
}

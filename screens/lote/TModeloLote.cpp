#include "TModeloLote.h"

#include "TExportaLote.h"
#include "TLote.h"
#include "Theme.h"

#include <QColor>
#include <QLocale>

TModeloLote::TModeloLote(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TModeloLote::setLote(const TLote *lote)
{
    beginResetModel();
    m_lote = lote;
    m_cache.clear();
    m_colunas.clear();
    m_numerica.clear();
    if (m_lote) {
        m_colunas = TExportaLote::colunas(*m_lote);
        for (int c = 0; c < m_colunas.size(); ++c)
            m_numerica.append(TExportaLote::colunaNumerica(*m_lote, c));
        m_cache.resize(m_lote->linhas().size());
        const auto col = [this](const char *nome) { return int(m_colunas.indexOf(QString::fromUtf8(nome))); };
        m_colLinha = col("Linha");
        m_colSituacao = col("Situação");
    }
    endResetModel();
}

void TModeloLote::linhasMudaram(const QList<int> &linhas)
{
    if (!m_lote || m_colunas.isEmpty())
        return;
    // One notice for the whole span: a sorted or filtered view places its rows once per notice,
    // and a run hands over its answers in batches.
    int primeira = int(m_cache.size()), ultima = -1;
    for (int l : linhas) {
        if (l < 0 || l >= m_cache.size())
            continue;
        m_cache[l].clear();
        primeira = qMin(primeira, l);
        ultima = qMax(ultima, l);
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

const QStringList &TModeloLote::celulas(int linha) const
{
    QStringList &c = m_cache[linha];
    if (c.isEmpty())
        c = TExportaLote::celulas(*m_lote, linha);
    return c;
}

bool TModeloLote::difere(int linha, int coluna) const
{
    return TExportaLote::difere(*m_lote, linha, coluna);
}

QVariant TModeloLote::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_lote)
        return {};
    const int linha = index.row();
    const int coluna = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return celulas(linha).value(coluna);
    case Qt::ToolTipRole: {
        const QString t = celulas(linha).value(coluna);
        return t.size() > 24 ? QVariant(t) : QVariant();
    }
    case ChaveOrdem: {
        const QString t = celulas(linha).value(coluna);
        if (m_numerica.value(coluna) && !t.isEmpty()) {
            bool ok = false;
            const double v = coluna == m_colLinha ? t.toDouble(&ok) : QLocale().toDouble(t, &ok);
            if (ok)
                return v;
        }
        return t;
    }
    case Difere:
        return difere(linha, coluna);
    case Qt::BackgroundRole:
        return difere(linha, coluna) ? QVariant(QColor(Theme::BatchDiffers)) : QVariant();
    case Qt::ForegroundRole:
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
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_colunas.at(section);
    return {};
}

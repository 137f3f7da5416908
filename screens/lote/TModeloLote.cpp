#include "TModeloLote.h"

#include "TExportaLote.h"
#include "TLote.h"
#include "Theme.h"

#include <QColor>
#include <QLocale>

namespace {

constexpr TColunaAtual kCampos[4] = { ColNcm, ColCest, ColCst, ColCfop };

} // namespace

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
    for (QList<int> &m : m_marcadas)
        m.clear();
    m_numericas.clear();
    if (m_lote) {
        m_colunas = TExportaLote::colunas(*m_lote);
        m_cache.resize(m_lote->linhas().size());
        const auto col = [this](const char *nome) { return int(m_colunas.indexOf(QString::fromUtf8(nome))); };
        m_colLinha = col("Linha");
        m_colSituacao = col("Situação");
        m_colCst = col("CST");
        m_colCstNota = col("CST Nota");
        m_marcadas[0] = { col("NCM"), col("NCM na lista") };
        m_marcadas[1] = { col("CEST"), col("CEST na lista") };
        m_marcadas[2] = { col("CST na lista") }; // plus CST Nota or CST, row by row
        m_marcadas[3] = { col("CFOP Nota"), col("CFOP na lista") };
        for (const char *n :
            { "Linha", "Aliq. ICMS", "Redução ICMS", "Aliq. PIS", "Aliq. COFINS", "Aliq. ICMS Nota" })
            m_numericas << col(n);
    }
    endResetModel();
}

void TModeloLote::linhasMudaram(const QList<int> &linhas)
{
    if (!m_lote || m_colunas.isEmpty())
        return;
    for (int l : linhas) {
        if (l < 0 || l >= m_cache.size())
            continue;
        m_cache[l].clear();
        emit dataChanged(index(l, 0), index(l, int(m_colunas.size()) - 1));
    }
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
    const unsigned d = m_lote->divergencias(linha);
    if (!d)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!(d & kCampos[i]))
            continue;
        if (m_marcadas[i].contains(coluna))
            return true;
        if (kCampos[i] == ColCst) {
            // The list's CST is compared with the invoice block's, or the product's without one.
            const TLinhaLote &l = m_lote->linhas().at(linha);
            const bool daNota = !m_lote->consultas().at(l.consulta).dados.cstNota.isEmpty();
            if (coluna == (daNota ? m_colCstNota : m_colCst))
                return true;
        }
    }
    return false;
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
        if (m_numericas.contains(coluna) && !t.isEmpty()) {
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
        if (coluna == m_colLinha || (m_numericas.contains(coluna)))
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

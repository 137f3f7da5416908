#include "TVisaoLote.h"

#include "TModeloLote.h"

TVisaoLote::TVisaoLote(TModeloLote *modelo, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_modelo(modelo)
{
    setSourceModel(modelo);
    setDynamicSortFilter(true);
}

void TVisaoLote::setFiltro(TFiltroLote filtro)
{
    if (filtro == m_filtro)
        return;
    m_filtro = filtro;
    // The rows shown placed again at once: a filter of a long list removes or brings back
    // rows in thousands of runs, and the table handles one notice per run.
    invalidate();
}

void TVisaoLote::sort(int column, Qt::SortOrder order)
{
    m_modelo->sort(column, order);
}

bool TVisaoLote::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || !m_modelo->lote())
        return false;
    return m_modelo->lote()->pertence(m_modelo->linhaDe(sourceRow), m_filtro);
}

#include "TVisaoLote.h"

#include "TModeloLote.h"

TVisaoLote::TVisaoLote(TModeloLote *modelo, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_modelo(modelo)
{
    setSourceModel(modelo);
    setDynamicSortFilter(true);
    setSortRole(TModeloLote::ChaveOrdem);
    setSortLocaleAware(true);
}

void TVisaoLote::setFiltro(TFiltroLote filtro)
{
    if (filtro == m_filtro)
        return;
    m_filtro = filtro;
    invalidateFilter();
}

bool TVisaoLote::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || !m_modelo->lote())
        return false;
    return m_modelo->lote()->pertence(sourceRow, m_filtro);
}

bool TVisaoLote::lessThan(const QModelIndex &esquerda, const QModelIndex &direita) const
{
    const QVariant a = esquerda.data(TModeloLote::ChaveOrdem);
    const QVariant b = direita.data(TModeloLote::ChaveOrdem);
    const bool na = a.typeId() == QMetaType::Double;
    const bool nb = b.typeId() == QMetaType::Double;
    if (na && nb) {
        if (a.toDouble() != b.toDouble())
            return a.toDouble() < b.toDouble();
    } else if (na != nb) {
        return na; // numbers before texts (an empty cell among rates goes last)
    } else {
        const int c = QString::localeAwareCompare(a.toString(), b.toString());
        if (c != 0)
            return c < 0;
    }
    return esquerda.row() < direita.row(); // equal keys keep the list's order
}

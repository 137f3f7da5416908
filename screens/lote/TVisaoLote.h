#pragma once
// The batch table's view of the rows: one of the filters ("todos", "divergentes",
// "não encontrados", "com falha") over the model's rows, kept current while results arrive.
// Sorting is the model's (TModeloLote::sort): it orders a long list by each distinct text
// once, where a proxy compares two whole rows at every step.

#include "TLote.h"

#include <QSortFilterProxyModel>

class TModeloLote;

class TVisaoLote : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TVisaoLote(TModeloLote *modelo, QObject *parent = nullptr);

    TFiltroLote filtro() const { return m_filtro; }
    void setFiltro(TFiltroLote filtro);

    // The model sorts; the rows shown keep its order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TModeloLote *m_modelo;
    TFiltroLote m_filtro = TFiltroLote::Todos;
};

#pragma once
// The batch table's view of the rows: one of the filters ("todos", "divergentes",
// "não encontrados", "com falha") and the column the user sorted by. Kept current while
// results arrive.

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

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &esquerda, const QModelIndex &direita) const override;

private:
    TModeloLote *m_modelo;
    TFiltroLote m_filtro = TFiltroLote::Todos;
};

#pragma once
// The rows of a batch lookup for a table view: one row per line of the list, the columns of
// the export (the shop's own cells included), the cells that differ from the shop's values
// marked. Sorted by a column, the rows follow that column's order (TLoteOrdem), kept while
// results arrive; the orders are made ahead on a worker (TOrdensLote), so a click on a header
// only applies one. A cell's text is made when asked, so a long list costs no copy of its texts.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TLote;
class TOrdensLote;

class TModeloLote : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Papel {
        Difere = Qt::UserRole + 1, // true on a cell whose value differs from the list's
    };

    explicit TModeloLote(QObject *parent = nullptr);

    // The batch shown; nullptr empties the table. The batch must outlive the model's use of
    // it: set another (or nullptr) before it goes.
    void setLote(const TLote *lote);
    const TLote *lote() const { return m_lote; }
    // The lines whose outcome changed.
    void linhasMudaram(const QList<int> &linhas);
    // The list's line shown on `row`.
    int linhaDe(int row) const { return m_ordem.isEmpty() ? row : m_ordem.at(row); }

    // By a column (-1: the list's order); descending is the ascending order reversed.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The columns' orders made ahead for the data shown.
    TOrdensLote *ordens() const { return m_ordens; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool difere(int linha, int coluna) const;
    // The rows' order for the sort asked, with the persistent indexes moved along.
    void reordena();

    const TLote *m_lote = nullptr;
    TOrdensLote *m_ordens;
    QStringList m_colunas;
    QList<bool> m_numerica; // per column: its cells are numbers
    int m_colSituacao = -1;
    int m_colunaOrdem = -1;
    Qt::SortOrder m_sentido = Qt::AscendingOrder;
    QList<int> m_ordem; // row -> line; empty in the list's order
    QList<int> m_linhaNaTela; // line -> row, beside m_ordem
};

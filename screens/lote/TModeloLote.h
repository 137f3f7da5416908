#pragma once
// The rows of a batch lookup for a table view: one row per line of the list, the columns of
// the export (the shop's own cells included), the cells that differ from the shop's values
// marked.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TLote;

class TModeloLote : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Papel {
        ChaveOrdem = Qt::UserRole + 1, // what the column sorts by (a number for numeric cells)
        Difere, // true on a cell whose value differs from the list's
    };

    explicit TModeloLote(QObject *parent = nullptr);

    // The batch shown; nullptr empties the table. The batch must outlive the model's use of
    // it: set another (or nullptr) before it goes.
    void setLote(const TLote *lote);
    const TLote *lote() const { return m_lote; }
    // The lines whose outcome changed.
    void linhasMudaram(const QList<int> &linhas);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QStringList &celulas(int linha) const;
    bool difere(int linha, int coluna) const;

    const TLote *m_lote = nullptr;
    QStringList m_colunas;
    QList<bool> m_numerica; // per column: its cells are numbers
    mutable QList<QStringList> m_cache; // cells per line, built when first asked
    int m_colLinha = -1;
    int m_colSituacao = -1;
};

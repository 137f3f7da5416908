#pragma once
// The batch table's orders by each of its columns, made on a worker once the results stop
// changing, so that a click on a header only applies one (collating 100,000 distinct texts
// takes half a second; applying their order, a millisecond).
//
// Every order belongs to one version of the data: a change drops them all, and an order a
// worker brings back for older data is dropped too. The worker gets a copy of the column's
// texts, made here on the UI thread; it never reads the batch or the table.

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class TLote;

class TOrdensLote : public QObject
{
    Q_OBJECT

public:
    // How long the data must stay still before the orders are made: a run's new rows come
    // every 100 ms, and orders made between them would be stale before they were used.
    static constexpr int kEsperaPadrao = 400;

    explicit TOrdensLote(QObject *parent = nullptr);

    // The data shown changed (another batch, new results): the orders made so far are dropped,
    // and new ones are made, column `primeira` first, once the data has been still for
    // `espera` ms (0: the first one starts now). `lote` must stay valid until the next call
    // (nullptr: nothing to make).
    void mudou(const TLote *lote, const QList<bool> &numerica, int primeira);
    // The ascending order (the list's lines) by `coluna` for the current data, when made.
    std::optional<QList<int>> ordem(int coluna) const;
    // An order made on the spot for the current data, kept for the next click.
    void guarda(int coluna, const QList<int> &ordem);
    // Every column's order for the current data is made.
    bool prontas() const;
    // The column a worker is ordering now; -1 when none.
    int emPreparo() const { return m_emPreparo; }
    void setEspera(int ms) { m_espera.setInterval(ms); }

signals:
    // Every column's order for the current data is made.
    void ficaramProntas();

private:
    void preparaProxima();
    int proximaColuna() const;

    const TLote *m_lote = nullptr;
    QList<bool> m_numerica; // per column: its cells are numbers
    int m_primeira = -1;
    quint64 m_versao = 0; // the data's version, one more at each change
    QHash<int, QList<int>> m_prontas; // column -> its ascending order, for m_versao
    int m_emPreparo = -1;
    QTimer m_espera;
};

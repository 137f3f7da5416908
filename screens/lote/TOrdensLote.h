#pragma once
// The batch table's orders by each of its columns, made on a worker once the results stop
// changing, so that a click on a header only applies one (collating 100,000 distinct texts
// takes half a second; applying their order, a millisecond).
//
// Every order belongs to one version of its column's data: a change drops the orders of the
// columns it touches (new answers leave the list's own columns alone), and an order a worker
// brings back for older data is dropped too. The worker gets a copy of the column's texts,
// made here on the UI thread; it never reads the batch or the table.

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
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
    // A column's texts are made this many lines at a time, each piece between the user's
    // events (about 2 ms of the UI thread), however long the list.
    static constexpr int kLinhasPorVez = 20000;

    explicit TOrdensLote(QObject *parent = nullptr);

    // Another batch shown (nullptr: none): every order is dropped. `lote` must stay valid
    // until the next call.
    void mudou(const TLote *lote, int primeira);
    // The batch's answers changed: the orders of the columns that show them are dropped.
    void respostasMudaram(int primeira);
    // The ascending order (the list's lines) by `coluna` for the current data, when made.
    std::optional<QList<int>> ordem(int coluna) const;
    // An order made on the spot for the current data, kept for the next click.
    void guarda(int coluna, const QList<int> &ordem);
    // Every column's order for the current data is made.
    bool prontas() const;
    // The column whose order is being made now (its texts, then a worker); -1 when none.
    int emPreparo() const { return m_emPreparo; }
    // The orders missing are made once the data has been still for `ms` (0: the first one
    // starts at the change).
    void setEspera(int ms) { m_espera.setInterval(ms); }

private:
    struct Coluna
    {
        bool numerica = false;
        bool daLista = false; // answers never change it
        quint64 versao = 0;
    };

    void descarta(Coluna &coluna, int indice);
    void agenda(int primeira);
    void preparaProxima();
    void continuaTextos();
    int proximaColuna() const;

    const TLote *m_lote = nullptr;
    QList<Coluna> m_colunas;
    quint64 m_versoes = 0; // the last version given to a column's data
    int m_primeira = -1;
    QHash<int, QList<int>> m_prontas; // column -> its ascending order, for its version
    int m_emPreparo = -1;
    quint64 m_versaoEmPreparo = 0;
    QStringList m_textos; // the column in preparation, made so far
    QTimer m_espera;
};

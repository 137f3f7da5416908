#pragma once
// The batch window's results: the run's action bar (progress, "Pausar", "Cancelar",
// "Exportar…"), the progress line, the filters, the table, the line counts under it and the
// IBS/CBS tables' version.

#include <QWidget>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TConsultaEmLote;
class TModeloLote;
class TVisaoLote;

class TPainelResultadoLote : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelResultadoLote(QWidget *parent = nullptr);

    TModeloLote *modelo() const { return m_modelo; }
    TVisaoLote *visao() const { return m_visao; }

    // A list checked and not run yet: "Pronto para consultar …", the bar at its start.
    void mostraPronta(const TConsultaEmLote &consulta);
    // Preparing a run (its work file being read).
    void mostraPreparo();
    // The run's progress line and bar: codes answered, time left, or how it ended.
    void mostraProgresso(const TConsultaEmLote &consulta);
    // The lines of the table's list by outcome and by IBS/CBS classification, and the tables'
    // version.
    void mostraResumo();
    void atualizaBotoes(const TConsultaEmLote &consulta);
    // Each column as wide as its title and the first rows' texts.
    void ajustaColunas();

signals:
    void pausarPedido();
    void cancelarPedido();
    void exportarPedido();

private:
    QWidget *buildBarraAcoes();
    QLayout *buildFiltros();
    void buildTabela();

    QProgressBar *Pgb_lote_progresso = nullptr;
    QPushButton *Sbt_lote_pausar = nullptr;
    QPushButton *Sbt_lote_cancelar = nullptr;
    QPushButton *Sbt_lote_exportar = nullptr;
    QLabel *Lbl_lote_progresso = nullptr;
    QButtonGroup *m_filtros = nullptr;
    QTableView *Tbl_lote_resultado = nullptr;
    QLabel *Lbl_lote_resumo = nullptr;
    QLabel *Lbl_lote_tabelas = nullptr;
    TModeloLote *m_modelo = nullptr;
    TVisaoLote *m_visao = nullptr;
};

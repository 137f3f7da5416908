#pragma once
// The batch window's left column: where the list comes from (a file or a pasted column), the
// invoice type, the lookups at a time, the check of the list and "Consultar".

#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TConsultaEmLote;

class TPainelListaLote : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelListaLote(QWidget *parent = nullptr);

    QString textoColado() const;
    // The file is the list now: the paste box empties without saying the list changed.
    void esvaziaColagem();
    int simultaneas() const;
    // The keyboard on "Nota Ent/Sai" (back from the invoice-type chain's menus).
    void focaNota();

    // The file line, the invoice type and the check of the list as `consulta` has them;
    // `arquivo` is the file opened (empty for a pasted list).
    void mostra(const TConsultaEmLote &consulta, const QString &arquivo);
    void atualizaBotoes(const TConsultaEmLote &consulta);

signals:
    void abrirPedido();
    void colagemMudou();
    void notaPedida();
    void consultarPedido();

private:
    void buildConteudo(QWidget *conteudo);
    void mostraArquivo(const TConsultaEmLote &consulta, const QString &arquivo);
    void mostraProblemas(const TConsultaEmLote &consulta);

    QPushButton *Sbt_lote_abrir = nullptr;
    QLabel *Lbl_lote_arquivo = nullptr;
    QPlainTextEdit *Mmo_lote_colar = nullptr;
    QLabel *Lbl_lote_nota = nullptr;
    QPushButton *Sbt_lote_nota = nullptr;
    QSpinBox *Spn_lote_simultaneas = nullptr;
    QLabel *Lbl_lote_verificacao = nullptr;
    QListWidget *Lst_lote_invalidos = nullptr;
    QPushButton *Sbt_lote_consultar = nullptr;
};

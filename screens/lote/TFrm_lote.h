#pragma once
// The batch lookup window: a whole product list (a file or a pasted column) checked, looked
// up with the product page's own operation a few codes at a time, and shown in a sortable,
// filterable table that can be exported. One window at a time, opened from the "Mais" page.

#include "TExecucaoLote.h"
#include "TLeitorLista.h"
#include "TLote.h"
#include "Tasks.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class TEscolhaNota;
class TFancyDialog;
class TModeloLote;
class TVisaoLote;

class TFrm_lote : public QWidget
{
    Q_OBJECT

public:
    // Shows the open window, or opens one as a window of its own over `parent`.
    static TFrm_lote *abre(QWidget *parent);

    explicit TFrm_lote(QWidget *parent = nullptr);
    ~TFrm_lote() override;

    // How the next run goes (tests shorten the pauses and choose the work-file folder).
    void setOpcoes(const TExecucaoLote::Opcoes &opcoes) { m_opcoes = opcoes; }
    TExecucaoLote::Opcoes opcoes() const { return m_opcoes; }

    // ---- What the buttons do (the file dialogs aside) ----
    void abreArquivo(const QString &caminho);
    void Sbt_lote_consultarClick();
    void Sbt_lote_pausarClick();
    void Sbt_lote_cancelarClick();
    // Writes the results off the UI thread (a long list's sheet takes seconds); false when
    // there is nothing to write or an export is on its way. The end shows "Sucesso" or the
    // error.
    bool exportaPara(const QString &caminho);
    bool exportando() const { return m_exportando; }

    // ---- State, for the window's helpers and tests ----
    QString nota() const { return m_nota; }
    // The list as last checked (nothing while a check is due or runs, or when there is no list).
    const TLote *loteVerificado() const { return m_verificado && !m_verificando ? &m_lote : nullptr; }
    bool verificando() const { return m_verificando; }
    // The work file of the checked list is being read (to offer to continue, or to start).
    bool lendoDiario() const { return m_lendoDiario > 0; }
    TExecucaoLote *execucao() const { return m_execucao; }
    TModeloLote *modelo() const { return m_modelo; }
    TVisaoLote *visao() const { return m_visao; }
    TFancyDialog *fancyDialog() const { return fancy; }
    TEscolhaNota *escolhaNota() const { return m_escolha.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Verificacao
    {
        TListaLida lida;
        TLote lote;
    };
    // The checked list with what an earlier run left in its work file.
    struct Retomada
    {
        TLote lote;
        int respondidas = 0;
        QString caminho;
    };

    QWidget *buildLista();
    QWidget *buildResultado();
    QPushButton *botao(const QString &nome, const QString &texto, bool principal, QWidget *parent);

    void Sbt_lote_abrirClick();
    void Sbt_lote_exportarClick();
    void colagemMudou();
    void notaEscolhida();
    void verifica(bool releLista);
    void verificada(int sequencia, const zn4::TaskResult<Verificacao> &r);
    void trocaLote(TLote lote);
    void mostraVerificacao();
    void leDiario(bool paraIniciar);
    void ofereceContinuar(int respondidas, const QString &caminho);
    void inicia();
    void iniciaCom(TLote lote);
    void resultado(int consulta);
    void mostraAndamento();
    void progresso(const TProgressoLote &p);
    void estadoMudou(TExecucaoLote::Estado e);
    void terminou();
    void atualizaBotoes();
    void atualizaResumo();
    void ajustaColunas();
    void mostraErro(const QString &titulo, const QString &mensagem);
    bool executando() const;

    TExecucaoLote::Opcoes m_opcoes;
    QString m_nota;
    QString m_caminho; // the file opened; empty when the list was pasted
    bool m_doArquivo = false;
    TListaLida m_lida; // the list as read, kept for a new invoice type
    TLote m_lote; // the list checked with the current invoice type
    bool m_verificado = false;
    bool m_verificando = false;
    int m_sequencia = 0; // the newest check; older ones are dropped when they end
    int m_lendoDiario = 0; // reads of the work file on their way
    bool m_exportando = false;
    TExecucaoLote *m_execucao = nullptr;

    QWidget *Pnl_lote_lista = nullptr;
    QPushButton *Sbt_lote_abrir = nullptr;
    QLabel *Lbl_lote_arquivo = nullptr;
    QPlainTextEdit *Mmo_lote_colar = nullptr;
    QLabel *Lbl_lote_nota = nullptr;
    QPushButton *Sbt_lote_nota = nullptr;
    QSpinBox *Spn_lote_simultaneas = nullptr;
    QLabel *Lbl_lote_verificacao = nullptr;
    QListWidget *Lst_lote_invalidos = nullptr;
    QPushButton *Sbt_lote_consultar = nullptr;
    QProgressBar *Pgb_lote_progresso = nullptr;
    QLabel *Lbl_lote_progresso = nullptr;
    QPushButton *Sbt_lote_pausar = nullptr;
    QPushButton *Sbt_lote_cancelar = nullptr;
    QButtonGroup *m_filtros = nullptr;
    QPushButton *Sbt_lote_exportar = nullptr;
    QTableView *Tbl_lote_resultado = nullptr;
    QLabel *Lbl_lote_resumo = nullptr;
    QTimer *m_espera = nullptr; // quiet time after typing in the paste box
    QTimer *m_resumo = nullptr; // the summary counts every line: at most a few times a second
    // A run's answers come faster than anyone reads: their rows and the progress are shown
    // in batches, a few times a second.
    QTimer *m_andamento = nullptr;
    QList<int> m_linhasMudadas;

    // The invoice-type chain keeps its code on a hidden label and asks for a query when a
    // choice is complete; the window reads the code then.
    QLabel *m_codigoNota = nullptr;
    QLabel *m_tituloNota = nullptr;
    QLabel *m_alvoNota = nullptr;

    TModeloLote *m_modelo = nullptr;
    TVisaoLote *m_visao = nullptr;
    TFancyDialog *fancy = nullptr;
    std::unique_ptr<TEscolhaNota> m_escolha;
};

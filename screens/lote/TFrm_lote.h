#pragma once
// The batch lookup window: a whole product list (a file or a pasted column) checked, looked
// up with the product page's own operation a few codes at a time, and shown in a sortable,
// filterable table that can be exported. One window at a time, opened from the "Mais" page.
// The work itself is TConsultaEmLote's; the window shows it and asks what it needs.

#include "TConsultaEmLote.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QTimer;
class TEscolhaNota;
class TFancyDialog;
class TModeloLote;
class TPainelListaLote;
class TPainelResultadoLote;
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
    void setOpcoes(const TExecucaoLote::Opcoes &opcoes) { m_consulta->setOpcoes(opcoes); }
    TExecucaoLote::Opcoes opcoes() const { return m_consulta->opcoes(); }

    // ---- What the buttons do (the file dialogs aside) ----
    void abreArquivo(const QString &caminho);
    void Sbt_lote_consultarClick();
    void Sbt_lote_pausarClick();
    void Sbt_lote_cancelarClick();
    // Writes the results off the UI thread; false when there is nothing to write or an export
    // is on its way. The end shows "Sucesso" or the error.
    bool exportaPara(const QString &caminho) { return m_consulta->exporta(caminho); }
    bool exportando() const { return m_consulta->exportando(); }

    // ---- State, for tests ----
    QString nota() const { return m_consulta->nota(); }
    const TLote *loteVerificado() const { return m_consulta->loteVerificado(); }
    bool verificando() const { return m_consulta->verificando(); }
    bool lendoDiario() const { return m_consulta->lendoDiario(); }
    TExecucaoLote *execucao() const { return m_consulta->execucao(); }
    TModeloLote *modelo() const;
    TVisaoLote *visao() const;
    TFancyDialog *fancyDialog() const { return fancy; }
    TEscolhaNota *escolhaNota() const { return m_escolha.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildEscolhaNota();
    void devolveFocoDaNota(QWidget *agora);
    void ligaConsulta();
    void Sbt_lote_abrirClick();
    void Sbt_lote_exportarClick();
    void colagemMudou();
    void notaEscolhida();
    void verificada(const QString &erro);
    void ofereceContinuar(const TRetomadaLote &retomada);
    void situacaoMudou();
    void mostraAndamento();
    void terminou();
    void exportada(const QString &caminho, const QString &erro);

    TConsultaEmLote *m_consulta = nullptr;
    QString m_arquivo; // the file opened; empty when the list was pasted
    TPainelListaLote *m_lista = nullptr;
    TPainelResultadoLote *m_resultado = nullptr;
    QTimer *m_espera = nullptr; // quiet time after typing in the paste box
    QTimer *m_resumo = nullptr; // the line counts go through every line: a few times a second
    // A run's answers come faster than anyone reads: their rows and the progress are shown
    // in batches, a few times a second.
    QTimer *m_andamento = nullptr;
    QList<int> m_linhasMudadas;

    // The invoice-type chain keeps its code on a hidden label and asks for a query when a
    // choice is complete; the window reads the code then.
    QLabel *m_codigoNota = nullptr;
    QLabel *m_tituloNota = nullptr;
    QLabel *m_alvoNota = nullptr;

    TFancyDialog *fancy = nullptr;
    std::unique_ptr<TEscolhaNota> m_escolha;
};

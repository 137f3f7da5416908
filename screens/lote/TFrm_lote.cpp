#include "TFrm_lote.h"

#include "TFDM.h"
#include "TModeloLote.h"
#include "TPainelListaLote.h"
#include "TPainelResultadoLote.h"
#include "TVisaoLote.h"
#include "common/TEscolhaNota.h"
#include "common/TToolbar.h"

#include <QWidget> // before the widget headers that keep QPointer<QWidget> members

#include "TActionSheet.h"
#include "TCustomCombobox.h"
#include "TFancyDialog.h"
#include "Theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPointer<TFrm_lote> g_janela;

QTimer *temporizador(int ms, QObject *parent)
{
    auto *t = new QTimer(parent);
    t->setSingleShot(true);
    t->setInterval(ms);
    return t;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TFrm_lote *TFrm_lote::abre(QWidget *parent)
{
    if (!g_janela) {
        g_janela = new TFrm_lote(parent);
        g_janela->show();
    } else {
        g_janela->showNormal();
    }
    g_janela->raise();
    g_janela->activateWindow();
    return g_janela;
}

TFrm_lote::TFrm_lote(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frm_lote"));
    setWindowTitle(QStringLiteral("ZN4 Consulta em Lote"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Theme::White));
    setPalette(pal);

    m_consulta = new TConsultaEmLote(FDM, this);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *toolbar = new TToolbar(QStringLiteral("Consulta em Lote"), this);
    toolbar->setObjectName(QStringLiteral("Tlb_lote"));
    col->addWidget(toolbar);
    auto *corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    m_lista = new TPainelListaLote(this);
    m_resultado = new TPainelResultadoLote(this);
    corpo->addWidget(m_lista);
    corpo->addWidget(m_resultado, 1);
    col->addLayout(corpo, 1);
    // Never smaller than every control needs: no text is cut at any size the window allows.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(Theme::BatchMinWidth, Theme::BatchMinHeight)));
    resize(QSize(Theme::BatchWindowWidth, Theme::BatchWindowHeight).expandedTo(minimumSize()));

    m_espera = temporizador(Theme::DurBatchRecheck, this);
    connect(m_espera, &QTimer::timeout, this, [this] { m_consulta->verificaTexto(m_lista->textoColado()); });
    m_resumo = temporizador(Theme::DurBatchSummary, this);
    connect(m_resumo, &QTimer::timeout, m_resultado, &TPainelResultadoLote::mostraResumo);
    m_andamento = temporizador(Theme::DurBatchRows, this);
    connect(m_andamento, &QTimer::timeout, this, &TFrm_lote::mostraAndamento);

    // The dialog and the menus come last so that they lie above every control.
    fancy = new TFancyDialog(this);
    buildEscolhaNota();
    ligaConsulta();

    m_lista->mostra(*m_consulta, m_arquivo);
    m_resultado->mostraPronta(*m_consulta);
    situacaoMudou();
}

TFrm_lote::~TFrm_lote()
{
    // The menus and the dialog reach into controls of this window: they go first. The run
    // goes before the table that shows its list; its late answers die with it.
    m_escolha.reset();
    delete fancy;
    fancy = nullptr;
    modelo()->setLote(nullptr);
    delete m_consulta;
    m_consulta = nullptr;
}

TModeloLote *TFrm_lote::modelo() const
{
    return m_resultado->modelo();
}

TVisaoLote *TFrm_lote::visao() const
{
    return m_resultado->visao();
}

void TFrm_lote::buildEscolhaNota()
{
    m_codigoNota = new QLabel(m_lista);
    m_codigoNota->hide();
    m_codigoNota->setProperty("hint", m_consulta->nota());
    m_tituloNota = new QLabel(m_lista);
    m_tituloNota->hide();
    // The chain asks the host to query "the barcode on display" once a choice is complete:
    // here that is the signal to read the new code, so the target is never empty.
    m_alvoNota = new QLabel(QStringLiteral("lote"), m_lista);
    m_alvoNota->hide();
    m_escolha = std::make_unique<TEscolhaNota>(
        m_lista, m_codigoNota, m_tituloNota, m_alvoNota, [this](const QString &) { notaEscolhida(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *agora) {
        // Checked once the chain's own focus moves are done.
        QMetaObject::invokeMethod(
            this, [this, agora = QPointer<QWidget>(agora)] { devolveFocoDaNota(agora); },
            Qt::QueuedConnection);
    });
}

void TFrm_lote::devolveFocoDaNota(QWidget *agora)
{
    // A menu of the invoice-type chain gives the keyboard back, when it closes, to where it
    // took it from: for a later menu of the chain, an item of the earlier one, which is moved
    // off the window but not hidden. Once no menu of the chain is up, the keyboard belongs on
    // "Nota Ent/Sai", not there.
    if (!agora || agora != QApplication::focusWidget() || agora->objectName() != QLatin1String("lblItem")
        || !m_lista->isAncestorOf(agora))
        return;
    if (m_escolha->menu_nota()->isMenuShown() || m_escolha->menu_regime()->isMenuShown()
        || m_escolha->menu_tp_cliente()->isMenuShown() || m_escolha->c_ent()->Visible()
        || m_escolha->c_sai()->Visible())
        return;
    m_lista->focaNota();
}

void TFrm_lote::ligaConsulta()
{
    connect(m_lista, &TPainelListaLote::abrirPedido, this, &TFrm_lote::Sbt_lote_abrirClick);
    connect(m_lista, &TPainelListaLote::colagemMudou, this, &TFrm_lote::colagemMudou);
    connect(m_lista, &TPainelListaLote::notaPedida, this, [this] { m_escolha->Img_tipo_notaClick(); });
    connect(m_lista, &TPainelListaLote::consultarPedido, this, &TFrm_lote::Sbt_lote_consultarClick);
    connect(m_resultado, &TPainelResultadoLote::pausarPedido, this, &TFrm_lote::Sbt_lote_pausarClick);
    connect(m_resultado, &TPainelResultadoLote::cancelarPedido, this, &TFrm_lote::Sbt_lote_cancelarClick);
    connect(m_resultado, &TPainelResultadoLote::exportarPedido, this, &TFrm_lote::Sbt_lote_exportarClick);

    connect(m_consulta, &TConsultaEmLote::loteVaiMudar, this, [this] {
        // The table must not read a list while it changes under it.
        m_andamento->stop();
        m_linhasMudadas.clear();
        modelo()->setLote(nullptr);
    });
    connect(m_consulta, &TConsultaEmLote::situacaoMudou, this, &TFrm_lote::situacaoMudou);
    connect(m_consulta, &TConsultaEmLote::verificada, this, &TFrm_lote::verificada);
    connect(m_consulta, &TConsultaEmLote::retomadaEncontrada, this, &TFrm_lote::ofereceContinuar);
    connect(m_consulta, &TConsultaEmLote::resultado, this, [this](int consulta) {
        m_linhasMudadas += m_consulta->execucao()->lote().linhasDe(consulta);
        if (!m_andamento->isActive())
            m_andamento->start();
    });
    connect(m_consulta, &TConsultaEmLote::progressoMudou, this, [this] {
        if (!m_andamento->isActive())
            m_andamento->start();
    });
    connect(m_consulta, &TConsultaEmLote::terminou, this, &TFrm_lote::terminou);
    connect(m_consulta, &TConsultaEmLote::exportada, this, &TFrm_lote::exportada);
}

// ---------------------------------------------------------------------------------------
// The list: open, paste, invoice type

void TFrm_lote::Sbt_lote_abrirClick()
{
    // Not modal on a nested loop: the window may be closed while the dialog is up.
    auto *dlg = new QFileDialog(this, QStringLiteral("Abrir lista de produtos"),
        m_arquivo.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : QFileInfo(m_arquivo).absolutePath(),
        QStringLiteral("Listas de produtos (*.csv *.tsv *.txt);;Todos os arquivos (*)"));
    dlg->setObjectName(QStringLiteral("Dlg_lote_abrir"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setFileMode(QFileDialog::ExistingFile);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dlg, &QFileDialog::fileSelected, this, &TFrm_lote::abreArquivo);
    dlg->open();
}

void TFrm_lote::abreArquivo(const QString &caminho)
{
    if (m_consulta->executando() || caminho.isEmpty())
        return;
    m_arquivo = caminho;
    m_lista->esvaziaColagem(); // the file is the list now
    m_espera->stop();
    m_consulta->verificaArquivo(caminho);
}

void TFrm_lote::colagemMudou()
{
    // The list on display is no longer what the box holds: nothing runs until it is checked.
    m_arquivo.clear();
    m_consulta->listaMudando();
    m_resultado->mostraPronta(*m_consulta);
    m_espera->start();
}

void TFrm_lote::notaEscolhida()
{
    // A chain left half-way (a menu closed before the end) leaves a provisional code: the
    // batch keeps the last complete one.
    if (!m_consulta->setNota(m_escolha->codigo()))
        m_escolha->setCodigo(m_consulta->nota());
    m_lista->mostra(*m_consulta, m_arquivo);
}

void TFrm_lote::verificada(const QString &erro)
{
    m_lista->mostra(*m_consulta, m_arquivo);
    m_resultado->mostraPronta(*m_consulta);
    m_resultado->mostraResumo();
    if (!erro.isEmpty())
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro Lista de Produtos"), erro, QStringLiteral("OK"));
}

void TFrm_lote::ofereceContinuar(const TRetomadaLote &retomada)
{
    const int sequencia = m_consulta->sequencia();
    QString texto
        = QStringLiteral("Esta lista já foi consultada antes: %1 de %2 códigos têm resposta guardada.")
              .arg(retomada.respondidas)
              .arg(m_consulta->loteVerificado()->consultas().size());
    // Old answers are never reused without saying so.
    const QString idade = TConsultaEmLote::avisoIdade(retomada.maisAntiga, QDateTime::currentDateTimeUtc());
    if (!idade.isEmpty())
        texto += QStringLiteral(" Atenção: %1.").arg(idade);
    texto += QStringLiteral(" Deseja continuar de onde parou?");
    fancy->Show(
        TIconDialog::Question, QStringLiteral("Confirmação"), texto, QStringLiteral("Sim"),
        [this, sequencia](QObject *) {
            if (sequencia == m_consulta->sequencia() && !m_consulta->execucao())
                Sbt_lote_consultarClick();
        },
        QStringLiteral("Não"),
        [this, sequencia](QObject *) {
            // Start over: the next run asks every code again.
            if (sequencia == m_consulta->sequencia())
                m_consulta->descartaDiario();
        });
}

// ---------------------------------------------------------------------------------------
// The run

void TFrm_lote::Sbt_lote_consultarClick()
{
    const TLote *lote = m_consulta->loteVerificado();
    if (lote && lote->consultas().isEmpty()) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro Consulta em Lote"),
            QStringLiteral("A lista não tem nenhum código de barras válido para consultar."),
            QStringLiteral("OK"));
        return;
    }
    if (!m_consulta->podeIniciar())
        return;
    m_consulta->inicia();
    m_resultado->mostraPreparo();
}

void TFrm_lote::Sbt_lote_pausarClick()
{
    const TExecucaoLote *execucao = m_consulta->execucao();
    if (execucao && execucao->estado() == TExecucaoLote::Executando)
        m_consulta->pausa();
    else if (execucao && execucao->estado() == TExecucaoLote::Pausado)
        m_consulta->retoma();
}

void TFrm_lote::Sbt_lote_cancelarClick()
{
    m_consulta->cancela();
}

void TFrm_lote::situacaoMudou()
{
    const TLote *lote = m_consulta->loteAtual();
    if (modelo()->lote() != lote) {
        modelo()->setLote(lote);
        m_resultado->mostraResumo();
    }
    if (m_consulta->verificando())
        m_lista->mostra(*m_consulta, m_arquivo);
    // A paused or cancelled run says so at once.
    if (m_consulta->execucao())
        mostraAndamento();
    m_lista->atualizaBotoes(*m_consulta);
    m_resultado->atualizaBotoes(*m_consulta);
}

void TFrm_lote::mostraAndamento()
{
    m_andamento->stop();
    if (!m_consulta->execucao())
        return;
    if (!m_linhasMudadas.isEmpty()) {
        modelo()->linhasMudaram(m_linhasMudadas);
        m_linhasMudadas.clear();
    }
    m_resultado->mostraProgresso(*m_consulta);
    if (!m_resumo->isActive())
        m_resumo->start();
}

void TFrm_lote::terminou()
{
    mostraAndamento();
    m_resultado->mostraResumo();
    m_resultado->ajustaColunas();
    const TExecucaoLote *execucao = m_consulta->execucao();
    if (execucao && !execucao->erroDiario().isEmpty())
        fancy->Show(
            TIconDialog::Warning, QStringLiteral("Aviso"), execucao->erroDiario(), QStringLiteral("OK"));
}

// ---------------------------------------------------------------------------------------
// Export

void TFrm_lote::Sbt_lote_exportarClick()
{
    if (!m_consulta->execucao())
        return;
    const QString pasta = m_arquivo.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : QFileInfo(m_arquivo).absolutePath();
    // The spreadsheet is the default: it keeps the codes' leading zeros, which a spreadsheet
    // opening the CSV drops; the CSV is plain text for other programs.
    const QString nome = m_arquivo.isEmpty()
        ? QStringLiteral("consulta-em-lote.xlsx")
        : QFileInfo(m_arquivo).completeBaseName() + QStringLiteral("-tributacao.xlsx");
    const QString filtroCsv = QStringLiteral("CSV, texto para outros programas (*.csv)");
    const QString filtroXlsx = QStringLiteral("Planilha (Excel, LibreOffice) com cores (*.xlsx)");
    auto *dlg = new QFileDialog(this, QStringLiteral("Exportar resultado"), QDir(pasta).filePath(nome),
        filtroXlsx + QStringLiteral(";;") + filtroCsv);
    dlg->setObjectName(QStringLiteral("Dlg_lote_exportar"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setDefaultSuffix(QStringLiteral("xlsx"));
    // A name typed without its extension gets the chosen format's.
    connect(dlg, &QFileDialog::filterSelected, dlg, [dlg, filtroXlsx](const QString &filtro) {
        dlg->setDefaultSuffix(filtro == filtroXlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    });
    connect(dlg, &QFileDialog::fileSelected, this, [this](const QString &caminho) { exportaPara(caminho); });
    dlg->open();
}

void TFrm_lote::exportada(const QString &caminho, const QString &erro)
{
    if (!erro.isEmpty()) {
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro Exportar"), erro, QStringLiteral("OK"));
        return;
    }
    fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"),
        QStringLiteral("Resultado gravado em %1.").arg(QDir::toNativeSeparators(caminho)),
        QStringLiteral("OK"));
}

// ---------------------------------------------------------------------------------------

void TFrm_lote::closeEvent(QCloseEvent *event)
{
    // What arrived is in the work file; reopening the list offers to continue.
    m_consulta->cancela();
    QWidget::closeEvent(event);
}

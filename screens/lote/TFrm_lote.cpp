/*
 * A single window for batch lookups. The user opens a file or pastes a column of barcodes and
 * picks an invoice type. verifica reads and checks the list on a worker task, verificada takes the
 * answer, and leDiario reads the list's work file to offer a resume. Consultar then hands the
 * batch to a TExecucaoLote, whose signals feed the table through throttling timers, and export
 * writes the run's copy of the results off the UI thread. m_sequencia numbers every check so stale
 * task answers are dropped. The model shows m_lote until a run starts, then the run's own batch.
 */
#include "TFrm_lote.h"

#include <algorithm>

#include "TDiarioLote.h"
#include "TExportaLote.h"
#include "TFDM.h"
#include "TModeloLote.h"
#include "TVisaoLote.h"
#include "common/TEscolhaNota.h"
#include "common/TTipoNota.h"
#include "common/TToolbar.h"

#include <QWidget> // before the widget headers that keep QPointer<QWidget> members

#include "TFancyDialog.h"
#include "Theme.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The one open batch window. The QPointer turns null once that window, deleted on close, is gone,
// so abre builds a new one.
QPointer<TFrm_lote> g_janela;

// Complete invoice codes only: S with six digits, or E with four. The expression is built once and
// shared by every call.
const QRegularExpression &formaNota()
{
    static const QRegularExpression r(QStringLiteral("^(S[0-9]{6}|E[0-9]{4})$"));
    return r;
}

// Linear search by code. An unknown code comes back as its own text, so the label is never blank.
QString rotuloFinalidade(const QList<zn4::nota::TFinalidade> &lista, const QString &codigo)
{
    for (const auto &f : lista) {
        if (f.codigo == codigo)
            return f.rotulo;
    }
    return codigo;
}

// "Saída: Venda Prod. Própria/Terceiro, Simples Nacional, Consumidor Final" for the code sent.
QString descricaoNota(const QString &codigo)
{
    using namespace zn4::nota;
    // An entry code is described by the two characters after the E alone.
    if (codigo.startsWith(QLatin1Char('E')))
        return QStringLiteral("Entrada: ") + rotuloFinalidade(finalidadesEntrada(), codigo.mid(1, 2));
    // A sale code is read by position: 1 is the regime, 2 the client, 3 to 6 the purpose. For
    // S210000 the purpose looked up is 0000, regime 2 gives Simples Nacional, and client 1 gives
    // Revendedor when asked.
    const QString finalidade = codigo.mid(3, 4);
    QString t = QStringLiteral("Saída: ") + rotuloFinalidade(finalidadesSaida(), finalidade);
    // Nada adds nothing. Any other answer adds the regime, and RegimeECliente also adds the kind
    // of client.
    const TPergunta pergunta = perguntaSaida(finalidade);
    if (pergunta != TPergunta::Nada) {
        t += codigo.mid(1, 1) == QLatin1String("2") ? QStringLiteral(", Simples Nacional")
                                                    : QStringLiteral(", Lucro Real / Presumido");
        if (pergunta == TPergunta::RegimeECliente)
            t += codigo.mid(2, 1) == QLatin1String("2") ? QStringLiteral(", Consumidor Final")
                                                        : QStringLiteral(", Revendedor");
    }
    return t;
}

// Rounds up to whole seconds, so 1 ms shows 00:01 and never 00:00. Under an hour it is two-digit
// minutes and seconds: 125000 ms gives 02:05. From 3600 s it is hours and two-digit minutes with
// the seconds dropped: 3725000 ms gives 1 h 02 min.
QString duracao(qint64 ms)
{
    const qint64 s = (ms + 999) / 1000;
    if (s >= 3600)
        return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The label for the delimiter the reader found. A null character reads as one column, a tab is
// named, and any other character is quoted.
QString nomeDelimitador(QChar d)
{
    if (d.isNull())
        return QStringLiteral("uma coluna");
    if (d == QLatin1Char('\t'))
        return QStringLiteral("tabulação");
    return QStringLiteral("“%1”").arg(d);
}

// The number in the user's locale, then the singular word for exactly 1 and the plural otherwise,
// so 0 also takes the plural. The words are UTF-8 literals.
QString plural(int n, const char *um, const char *varios)
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(n), QString::fromUtf8(n == 1 ? um : varios));
}

// Word-wrapped label with the Theme font of size px and colour cor. Both panels use it for their
// texts.
QLabel *rotulo(const QString &texto, QWidget *parent, int px, QRgb cor, bool negrito = false)
{
    auto *l = new QLabel(texto, parent);
    l->setFont(Theme::font(px, negrito));
    l->setStyleSheet(Theme::textStyle(cor, px, negrito, true));
    l->setWordWrap(true);
    return l;
}

// Main and secondary buttons swap the two brand colours. Both get the same disabled background
// appended.
QString estiloBotao(bool principal)
{
    const QString disabled = Theme::rule(QStringLiteral("QPushButton:disabled"),
        QStringLiteral("background: %1;").arg(Theme::css(Theme::BatchDisabled)));
    if (principal)
        return Theme::buttonStyle(Theme::BrandDark, Theme::Brand, Theme::FontBatch) + disabled;
    return Theme::buttonStyle(Theme::Brand, Theme::BrandDark, Theme::FontBatch) + disabled;
}

// The filter buttons: a row of toggles, the chosen one dark.
QString estiloFiltro()
{
    using namespace Theme;
    return rule(QStringLiteral("QPushButton"),
               QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                              " padding: 4px 12px; font-size: %4px;")
                   .arg(css(Band), css(BrandDark), css(BatchGrid))
                   .arg(FontBatch))
        + rule(QStringLiteral("QPushButton:checked"),
            QStringLiteral("background: %1; color: %2; border-color: %1;").arg(css(BrandDark), css(White)));
}

// Table and header styles share the batch grid colour, so cell lines and header borders match.
QString estiloTabela()
{
    using namespace Theme;
    return rule(QStringLiteral("QTableView"),
               QStringLiteral("background: %1; gridline-color: %2; border: 1px solid %2; font-size: %3px;"
                              " selection-background-color: %4; selection-color: %5;")
                   .arg(css(White), css(BatchGrid))
                   .arg(FontBatch)
                   .arg(css(BrandLight), css(BrandDark)))
        + rule(QStringLiteral("QHeaderView::section"),
            QStringLiteral(
                "background: %1; color: %2; border: none; border-right: 1px solid %3;"
                " border-bottom: 1px solid %3; padding: 4px 6px; font-weight: bold; font-size: %4px;")
                .arg(css(Band), css(BrandDark), css(BatchGrid))
                .arg(FontBatch));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TFrm_lote *TFrm_lote::abre(QWidget *parent)
{
    // A second call reuses the existing window and restores it if minimised, instead of building
    // another.
    if (!g_janela) {
        g_janela = new TFrm_lote(parent);
        g_janela->show();
    } else {
        g_janela->showNormal();
    }
    // Both paths raise and activate, so a reused window behind others also comes to the front.
    g_janela->raise();
    g_janela->activateWindow();
    return g_janela;
}

TFrm_lote::TFrm_lote(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frm_lote"));
    setWindowTitle(QStringLiteral("ZN4 Consulta em Lote"));
    // Closing destroys the window, which clears g_janela and runs the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Theme::BatchWindowWidth, Theme::BatchWindowHeight);
    setMinimumSize(Theme::BatchMinWidth, Theme::BatchMinHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Theme::White));
    setPalette(pal);

    // Defaults before any widget exists: the standard work-file folder and the standard invoice
    // code.
    m_opcoes.pastaDiario = TDiarioLote::pastaPadrao();
    m_nota = zn4::nota::codigoPadrao();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *toolbar = new TToolbar(QStringLiteral("Consulta em Lote"), this);
    toolbar->setObjectName(QStringLiteral("Tlb_lote"));
    col->addWidget(toolbar);
    auto *corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    // buildLista must come first: it sets Pnl_lote_lista, which later parents the hidden invoice
    // labels below.
    corpo->addWidget(buildLista());
    corpo->addWidget(buildResultado(), 1);
    col->addLayout(corpo, 1);

    // Three single-shot timers coalesce work. m_espera rechecks pasted text a moment after the
    // last edit. m_resumo and m_andamento throttle the summary line and the table and progress
    // refresh while answers pour in.
    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    m_espera->setInterval(Theme::DurBatchRecheck);
    connect(m_espera, &QTimer::timeout, this, [this] { verifica(true); });
    m_resumo = new QTimer(this);
    m_resumo->setSingleShot(true);
    m_resumo->setInterval(Theme::DurBatchSummary);
    connect(m_resumo, &QTimer::timeout, this, &TFrm_lote::atualizaResumo);
    m_andamento = new QTimer(this);
    m_andamento->setSingleShot(true);
    m_andamento->setInterval(Theme::DurBatchRows);
    connect(m_andamento, &QTimer::timeout, this, &TFrm_lote::mostraAndamento);

    // The dialog and the menus come last so that they lie above every control.
    fancy = new TFancyDialog(this);
    // Hidden labels that the invoice chooser reads and writes. The code label starts from the
    // current code in its hint property.
    m_codigoNota = new QLabel(Pnl_lote_lista);
    m_codigoNota->hide();
    m_codigoNota->setProperty("hint", m_nota);
    m_tituloNota = new QLabel(Pnl_lote_lista);
    m_tituloNota->hide();
    // The chain asks the host to query "the barcode on display" once a choice is complete:
    // here that is the signal to read the new code, so the target is never empty.
    m_alvoNota = new QLabel(QStringLiteral("lote"), Pnl_lote_lista);
    m_alvoNota->hide();
    // Each finished pick calls notaEscolhida. The text passed is ignored, and the code is read
    // back from m_escolha.
    m_escolha = std::make_unique<TEscolhaNota>(
        Pnl_lote_lista, m_codigoNota, m_tituloNota, m_alvoNota, [this](const QString &) { notaEscolhida(); });

    // Fills the labels and button states before any list exists.
    mostraVerificacao();
    atualizaBotoes();
}

TFrm_lote::~TFrm_lote()
{
    // The menus and the dialog reach into controls of this window: they go first. The run
    // goes before the table that shows its batch; its late answers die with it.
    m_escolha.reset();
    delete fancy;
    fancy = nullptr;
    // The model may point into the run's batch, so it is detached before the run is deleted.
    m_modelo->setLote(nullptr);
    delete m_execucao;
    m_execucao = nullptr;
}

// Object name for lookup, the text doubling as the accessible name (callers may override it), a
// pointing-hand cursor and a minimum height.
QPushButton *TFrm_lote::botao(const QString &nome, const QString &texto, bool principal, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setAccessibleName(texto);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::BatchButtonHeight);
    b->setStyleSheet(estiloBotao(principal));
    return b;
}

// The side panel in three numbered steps, with Consultar at its foot: the list, the invoice type
// with the number of simultaneous queries, and the check result.
QWidget *TFrm_lote::buildLista()
{
    Pnl_lote_lista = new QWidget(this);
    Pnl_lote_lista->setObjectName(QStringLiteral("Pnl_lote_lista"));
    Pnl_lote_lista->setFixedWidth(Theme::BatchSideWidth);
    Pnl_lote_lista->setAutoFillBackground(true);
    QPalette pal = Pnl_lote_lista->palette();
    pal.setColor(QPalette::Window, QColor(Theme::Band));
    Pnl_lote_lista->setPalette(pal);

    auto *col = new QVBoxLayout(Pnl_lote_lista);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(8);

    col->addWidget(rotulo(QStringLiteral("1. Lista de produtos"), Pnl_lote_lista, Theme::FontBatchTitle,
        Theme::BrandDark, true));
    Sbt_lote_abrir = botao(QStringLiteral("Sbt_lote_abrir"), QStringLiteral("Abrir arquivo (CSV, TSV, TXT)…"),
        false, Pnl_lote_lista);
    connect(Sbt_lote_abrir, &QPushButton::clicked, this, &TFrm_lote::Sbt_lote_abrirClick);
    col->addWidget(Sbt_lote_abrir);
    // Hidden until a file is the list; mostraVerificacao shows it.
    Lbl_lote_arquivo = rotulo(QString(), Pnl_lote_lista, 12, Theme::Value);
    Lbl_lote_arquivo->setObjectName(QStringLiteral("Lbl_lote_arquivo"));
    Lbl_lote_arquivo->hide();
    col->addWidget(Lbl_lote_arquivo);
    col->addWidget(rotulo(QStringLiteral("ou cole uma coluna copiada de uma planilha:"), Pnl_lote_lista,
        Theme::FontBatch, Theme::Value));
    Mmo_lote_colar = new QPlainTextEdit(Pnl_lote_lista);
    Mmo_lote_colar->setObjectName(QStringLiteral("Mmo_lote_colar"));
    Mmo_lote_colar->setAccessibleName(QStringLiteral("Códigos de barras colados"));
    Mmo_lote_colar->setPlaceholderText(QStringLiteral("Um código de barras por linha"));
    Mmo_lote_colar->setStyleSheet(Theme::editBoxStyle(QStringLiteral("QPlainTextEdit"), Theme::FieldBorder,
                                      Theme::Brand, 2, 4, 6, Theme::FontBatch)
        + Theme::scrollBarStyle(Theme::FieldBorder));
    Mmo_lote_colar->setMinimumHeight(90);
    // Every edit marks the list unchecked and schedules a recheck.
    connect(Mmo_lote_colar, &QPlainTextEdit::textChanged, this, &TFrm_lote::colagemMudou);
    col->addWidget(Mmo_lote_colar, 2);

    col->addSpacing(6);
    col->addWidget(rotulo(
        QStringLiteral("2. Tipo de nota"), Pnl_lote_lista, Theme::FontBatchTitle, Theme::BrandDark, true));
    auto *linhaNota = new QHBoxLayout;
    linhaNota->setSpacing(8);
    Lbl_lote_nota = rotulo(QString(), Pnl_lote_lista, Theme::FontBatch, Theme::Value);
    Lbl_lote_nota->setObjectName(QStringLiteral("Lbl_lote_nota"));
    // Plain text, so the code and its description are shown literally.
    Lbl_lote_nota->setTextFormat(Qt::PlainText);
    Sbt_lote_nota
        = botao(QStringLiteral("Sbt_lote_nota"), QStringLiteral("Nota Ent/Sai"), false, Pnl_lote_lista);
    Sbt_lote_nota->setAccessibleName(QStringLiteral("Escolher o tipo de nota"));
    Sbt_lote_nota->setFixedWidth(112);
    connect(Sbt_lote_nota, &QPushButton::clicked, this, [this] { m_escolha->Img_tipo_notaClick(); });
    linhaNota->addWidget(Lbl_lote_nota, 1);
    linhaNota->addWidget(Sbt_lote_nota);
    col->addLayout(linhaNota);
    auto *linhaSim = new QHBoxLayout;
    auto *lblSim
        = rotulo(QStringLiteral("Consultas ao mesmo tempo:"), Pnl_lote_lista, Theme::FontBatch, Theme::Value);
    Spn_lote_simultaneas = new QSpinBox(Pnl_lote_lista);
    Spn_lote_simultaneas->setObjectName(QStringLiteral("Spn_lote_simultaneas"));
    Spn_lote_simultaneas->setAccessibleName(QStringLiteral("Consultas ao mesmo tempo"));
    // From 1 to the run's maximum, starting at 2. The value is read only when a run starts, in
    // iniciaCom.
    Spn_lote_simultaneas->setRange(1, TExecucaoLote::kMaximoSimultaneas);
    Spn_lote_simultaneas->setValue(2);
    Spn_lote_simultaneas->setFixedWidth(64);
    lblSim->setBuddy(Spn_lote_simultaneas);
    linhaSim->addWidget(lblSim, 1);
    linhaSim->addWidget(Spn_lote_simultaneas);
    col->addLayout(linhaSim);

    col->addSpacing(6);
    col->addWidget(rotulo(
        QStringLiteral("3. Verificação"), Pnl_lote_lista, Theme::FontBatchTitle, Theme::BrandDark, true));
    Lbl_lote_verificacao = rotulo(QString(), Pnl_lote_lista, Theme::FontBatch, Theme::BrandDark);
    Lbl_lote_verificacao->setObjectName(QStringLiteral("Lbl_lote_verificacao"));
    // Rich text for the bold headline and line break that mostraVerificacao writes. The detail
    // part is escaped there.
    Lbl_lote_verificacao->setTextFormat(Qt::RichText);
    col->addWidget(Lbl_lote_verificacao);
    Lst_lote_invalidos = new QListWidget(Pnl_lote_lista);
    Lst_lote_invalidos->setObjectName(QStringLiteral("Lst_lote_invalidos"));
    Lst_lote_invalidos->setAccessibleName(QStringLiteral("Linhas que não serão consultadas"));
    Lst_lote_invalidos->setWordWrap(true);
    Lst_lote_invalidos->setStyleSheet(
        Theme::rule(QStringLiteral("QListWidget"),
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px; color: %3;"
                           " font-size: %4px;")
                .arg(Theme::css(Theme::White), Theme::css(Theme::FieldBorder), Theme::css(Theme::BatchFailed))
                .arg(12))
        + Theme::scrollBarStyle(Theme::FieldBorder));
    // Hidden until there is at least one line that will not be sent.
    Lst_lote_invalidos->hide();
    col->addWidget(Lst_lote_invalidos, 1);
    col->addStretch(0);

    Sbt_lote_consultar
        = botao(QStringLiteral("Sbt_lote_consultar"), QStringLiteral("Consultar"), true, Pnl_lote_lista);
    Sbt_lote_consultar->setAccessibleName(QStringLiteral("Consultar a lista"));
    connect(Sbt_lote_consultar, &QPushButton::clicked, this, &TFrm_lote::Sbt_lote_consultarClick);
    col->addWidget(Sbt_lote_consultar);
    return Pnl_lote_lista;
}

// The result area: progress with pause and cancel, a status line, filter toggles with export, the
// table and the summary line. It also creates the model and the filtering view.
QWidget *TFrm_lote::buildResultado()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("Pnl_lote_resultado"));
    auto *col = new QVBoxLayout(area);
    col->setContentsMargins(16, 14, 16, 12);
    col->setSpacing(8);

    auto *linhaProgresso = new QHBoxLayout;
    linhaProgresso->setSpacing(8);
    Pgb_lote_progresso = new QProgressBar(area);
    Pgb_lote_progresso->setObjectName(QStringLiteral("Pgb_lote_progresso"));
    Pgb_lote_progresso->setAccessibleName(QStringLiteral("Progresso da consulta"));
    // 0 to 1 until a list is checked, so the empty bar reads "0 de 1".
    Pgb_lote_progresso->setRange(0, 1);
    Pgb_lote_progresso->setValue(0);
    Pgb_lote_progresso->setFormat(QStringLiteral("%v de %m"));
    Pgb_lote_progresso->setMinimumHeight(Theme::BatchButtonHeight - 10);
    Pgb_lote_progresso->setStyleSheet(
        Theme::rule(QStringLiteral("QProgressBar"),
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px; color: %3;"
                           " text-align: center; font-size: %4px; font-weight: bold;")
                .arg(Theme::css(Theme::Band), Theme::css(Theme::BatchGrid), Theme::css(Theme::BrandDark))
                .arg(Theme::FontBatch))
        + Theme::rule(QStringLiteral("QProgressBar::chunk"),
            QStringLiteral("background: %1; border-radius: 5px;").arg(Theme::css(Theme::BrandLight))));
    Sbt_lote_pausar = botao(QStringLiteral("Sbt_lote_pausar"), QStringLiteral("Pausar"), false, area);
    Sbt_lote_pausar->setFixedWidth(110);
    connect(Sbt_lote_pausar, &QPushButton::clicked, this, &TFrm_lote::Sbt_lote_pausarClick);
    Sbt_lote_cancelar = botao(QStringLiteral("Sbt_lote_cancelar"), QStringLiteral("Cancelar"), false, area);
    Sbt_lote_cancelar->setAccessibleName(QStringLiteral("Cancelar a consulta"));
    Sbt_lote_cancelar->setFixedWidth(110);
    connect(Sbt_lote_cancelar, &QPushButton::clicked, this, &TFrm_lote::Sbt_lote_cancelarClick);
    linhaProgresso->addWidget(Pgb_lote_progresso, 1);
    linhaProgresso->addWidget(Sbt_lote_pausar);
    linhaProgresso->addWidget(Sbt_lote_cancelar);
    col->addLayout(linhaProgresso);

    Lbl_lote_progresso = rotulo(QString(), area, Theme::FontBatch, Theme::Value);
    Lbl_lote_progresso->setObjectName(QStringLiteral("Lbl_lote_progresso"));
    col->addWidget(Lbl_lote_progresso);

    auto *linhaFiltro = new QHBoxLayout;
    linhaFiltro->setSpacing(6);
    linhaFiltro->addWidget(rotulo(QStringLiteral("Mostrar:"), area, Theme::FontBatch, Theme::Value));
    m_filtros = new QButtonGroup(this);
    m_filtros->setExclusive(true);
    struct Filtro
    {
        const char *nome;
        const char *texto;
        TFiltroLote filtro;
    };
    // Each button's id in the group is its TFiltroLote value, so idClicked casts the id straight
    // back to a filter.
    static const Filtro filtros[] = {
        { "Sbt_lote_filtro_todos", "todos", TFiltroLote::Todos },
        { "Sbt_lote_filtro_divergentes", "divergentes", TFiltroLote::Divergentes },
        { "Sbt_lote_filtro_nao_encontrados", "não encontrados", TFiltroLote::NaoEncontrados },
        { "Sbt_lote_filtro_falha", "com falha", TFiltroLote::ComFalha },
    };
    for (const Filtro &f : filtros) {
        auto *b = new QPushButton(QString::fromUtf8(f.texto), area);
        b->setObjectName(QString::fromLatin1(f.nome));
        b->setAccessibleName(QStringLiteral("Mostrar ") + b->text());
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(estiloFiltro());
        m_filtros->addButton(b, int(f.filtro));
        linhaFiltro->addWidget(b);
    }
    m_filtros->button(int(TFiltroLote::Todos))->setChecked(true);
    connect(
        m_filtros, &QButtonGroup::idClicked, this, [this](int id) { m_visao->setFiltro(TFiltroLote(id)); });
    linhaFiltro->addStretch(1);
    Sbt_lote_exportar = botao(QStringLiteral("Sbt_lote_exportar"), QStringLiteral("Exportar…"), true, area);
    Sbt_lote_exportar->setAccessibleName(QStringLiteral("Exportar o resultado em CSV ou XLSX"));
    Sbt_lote_exportar->setFixedWidth(150);
    connect(Sbt_lote_exportar, &QPushButton::clicked, this, &TFrm_lote::Sbt_lote_exportarClick);
    linhaFiltro->addWidget(Sbt_lote_exportar);
    col->addLayout(linhaFiltro);

    // The model reads a TLote by pointer. TVisaoLote sits between it and the table and applies the
    // filter.
    m_modelo = new TModeloLote(this);
    m_visao = new TVisaoLote(m_modelo, this);
    Tbl_lote_resultado = new QTableView(area);
    Tbl_lote_resultado->setObjectName(QStringLiteral("Tbl_lote_resultado"));
    Tbl_lote_resultado->setAccessibleName(QStringLiteral("Resultado da consulta em lote"));
    Tbl_lote_resultado->setModel(m_visao);
    Tbl_lote_resultado->setSortingEnabled(true);
    Tbl_lote_resultado->sortByColumn(-1, Qt::AscendingOrder); // the list's order until a header is clicked
    Tbl_lote_resultado->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tbl_lote_resultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tbl_lote_resultado->setWordWrap(false);
    Tbl_lote_resultado->verticalHeader()->hide();
    Tbl_lote_resultado->verticalHeader()->setDefaultSectionSize(Theme::BatchRowHeight);
    Tbl_lote_resultado->horizontalHeader()->setHighlightSections(false);
    Tbl_lote_resultado->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Tbl_lote_resultado->setStyleSheet(estiloTabela());
    // Every model reset, that is a new batch set, refits the columns.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &TFrm_lote::ajustaColunas);
    col->addWidget(Tbl_lote_resultado, 1);

    Lbl_lote_resumo = rotulo(QString(), area, Theme::FontBatch, Theme::BrandDark, true);
    Lbl_lote_resumo->setObjectName(QStringLiteral("Lbl_lote_resumo"));
    col->addWidget(Lbl_lote_resumo);
    return area;
}

void TFrm_lote::ajustaColunas()
{
    // Each column as wide as its title and the first rows' texts; a code column never narrower
    // than an NCM, long texts (product, note) capped.
    const QFontMetrics titulo(Theme::font(Theme::FontBatch, true));
    const QFontMetrics celula(Tbl_lote_resultado->font());
    const int folga = 24;
    const int codigo = celula.horizontalAdvance(QStringLiteral("00000000")) + folga;
    // Only the first 300 rows are measured, to keep this cheap on long lists. Width is the largest
    // of title + 24, eight zeros + 24 for a code column, and each sampled cell + 24, then capped
    // at BatchColumnMax.
    const int amostra = qMin(m_modelo->rowCount(), 300);
    const TLote *lote = m_modelo->lote();
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        int largura = titulo.horizontalAdvance(m_modelo->headerData(c, Qt::Horizontal).toString()) + folga;
        // There is no batch when the model is detached; the code-column minimum is applied only
        // when one exists.
        if (lote && TExportaLote::colunaDeCodigo(*lote, c))
            largura = qMax(largura, codigo);
        for (int r = 0; r < amostra; ++r)
            largura
                = qMax(largura, celula.horizontalAdvance(m_modelo->index(r, c).data().toString()) + folga);
        Tbl_lote_resultado->setColumnWidth(c, qMin(largura, Theme::BatchColumnMax));
    }
}

// ---------------------------------------------------------------------------------------
// The list: open, paste, check

void TFrm_lote::Sbt_lote_abrirClick()
{
    // Not modal on a nested loop: the window may be closed while the dialog is up.
    auto *dlg = new QFileDialog(this, QStringLiteral("Abrir lista de produtos"),
        m_caminho.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : QFileInfo(m_caminho).absolutePath(),
        QStringLiteral("Listas de produtos (*.csv *.tsv *.txt);;Todos os arquivos (*)"));
    dlg->setObjectName(QStringLiteral("Dlg_lote_abrir"));
    // The dialog deletes itself on close. open() returns at once and the choice arrives through
    // fileSelected. It starts in the last file's folder, or in Documents.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setFileMode(QFileDialog::ExistingFile);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dlg, &QFileDialog::fileSelected, this, &TFrm_lote::abreArquivo);
    dlg->open();
}

void TFrm_lote::abreArquivo(const QString &caminho)
{
    // A running or paused run keeps its list, and a cancelled dialog gives an empty path.
    if (executando() || caminho.isEmpty())
        return;
    m_caminho = caminho;
    m_doArquivo = true;
    {
        // Signals are blocked so clearing the box does not call colagemMudou, which would mark the
        // list as pasted again.
        const QSignalBlocker bloqueio(Mmo_lote_colar);
        Mmo_lote_colar->clear(); // the file is the list now
    }
    // No recheck of the old paste is left pending; the file is read now.
    m_espera->stop();
    verifica(true);
}

void TFrm_lote::colagemMudou()
{
    // The list on display is no longer what the box holds: nothing runs until it is checked.
    m_doArquivo = false;
    // A new number makes any check still in flight arrive stale in verificada, before the delayed
    // recheck has even begun.
    ++m_sequencia;
    // Only the first edit of a burst refreshes the display and the buttons.
    if (!m_verificando) {
        m_verificando = true;
        mostraVerificacao();
        atualizaBotoes();
    }
    // Restarting on each edit pushes the recheck back, so steady typing checks once at the end.
    m_espera->start();
}

void TFrm_lote::notaEscolhida()
{
    const QString codigo = m_escolha->codigo();
    // A chain left half-way (a menu closed before the end) leaves a provisional code: the
    // batch keeps the last complete one.
    if (!formaNota().match(codigo).hasMatch()) {
        m_escolha->setCodigo(m_nota);
        return;
    }
    // Picking the same complete code again changes nothing.
    if (codigo == m_nota)
        return;
    m_nota = codigo;
    // With a list already read, only the batch is rebuilt for the new type and the lines are
    // reused. Without one, only the label changes.
    if (m_lida.ok)
        verifica(false);
    else
        mostraVerificacao();
}

// Either rereads the list (releLista) or rebuilds the batch from the last read with the current
// invoice type, on a worker task. Every input is copied to locals first, so the worker never
// touches members.
void TFrm_lote::verifica(bool releLista)
{
    if (executando())
        return;
    // Each call takes a new number. verificada drops any answer carrying an older one, so only the
    // last of overlapping checks is shown.
    const int sequencia = ++m_sequencia;
    const bool doArquivo = m_doArquivo;
    const QString caminho = m_caminho;
    const QString texto = doArquivo ? QString() : Mmo_lote_colar->toPlainText();
    const QString nota = m_nota;
    // The previous read is carried only when the list is not reread.
    const TListaLida anterior = releLista ? TListaLida() : m_lida;

    // This also drops any check in flight, since the number was already taken.
    if (releLista && !doArquivo && texto.trimmed().isEmpty()) {
        // Nothing pasted and no file: no list.
        m_lida = TListaLida();
        trocaLote(TLote());
        m_verificado = false;
        m_verificando = false;
        // The file name is dropped too, so the file label stays hidden and export falls back to
        // its default name.
        m_caminho.clear();
        mostraVerificacao();
        atualizaBotoes();
        return;
    }

    m_verificando = true;
    m_verificado = false;
    mostraVerificacao();
    atualizaBotoes();
    // Reading and checking a long list takes a moment: off the UI thread.
    zn4::runTask(
        this,
        [releLista, doArquivo, caminho, texto, nota, anterior]() {
            Verificacao v;
            if (!releLista)
                v.lida = anterior;
            else
                v.lida = doArquivo ? TLeitorLista::lerArquivo(caminho) : TLeitorLista::lerTexto(texto);
            // A failed read leaves the batch empty; verificada reports the error.
            if (v.lida.ok)
                v.lote = TLote(v.lida, nota);
            return v;
        },
        [this, sequencia](const zn4::TaskResult<Verificacao> &r) { verificada(sequencia, r); });
}

void TFrm_lote::verificada(int sequencia, const zn4::TaskResult<Verificacao> &r)
{
    if (sequencia != m_sequencia || executando())
        return; // a newer check is on its way, or a run took over
    m_verificando = false;
    // A task failure (message in r.error) and a read error (message in lida.erro) both clear the
    // list and show the message.
    if (!r.ok || !r.value.lida.ok) {
        const QString erro = r.ok ? r.value.lida.erro : r.error;
        m_lida = TListaLida();
        trocaLote(TLote());
        m_verificado = false;
        mostraVerificacao();
        atualizaBotoes();
        mostraErro(QStringLiteral("Erro Lista de Produtos"), erro);
        return;
    }
    m_lida = r.value.lida;
    // A new list (or invoice type) replaces what the table showed.
    trocaLote(r.value.lote);
    m_verificado = true;
    // The table shows the checked batch until a run starts.
    m_modelo->setLote(&m_lote);
    // A finished run of the earlier list goes, and with it the export button.
    delete m_execucao;
    m_execucao = nullptr;
    // At least 1: a 0 to 0 range would turn the bar into a busy indicator.
    Pgb_lote_progresso->setRange(0, qMax(1, int(m_lote.consultas().size())));
    Pgb_lote_progresso->setValue(0);
    Lbl_lote_progresso->setText(m_lote.consultas().isEmpty()
            ? QString()
            : QStringLiteral("Pronto para consultar %1.")
                  .arg(plural(int(m_lote.consultas().size()), "código", "códigos")));
    mostraVerificacao();
    atualizaResumo();
    atualizaBotoes();
    // Looks for a stored work file of this list, only to offer a resume.
    leDiario(false);
}

void TFrm_lote::trocaLote(TLote lote)
{
    // The table must not read the list while it changes under it.
    if (m_modelo->lote() == &m_lote)
        m_modelo->setLote(nullptr);
    // Callers re-attach the model themselves; verificada does, and the empty-list paths leave it
    // detached.
    m_lote = std::move(lote);
}

// Rebuilds the side panel from state: the invoice label, the file label, then checking, unchecked,
// or the checked summary with its problem list.
void TFrm_lote::mostraVerificacao()
{
    Lbl_lote_nota->setText(m_nota + QStringLiteral(" — ") + descricaoNota(m_nota));

    if (m_doArquivo && !m_caminho.isEmpty()) {
        QString t = QFileInfo(m_caminho).fileName();
        // The file details appear only after a check: encoding, delimiter and whether a header was
        // found, as in lista.csv (…, “;”, com cabeçalho).
        if (m_verificado)
            t += QStringLiteral(" (%1, %2%3)")
                     .arg(m_lida.codificacao, nomeDelimitador(m_lida.delimitador),
                         m_lida.cabecalho ? QStringLiteral(", com cabeçalho") : QString());
        Lbl_lote_arquivo->setText(t);
        Lbl_lote_arquivo->show();
    } else {
        Lbl_lote_arquivo->hide();
    }

    Lst_lote_invalidos->clear();
    if (m_verificando) {
        Lbl_lote_verificacao->setText(QStringLiteral("Verificando a lista…"));
        Lst_lote_invalidos->hide();
        return;
    }
    if (!m_verificado) {
        Lbl_lote_verificacao->setText(QStringLiteral("Abra um arquivo ou cole os códigos de barras."));
        Lst_lote_invalidos->hide();
        return;
    }
    const TResumoLote r = m_lote.resumo();
    const int enviar = int(m_lote.consultas().size());
    QString t;
    // The headline counts queries to send, while the details count lines read, invalid, repeated
    // and ignored.
    if (r.linhas == 0)
        t = QStringLiteral("A lista não tem nenhum código de barras.");
    else
        t = QStringLiteral("<b>%1</b> com a nota <b>%2</b>.")
                .arg(plural(enviar, "código será consultado", "códigos serão consultados"), m_nota);
    QStringList detalhes;
    if (r.linhas > 0)
        detalhes << plural(r.linhas, "linha lida", "linhas lidas");
    if (r.invalidas > 0)
        detalhes << plural(r.invalidas, "inválida (não será enviada)", "inválidas (não serão enviadas)");
    if (r.duplicadas > 0)
        detalhes << plural(r.duplicadas, "repetida (consultada uma vez)", "repetidas (consultadas uma vez)");
    if (!m_lida.ignoradas.isEmpty())
        detalhes << plural(int(m_lida.ignoradas.size()), "linha ignorada", "linhas ignoradas");
    if (!detalhes.isEmpty())
        t += QStringLiteral("<br>") + detalhes.join(QStringLiteral(" · ")).toHtmlEscaped();
    Lbl_lote_verificacao->setText(t);

    // Every line that will not be sent, in the list's order, with its reason.
    QList<QPair<int, QString>> problemas;
    for (const TLinhaLote &l : m_lote.linhas()) {
        if (!l.gtin.valido)
            problemas.append({ l.item.linha,
                QStringLiteral("Linha %1: %2 — %3")
                    .arg(l.item.linha)
                    .arg(l.item.codigo.isEmpty() ? QStringLiteral("(vazio)") : l.item.codigo,
                        l.gtin.motivo) });
    }
    for (const TLinhaIgnorada &i : m_lida.ignoradas)
        problemas.append({ i.linha, QStringLiteral("Linha %1: %2").arg(i.linha).arg(i.motivo) });
    // A stable sort by line number merges both kinds. On equal numbers, invalid lines keep their
    // place before ignored ones.
    std::stable_sort(
        problemas.begin(), problemas.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &p : std::as_const(problemas))
        Lst_lote_invalidos->addItem(p.second);
    Lst_lote_invalidos->setVisible(!problemas.isEmpty());
}

void TFrm_lote::leDiario(bool paraIniciar)
{
    // The work file of a long list holds thousands of answers: it is read, and its answers put
    // into a copy of the checked list, off the UI thread. A newer check, a run started
    // meanwhile or a closed window drops the result.
    const int sequencia = m_sequencia;
    const QString pasta = m_opcoes.pastaDiario;
    // A counter rather than a flag: Consultar stays disabled while any read is pending.
    ++m_lendoDiario;
    atualizaBotoes();
    if (paraIniciar)
        Lbl_lote_progresso->setText(QStringLiteral("Preparando a consulta…"));
    zn4::runTask(
        this,
        [pasta, lote = m_lote]() mutable {
            Retomada r;
            // With no folder or nothing to query, no file is read.
            if (!pasta.isEmpty() && !lote.consultas().isEmpty()) {
                r.caminho = TDiarioLote::caminhoPara(pasta, lote);
                r.respondidas = TDiarioLote::aplica(lote,
                    TDiarioLote(r.caminho).carrega(lote.identificador(), QDateTime::currentDateTimeUtc()));
            }
            r.lote = std::move(lote);
            return r;
        },
        [this, sequencia, paraIniciar](const zn4::TaskResult<Retomada> &r) {
            // Decremented for every answer, stale ones included, before the checks that may drop
            // it.
            --m_lendoDiario;
            if (sequencia != m_sequencia || !m_verificado || m_verificando || executando()) {
                atualizaBotoes();
                return;
            }
            if (paraIniciar) {
                // An unreadable file is no reason not to run: every code is asked then.
                iniciaCom(r.ok ? r.value.lote : m_lote);
                return;
            }
            atualizaBotoes();
            // The resume is offered only when at least one stored answer exists.
            if (r.ok && r.value.respondidas > 0)
                ofereceContinuar(r.value.respondidas, r.value.caminho);
        });
}

// Sim starts a run, which reads the work file again through inicia and leDiario(true); Não deletes
// the file. Both check the sequence, so answering a dialog about an older list does nothing.
void TFrm_lote::ofereceContinuar(int respondidas, const QString &caminho)
{
    const int sequencia = m_sequencia;
    fancy->Show(
        TIconDialog::Question, QStringLiteral("Confirmação"),
        QStringLiteral(
            "Esta lista já foi consultada antes: %1 de %2 códigos têm resposta guardada. Deseja continuar "
            "de onde parou?")
            .arg(respondidas)
            .arg(m_lote.consultas().size()),
        QStringLiteral("Sim"),
        [this, sequencia](QObject *) {
            // Only when no run object exists, finished ones included.
            if (sequencia == m_sequencia && m_verificado && !m_execucao)
                inicia();
        },
        QStringLiteral("Não"),
        [this, caminho, sequencia](QObject *) {
            // Start over: the next run asks every code again.
            if (sequencia == m_sequencia && !executando())
                QFile::remove(caminho);
        });
}

// ---------------------------------------------------------------------------------------
// The run

bool TFrm_lote::executando() const
{
    // Running or paused counts as active. Any other state, or no run, counts as idle and unlocks
    // the list controls.
    return m_execucao
        && (m_execucao->estado() == TExecucaoLote::Executando
            || m_execucao->estado() == TExecucaoLote::Pausado);
}

void TFrm_lote::Sbt_lote_consultarClick()
{
    // The button's own enabling rule, checked again when the click arrives.
    if (executando() || m_verificando || !m_verificado || m_lendoDiario > 0)
        return;
    if (m_lote.consultas().isEmpty()) {
        mostraErro(QStringLiteral("Erro Consulta em Lote"),
            QStringLiteral("A lista não tem nenhum código de barras válido para consultar."));
        return;
    }
    inicia();
}

// Every run starts through a work-file read, so answers stored by an earlier run of the list are
// applied first. A read already pending blocks a second one.
void TFrm_lote::inicia()
{
    if (executando() || m_lendoDiario > 0)
        return;
    leDiario(true);
}

void TFrm_lote::iniciaCom(TLote lote)
{
    TExecucaoLote::Opcoes opcoes = m_opcoes;
    // The simultaneous-queries value is taken now; changes during the run are blocked by
    // atualizaBotoes.
    opcoes.simultaneas = Spn_lote_simultaneas->value();
    auto *nova = new TExecucaoLote(FDM, std::move(lote), opcoes, this);
    connect(nova, &TExecucaoLote::resultado, this, &TFrm_lote::resultado);
    // Progress only arms the throttle timer; mostraAndamento reads the run's progress when it
    // fires.
    connect(nova, &TExecucaoLote::progressoMudou, this, [this] {
        if (!m_andamento->isActive())
            m_andamento->start();
    });
    connect(nova, &TExecucaoLote::estadoMudou, this, &TFrm_lote::estadoMudou);
    connect(nova, &TExecucaoLote::terminou, this, &TFrm_lote::terminou);
    // The table shows the run's own batch from now on, answers kept from an earlier run of
    // the list included.
    m_andamento->stop();
    // Row changes gathered for a previous run are dropped.
    m_linhasMudadas.clear();
    // The model switches to the new run's batch before the old run is deleted, so it never points
    // into a freed batch.
    m_modelo->setLote(&nova->lote());
    delete m_execucao;
    m_execucao = nova;
    Pgb_lote_progresso->setRange(0, qMax(1, int(nova->lote().consultas().size())));
    Pgb_lote_progresso->setValue(0);
    nova->start(true);
    atualizaBotoes();
    atualizaResumo();
}

// One button toggles between pause and resume, by the run's current state.
void TFrm_lote::Sbt_lote_pausarClick()
{
    if (!m_execucao)
        return;
    if (m_execucao->estado() == TExecucaoLote::Executando)
        m_execucao->pausa();
    else if (m_execucao->estado() == TExecucaoLote::Pausado)
        m_execucao->retoma();
}

void TFrm_lote::Sbt_lote_cancelarClick()
{
    if (executando())
        m_execucao->cancela();
}

// Collects every table row showing this query, since a repeated code appears on several rows. The
// table update waits for m_andamento.
void TFrm_lote::resultado(int consulta)
{
    m_linhasMudadas += m_execucao->lote().linhasDe(consulta);
    if (!m_andamento->isActive())
        m_andamento->start();
}

void TFrm_lote::mostraAndamento()
{
    // Stopped so a direct call from estadoMudou or terminou leaves no pending tick.
    m_andamento->stop();
    if (!m_execucao)
        return;
    if (!m_linhasMudadas.isEmpty()) {
        // One update for all rows gathered since the last tick.
        m_modelo->linhasMudaram(m_linhasMudadas);
        m_linhasMudadas.clear();
    }
    progresso(m_execucao->progresso());
}

void TFrm_lote::progresso(const TProgressoLote &p)
{
    // At least 1, as in verificada, to avoid a busy-indicator range.
    Pgb_lote_progresso->setRange(0, qMax(1, p.total));
    Pgb_lote_progresso->setValue(p.feitos);
    QString t = QStringLiteral("Códigos encontrados: %1 · não encontrados: %2 · com falha: %3")
                    .arg(QLocale().toString(p.encontrados), QLocale().toString(p.naoEncontrados),
                        QLocale().toString(p.falhas));
    // A pause replaces the time estimate. The estimate shows only while codes remain and the run
    // gives one (restanteMs > 0).
    if (m_execucao && m_execucao->estado() == TExecucaoLote::Pausado)
        t += QStringLiteral(" · Pausada");
    else if (p.feitos < p.total && p.restanteMs > 0)
        t += QStringLiteral(" · Faltam cerca de ") + duracao(p.restanteMs);
    if (p.retomados > 0)
        t += QStringLiteral(" · %1 da consulta anterior").arg(QLocale().toString(p.retomados));
    Lbl_lote_progresso->setText(t);
    // The summary line is rebuilt at most once per DurBatchSummary.
    if (!m_resumo->isActive())
        m_resumo->start();
}

void TFrm_lote::estadoMudou(TExecucaoLote::Estado)
{
    // Buttons and an immediate refresh, so "Continuar" and "Pausada" appear at once.
    atualizaBotoes();
    mostraAndamento();
}

void TFrm_lote::terminou()
{
    // Flushes the last rows and progress, refreshes the summary, refits the columns to the
    // answered texts and reports a work-file error as a warning; the results stay.
    mostraAndamento();
    atualizaBotoes();
    atualizaResumo();
    ajustaColunas();
    if (m_execucao && !m_execucao->erroDiario().isEmpty())
        fancy->Show(
            TIconDialog::Warning, QStringLiteral("Aviso"), m_execucao->erroDiario(), QStringLiteral("OK"));
}

void TFrm_lote::atualizaBotoes()
{
    // Derives every control's enabled state from the flags; each state change calls it.
    const bool rodando = executando();
    const bool pausado = m_execucao && m_execucao->estado() == TExecucaoLote::Pausado;
    Sbt_lote_abrir->setEnabled(!rodando);
    // Read-only rather than disabled, so the pasted list can still be scrolled and selected during
    // a run.
    Mmo_lote_colar->setReadOnly(rodando);
    Sbt_lote_nota->setEnabled(!rodando);
    Spn_lote_simultaneas->setEnabled(!rodando);
    Sbt_lote_consultar->setEnabled(
        !rodando && m_verificado && !m_verificando && m_lendoDiario == 0 && !m_lote.consultas().isEmpty());
    Sbt_lote_pausar->setEnabled(rodando);
    Sbt_lote_pausar->setText(pausado ? QStringLiteral("Continuar") : QStringLiteral("Pausar"));
    Sbt_lote_pausar->setAccessibleName(
        pausado ? QStringLiteral("Continuar a consulta") : QStringLiteral("Pausar a consulta"));
    Sbt_lote_cancelar->setEnabled(rodando);
    // Export needs a run that is not executing, paused or finished, and no export in progress.
    Sbt_lote_exportar->setEnabled(
        m_execucao && m_execucao->estado() != TExecucaoLote::Executando && !m_exportando);
}

void TFrm_lote::atualizaResumo()
{
    m_resumo->stop();
    // Whichever batch the model shows: the checked list or the run's.
    const TLote *lote = m_modelo->lote();
    if (!lote || lote->linhas().isEmpty()) {
        Lbl_lote_resumo->clear();
        return;
    }
    const TResumoLote r = lote->resumo();
    QStringList partes;
    partes << plural(r.encontradas, "encontrada", "encontradas")
           << plural(r.divergentes, "divergente", "divergentes")
           << plural(r.naoEncontradas, "não encontrada", "não encontradas")
           << plural(r.comFalha, "com falha", "com falha");
    if (r.invalidas > 0)
        partes << plural(r.invalidas, "inválida", "inválidas");
    if (r.pendentes > 0)
        partes << plural(r.pendentes, "a consultar", "a consultar");
    Lbl_lote_resumo->setText(
        plural(r.linhas, "linha", "linhas") + QStringLiteral(": ") + partes.join(QStringLiteral(" · ")));
}

// ---------------------------------------------------------------------------------------
// Export

void TFrm_lote::Sbt_lote_exportarClick()
{
    // There is nothing to export before a run.
    if (!m_execucao)
        return;
    // By default the export goes in the list's folder and takes its name: lista.csv becomes
    // lista-tributacao.csv. A pasted list gives consulta-em-lote.csv in Documents.
    const QString pasta = m_caminho.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : QFileInfo(m_caminho).absolutePath();
    const QString nome = m_caminho.isEmpty()
        ? QStringLiteral("consulta-em-lote.csv")
        : QFileInfo(m_caminho).completeBaseName() + QStringLiteral("-tributacao.csv");
    const QString filtroCsv = QStringLiteral("CSV para planilha (*.csv)");
    const QString filtroXlsx = QStringLiteral("Planilha do Excel, divergências coloridas (*.xlsx)");
    auto *dlg = new QFileDialog(this, QStringLiteral("Exportar resultado"), QDir(pasta).filePath(nome),
        filtroCsv + QStringLiteral(";;") + filtroXlsx);
    dlg->setObjectName(QStringLiteral("Dlg_lote_exportar"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setDefaultSuffix(QStringLiteral("csv"));
    // A name typed without its extension gets the chosen format's.
    connect(dlg, &QFileDialog::filterSelected, dlg, [dlg, filtroXlsx](const QString &filtro) {
        dlg->setDefaultSuffix(filtro == filtroXlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    });
    // exportaPara reports its problems itself; its return value is not needed here.
    connect(dlg, &QFileDialog::fileSelected, this, [this](const QString &caminho) { exportaPara(caminho); });
    dlg->open();
}

// Returns whether an export was started; the outcome is shown when the task answers.
bool TFrm_lote::exportaPara(const QString &caminho)
{
    if (!m_execucao || caminho.isEmpty() || m_exportando)
        return false;
    // A copy of the results (the lists are shared until one side changes): a paused run may
    // go on while the file is written.
    const TLote lote = m_execucao->lote();
    const TResumoLote r = lote.resumo();
    // Everything is in the file only when the run ended as Concluido with no failures and nothing
    // pending.
    const bool tudo = m_execucao->estado() == TExecucaoLote::Concluido && r.comFalha == 0 && r.pendentes == 0;
    // A guarded pointer tells whether a new check or run deleted this run before the file was
    // written.
    const QPointer<TExecucaoLote> execucao = m_execucao;
    m_exportando = true;
    atualizaBotoes();
    zn4::runTask(
        this, [caminho, lote]() { return TExportaLote::exporta(caminho, lote); },
        [this, caminho, tudo, execucao](const zn4::TaskResult<QString> &t) {
            m_exportando = false;
            atualizaBotoes();
            // An empty string means success. A task failure carries its message in t.error.
            const QString erro = t.ok ? t.value : t.error;
            if (!erro.isEmpty()) {
                mostraErro(QStringLiteral("Erro Exportar"), erro);
                return;
            }
            // The work file is discarded only for the very run that was exported.
            if (tudo && execucao && execucao == m_execucao)
                execucao->descartaDiario(); // every answer is in the exported file now
            fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"),
                QStringLiteral("Resultado gravado em %1.").arg(QDir::toNativeSeparators(caminho)),
                QStringLiteral("OK"));
        });
    return true;
}

// ---------------------------------------------------------------------------------------

void TFrm_lote::mostraErro(const QString &titulo, const QString &mensagem)
{
    // Every error goes through the window's own dialog, with a single OK.
    fancy->Show(TIconDialog::Error, titulo, mensagem, QStringLiteral("OK"));
}

void TFrm_lote::closeEvent(QCloseEvent *event)
{
    // What arrived is in the work file; reopening the list offers to continue.
    if (executando())
        m_execucao->cancela();
    // The base class accepts the close; the window then deletes itself.
    QWidget::closeEvent(event);
}

/*
 * Builds the batch window's right side and rewrites it from the run's state: an action bar
 * (progress, Pausar/Continuar, Cancelar, Exportar…), a progress line, four exclusive filter
 * buttons, the results table and two footer labels. The table shows a TVisaoLote over a
 * TModeloLote; a filter click sets the view's filter, and each reset of the model re-measures the
 * columns. The owner calls mostraPronta, mostraPreparo and mostraProgresso for the bar and
 * progress line, mostraResumo for the counts under the table and atualizaBotoes to enable the
 * actions, which report clicks as signals.
 */
#include "TPainelResultadoLote.h"

#include "TConsultaEmLote.h"
#include "TExportaLote.h"
#include "TLotePecas.h"
#include "TModeloLote.h"
#include "TVisaoLote.h"
#include "Theme.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace zn4::lote;

namespace {

QString estiloBarra()
{
    using namespace Theme;
    return rule(QStringLiteral("QProgressBar"),
               QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px; color: %3;"
                              " text-align: center; font-size: %4px; font-weight: bold;")
                   .arg(css(Band), css(BatchGrid), css(BrandDark))
                   .arg(FontBatch))
        + rule(QStringLiteral("QProgressBar::chunk"),
            QStringLiteral("background: %1; border-radius: 5px;").arg(css(BrandLight)));
}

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

TPainelResultadoLote::TPainelResultadoLote(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_lote_resultado"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 12);
    col->setSpacing(8);
    col->addWidget(buildBarraAcoes());
    Lbl_lote_progresso = rotulo(QString(), this, Theme::FontBatch, Theme::Value);
    Lbl_lote_progresso->setObjectName(QStringLiteral("Lbl_lote_progresso"));
    col->addWidget(Lbl_lote_progresso);
    // Filters come before the table: buildTabela connects to m_filtros, which buildFiltros
    // creates.
    col->addLayout(buildFiltros());
    buildTabela();
    col->addWidget(Tbl_lote_resultado, 1);
    Lbl_lote_resumo = rotulo(QString(), this, Theme::FontBatch, Theme::BrandDark, true);
    Lbl_lote_resumo->setObjectName(QStringLiteral("Lbl_lote_resumo"));
    col->addWidget(Lbl_lote_resumo);
    // Which tables the IBS/CBS columns come from: a footnote, under the counts.
    Lbl_lote_tabelas = rotulo(QString(), this, Theme::FontBatch, Theme::Value);
    Lbl_lote_tabelas->setObjectName(QStringLiteral("Lbl_lote_tabelas"));
    col->addWidget(Lbl_lote_tabelas);
}

QWidget *TPainelResultadoLote::buildBarraAcoes()
{
    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("Pnl_lote_acoes"));
    auto *linha = new QHBoxLayout(barra);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(8);
    Pgb_lote_progresso = new QProgressBar(barra);
    Pgb_lote_progresso->setObjectName(QStringLiteral("Pgb_lote_progresso"));
    Pgb_lote_progresso->setAccessibleName(QStringLiteral("Progresso da consulta"));
    // %v and %m are the bar's value and maximum, so the text reads e.g. '120 de 500 códigos'.
    Pgb_lote_progresso->setFormat(QStringLiteral("%v de %m códigos"));
    Pgb_lote_progresso->setMinimumHeight(Theme::BatchButtonHeight - 10);
    Pgb_lote_progresso->setStyleSheet(estiloBarra());
    Sbt_lote_pausar = botao(QStringLiteral("Sbt_lote_pausar"), QStringLiteral("Pausar"), false, barra,
        { QStringLiteral("Pausar"), QStringLiteral("Continuar") });
    connect(Sbt_lote_pausar, &QPushButton::clicked, this, &TPainelResultadoLote::pausarPedido);
    Sbt_lote_cancelar = botao(QStringLiteral("Sbt_lote_cancelar"), QStringLiteral("Cancelar"), false, barra);
    Sbt_lote_cancelar->setAccessibleName(QStringLiteral("Cancelar a consulta"));
    connect(Sbt_lote_cancelar, &QPushButton::clicked, this, &TPainelResultadoLote::cancelarPedido);
    Sbt_lote_exportar = botao(QStringLiteral("Sbt_lote_exportar"), QStringLiteral("Exportar…"), true, barra);
    Sbt_lote_exportar->setAccessibleName(QStringLiteral("Exportar o resultado em CSV ou XLSX"));
    connect(Sbt_lote_exportar, &QPushButton::clicked, this, &TPainelResultadoLote::exportarPedido);
    linha->addWidget(Pgb_lote_progresso, 1);
    linha->addWidget(Sbt_lote_pausar);
    linha->addWidget(Sbt_lote_cancelar);
    linha->addWidget(Sbt_lote_exportar);
    return barra;
}

QLayout *TPainelResultadoLote::buildFiltros()
{
    auto *linha = new QHBoxLayout;
    linha->setSpacing(6);
    linha->addWidget(rotulo(QStringLiteral("Mostrar:"), this, Theme::FontBatch, Theme::Value));
    m_filtros = new QButtonGroup(this);
    m_filtros->setExclusive(true);
    static const struct
    {
        const char *nome;
        const char *texto;
        TFiltroLote filtro;
    } filtros[] = {
        { "Sbt_lote_filtro_todos", "todos", TFiltroLote::Todos },
        { "Sbt_lote_filtro_divergentes", "divergentes", TFiltroLote::Divergentes },
        { "Sbt_lote_filtro_nao_encontrados", "não encontrados", TFiltroLote::NaoEncontrados },
        { "Sbt_lote_filtro_falha", "com falha", TFiltroLote::ComFalha },
    };
    for (const auto &f : filtros) {
        QPushButton *b = filtro(QString::fromLatin1(f.nome), QString::fromUtf8(f.texto), this);
        // Each button's id in the group is its TFiltroLote value, so buildTabela turns idClicked
        // back into the filter with a cast.
        m_filtros->addButton(b, int(f.filtro));
        linha->addWidget(b);
    }
    // setChecked emits no idClicked, so this only marks the button; the view's filter is first
    // changed by a click.
    m_filtros->button(int(TFiltroLote::Todos))->setChecked(true);
    linha->addStretch(1);
    return linha;
}

void TPainelResultadoLote::buildTabela()
{
    m_modelo = new TModeloLote(this);
    m_visao = new TVisaoLote(m_modelo, this);
    connect(
        m_filtros, &QButtonGroup::idClicked, this, [this](int id) { m_visao->setFiltro(TFiltroLote(id)); });
    Tbl_lote_resultado = new QTableView(this);
    Tbl_lote_resultado->setObjectName(QStringLiteral("Tbl_lote_resultado"));
    Tbl_lote_resultado->setAccessibleName(QStringLiteral("Resultado da consulta em lote"));
    // The table shows the view, not the model: filtering and sorting happen there, and the table's
    // rows are the view's.
    Tbl_lote_resultado->setModel(m_visao);
    // One Tab stop: Tab leaves the table, the arrows move inside it.
    Tbl_lote_resultado->setTabKeyNavigation(false);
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
    // This file measures the widths again on each reset of the model and at no other time.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &TPainelResultadoLote::ajustaColunas);
}

void TPainelResultadoLote::ajustaColunas()
{
    // A code column never narrower than an NCM, long texts (product, note) capped.
    const QFontMetrics titulo(Theme::font(Theme::FontBatch, true));
    // Headers are measured in the bold batch font, cells in the table's own font.
    const QFontMetrics celula(Tbl_lote_resultado->font());
    const int folga = 24;
    const int codigo = celula.horizontalAdvance(QStringLiteral("00000000")) + folga;
    // Only the model's first 300 rows are measured, in the batch's order whatever the view's sort:
    // with 5,000 lines, rows 0 to 299 decide the widths.
    const int amostra = qMin(m_modelo->rowCount(), 300); // the list's first lines, however sorted
    const TLote *lote = m_modelo->lote();
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        int largura = titulo.horizontalAdvance(m_modelo->headerData(c, Qt::Horizontal).toString()) + folga;
        // A code column is at least eight zeros plus the margin wide, even when its header and
        // sampled cells are shorter.
        if (lote && TExportaLote::colunaDeCodigo(*lote, c))
            largura = qMax(largura, codigo);
        for (int r = 0; r < amostra; ++r)
            largura = qMax(largura, celula.horizontalAdvance(TExportaLote::celula(*lote, r, c)) + folga);
        // E.g. a header measuring 60 and a widest sampled cell measuring 180 give max(84, 204) =
        // 204, then capped at BatchColumnMax.
        Tbl_lote_resultado->setColumnWidth(c, qMin(largura, Theme::BatchColumnMax));
    }
}

void TPainelResultadoLote::mostraPronta(const TConsultaEmLote &consulta)
{
    const TLote *lote = consulta.loteVerificado();
    const int codigos = lote ? int(lote->consultas().size()) : 0;
    // No list, no count: an empty bar says nothing rather than "0 de 1".
    Pgb_lote_progresso->setRange(0, qMax(1, codigos));
    Pgb_lote_progresso->setValue(0);
    Pgb_lote_progresso->setTextVisible(codigos > 0);
    // Empty when there is nothing to consult, otherwise the count of distinct codes to send.
    Lbl_lote_progresso->setText(codigos == 0
            ? QString()
            : QStringLiteral("Pronto para consultar %1.").arg(plural(codigos, "código", "códigos")));
}

void TPainelResultadoLote::mostraPreparo()
{
    Lbl_lote_progresso->setText(QStringLiteral("Preparando a consulta…"));
}

void TPainelResultadoLote::mostraProgresso(const TConsultaEmLote &consulta)
{
    const TExecucaoLote *execucao = consulta.execucao();
    // Without a run nothing changes, so the bar and line keep what mostraPronta or mostraPreparo
    // set.
    if (!execucao)
        return;
    const TProgressoLote p = execucao->progresso();
    // Same clamp as mostraPronta: a total of 0 still gives a 0..1 range, with the text hidden.
    Pgb_lote_progresso->setRange(0, qMax(1, p.total));
    Pgb_lote_progresso->setValue(p.feitos);
    Pgb_lote_progresso->setTextVisible(p.total > 0);
    // Distinct codes: a code on several lines is asked once (the lines are counted below the table).
    QString t = QStringLiteral("Códigos distintos: %1 · %2 · %3")
                    .arg(plural(p.encontrados, "encontrado", "encontrados"),
                        plural(p.naoEncontrados, "não encontrado", "não encontrados"),
                        plural(p.falhas, "com falha", "com falha"));
    switch (execucao->estado()) {
    case TExecucaoLote::Pausado:
        t += QStringLiteral(" · Pausada");
        // Paused by the run itself: why, and that "Continuar" tries again.
        if (!execucao->motivoPausa().isEmpty())
            t += QStringLiteral(": %1. Clique em Continuar para tentar de novo").arg(execucao->motivoPausa());
        break;
    case TExecucaoLote::Cancelado:
        // Unanswered is total minus done: 500 codes with 320 answered read 'Cancelada: 180 de 500
        // códigos sem resposta'.
        t += QStringLiteral(" · Cancelada: %1 de %2 códigos sem resposta")
                 .arg(p.total - p.feitos)
                 .arg(p.total);
        break;
    case TExecucaoLote::Executando:
        // The estimate shows only while running, with codes left and a positive estimate, so it
        // drops out at the end or before one exists.
        if (p.feitos < p.total && p.restanteMs > 0)
            t += QStringLiteral(" · Faltam cerca de ") + TConsultaEmLote::duracao(p.restanteMs);
        break;
    default:
        break;
    }
    // Codes answered by an earlier run are counted with the locale's digit grouping; the age
    // warning, measured against the current UTC time, follows in parentheses when avisoIdade
    // returns text.
    if (p.retomados > 0) {
        t += QStringLiteral(" · %1 da consulta anterior").arg(QLocale().toString(p.retomados));
        const QString idade
            = TConsultaEmLote::avisoIdade(consulta.retomada().maisAntiga, QDateTime::currentDateTimeUtc());
        if (!idade.isEmpty())
            t += QStringLiteral(" (%1)").arg(idade);
    }
    Lbl_lote_progresso->setText(t);
}

void TPainelResultadoLote::mostraResumo()
{
    // Counts come from the model's batch, not from a TConsultaEmLote; with no batch or no lines
    // both footer labels are cleared.
    const TLote *lote = m_modelo->lote();
    if (!lote || lote->linhas().isEmpty()) {
        Lbl_lote_resumo->clear();
        Lbl_lote_tabelas->clear();
        return;
    }
    const TResumoLote r = lote->resumo();
    // Lines and the four outcome counts always appear; invalid and pending lines only when
    // nonzero.
    QStringList partes { QStringLiteral("Linhas da lista: %1").arg(QLocale().toString(r.linhas)) };
    partes << plural(r.encontradas, "encontrada", "encontradas")
           << plural(r.divergentes, "divergente", "divergentes")
           << plural(r.naoEncontradas, "não encontrada", "não encontradas")
           << plural(r.comFalha, "com falha", "com falha");
    if (r.invalidas > 0)
        partes << plural(r.invalidas, "inválida", "inválidas");
    if (r.pendentes > 0)
        partes << plural(r.pendentes, "a consultar", "a consultar");
    const QString reforma = TConsultaEmLote::resumoReforma(r);
    Lbl_lote_resumo->setText(
        partes.join(QStringLiteral(" · ")) + (reforma.isEmpty() ? QString() : u'\n' + reforma));
    Lbl_lote_tabelas->setText(TConsultaEmLote::versaoTabelas());
}

void TPainelResultadoLote::atualizaBotoes(const TConsultaEmLote &consulta)
{
    const TExecucaoLote *execucao = consulta.execucao();
    const bool rodando = consulta.executando();
    const bool pausado = execucao && execucao->estado() == TExecucaoLote::Pausado;
    Sbt_lote_pausar->setEnabled(rodando);
    Sbt_lote_pausar->setText(pausado ? QStringLiteral("Continuar") : QStringLiteral("Pausar"));
    Sbt_lote_pausar->setAccessibleName(
        pausado ? QStringLiteral("Continuar a consulta") : QStringLiteral("Pausar a consulta"));
    Sbt_lote_cancelar->setEnabled(rodando);
    // Export is enabled once a run exists and is not executing, paused and cancelled runs
    // included, and never while an export is under way.
    Sbt_lote_exportar->setEnabled(
        execucao && execucao->estado() != TExecucaoLote::Executando && !consulta.exportando());
}

/*
 * Builds and refreshes the batch window's left column: a fixed-width band whose contents scroll,
 * with the Consultar button kept below the scroll area. User actions leave only through the four
 * signals. The owner reads the pasted text and the lookup count back, and pushes state in with
 * mostra and atualizaBotoes, each given a TConsultaEmLote. mostra rewrites the invoice line, the
 * file line and the verification text on every call, and fills the problem list only when a
 * verified batch with at least one line exists.
 */
#include "TPainelListaLote.h"

#include "TConsultaEmLote.h"
#include "TExecucaoLote.h"
#include "TLotePecas.h"
#include "TTipoNota.h"
#include "Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace zn4::lote;

namespace {

// A box that asks only for its smallest height: the column's spare height goes to it, and a
// short window scrolls the column rather than keeping the box tall.
template <class Caixa> class TSoOQueSobra : public Caixa
{
public:
    using Caixa::Caixa;
    // Keeps the base class's width but reports minimumHeight as the height wanted, so the box's
    // preferred size is its floor (90 for the paste box, 60 for the problem list) and any extra
    // height comes from its stretch in the layout.
    QSize sizeHint() const override { return { Caixa::sizeHint().width(), this->minimumHeight() }; }
};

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
    // An entry code carries its purpose in the two characters after the leading E; no regime or
    // client is added for it.
    if (codigo.startsWith(QLatin1Char('E')))
        return QStringLiteral("Entrada: ") + rotuloFinalidade(finalidadesEntrada(), codigo.mid(1, 2));
    // Any other code is read as an exit: characters 3 to 6 hold the purpose, character 1 the
    // regime and character 2 the client type.
    const QString finalidade = codigo.mid(3, 4);
    QString t = QStringLiteral("Saída: ") + rotuloFinalidade(finalidadesSaida(), finalidade);
    const TPergunta pergunta = perguntaSaida(finalidade);
    // perguntaSaida decides how much is appended: Nada adds nothing, RegimeECliente adds regime
    // and client, any other answer the regime alone. E.g. character 1 '2' and character 2 '1'
    // under RegimeECliente end the text with ', Simples Nacional, Revendedor'.
    if (pergunta != TPergunta::Nada) {
        t += codigo.mid(1, 1) == QLatin1String("2") ? QStringLiteral(", Simples Nacional")
                                                    : QStringLiteral(", Lucro Real / Presumido");
        if (pergunta == TPergunta::RegimeECliente)
            t += codigo.mid(2, 1) == QLatin1String("2") ? QStringLiteral(", Consumidor Final")
                                                        : QStringLiteral(", Revendedor");
    }
    return t;
}

QString nomeDelimitador(QChar d)
{
    // A null delimiter is shown as a single column; tab gets a name because it has no visible
    // glyph, and any other character is shown quoted.
    if (d.isNull())
        return QStringLiteral("uma coluna");
    if (d == QLatin1Char('\t'))
        return QStringLiteral("tabulação");
    return QStringLiteral("“%1”").arg(d);
}

QLabel *titulo(const QString &texto, QWidget *parent)
{
    return rotulo(texto, parent, Theme::FontBatchTitle, Theme::BrandDark, true);
}

} // namespace

TPainelListaLote::TPainelListaLote(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_lote_lista"));
    // Auto-fill with Band as the Window colour paints the column; the scroll area and its viewport
    // turn auto-fill off below so this colour shows through them.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Theme::Band));
    setPalette(pal);

    setFixedWidth(Theme::BatchSideWidth);
    auto *fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 16);
    fora->setSpacing(8);
    // A short window scrolls the column rather than squeezing its texts together; "Consultar"
    // stays in sight below it.
    auto *rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("Scr_lote_lista"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFocusPolicy(Qt::NoFocus); // Tab scrolls it to the control it reaches
    rolagem->setStyleSheet(Theme::scrollBarStyle(Theme::FieldBorder));
    auto *conteudo = new QWidget(rolagem);
    conteudo->setObjectName(QStringLiteral("Pnl_lote_lista_conteudo"));
    conteudo->setAutoFillBackground(false);
    // As wide with its scroll bar as without: the wrapped texts' heights are measured for the
    // width they get.
    rolagem->verticalScrollBar()->ensurePolished();
    // E.g. with a side width of 320 and a styled bar 10 wide, the contents are fixed at 310
    // whether or not the bar shows, so nothing rewraps when it appears.
    conteudo->setFixedWidth(Theme::BatchSideWidth - rolagem->verticalScrollBar()->sizeHint().width());
    rolagem->setWidget(conteudo);
    rolagem->viewport()->setAutoFillBackground(false);
    fora->addWidget(rolagem, 1);
    buildConteudo(conteudo);

    Sbt_lote_consultar = botao(QStringLiteral("Sbt_lote_consultar"), QStringLiteral("Consultar"), true, this);
    Sbt_lote_consultar->setAccessibleName(QStringLiteral("Consultar a lista"));
    connect(Sbt_lote_consultar, &QPushButton::clicked, this, &TPainelListaLote::consultarPedido);
    auto *linhaConsultar = new QHBoxLayout;
    linhaConsultar->setContentsMargins(16, 0, 16, 0);
    linhaConsultar->addWidget(Sbt_lote_consultar);
    fora->addLayout(linhaConsultar);
}

void TPainelListaLote::buildConteudo(QWidget *conteudo)
{
    auto *col = new QVBoxLayout(conteudo);
    col->setContentsMargins(16, 14, 16, 4);
    col->setSpacing(8);

    col->addWidget(titulo(QStringLiteral("1. Lista de produtos"), conteudo));
    Sbt_lote_abrir = botao(
        QStringLiteral("Sbt_lote_abrir"), QStringLiteral("Abrir arquivo (CSV, TSV, TXT)…"), false, conteudo);
    connect(Sbt_lote_abrir, &QPushButton::clicked, this, &TPainelListaLote::abrirPedido);
    col->addWidget(Sbt_lote_abrir);
    Lbl_lote_arquivo = rotulo(QString(), conteudo, 12, Theme::Value);
    Lbl_lote_arquivo->setObjectName(QStringLiteral("Lbl_lote_arquivo"));
    Lbl_lote_arquivo->hide();
    col->addWidget(Lbl_lote_arquivo);
    auto *lblColar = rotulo(QStringLiteral("ou cole uma coluna copiada de uma planilha:"), conteudo,
        Theme::FontBatch, Theme::Value);
    col->addWidget(lblColar);
    Mmo_lote_colar = new TSoOQueSobra<QPlainTextEdit>(conteudo);
    Mmo_lote_colar->setObjectName(QStringLiteral("Mmo_lote_colar"));
    Mmo_lote_colar->setAccessibleName(QStringLiteral("Códigos de barras colados"));
    Mmo_lote_colar->setPlaceholderText(QStringLiteral("Um código de barras por linha"));
    // Tab goes on to the next control: a tab typed here would change the list.
    Mmo_lote_colar->setTabChangesFocus(true);
    Mmo_lote_colar->setStyleSheet(Theme::editBoxStyle(QStringLiteral("QPlainTextEdit"), Theme::FieldBorder,
                                      Theme::Brand, 2, 4, 6, Theme::FontBatch)
        + Theme::scrollBarStyle(Theme::FieldBorder));
    Mmo_lote_colar->setMinimumHeight(90);
    lblColar->setBuddy(Mmo_lote_colar);
    // Every edit, typed or pasted, reaches the owner as colagemMudou; esvaziaColagem is the one
    // place that clears the box without it.
    connect(Mmo_lote_colar, &QPlainTextEdit::textChanged, this, &TPainelListaLote::colagemMudou);
    // Stretch 2 against the problem list's 1: spare height goes two parts to the paste box and one
    // to the list while both are shown.
    col->addWidget(Mmo_lote_colar, 2);

    col->addSpacing(6);
    col->addWidget(titulo(QStringLiteral("2. Tipo de nota"), conteudo));
    auto *linhaNota = new QHBoxLayout;
    linhaNota->setSpacing(8);
    Lbl_lote_nota = rotulo(QString(), conteudo, Theme::FontBatch, Theme::Value);
    Lbl_lote_nota->setObjectName(QStringLiteral("Lbl_lote_nota"));
    Lbl_lote_nota->setTextFormat(Qt::PlainText);
    Sbt_lote_nota = botao(QStringLiteral("Sbt_lote_nota"), QStringLiteral("Nota Ent/Sai"), false, conteudo);
    Sbt_lote_nota->setAccessibleName(QStringLiteral("Escolher o tipo de nota"));
    connect(Sbt_lote_nota, &QPushButton::clicked, this, &TPainelListaLote::notaPedida);
    linhaNota->addWidget(Lbl_lote_nota, 1);
    linhaNota->addWidget(Sbt_lote_nota);
    col->addLayout(linhaNota);
    auto *linhaSim = new QHBoxLayout;
    auto *lblSim
        = rotulo(QStringLiteral("Consultas ao mesmo tempo:"), conteudo, Theme::FontBatch, Theme::Value);
    Spn_lote_simultaneas = new QSpinBox(conteudo);
    Spn_lote_simultaneas->setObjectName(QStringLiteral("Spn_lote_simultaneas"));
    Spn_lote_simultaneas->setAccessibleName(QStringLiteral("Consultas ao mesmo tempo"));
    // From one to the run's maximum, starting at 2; atualizaBotoes disables it while a run goes
    // on.
    Spn_lote_simultaneas->setRange(1, TExecucaoLote::kMaximoSimultaneas);
    Spn_lote_simultaneas->setValue(2);
    Spn_lote_simultaneas->setMinimumWidth(64);
    lblSim->setBuddy(Spn_lote_simultaneas);
    linhaSim->addWidget(lblSim, 1);
    linhaSim->addWidget(Spn_lote_simultaneas);
    col->addLayout(linhaSim);

    col->addSpacing(6);
    col->addWidget(titulo(QStringLiteral("3. Verificação"), conteudo));
    Lbl_lote_verificacao = rotulo(QString(), conteudo, Theme::FontBatch, Theme::BrandDark);
    Lbl_lote_verificacao->setObjectName(QStringLiteral("Lbl_lote_verificacao"));
    // Rich text because mostra bolds the count and the invoice and breaks lines with <br>; the
    // plain pieces are escaped there before they go in.
    Lbl_lote_verificacao->setTextFormat(Qt::RichText);
    col->addWidget(Lbl_lote_verificacao);
    Lst_lote_invalidos = new TSoOQueSobra<QListWidget>(conteudo);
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
    Lst_lote_invalidos->setMinimumHeight(60);
    Lst_lote_invalidos->hide();
    col->addWidget(Lst_lote_invalidos, 1);
    col->addStretch(0);
}

QString TPainelListaLote::textoColado() const
{
    return Mmo_lote_colar->toPlainText();
}

void TPainelListaLote::esvaziaColagem()
{
    // The blocker mutes the box's signals until the function returns, so the textChanged from
    // clear() never becomes colagemMudou.
    const QSignalBlocker bloqueio(Mmo_lote_colar);
    Mmo_lote_colar->clear();
}

int TPainelListaLote::simultaneas() const
{
    return Spn_lote_simultaneas->value();
}

void TPainelListaLote::focaNota()
{
    Sbt_lote_nota->setFocus(Qt::OtherFocusReason);
}

void TPainelListaLote::atualizaBotoes(const TConsultaEmLote &consulta)
{
    // While a run goes on the paste box turns read-only rather than disabled, so its text can
    // still be scrolled and selected; Consultar follows podeIniciar, not the running flag.
    const bool rodando = consulta.executando();
    Sbt_lote_abrir->setEnabled(!rodando);
    Mmo_lote_colar->setReadOnly(rodando);
    Sbt_lote_nota->setEnabled(!rodando);
    Spn_lote_simultaneas->setEnabled(!rodando);
    Sbt_lote_consultar->setEnabled(consulta.podeIniciar());
}

void TPainelListaLote::mostra(const TConsultaEmLote &consulta, const QString &arquivo)
{
    Lbl_lote_nota->setText(consulta.nota() + QStringLiteral(" — ") + descricaoNota(consulta.nota()));
    mostraArquivo(consulta, arquivo);
    // The problem list is emptied and hidden first, so each early return below leaves nothing from
    // an earlier list; only the full path at the end fills it again.
    Lst_lote_invalidos->clear();
    Lst_lote_invalidos->hide();
    if (consulta.verificando()) {
        Lbl_lote_verificacao->setText(QStringLiteral("Verificando a lista…"));
        return;
    }
    const TLote *lote = consulta.loteVerificado();
    if (!lote) {
        Lbl_lote_verificacao->setText(QStringLiteral("Abra um arquivo ou cole os códigos de barras."));
        return;
    }
    const TResumoLote r = lote->resumo();
    if (r.linhas == 0) {
        Lbl_lote_verificacao->setText(QStringLiteral("A lista não tem nenhum código de barras."));
        return;
    }
    // The bold count is of distinct codes to send, which can be below the lines read: repeated
    // codes are sent once and invalid lines not at all.
    QString t = QStringLiteral("<b>%1</b> com a nota <b>%2</b>.")
                    .arg(plural(int(lote->consultas().size()), "código será consultado",
                             "códigos serão consultados"),
                        consulta.nota());
    QStringList detalhes { plural(r.linhas, "linha lida", "linhas lidas") };
    if (r.invalidas > 0)
        detalhes << plural(r.invalidas, "inválida (não será enviada)", "inválidas (não serão enviadas)");
    if (r.duplicadas > 0)
        detalhes << plural(r.duplicadas, "repetida (consultada uma vez)", "repetidas (consultadas uma vez)");
    if (!consulta.lida().ignoradas.isEmpty())
        detalhes << plural(int(consulta.lida().ignoradas.size()), "linha ignorada", "linhas ignoradas");
    // Joined with ' · ' and escaped, so a piece holding < or & cannot break the rich text.
    t += QStringLiteral("<br>") + detalhes.join(QStringLiteral(" · ")).toHtmlEscaped();
    // Which of the list's columns are compared, before the run: none is skipped in silence.
    t += QStringLiteral("<br>") + consulta.colunasComparadas().toHtmlEscaped();
    Lbl_lote_verificacao->setText(t);
    // Reached only with a verified batch, which mostraProblemas needs: it reads loteVerificado()
    // without a check.
    mostraProblemas(consulta);
}

void TPainelListaLote::mostraArquivo(const TConsultaEmLote &consulta, const QString &arquivo)
{
    if (arquivo.isEmpty()) {
        Lbl_lote_arquivo->hide();
        return;
    }
    // Only the file name, not its folder; once the check has a result, encoding, delimiter and
    // header follow, giving e.g. 'lista.csv (<encoding>, tabulação, com cabeçalho)'.
    QString t = QFileInfo(arquivo).fileName();
    if (consulta.loteVerificado()) {
        const TListaLida &lida = consulta.lida();
        t += QStringLiteral(" (%1, %2%3)")
                 .arg(lida.codificacao, nomeDelimitador(lida.delimitador),
                     lida.cabecalho ? QStringLiteral(", com cabeçalho") : QString());
    }
    Lbl_lote_arquivo->setText(t);
    Lbl_lote_arquivo->show();
}

void TPainelListaLote::mostraProblemas(const TConsultaEmLote &consulta)
{
    // Every line that will not be sent, in the list's order, with its reason.
    QList<QPair<int, QString>> problemas;
    // Invalid lines come from the checked batch, with their code ('(vazio)' when empty) and
    // reason; lines dropped while reading come from lida().ignoradas with their own reason.
    for (const TLinhaLote &l : consulta.loteVerificado()->linhas()) {
        if (!l.valida())
            problemas.append({ l.item.linha,
                QStringLiteral("Linha %1: %2 — %3")
                    .arg(l.item.linha)
                    .arg(l.item.codigo.isEmpty() ? QStringLiteral("(vazio)") : l.item.codigo, l.motivo()) });
    }
    for (const TLinhaIgnorada &i : consulta.lida().ignoradas)
        problemas.append({ i.linha, QStringLiteral("Linha %1: %2").arg(i.linha).arg(i.motivo) });
    std::stable_sort(
        problemas.begin(), problemas.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &p : std::as_const(problemas))
        Lst_lote_invalidos->addItem(p.second);
    Lst_lote_invalidos->setVisible(!problemas.isEmpty());
}

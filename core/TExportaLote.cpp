#include "TExportaLote.h"

#include "SystemFailure.h"
#include "TReformTexts.h"
#include "XlsxLibrary.h"
#include "ZnError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// What a column of the results shows.
enum class Campo {
    Linha,
    Codigo,
    Situacao,
    Produto,
    DescricaoLista,
    Ncm,
    NcmLista,
    Cest,
    CestLista,
    Icms,
    AliqIcms,
    Cst,
    Reducao,
    AliqPis,
    AliqCofins,
    CstPisSai,
    CstPisEnt,
    NatReceita,
    Nota,
    CfopNota,
    CfopLista,
    CstNota,
    CstLista,
    AliqIcmsNota,
    ReducaoNota,
    Anexo,
    Item,
    ClassTrib,
    ClassTribLista,
    CstIbsCbs,
    ReducaoIbs,
    ReducaoCbs,
    Condicao,
    Seletivo,
    Divergencias,
    Observacao,
    Outra, // one of the list's other columns
    Fora, // past the last column
};

// A column shown only when the list brought its description.
constexpr unsigned kRequerDescricao = 0x100;

struct Definicao
{
    Campo campo;
    const char *nome;
    unsigned requer = 0; // the TColunaAtual flag or kRequerDescricao it needs; 0: always there
};

// Our columns in their order; the list's values sit next to the answers they are compared with.
constexpr Definicao kColunas[] = {
    { Campo::Linha, "Linha" },
    { Campo::Codigo, "Código de barras" },
    { Campo::Situacao, "Situação" },
    { Campo::Produto, "Produto" },
    { Campo::DescricaoLista, "Descrição na lista", kRequerDescricao },
    { Campo::Ncm, "NCM" },
    { Campo::NcmLista, "NCM na lista", ColNcm },
    { Campo::Cest, "CEST" },
    { Campo::CestLista, "CEST na lista", ColCest },
    { Campo::Icms, "ICMS" },
    { Campo::AliqIcms, "Aliq. ICMS" },
    { Campo::Cst, "CST" },
    { Campo::Reducao, "Redução ICMS" },
    { Campo::AliqPis, "Aliq. PIS" },
    { Campo::AliqCofins, "Aliq. COFINS" },
    { Campo::CstPisSai, "CST PIS/COFINS Saída" },
    { Campo::CstPisEnt, "CST PIS/COFINS Entrada" },
    { Campo::NatReceita, "Nat. Receita" },
    { Campo::Nota, "Nota" },
    { Campo::CfopNota, "CFOP Nota" },
    { Campo::CfopLista, "CFOP na lista", ColCfop },
    { Campo::CstNota, "CST Nota" },
    { Campo::CstLista, "CST na lista", ColCst },
    { Campo::AliqIcmsNota, "Aliq. ICMS Nota" },
    { Campo::ReducaoNota, "Red. ICMS Nota" },
    { Campo::Anexo, "Anexo (LC 214)" },
    { Campo::Item, "Item" },
    { Campo::ClassTrib, "cClassTrib" },
    { Campo::ClassTribLista, "cClassTrib na lista", ColClassTrib },
    { Campo::CstIbsCbs, "CST IBS/CBS" },
    { Campo::ReducaoIbs, "Red. IBS %" },
    { Campo::ReducaoCbs, "Red. CBS %" },
    { Campo::Condicao, "Condição" },
    { Campo::Seletivo, "Imposto Seletivo" },
    { Campo::Divergencias, "Divergências" },
    { Campo::Observacao, "Observação" },
};

bool presente(const TLote &lote, const Definicao &d)
{
    if (d.requer == 0)
        return true;
    if (d.requer == kRequerDescricao)
        return lote.temDescricao();
    return (lote.colunasAtuais() & d.requer) != 0;
}

struct Coluna
{
    Campo campo = Campo::Fora;
    int outra = -1; // index among the list's other columns (Campo::Outra)
};

Coluna colunaDe(const TLote &lote, int coluna)
{
    int i = 0;
    for (const Definicao &d : kColunas) {
        if (!presente(lote, d))
            continue;
        if (i == coluna)
            return { d.campo };
        ++i;
    }
    const int outra = coluna - i;
    if (outra >= 0 && outra < lote.nomesOutras().size())
        return { Campo::Outra, outra };
    return {};
}

// A rate as received ("1.65" or "1,65") in the two-decimal form the panel uses; empty stays empty.
QString taxa(const QString &recebida)
{
    if (recebida.trimmed().isEmpty())
        return QString();
    QString t = recebida;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return Formata_Duas_Casas(t);
}

// The annex's items that lead to the treatment: "2" or "11, 12".
QString itens(const TReformTreatment &tratamento)
{
    QStringList numeros;
    for (const TReformItemRef &item : tratamento.items) {
        if (item.number > 0)
            numeros.append(QString::number(item.number));
    }
    return numeros.join(QStringLiteral(", "));
}

QString percentual(const TReformClassification &c, double valor)
{
    return c.valid ? QLocale().toString(valor, 'f', 2) : QString();
}

QString campoCsv(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    QString t = TExportaLote::semFormula(texto);
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

QStringList TExportaLote::colunas(const TLote &lote)
{
    QStringList c;
    for (const Definicao &d : kColunas) {
        if (presente(lote, d))
            c.append(QString::fromUtf8(d.nome));
    }
    for (const QString &nome : lote.nomesOutras())
        c.append(nome + QStringLiteral(" na lista"));
    return c;
}

bool TExportaLote::colunaDeCodigo(const TLote &lote, int coluna)
{
    switch (colunaDe(lote, coluna).campo) {
    case Campo::Codigo:
    case Campo::Ncm:
    case Campo::NcmLista:
    case Campo::Cest:
    case Campo::CestLista:
    case Campo::Cst:
    case Campo::CstLista:
    case Campo::CstPisSai:
    case Campo::CstPisEnt:
    case Campo::NatReceita:
    case Campo::CfopNota:
    case Campo::CfopLista:
    case Campo::CstNota:
    case Campo::ClassTrib:
    case Campo::ClassTribLista:
    case Campo::CstIbsCbs:
        return true;
    default:
        return false;
    }
}

bool TExportaLote::colunaNumerica(const TLote &lote, int coluna)
{
    switch (colunaDe(lote, coluna).campo) {
    case Campo::Linha:
    case Campo::AliqIcms:
    case Campo::Reducao:
    case Campo::AliqPis:
    case Campo::AliqCofins:
    case Campo::AliqIcmsNota:
    case Campo::ReducaoIbs:
    case Campo::ReducaoCbs:
        return true;
    default:
        return false;
    }
}

bool TExportaLote::difere(const TLote &lote, int linha, int coluna)
{
    const unsigned d = lote.divergencias(linha);
    if (!d)
        return false;
    switch (colunaDe(lote, coluna).campo) {
    case Campo::Ncm:
    case Campo::NcmLista:
        return d & ColNcm;
    case Campo::Cest:
    case Campo::CestLista:
        return d & ColCest;
    case Campo::CfopNota:
    case Campo::CfopLista:
        return d & ColCfop;
    case Campo::CstLista:
        return d & ColCst;
    case Campo::ClassTrib:
    case Campo::ClassTribLista:
        return d & ColClassTrib;
    case Campo::Cst:
    case Campo::CstNota: {
        // The list's CST was compared with the invoice block's, or the product's without one.
        const TLinhaLote &l = lote.linhas().at(linha);
        const bool daNota = !lote.consultas().at(l.consulta).dados().cstNota.isEmpty();
        return (d & ColCst) && daNota == (colunaDe(lote, coluna).campo == Campo::CstNota);
    }
    default:
        return false;
    }
}

QString TExportaLote::textoSituacao(TSituacaoLote s)
{
    switch (s) {
    case TSituacaoLote::Encontrado:
        return QStringLiteral("Encontrado");
    case TSituacaoLote::NaoEncontrado:
        return QStringLiteral("Não encontrado");
    case TSituacaoLote::Falha:
        return QStringLiteral("Com falha");
    case TSituacaoLote::Invalido:
        return QStringLiteral("Código inválido");
    case TSituacaoLote::Pendente:
        break;
    }
    return QStringLiteral("Não consultado");
}

QString TExportaLote::textoDivergencias(unsigned d)
{
    QStringList nomes;
    if (d & ColNcm)
        nomes << QStringLiteral("NCM");
    if (d & ColCest)
        nomes << QStringLiteral("CEST");
    if (d & ColCst)
        nomes << QStringLiteral("CST");
    if (d & ColCfop)
        nomes << QStringLiteral("CFOP");
    if (d & ColClassTrib)
        nomes << QStringLiteral("cClassTrib");
    return nomes.join(QStringLiteral(", "));
}

QString TExportaLote::semFormula(const QString &texto)
{
    // The characters a spreadsheet reads as the start of a formula (OWASP's list, with the
    // full-width forms East Asian input may produce).
    static const QString inicios = QStringLiteral("=+-@\t\r\n\uFF1D\uFF0B\uFF0D\uFF20");
    if (texto.isEmpty() || !inicios.contains(texto.front()))
        return texto;
    static const QRegularExpression negativo(QStringLiteral("^-[0-9]+([.,][0-9]+)?$"));
    if (negativo.match(texto).hasMatch())
        return texto;
    return QLatin1Char('\'') + texto;
}

namespace {

// The shop's own values on the list's line.
QString daLista(const TItemLista &item, Campo campo)
{
    switch (campo) {
    case Campo::DescricaoLista:
        return item.descricao();
    case Campo::NcmLista:
        return item.ncm();
    case Campo::CestLista:
        return item.cest();
    case Campo::CfopLista:
        return item.cfop();
    case Campo::CstLista:
        return item.cst();
    case Campo::ClassTribLista:
        return item.cClassTrib();
    default:
        return QString();
    }
}

bool ehDaLista(Campo campo)
{
    switch (campo) {
    case Campo::DescricaoLista:
    case Campo::NcmLista:
    case Campo::CestLista:
    case Campo::CfopLista:
    case Campo::CstLista:
    case Campo::ClassTribLista:
        return true;
    default:
        return false;
    }
}

// The answer's texts as the product page shows them (empty when not found).
QString daResposta(const TDadosProduto &d, Campo campo)
{
    switch (campo) {
    case Campo::Produto:
        return d.produto;
    case Campo::Ncm:
        return d.ncm;
    case Campo::Cest:
        return d.cest;
    case Campo::Icms:
        return d.icms;
    case Campo::AliqIcms:
        return d.aliqIcms;
    case Campo::Cst:
        return d.cst;
    case Campo::Reducao:
        return d.reducao;
    case Campo::AliqPis:
        return taxa(d.aliqPis);
    case Campo::AliqCofins:
        return taxa(d.aliqCofins);
    case Campo::CstPisSai:
        return d.cstSai;
    case Campo::CstPisEnt:
        return d.cstEnt;
    case Campo::NatReceita:
        return d.natReceita;
    case Campo::Nota:
        return d.nota;
    case Campo::CfopNota:
        return d.cfopNota;
    case Campo::CstNota:
        return d.cstNota;
    case Campo::AliqIcmsNota:
        return d.aliqIcmsNota;
    case Campo::ReducaoNota:
        return d.reducaoNota;
    default:
        return QString();
    }
}

// The IBS/CBS columns, from the answered NCM's classification.
QString daReforma(const TReformClassification &r, bool encontrado, Campo campo)
{
    const TReformClass &classe = r.treatment.classification;
    switch (campo) {
    case Campo::Anexo:
        return r.treatment.annex;
    case Campo::Item:
        return itens(r.treatment);
    case Campo::ClassTrib:
        return classe.code;
    case Campo::CstIbsCbs:
        return classe.cst;
    case Campo::ReducaoIbs:
        return percentual(r, classe.reductionIbs);
    case Campo::ReducaoCbs:
        return percentual(r, classe.reductionCbs);
    case Campo::Condicao:
        return encontrado ? TReformTexts::checkText(r) : QString();
    case Campo::Seletivo:
        if (!r.valid)
            return QString();
        return r.selectiveTax ? QStringLiteral("Sim") : QStringLiteral("Não");
    default:
        return QString();
    }
}

// The reform's columns, in their order.
constexpr Campo kCamposReforma[] = { Campo::Anexo, Campo::Item, Campo::ClassTrib, Campo::CstIbsCbs,
    Campo::ReducaoIbs, Campo::ReducaoCbs, Campo::Condicao, Campo::Seletivo };

bool ehDaReforma(Campo campo)
{
    return std::find(std::begin(kCamposReforma), std::end(kCamposReforma), campo) != std::end(kCamposReforma);
}

// The reform's cells of each classification, made once for a whole export: the answers with
// the same NCM share one classification (TRespostaLote), and its texts are the same. The CSV
// takes them already quoted and in UTF-8.
class ReformaFormatada
{
public:
    QString valor(const TReformClassification &r, Campo campo) { return de(r).textos.at(indice(campo)); }
    const QByteArray &csv(const TReformClassification &r, Campo campo) { return de(r).csv.at(indice(campo)); }

private:
    struct Celulas
    {
        QStringList textos;
        QList<QByteArray> csv;
    };

    static qsizetype indice(Campo campo)
    {
        return std::find(std::begin(kCamposReforma), std::end(kCamposReforma), campo)
            - std::begin(kCamposReforma);
    }

    const Celulas &de(const TReformClassification &r)
    {
        // A line asks for its eight cells in a row: the last classification is kept at hand.
        if (&r == m_ultima)
            return *m_ultimas;
        Celulas &c = m_feitas[&r];
        if (c.textos.isEmpty()) {
            for (const Campo campo : kCamposReforma) {
                c.textos.append(daReforma(r, true, campo));
                c.csv.append(campoCsv(c.textos.constLast()).toUtf8());
            }
        }
        m_ultima = &r; // a later insertion may move the values: it sets these again first
        m_ultimas = &c;
        return c;
    }

    QHash<const TReformClassification *, Celulas> m_feitas;
    const TReformClassification *m_ultima = nullptr;
    const Celulas *m_ultimas = nullptr;
};

// What the cells of one line of the results are made of.
class LinhaResultado
{
public:
    LinhaResultado(const TLote &lote, int linha, ReformaFormatada *reforma = nullptr)
        : m_lote(lote)
        , m_linha(linha)
        , m_l(lote.linhas().at(linha))
        , m_situacao(lote.situacao(linha))
        , m_reforma(reforma)
    {
    }

    // Appends the cell of a reform column as the CSV writes it, made once per classification,
    // when the line was found; false, appending nothing, for every other cell. Out of line, so
    // that a profile of the export tells what the reform's columns cost in it (bench_lote_custos).
    Q_NEVER_INLINE bool csvDaReforma(QByteArray &out, Campo campo) const
    {
        if (!m_reforma || m_situacao != TSituacaoLote::Encontrado || !ehDaReforma(campo))
            return false;
        out += m_reforma->csv(m_lote.consultas().at(m_l.consulta).reforma(), campo);
        return true;
    }

    QString valor(const Coluna &coluna) const
    {
        static const TDadosProduto semResposta;
        static const TReformClassification semClassificacao;
        const bool encontrado = m_situacao == TSituacaoLote::Encontrado;
        const TConsultaLote *c = m_l.valida() ? &m_lote.consultas().at(m_l.consulta) : nullptr;
        switch (coluna.campo) {
        case Campo::Linha:
            return QString::number(m_l.item.linha);
        case Campo::Codigo:
            return c ? c->codigo : m_l.item.codigo;
        case Campo::Situacao:
            return TExportaLote::textoSituacao(m_situacao);
        case Campo::Divergencias:
            return TExportaLote::textoDivergencias(m_lote.divergencias(m_linha));
        case Campo::Observacao:
            return observacao(c);
        case Campo::Outra:
            return m_l.item.outra(coluna.outra);
        case Campo::Fora:
            return QString();
        default:
            break;
        }
        if (ehDaLista(coluna.campo))
            return daLista(m_l.item, coluna.campo);
        if (ehDaReforma(coluna.campo)) {
            if (encontrado && m_reforma)
                return m_reforma->valor(c->reforma(), coluna.campo);
            return daReforma(encontrado ? c->reforma() : semClassificacao, encontrado, coluna.campo);
        }
        return daResposta(encontrado ? c->dados() : semResposta, coluna.campo);
    }

private:
    QString observacao(const TConsultaLote *c) const
    {
        QString o;
        if (m_situacao == TSituacaoLote::Invalido)
            o = m_l.motivo();
        else if (m_situacao == TSituacaoLote::Falha)
            o = c->erro();
        if (m_l.duplicada && o.isEmpty())
            o = QStringLiteral("Código repetido na lista.");
        return o;
    }

    const TLote &m_lote;
    int m_linha;
    const TLinhaLote &m_l;
    TSituacaoLote m_situacao;
    ReformaFormatada *m_reforma;
};

// One row of cells for line `linha`, the reform's made once per classification.
QStringList celulasDe(const TLote &lote, int linha, ReformaFormatada *reforma)
{
    const LinhaResultado resultado(lote, linha, reforma);
    QStringList c;
    c.reserve(std::size(kColunas) + lote.nomesOutras().size());
    for (const Definicao &def : kColunas) {
        if (presente(lote, def))
            c << resultado.valor({ def.campo });
    }
    for (int o = 0; o < lote.nomesOutras().size(); ++o)
        c << resultado.valor({ Campo::Outra, o });
    return c;
}

} // namespace

QStringList TExportaLote::celulas(const TLote &lote, int linha)
{
    return celulasDe(lote, linha, nullptr);
}

QString TExportaLote::celula(const TLote &lote, int linha, int coluna)
{
    return LinhaResultado(lote, linha).valor(colunaDe(lote, coluna));
}

QStringList TExportaLote::coluna(const TLote &lote, int coluna)
{
    return TExportaLote::coluna(lote, coluna, 0, int(lote.linhas().size()));
}

QStringList TExportaLote::coluna(const TLote &lote, int coluna, int de, int ate)
{
    const Coluna qual = colunaDe(lote, coluna);
    ReformaFormatada reforma;
    QStringList textos;
    textos.reserve(qMax(0, ate - de));
    for (int i = de; i < ate; ++i)
        textos.append(LinhaResultado(lote, i, &reforma).valor(qual));
    return textos;
}

bool TExportaLote::colunaDaLista(const TLote &lote, int coluna)
{
    const Campo campo = colunaDe(lote, coluna).campo;
    return campo == Campo::Linha || campo == Campo::Codigo || campo == Campo::Outra || ehDaLista(campo);
}

void TExportaLote::escreveCsv(const TLote &lote, QIODevice &destino)
{
    // A line at a time, as UTF-8: a long list's results are never held whole in memory.
    QByteArray out("\xEF\xBB\xBF");
    const auto termina = [&out, &destino] {
        out += "\r\n";
        destino.write(out);
        out.clear(); // keeps its capacity for the next line
    };
    const QStringList nomes = colunas(lote);
    for (qsizetype k = 0; k < nomes.size(); ++k)
        out += (k > 0 ? ";" : "") + campoCsv(nomes.at(k)).toUtf8();
    termina();
    QList<Coluna> presentes;
    for (int k = 0; k < nomes.size(); ++k)
        presentes.append(colunaDe(lote, k));
    ReformaFormatada reforma;
    for (int i = 0; i < lote.linhas().size(); ++i) {
        const LinhaResultado resultado(lote, i, &reforma);
        for (qsizetype k = 0; k < presentes.size(); ++k) {
            if (k > 0)
                out += ';';
            const Coluna &c = presentes.at(k);
            if (!resultado.csvDaReforma(out, c.campo))
                out += campoCsv(resultado.valor(c)).toUtf8();
        }
        termina();
    }
}

QByteArray TExportaLote::csv(const TLote &lote)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    escreveCsv(lote, buffer);
    return out;
}

namespace {

// Cell texts go to the library as UTF-8 strings that live until the call returns.
struct Utf8
{
    explicit Utf8(const QString &t)
        : bytes(t.toUtf8())
    {
    }
    const char *c_str() const { return bytes.constData(); }
    QByteArray bytes;
};

// The result's one sheet: the window's colours (the header on the band, differing cells on
// the same amber), texts kept as texts, numbers as numbers, column widths from the first rows,
// the header frozen and filtered. The first failure of the library is kept for the end.
class FolhaXlsx
{
public:
    FolhaXlsx(const zn4::XlsxLibrary &x, lxw_workbook *livro, const TLote &lote)
        : m_x(x)
        , m_lote(lote)
        , m_folha(x.workbook_add_worksheet(livro, "Consulta em lote"))
        , m_cabecalho(formato(livro, "@"))
        , m_texto(formato(livro, "@"))
        , m_inteiro(formato(livro, "0"))
        , m_decimal(formato(livro, "0.00"))
        , m_diverge(formato(livro, "@"))
        , m_colunas(TExportaLote::colunas(lote))
    {
        x.format_set_bold(m_cabecalho); // the list's own column names are texts too
        x.format_set_bg_color(m_cabecalho, 0xE8F1F4);
        x.format_set_bg_color(m_diverge, 0xFDEBD3);
        x.format_set_font_color(m_diverge, 0x9C4A00);
    }

    void cabecalho()
    {
        m_largura.resize(m_colunas.size());
        m_numerica.resize(m_colunas.size());
        for (int c = 0; c < m_colunas.size(); ++c) {
            m_numerica[c] = TExportaLote::colunaNumerica(m_lote, c);
            confere(m_x.worksheet_write_string(
                m_folha, 0, lxw_col_t(c), Utf8(m_colunas.at(c)).c_str(), m_cabecalho));
            m_largura[c] = m_colunas.at(c).size() + 3; // room for the filter's arrow
        }
    }

    void linha(int i)
    {
        const QStringList celulas = celulasDe(m_lote, i, &m_reforma);
        for (int c = 0; c < celulas.size(); ++c) {
            const QString &t = celulas.at(c);
            if (i < 300)
                m_largura[c] = qMax(m_largura[c], t.size() + 1);
            celula(lxw_row_t(i + 1), c, t, TExportaLote::difere(m_lote, i, c));
        }
    }

    lxw_error termina()
    {
        for (int c = 0; c < m_colunas.size(); ++c)
            confere(m_x.worksheet_set_column(
                m_folha, lxw_col_t(c), lxw_col_t(c), double(qMin<qsizetype>(m_largura[c], 50)), nullptr));
        m_x.worksheet_freeze_panes(m_folha, 1, 0);
        confere(m_x.worksheet_autofilter(
            m_folha, 0, 0, lxw_row_t(m_lote.linhas().size()), lxw_col_t(m_colunas.size() - 1)));
        return m_erro;
    }

private:
    static constexpr int kColLinha = 0; // the line number, an integer; the other numbers have two decimals

    lxw_format *formato(lxw_workbook *livro, const char *numero) const
    {
        lxw_format *f = m_x.workbook_add_format(livro);
        m_x.format_set_num_format(f, numero);
        return f;
    }

    void confere(lxw_error e)
    {
        if (m_erro == LXW_NO_ERROR)
            m_erro = e;
    }

    void celula(lxw_row_t linha, int c, const QString &t, bool marcada)
    {
        const lxw_col_t col = lxw_col_t(c);
        if (t.isEmpty()) {
            if (marcada)
                confere(m_x.worksheet_write_blank(m_folha, linha, col, m_diverge));
            return;
        }
        if (!marcada && m_numerica.at(c)) {
            bool ok = false;
            const double v = c == kColLinha ? double(t.toLongLong(&ok)) : m_local.toDouble(t, &ok);
            if (ok) {
                confere(m_x.worksheet_write_number(
                    m_folha, linha, col, v, c == kColLinha ? m_inteiro : m_decimal));
                return;
            }
        }
        confere(
            m_x.worksheet_write_string(m_folha, linha, col, Utf8(t).c_str(), marcada ? m_diverge : m_texto));
    }

    const zn4::XlsxLibrary &m_x;
    const TLote &m_lote;
    lxw_worksheet *m_folha;
    lxw_format *m_cabecalho;
    lxw_format *m_texto;
    lxw_format *m_inteiro;
    lxw_format *m_decimal;
    lxw_format *m_diverge;
    const QStringList m_colunas;
    QList<qsizetype> m_largura;
    QList<bool> m_numerica;
    const QLocale m_local;
    ReformaFormatada m_reforma;
    lxw_error m_erro = LXW_NO_ERROR;
};

} // namespace

namespace {

// Builds the workbook into `caminho`; throws ZnError when it cannot.
void montaXlsx(const TLote &lote, const QString &caminho)
{
    if (lote.linhas().size() > TExportaLote::kMaximoLinhasXlsx)
        throw ZnError(
            QStringLiteral("A lista tem %1 linhas; uma planilha XLSX comporta até %2. Exporte em CSV.")
                .arg(QLocale().toString(lote.linhas().size()),
                    QLocale().toString(TExportaLote::kMaximoLinhasXlsx)));
    const zn4::XlsxLibrary &x = zn4::XlsxLibrary::get();
    lxw_workbook *livro = x.workbook_new(QFile::encodeName(caminho).constData());
    if (!livro)
        throw ZnError(QStringLiteral("Não foi possível criar a planilha."));
    FolhaXlsx folha(x, livro, lote);
    folha.cabecalho();
    for (int i = 0; i < lote.linhas().size(); ++i)
        folha.linha(i);
    lxw_error erro = folha.termina();
    const lxw_error fim = x.workbook_close(livro); // frees the workbook whatever happened
    if (erro == LXW_NO_ERROR)
        erro = fim;
    if (erro != LXW_NO_ERROR)
        throw ZnError(QStringLiteral("Não foi possível montar a planilha: %1. Exporte em CSV.")
                          .arg(zn4::systemFailureText(QString::fromUtf8(x.strerror(erro)))));
}

// The library writes its workbook to a file of its own choosing: a temporary folder's.
class XlsxMontado
{
public:
    explicit XlsxMontado(const TLote &lote)
    {
        if (!m_pasta.isValid())
            throw ZnError(QStringLiteral("Não foi possível criar a pasta temporária da planilha: %1")
                              .arg(zn4::systemFailureText(m_pasta.errorString())));
        montaXlsx(lote, caminho());
        if (!m_arquivo.open(QIODevice::ReadOnly))
            throw ZnError(QStringLiteral("Não foi possível ler a planilha montada: %1")
                              .arg(zn4::fileFailureText(m_arquivo)));
    }
    QFile &arquivo() { return m_arquivo; }

private:
    QString caminho() const { return m_pasta.filePath(QStringLiteral("resultado.xlsx")); }

    QTemporaryDir m_pasta;
    QFile m_arquivo { caminho() };
};

} // namespace

QByteArray TExportaLote::xlsx(const TLote &lote)
{
    XlsxMontado montado(lote);
    return montado.arquivo().readAll();
}

bool TExportaLote::ehXlsx(const QString &caminho)
{
    return caminho.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

QString TExportaLote::exporta(const QString &caminho, const TLote &lote)
{
    if (!ehXlsx(caminho))
        return gravaCom(caminho, [&lote](QIODevice &f) { escreveCsv(lote, f); });
    try {
        XlsxMontado montado(lote);
        // Copied a piece at a time: the workbook is not held in memory a second time.
        return gravaCom(caminho, [&montado](QIODevice &f) {
            QFile &origem = montado.arquivo();
            char pedaco[65536];
            qint64 n = 0;
            while ((n = origem.read(pedaco, sizeof pedaco)) > 0)
                f.write(pedaco, n);
            if (n < 0) // the result is left as it was (never committed)
                throw ZnError(QStringLiteral("Não foi possível ler a planilha montada: %1")
                                  .arg(zn4::fileFailureText(origem)));
        });
    } catch (const ZnError &e) {
        return e.message();
    }
}

QString TExportaLote::recusaDestino(const QString &caminho)
{
    const QFileInfo alvo(caminho);
    const QString pasta = alvo.absolutePath();
    const QString nao = QStringLiteral("Não foi possível gravar %1: ").arg(caminho);
    if (!QFileInfo(pasta).isDir())
        return nao + QStringLiteral("a pasta %1 não existe.").arg(pasta);
    if (alvo.isDir())
        return nao + QStringLiteral("é uma pasta.");
    // The file is written beside itself and renamed over: the folder must take a new file.
    QTemporaryFile prova(QDir(pasta).filePath(QStringLiteral(".zn4-prova-XXXXXX")));
    if (!prova.open())
        return nao + QStringLiteral("sem permissão para criar arquivos na pasta %1.").arg(pasta);
    if (alvo.exists() && !alvo.isWritable())
        return nao + QStringLiteral("o arquivo existente não pode ser alterado.");
    return QString();
}

QString TExportaLote::grava(const QString &caminho, const QByteArray &bytes)
{
    return gravaCom(caminho, [&bytes](QIODevice &f) { f.write(bytes); });
}

QString TExportaLote::gravaCom(const QString &caminho, const std::function<void(QIODevice &)> &escreve)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível criar %1: %2").arg(caminho, zn4::fileFailureText(f));
    escreve(f);
    // A write that failed on the way fails the commit, which then leaves the old file as it was.
    if (!f.commit())
        return QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, zn4::fileFailureText(f));
    return QString();
}

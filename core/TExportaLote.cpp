#include "TExportaLote.h"

#include "XlsxLibrary.h"
#include "ZnError.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <bit>

namespace {

enum Coluna {
    Linha,
    Codigo,
    Situacao,
    Produto,
    Ncm,
    Cest,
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
    CstNota,
    AliqIcmsNota,
    ReducaoNota,
    FimFixas
};

const QStringList &fixas()
{
    static const QStringList nomes { QStringLiteral("Linha"), QStringLiteral("Código de barras"),
        QStringLiteral("Situação"), QStringLiteral("Produto"), QStringLiteral("NCM"), QStringLiteral("CEST"),
        QStringLiteral("ICMS"), QStringLiteral("Aliq. ICMS"), QStringLiteral("CST"),
        QStringLiteral("Redução ICMS"), QStringLiteral("Aliq. PIS"), QStringLiteral("Aliq. COFINS"),
        QStringLiteral("CST PIS/COFINS Saída"), QStringLiteral("CST PIS/COFINS Entrada"),
        QStringLiteral("Nat. Receita"), QStringLiteral("Nota"), QStringLiteral("CFOP Nota"),
        QStringLiteral("CST Nota"), QStringLiteral("Aliq. ICMS Nota"), QStringLiteral("Red. ICMS Nota") };
    return nomes;
}

struct Atual
{
    unsigned bit;
    const char *nome;
};
constexpr Atual kAtuais[] = { { ColNcm, "NCM na lista" }, { ColCest, "CEST na lista" },
    { ColCst, "CST na lista" }, { ColCfop, "CFOP na lista" } };

// A rate as received ("1.65" or "1,65") in the two-decimal form the panel uses; empty stays empty.
QString taxa(const QString &recebida)
{
    if (recebida.trimmed().isEmpty())
        return QString();
    QString t = recebida;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return Formata_Duas_Casas(t);
}

// The list's own column of a field, -1 when the list did not bring it.
int colunaAtual(const TLote &lote, unsigned bit)
{
    if (!(lote.colunasAtuais() & bit))
        return -1;
    int c = FimFixas;
    for (const Atual &a : kAtuais) {
        if (a.bit == bit)
            return c;
        if (lote.colunasAtuais() & a.bit)
            ++c;
    }
    return -1;
}

QString campoCsv(const QString &texto, bool codigo)
{
    QString t = texto;
    if (codigo && !t.isEmpty())
        t = QStringLiteral("=\"") + t + QLatin1Char('"');
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

} // namespace

QStringList TExportaLote::colunas(const TLote &lote)
{
    QStringList c = fixas();
    for (const Atual &a : kAtuais) {
        if (lote.colunasAtuais() & a.bit)
            c.append(QString::fromUtf8(a.nome));
    }
    c.append(QStringLiteral("Divergências"));
    c.append(QStringLiteral("Observação"));
    return c;
}

bool TExportaLote::colunaDeCodigo(const TLote &lote, int coluna)
{
    switch (coluna) {
    case Codigo:
    case Ncm:
    case Cest:
    case Cst:
    case CstPisSai:
    case CstPisEnt:
    case NatReceita:
    case CfopNota:
    case CstNota:
        return true;
    default:
        // The list's own values are codes too.
        return coluna >= FimFixas && coluna < FimFixas + std::popcount(lote.colunasAtuais());
    }
}

bool TExportaLote::colunaNumerica(int coluna)
{
    switch (coluna) {
    case Linha:
    case AliqIcms:
    case Reducao:
    case AliqPis:
    case AliqCofins:
    case AliqIcmsNota:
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
    for (const unsigned bit : { unsigned(ColNcm), unsigned(ColCest), unsigned(ColCst), unsigned(ColCfop) }) {
        if (!(d & bit))
            continue;
        if (coluna == colunaAtual(lote, bit))
            return true;
        int daResposta = -1;
        if (bit == ColNcm)
            daResposta = Ncm;
        else if (bit == ColCest)
            daResposta = Cest;
        else if (bit == ColCfop)
            daResposta = CfopNota;
        else {
            const TLinhaLote &l = lote.linhas().at(linha);
            daResposta = lote.consultas().at(l.consulta).dados.cstNota.isEmpty() ? Cst : CstNota;
        }
        if (coluna == daResposta)
            return true;
    }
    return false;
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
    return nomes.join(QStringLiteral(", "));
}

QStringList TExportaLote::celulas(const TLote &lote, int linha)
{
    const TLinhaLote &l = lote.linhas().at(linha);
    const TSituacaoLote s = lote.situacao(linha);
    QStringList c;
    c.reserve(FimFixas + 6);
    c << QString::number(l.item.linha) << (l.gtin.valido ? l.gtin.codigo : l.item.codigo) << textoSituacao(s);
    QString observacao;
    if (s == TSituacaoLote::Encontrado) {
        const TDadosProduto &d = lote.consultas().at(l.consulta).dados;
        c << d.produto << d.ncm << d.cest << d.icms << d.aliqIcms << d.cst << d.reducao << taxa(d.aliqPis)
          << taxa(d.aliqCofins) << d.cstSai << d.cstEnt << d.natReceita << d.nota << d.cfopNota << d.cstNota
          << d.aliqIcmsNota << d.reducaoNota;
    } else {
        while (c.size() < FimFixas)
            c << QString();
        if (s == TSituacaoLote::Invalido)
            observacao = l.gtin.motivo;
        else if (s == TSituacaoLote::Falha)
            observacao = lote.consultas().at(l.consulta).erro;
    }
    if (l.duplicada && observacao.isEmpty())
        observacao = QStringLiteral("Código repetido na lista.");
    const QString atuais[] = { l.item.ncm, l.item.cest, l.item.cst, l.item.cfop };
    for (int i = 0; i < 4; ++i) {
        if (lote.colunasAtuais() & kAtuais[i].bit)
            c << atuais[i];
    }
    c << textoDivergencias(lote.divergencias(linha)) << observacao;
    return c;
}

QByteArray TExportaLote::csv(const TLote &lote)
{
    QString out;
    out.reserve(int(lote.linhas().size()) * 200 + 512);
    const QStringList cab = colunas(lote);
    QStringList campos;
    for (const QString &n : cab)
        campos << campoCsv(n, false);
    out += campos.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (int i = 0; i < lote.linhas().size(); ++i) {
        const QStringList c = celulas(lote, i);
        campos.clear();
        for (int k = 0; k < c.size(); ++k)
            campos << campoCsv(c.at(k), colunaDeCodigo(lote, k));
        out += campos.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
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

} // namespace

QByteArray TExportaLote::xlsx(const TLote &lote)
{
    if (lote.linhas().size() > kMaximoLinhasXlsx)
        throw ZnError(
            QStringLiteral("A lista tem %1 linhas; uma planilha XLSX comporta até %2. Exporte em CSV.")
                .arg(QLocale().toString(lote.linhas().size()), QLocale().toString(kMaximoLinhasXlsx)));
    const zn4::XlsxLibrary &x = zn4::XlsxLibrary::get();
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw ZnError(QStringLiteral("Não foi possível criar a pasta temporária da planilha: %1")
                          .arg(pasta.errorString()));
    const QString caminho = pasta.filePath(QStringLiteral("resultado.xlsx"));
    lxw_workbook *livro = x.workbook_new(QFile::encodeName(caminho).constData());
    if (!livro)
        throw ZnError(QStringLiteral("Não foi possível criar a planilha."));
    lxw_worksheet *folha = x.workbook_add_worksheet(livro, "Consulta em lote");

    // The window's colours: the header on the band, differing cells on the same amber.
    lxw_format *cabecalho = x.workbook_add_format(livro);
    x.format_set_bold(cabecalho);
    x.format_set_bg_color(cabecalho, 0xE8F1F4);
    lxw_format *texto = x.workbook_add_format(livro);
    x.format_set_num_format(texto, "@");
    lxw_format *inteiro = x.workbook_add_format(livro);
    x.format_set_num_format(inteiro, "0");
    lxw_format *decimal = x.workbook_add_format(livro);
    x.format_set_num_format(decimal, "0.00");
    lxw_format *diverge = x.workbook_add_format(livro);
    x.format_set_num_format(diverge, "@");
    x.format_set_bg_color(diverge, 0xFDEBD3);
    x.format_set_font_color(diverge, 0x9C4A00);

    lxw_error erro = LXW_NO_ERROR;
    const auto confere = [&erro](lxw_error e) {
        if (erro == LXW_NO_ERROR)
            erro = e;
    };
    const QStringList cab = colunas(lote);
    QList<qsizetype> largura(cab.size());
    for (int c = 0; c < cab.size(); ++c) {
        confere(x.worksheet_write_string(folha, 0, lxw_col_t(c), Utf8(cab.at(c)).c_str(), cabecalho));
        largura[c] = cab.at(c).size() + 3; // room for the filter's arrow
    }
    const QLocale local;
    for (int i = 0; i < lote.linhas().size(); ++i) {
        const lxw_row_t linha = lxw_row_t(i + 1);
        const QStringList celulas = TExportaLote::celulas(lote, i);
        for (int c = 0; c < celulas.size(); ++c) {
            const QString &t = celulas.at(c);
            const lxw_col_t col = lxw_col_t(c);
            if (i < 300)
                largura[c] = qMax(largura[c], t.size() + 1);
            const bool marcada = difere(lote, i, c);
            if (t.isEmpty()) {
                if (marcada)
                    confere(x.worksheet_write_blank(folha, linha, col, diverge));
                continue;
            }
            if (!marcada && colunaNumerica(c)) {
                bool ok = false;
                const double v = c == Linha ? double(t.toLongLong(&ok)) : local.toDouble(t, &ok);
                if (ok) {
                    confere(x.worksheet_write_number(folha, linha, col, v, c == Linha ? inteiro : decimal));
                    continue;
                }
            }
            confere(x.worksheet_write_string(folha, linha, col, Utf8(t).c_str(), marcada ? diverge : texto));
        }
    }
    for (int c = 0; c < cab.size(); ++c)
        confere(x.worksheet_set_column(
            folha, lxw_col_t(c), lxw_col_t(c), double(qMin<qsizetype>(largura[c], 50)), nullptr));
    x.worksheet_freeze_panes(folha, 1, 0);
    confere(x.worksheet_autofilter(folha, 0, 0, lxw_row_t(lote.linhas().size()), lxw_col_t(cab.size() - 1)));
    const lxw_error fim = x.workbook_close(livro); // frees the workbook whatever happened
    if (erro == LXW_NO_ERROR)
        erro = fim;
    if (erro != LXW_NO_ERROR)
        throw ZnError(QStringLiteral("Não foi possível montar a planilha: %1")
                          .arg(QString::fromUtf8(x.strerror(erro))));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ZnError(QStringLiteral("Não foi possível ler a planilha montada: %1").arg(f.errorString()));
    return f.readAll();
}

bool TExportaLote::ehXlsx(const QString &caminho)
{
    return caminho.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

QString TExportaLote::exporta(const QString &caminho, const TLote &lote)
{
    if (!ehXlsx(caminho))
        return grava(caminho, csv(lote));
    QByteArray bytes;
    try {
        bytes = xlsx(lote);
    } catch (const ZnError &e) {
        return e.message();
    }
    return grava(caminho, bytes);
}

QString TExportaLote::grava(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível criar %1: %2").arg(caminho, f.errorString());
    if (f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString());
    return QString();
}

#include "TExportaLote.h"

#include <QSaveFile>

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

QString TExportaLote::grava(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível criar %1: %2").arg(caminho, f.errorString());
    if (f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString());
    return QString();
}

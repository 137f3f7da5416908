/*
 * Holds the fixed lists of exit and entry purposes with their labels, and builds the operation
 * codes from them. perguntaSaida tells what else must be asked for an exit purpose: nothing, the
 * regime, or the regime and the client. codigoSaidaDireto gives the full code only when nothing
 * needs asking; otherwise codigoSaida joins the answers. codigoEntrada and codigoProvisorio put E
 * or S before a purpose.
 */
#include "TTipoNota.h"

namespace zn4::nota {

const QList<TFinalidade> &finalidadesSaida()
{
    // Function-local statics are built on first call and returned by reference, so callers share a
    // single list.
    static const QList<TFinalidade> lista = {
        { QStringLiteral("0000"), QStringLiteral("Cupom Rezova (SAT/NFCe)") },
        { QStringLiteral("0101"), QStringLiteral("Venda Prod. Própria/Terceiro") },
        { QStringLiteral("0102"), QStringLiteral("Venda Decorrente de Lançamento em SAT/NFCe") },
        { QStringLiteral("0201"), QStringLiteral("Devolução de Compra (Revendedor)") },
        { QStringLiteral("0207"), QStringLiteral("Devolução de Compra (Fabricante/Importador)") },
        { QStringLiteral("0203"), QStringLiteral("Devolução de Mercadoria p/ Troca") },
        { QStringLiteral("0209"), QStringLiteral("Devolução de Merc. p/ Troca (Fabric./Impor.)") },
        { QStringLiteral("0301"), QStringLiteral("Remessa em Bonificação") },
        { QStringLiteral("0303"), QStringLiteral("Remessa para Conserto") },
        { QStringLiteral("0323"), QStringLiteral("Retorno de Comodato") },
        { QStringLiteral("0326"), QStringLiteral("Remessa em Doação") },
        { QStringLiteral("0401"), QStringLiteral("Transferência") },
        { QStringLiteral("0501"), QStringLiteral("Venda de Ativo Imobilizado") },
        { QStringLiteral("0504"), QStringLiteral("Remessa para Conserto") },
        { QStringLiteral("0506"), QStringLiteral("Compra de Ativo Imobilizado") },
        { QStringLiteral("0701"), QStringLiteral("Baixa de Produtos para Uso e Comsumo") },
        { QStringLiteral("0703"), QStringLiteral("Baixa de Produtos Decor. Perda/Roubo/Deter.") },
        { QStringLiteral("0704"), QStringLiteral("Remessa de Brinde para Clientes") },
        { QStringLiteral("0706"), QStringLiteral("Devolução de Venda") },
    };
    return lista;
}

const QList<TFinalidade> &finalidadesEntrada()
{
    static const QList<TFinalidade> lista = {
        { QStringLiteral("01"), QStringLiteral("Produtos para Revenda") },
        { QStringLiteral("02"), QStringLiteral("Bonificação ou Brinde") },
        { QStringLiteral("03"), QStringLiteral("Troca") },
        { QStringLiteral("05"), QStringLiteral("Produtor Rural") },
        { QStringLiteral("06"), QStringLiteral("Devolução de Venda") },
        { QStringLiteral("10"), QStringLiteral("Ativo Imobilizado") },
        { QStringLiteral("11"), QStringLiteral("Consumo") },
        { QStringLiteral("13"), QStringLiteral("Comodato") },
        { QStringLiteral("20"), QStringLiteral("Transferência") },
    };
    return lista;
}

TPergunta perguntaSaida(const QString &finalidade)
{
    // Any code in neither list gets RegimeECliente, including 0101, 0301, 0326 and 0706 and any
    // unknown code.
    static const QStringList diretas = { QStringLiteral("0000"), QStringLiteral("0102"),
        QStringLiteral("0303"), QStringLiteral("0323"), QStringLiteral("0504"), QStringLiteral("0506") };
    static const QStringList soRegime = { QStringLiteral("0201"), QStringLiteral("0207"),
        QStringLiteral("0203"), QStringLiteral("0209"), QStringLiteral("0401"), QStringLiteral("0501"),
        QStringLiteral("0701"), QStringLiteral("0703"), QStringLiteral("0704") };
    if (diretas.contains(finalidade))
        return TPergunta::Nada;
    if (soRegime.contains(finalidade))
        return TPergunta::Regime;
    return TPergunta::RegimeECliente;
}

QString codigoSaidaDireto(const QString &finalidade)
{
    // Direct codes follow the layout of codigoSaida, with two fixed characters in place of regime
    // and client: "0000" gives "S000000", "0102" gives "S120102", and any other direct purpose,
    // such as "0303", gives "S110303". A purpose that needs answers gives an empty string.
    if (perguntaSaida(finalidade) != TPergunta::Nada)
        return {};
    if (finalidade == QLatin1String("0000"))
        return QStringLiteral("S00") + finalidade;
    if (finalidade == QLatin1String("0102"))
        return QStringLiteral("S12") + finalidade;
    return QStringLiteral("S11") + finalidade;
}

QString codigoSaida(const QString &regime, const QString &cliente, const QString &finalidade)
{
    // Plain concatenation: regime "1", client "2" and purpose "0101" give "S120101". Nothing
    // checks the parts' lengths.
    return QStringLiteral("S") + regime + cliente + finalidade;
}

QString codigoProvisorio(const QString &finalidade)
{
    return QStringLiteral("S") + finalidade;
}

QString codigoEntrada(const QString &finalidade)
{
    // "01" gives "E0100".
    return QStringLiteral("E") + finalidade + QStringLiteral("00");
}

QString tituloNota(const QString &tipo)
{
    // "saída" gives "Informações para Nota ( SAÍDA )".
    return QStringLiteral("Informações para Nota ( ") + tipo.toUpper() + QStringLiteral(" )");
}

QString maiusculasAscii(const QString &texto)
{
    // Only a–z are shifted; accented letters stay as they are, so "ação" becomes "AçãO", unlike
    // QString::toUpper.
    QString r = texto;
    for (QChar &c : r) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return r;
}

} // namespace zn4::nota

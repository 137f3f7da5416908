/*
 * Builds the scripted replies and product JSON the suites serve. resposta fills a Reply field by
 * field. produtoJson gives one complete product record. produtosJson copies that record n times
 * into a compact JSON array, changing only names, barcodes and the caller's fields.
 */
#include "Respostas.h"

#include <QJsonArray>
#include <QJsonDocument>

Reply resposta(int status, const QByteArray &corpo, const QByteArray &tipo, int atrasoMs)
{
    Reply r;
    r.status = status;
    r.body = corpo;
    r.contentType = tipo;
    r.delayMs = atrasoMs;
    return r;
}

QJsonObject produtoJson()
{
    // aliq_icms and propaganda_tempo are JSON numbers; the other rates are strings with a comma
    // decimal separator.
    return QJsonObject {
        { QStringLiteral("nota"), QStringLiteral("CUPOM FISCAL (SAT/NFCe)") },
        { QStringLiteral("produto"), QStringLiteral("ARROZ BRANCO TIPO 1 5KG") },
        { QStringLiteral("barras"), kBarras },
        { QStringLiteral("ncm"), QStringLiteral("10063021") },
        { QStringLiteral("cest"), QStringLiteral("1702100") },
        { QStringLiteral("icms"), QStringLiteral("T18") },
        { QStringLiteral("aliq_icms"), 18 },
        { QStringLiteral("cst"), QStringLiteral("000") },
        { QStringLiteral("reducao"), QStringLiteral("0") },
        { QStringLiteral("icms_nota"), QStringLiteral("Tributado") },
        { QStringLiteral("cfop_nota"), QStringLiteral("5102 - Venda de mercadoria adquirida") },
        { QStringLiteral("aliq_icms_nota"), QStringLiteral("18,00") },
        { QStringLiteral("cst_nota"), QStringLiteral("000") },
        { QStringLiteral("reducao_nota"), QStringLiteral("") },
        { QStringLiteral("aliq_pis"), QStringLiteral("1,65") },
        { QStringLiteral("aliq_cofins"), QStringLiteral("7,60") },
        { QStringLiteral("cst_sai"), QStringLiteral("01") },
        { QStringLiteral("cst_ent"), QStringLiteral("50") },
        { QStringLiteral("nat_rec"), QStringLiteral("") },
        { QStringLiteral("desc_pis_cof"), QStringLiteral("Tributado PIS/COFINS alíquota básica") },
        { QStringLiteral("propaganda_img"), QStringLiteral("") },
        { QStringLiteral("propaganda_tempo"), 0 },
    };
}

QByteArray produtosJson(int n, const QJsonObject &mudancas)
{
    QJsonArray a;
    // An n of 0 or less gives "[]".
    for (int i = 0; i < n; ++i) {
        QJsonObject o = produtoJson();
        o.insert(QStringLiteral("produto"), QStringLiteral("ARROZ BRANCO TIPO 1 5KG %1").arg(i));
        // The first record keeps kBarras from produtoJson; the next one, i = 1, gets barcode
        // 7891000000001.
        if (i > 0)
            o.insert(QStringLiteral("barras"), QString::number(7891000000000LL + i));
        // The changes are applied last, so they also override the per-record name and barcode; an
        // empty mudancas leaves the records as built.
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
            o.insert(it.key(), it.value());
        a.append(o);
    }
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// Reading a product list, checking its barcodes, comparing the shop's values with the
// answers and writing the results: everything of the batch lookup that needs no server.
#include "Avisos.h"
#include "FolhaXlsx.h"
#include "TExportaLote.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TLote.h"
#include "TLoteOrdem.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {
// The table's order as it was worked out before, two rows at a time: the reference.
QList<int> ordemUmAUm(const QStringList &textos, bool numerica)
{
    // Yields a value only for a numeric column and a non-empty cell the default locale can parse.
    // With the pt-BR default set in initTestCase, "1,65" gives 1.65, while "abc" and "" give no
    // value.
    const auto numero = [numerica](const QString &t) -> std::optional<double> {
        bool ok = false;
        const double v = QLocale().toDouble(t, &ok);
        return numerica && !t.isEmpty() && ok ? std::optional<double>(v) : std::nullopt;
    };
    // Starts from the identity order 0..n-1, so the final tie-break on index keeps equal cells in
    // the list's order.
    QList<int> linhas;
    for (int i = 0; i < textos.size(); ++i)
        linhas << i;
    // Compares in three tiers: two numbers by value, a number before a text, and two texts by
    // localeAwareCompare. In a numeric column, "2" comes before "10", which comes before "abc".
    // Anything still equal falls to the index, so the comparison is total and the result does not
    // depend on the sort's own tie handling.
    std::stable_sort(linhas.begin(), linhas.end(), [&](int a, int b) {
        const auto na = numero(textos.at(a)), nb = numero(textos.at(b));
        if (na && nb) {
            if (*na != *nb)
                return *na < *nb;
        } else if (na.has_value() != nb.has_value()) {
            return na.has_value();
        } else {
            // Reached only when neither cell is a number, which, with numerica false, is every
            // pair.
            const int c = QString::localeAwareCompare(textos.at(a), textos.at(b));
            if (c != 0)
                return c < 0;
        }
        // Equal values or an equal collation keep list position: two "1,65" cells at indexes 0 and
        // 5 stay 0 then 5.
        return a < b;
    });
    return linhas;
}

// Builds UTF-16 little-endian bytes by hand, low byte then high byte of each code unit, so 'e'
// (0x65) becomes 0x65 0x00. With bom false, the reader has to recognise the encoding from the
// bytes alone.
QByteArray utf16le(const QString &texto, bool bom = true)
{
    // FF FE is the little-endian byte-order mark.
    QByteArray b = bom ? QByteArray("\xFF\xFE") : QByteArray();
    for (const QChar c : texto) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}
// A small list with the shop's description, NCM, CST, CFOP and stock, answered: a found code
// whose CFOP differs, a not-found code, the first code again as GTIN-14 with another NCM, an
// invalid code and a failure.
TLote loteRespondido()
{
    // Items 0 and 2 are one product, since the GTIN-14 with indicator 0 reduces to the EAN-13, and
    // item 3 fails its check digit. The lote therefore makes three lookups, in this order: milk,
    // rice, coffee.
    const TListaLida lida = TLeitorLista::lerBytes(
        "ean;descricao;ncm;cst;cfop;estoque\n"
        "7891000100103;Leite integral 1 L;0401.10.10;060;5.405;12\n" // found, CFOP differs
        "7896004000015;Arroz 5 kg;1006.30.21;;;3\n" // not found
        "07891000100103;Leite (caixa);0401.20.10;;;\n" // the first code again (as GTIN-14): NCM differs
        "7891000100104;Feijão 1 kg;;;;7\n" // invalid
        "7894900011517;Café 500 g;;;;\n"); // failed
    // The same second argument is passed to every lote in this file.
    TLote lote(lida, QStringLiteral("S000000"));
    // The product name holds a semicolon and quotes, so the CSV export has to quote the cell and
    // double them. NCM 04011010 matches the list's 0401.10.10 once dots are ignored, while
    // cfop_nota 5102 differs from the list's 5.405.
    QJsonObject registro { { QStringLiteral("produto"), QStringLiteral("LEITE; \"INTEGRAL\" 1L") },
        { QStringLiteral("barras"), QStringLiteral("7891000100103") },
        { QStringLiteral("ncm"), QStringLiteral("04011010") }, { QStringLiteral("aliq_icms"), 18 },
        { QStringLiteral("cst"), QStringLiteral("060") },
        { QStringLiteral("reducao"), QStringLiteral("33.33") },
        { QStringLiteral("aliq_pis"), QStringLiteral("1.65") },
        { QStringLiteral("aliq_cofins"), QStringLiteral("7.6") },
        { QStringLiteral("cfop_nota"), QStringLiteral("5102 - Venda") },
        { QStringLiteral("cst_nota"), QStringLiteral("060") },
        { QStringLiteral("nota"), QStringLiteral("Cupom Fiscal") } };
    // Answers go to lookups 0, 1 and 2 only when the lote made exactly those three;
    // loteExportacaoLidaDeVolta then checks the count itself.
    if (lote.consultas().size() == 3) {
        // Lookup 0 answers both milk lines, so this one record is compared with two different rows
        // of shop values.
        lote.registra(0, TSituacaoLote::Encontrado, registro, QString(), 1);
        lote.registra(1, TSituacaoLote::NaoEncontrado, {}, QString(), 1);
        // This message is what the export later shows in the Observação column of the failed line.
        lote.registra(
            2, TSituacaoLote::Falha, {}, QStringLiteral("Erro (API). Servidor não respondendo."), 4);
    }
    return lote;
}

// One found product of each IBS/CBS kind, with the cClassTrib the shop uses now, and a
// code not found: the classification comes from the NCM the server answered.
struct ProdutoReforma
{
    const char *codigo;
    const char *ncm; // as the server answers it; nullptr: not found
    const char *daLista; // the shop's cClassTrib
};
// The seven rows cover each kind the summary counts: zero rate, reduced, full rate with and
// without the selective tax, one to check, plus one code not found. The shop's value agrees on
// some rows and differs on beef and salmon.
constexpr ProdutoReforma kProdutosReforma[] = {
    { "7891000100103", "04011010", "200003" }, // milk: zero rate only when it meets the law's rules
    { "7891000200209", "0201.30.00", "000001" }, // beef: zero rate; the shop's differs
    { "7891000300305", "11081200", "" }, // corn starch: 60 %; nothing to compare
    { "7891000400401", "33061000", "200035" }, // toothpaste: 60 %
    { "7891000500507", "22021000", "1" }, // soft drink: full rate, Imposto Seletivo; "1" is 000001
    { "7891000600603", "03031100", "200003" }, // salmon, excluded from the basket; the shop's differs
    { "7891000700709", nullptr, "200003" }, // not found
};

TLote loteDaReforma()
{
    // "Classificação Tributária" is one of the spellings read as the cClassTrib column (see
    // colunasComparadas_data), so the shop's values become compared values rather than extra
    // columns.
    QByteArray lista("ean;descricao;Classificação Tributária\n");
    for (const ProdutoReforma &p : kProdutosReforma)
        lista += QByteArray(p.codigo) + ";produto;" + p.daLista + '\n';
    TLote lote(TLeitorLista::lerBytes(lista), QStringLiteral("S000000"));
    // Indexes lookups and table rows together. This holds only while each code is distinct and
    // valid and the lote keeps the list's order.
    for (int i = 0; i < lote.consultas().size(); ++i) {
        const ProdutoReforma &p = kProdutosReforma[i];
        // A found record carries just a product name and the NCM, so the classification expected
        // in reformaNaExportacao_data follows from the NCM alone, whether it is written with dots
        // or without.
        if (p.ncm)
            lote.registra(i, TSituacaoLote::Encontrado,
                { { QStringLiteral("produto"), QStringLiteral("PRODUTO %1").arg(i) },
                    { QStringLiteral("ncm"), QString::fromLatin1(p.ncm) } },
                QString(), 1);
        else
            lote.registra(i, TSituacaoLote::NaoEncontrado, {}, QString(), 1);
    }
    return lote;
}

// The answer a product lookup gives for 7891000100103.
QJsonObject registroDoLeite()
{
    // Shares NCM 04011010, CST 060 and CFOP 5102 with loteRespondido's record and adds a CEST.
    // Each planted wrong value in colunasComparadas_data differs from one of these fields.
    return { { QStringLiteral("produto"), QStringLiteral("LEITE INTEGRAL 1L") },
        { QStringLiteral("ncm"), QStringLiteral("04011010") },
        { QStringLiteral("cest"), QStringLiteral("1701600") },
        { QStringLiteral("cst"), QStringLiteral("060") },
        { QStringLiteral("cfop_nota"), QStringLiteral("5102 - Venda") },
        { QStringLiteral("cst_nota"), QStringLiteral("060") } };
}

} // namespace

// The class is declared with Q_OBJECT inside a .cpp, which is why the generated
// tst_core_lote_leitura.moc is included after QTEST_GUILESS_MAIN.
class TstCoreLoteLeitura : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so falhaEmAviso runs ahead of each one.
    void init() { falhaEmAviso(); }
    // Runs once before all tests. The pt-BR default makes QLocale() parse and write decimal
    // commas, which ordemUmAUm and the XLSX check rely on ("1,65" reads as 1.65).
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // bytes -> delimiter, encoding, the header's line, barcode column, codes with their line numbers,
    // lines left out, current-value columns and the first item's NCM.
    void leitura_data()
    {
        // Each row gives raw bytes and what the reader must find in them. Codes and ignored lines
        // are flattened into strings so a single QCOMPARE shows the whole mismatch.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("codificacao");
        QTest::addColumn<int>("linhaCabecalho"); // 0: none
        QTest::addColumn<QString>("codigos"); // "linha:código" joined by " "
        QTest::addColumn<QString>("ignoradas"); // line numbers joined by " "
        // A bit set of the Col* flags for shop columns the reader will compare; 0u means none.
        QTest::addColumn<unsigned>("colunas");
        QTest::addColumn<QString>("ncm");

        QTest::newRow("semicolon, header, BOM, CRLF")
            << QByteArray("\xEF\xBB\xBF"
                          "Código de barras;Descrição;NCM\r\n7891000100103;Leite;0401.10.10\r\n"
                          "7896004000015;Arroz;1006.30.21\r\n")
            << ";"
            << "UTF-8 com BOM" << 1 << "2:7891000100103 3:7896004000015"
            << "" << unsigned(ColNcm) << "0401.10.10";
        // The barcode column is found by its header even when it is not first. CEST and CFOP set
        // their flags, but with no NCM column the first item's NCM is empty.
        QTest::newRow("comma, EAN header second, CEST and CFOP")
            << QByteArray("produto,EAN,cest,CFOP\nLeite,7891000100103,17.016.00,5.102\n") << ","
            << "UTF-8" << 1 << "2:7891000100103"
            << "" << unsigned(ColCest | ColCfop) << "";
        // With no header, the third column's cells become the codes, not the first column's small
        // numbers.
        QTest::newRow("tab, no header, code found by content")
            << QByteArray("12\tArroz 5 kg\t7896004000015\n13\tFeijão\t7891000100103\n") << "\t"
            << "UTF-8" << 0 << "1:7896004000015 2:7891000100103"
            << "" << 0u << "";
        QTest::newRow("one column, unknown header name")
            << QByteArray("Produtos da loja\n7891000100103\n\n7896004000015\n") << ""
            << "UTF-8" << 1 << "2:7891000100103 4:7896004000015"
            << "" << 0u << "";
        // Bytes that are not valid UTF-8 are decoded as Windows-1252, and the accented headers
        // still map the NCM column.
        QTest::newRow("Windows-1252 header with accents")
            << QByteArray("C\xF3"
                          "d. Barras;Descri\xE7\xE3o;NCM atual\n7891000100103;P\xE3o;1905.90.90\n")
            << ";"
            << "Windows-1252" << 1 << "2:7891000100103"
            << "" << unsigned(ColNcm) << "1905.90.90";
        // Upper case and underscores still match the barcode header. CST_PIS is carried rather
        // than compared, while CSOSN sets ColCst.
        QTest::newRow("upper case and underscores, CST PIS is no CST")
            << QByteArray("CODIGO_BARRAS;CST_PIS;CSOSN\n7891000100103;01;500\n") << ";"
            << "UTF-8" << 1 << "2:7891000100103"
            << "" << unsigned(ColCst) << "";
        // The quoted description holds the delimiter; quoting keeps it in one cell, so the code
        // stays in the second column.
        QTest::newRow("gtin header with an accent on the E")
            << QByteArray("Descrição;GTIN\n\"Leite; integral\";7891000100103\n") << ";"
            << "UTF-8" << 1 << "2:7891000100103"
            << "" << 0u << "";
        QTest::newRow("quotes doubled and a line break inside quotes")
            << QByteArray(
                   "barras;descricao;ncm\n\"7891000100103\";\"Leite \"\"bom\"\"\n1 L\";\"0401.10.10\"\n"
                   "7896004000015;Arroz;1006.30.21\n")
            << ";"
            << "UTF-8" << 1 << "2:7891000100103 4:7896004000015"
            << "" << unsigned(ColNcm) << "0401.10.10";
        QTest::newRow("unclosed quote loses its line only")
            << QByteArray("ean;descricao\n7891000100103;\"Leite\n7896004000015;Arroz\n") << ";"
            << "UTF-8" << 1 << "3:7896004000015"
            << "2" << 0u << "";
        // An empty code cell makes the line ignored rather than an item with an empty code.
        QTest::newRow("line without a barcode")
            << QByteArray("ean;descricao\n;Sem código\n7896004000015;Arroz\n") << ";"
            << "UTF-8" << 1 << "3:7896004000015"
            << "2" << 0u << "";
        // The spreadsheet text-cell wrapping ="..." is removed from both cells, and the GTIN-14
        // keeps its leading zero.
        QTest::newRow("spreadsheet text cells =\"...\"")
            << QByteArray("ean;ncm\n\"=\"\"07891000100103\"\"\";\"=\"\"04011010\"\"\"\n") << ";"
            << "UTF-8" << 1 << "2:07891000100103"
            << "" << unsigned(ColNcm) << "04011010";
        // With the FF FE mark present, the reader reports "UTF-16", and the NCM cell "1" is read
        // as written.
        QTest::newRow("UTF-16 with BOM (spreadsheet Unicode text), tab")
            << utf16le(QStringLiteral("ean\tncm\n7891000100103\t1\n")) << "\t"
            << "UTF-16" << 1 << "2:7891000100103"
            << "" << unsigned(ColNcm) << "1";
        // Bare CR endings still split lines, and the last line has no ending at all.
        QTest::newRow("old Mac line ends") << QByteArray("ean\r7891000100103\r7896004000015") << ""
                                           << "UTF-8" << 1 << "2:7891000100103 3:7896004000015"
                                           << "" << 0u << "";
        QTest::newRow("one line") << QByteArray("7891000100103") << ""
                                  << "UTF-8" << 0 << "1:7891000100103"
                                  << "" << 0u << "";
        // Empty input still counts as ok, with no items; the first-item NCM check is skipped.
        QTest::newRow("empty file") << QByteArray() << ""
                                    << "UTF-8" << 0 << ""
                                    << "" << 0u << "";
        // Decimal commas inside cells must not win the delimiter choice over the semicolons.
        QTest::newRow("decimal commas in a semicolon file")
            << QByteArray("ean;preco;peso\n7891000100103;4,99;1,5\n7896004000015;22,90;5\n") << ";"
            << "UTF-8" << 1 << "2:7891000100103 3:7896004000015"
            << "" << 0u << "";
        QTest::newRow("a title line above the header") << QByteArray(
            "Lista de preços da Loja Exemplo\n\nCód. Barras;Descrição;Cód. NCM\n"
            "7891000100103;Leite;0401.10.10\n") << ";"
                                                       << "UTF-8" << 3 << "4:7891000100103"
                                                       << "1" << unsigned(ColNcm) << "0401.10.10";
        QTest::newRow("Excel's sep= line names the delimiter")
            << QByteArray("sep=;\r\nEAN;NCM\r\n7891000100103;0401.10.10\r\n") << ";"
            << "UTF-8" << 2 << "3:7891000100103"
            << "" << unsigned(ColNcm) << "0401.10.10";
        // Without a mark, UTF-16 must still be recognised, and it is reported under a distinct
        // encoding name.
        QTest::newRow("UTF-16 without a byte-order mark")
            << utf16le(QStringLiteral("ean\tncm\n7891000100103\t1\n"), false) << "\t"
            << "UTF-16 sem BOM" << 1 << "2:7891000100103"
            << "" << unsigned(ColNcm) << "1";
        // A code with a letter O in it is no header: both lines become items, and the GTIN check
        // is left to reject the first.
        QTest::newRow("a mistyped code above the first valid one is no header")
            << QByteArray("78910001001O3\n7891000100103\n") << ""
            << "UTF-8" << 0 << "1:78910001001O3 2:7891000100103"
            << "" << 0u << "";
    }

    void leitura()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimitador);
        QFETCH(QString, codificacao);
        QFETCH(int, linhaCabecalho);
        QFETCH(QString, codigos);
        QFETCH(QString, ignoradas);
        QFETCH(unsigned, colunas);
        QFETCH(QString, ncm);

        // Every field of TListaLida is checked against the row, and ok must hold even for the
        // empty file.
        const TListaLida l = TLeitorLista::lerBytes(bytes);
        QVERIFY(l.ok);
        // A null delimiter, as in single-column input, is mapped to a null QString so it matches
        // the rows' "".
        QCOMPARE(l.delimitador.isNull() ? QString() : QString(l.delimitador), delimitador);
        QCOMPARE(l.codificacao, codificacao);
        // cabecalho must be true exactly when a header line above 0 is reported.
        QCOMPARE(l.cabecalho, linhaCabecalho > 0);
        QCOMPARE(l.linhaCabecalho, linhaCabecalho);
        QStringList lidos;
        for (const TItemLista &i : l.itens)
            lidos << QStringLiteral("%1:%2").arg(i.linha).arg(i.codigo);
        // Items are rendered as "line:code" in reading order, so both the order and the numbering
        // are compared.
        QCOMPARE(lidos.join(u' '), codigos);
        QStringList fora;
        for (const TLinhaIgnorada &i : l.ignoradas)
            fora << QString::number(i.linha);
        QCOMPARE(fora.join(u' '), ignoradas);
        QCOMPARE(l.colunasAtuais, colunas);
        // Guarded because the empty-file row has no first item.
        if (!l.itens.isEmpty())
            QCOMPARE(l.itens.first().ncm(), ncm);
    }

    // What cannot be read as a list says why; pasted text goes through the same reader.
    void entradasIlegiveisETextoColado()
    {
        // Bytes that start like a zip archive, as an .xlsx file does, are refused with a message
        // that mentions CSV.
        const TListaLida xlsx = TLeitorLista::lerBytes(QByteArray("PK\x03\x04 rest of a zip"));
        QVERIFY(!xlsx.ok);
        QVERIFY(xlsx.erro.contains(QLatin1String("CSV")));
        // The explicit size 4 is needed: built from the pointer alone, the array would stop at the
        // embedded NUL.
        QVERIFY(!TLeitorLista::lerBytes(QByteArray("\x01\x02\0\x03", 4)).ok);
        // A path that cannot be opened gives ok false rather than an empty list.
        QVERIFY(!TLeitorLista::lerArquivo(QStringLiteral("/nao/existe.csv")).ok);

        const TListaLida colado = TLeitorLista::lerTexto(QStringLiteral("7891000100103\n7896004000015\n"));
        QVERIFY(colado.ok);
        QCOMPARE(colado.itens.size(), 2);
        QCOMPARE(colado.itens.at(1).linha, 2);
    }

    // Each spelling shops head a column with, under a title line and Excel's "sep=" line: the
    // right column is compared (a planted wrong value is a divergence), the sentence shown
    // before the run names it, and a column of another tax is carried, not compared.
    void colunasComparadas_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("errado"); // a value differing from registroDoLeite()'s
        QTest::addColumn<unsigned>("coluna"); // 0: not compared

        // Kept as a local table so each case stays on one line. A coluna of 0 marks spellings of
        // other taxes (IBS/CBS CST, PIS CST, ICMS rate) that must be carried, not compared.
        const struct
        {
            const char *nome;
            const char *errado;
            unsigned coluna;
        } casos[] = {
            { "NCM", "2202.10.00", ColNcm },
            { "Cód. NCM", "2202.10.00", ColNcm },
            { "Código NCM", "2202.10.00", ColNcm },
            { "Cod NCM", "2202.10.00", ColNcm },
            { "Classificação Fiscal", "2202.10.00", ColNcm },
            { "Cód. CEST", "17.999.99", ColCest },
            { "Cód. CFOP", "5.405", ColCfop },
            { "Sit. Trib.", "040", ColCst },
            { "Situação Tributária", "040", ColCst },
            { "ICMS CST", "040", ColCst },
            { "cClassTrib", "000001", ColClassTrib },
            { "cClass", "000001", ColClassTrib },
            { "Classificação Tributária", "000001", ColClassTrib },
            { "cClassTrib IBS/CBS", "000001", ColClassTrib },
            { "CST IBS/CBS", "000", 0 },
            { "CST PIS", "01", 0 },
            { "Aliq. ICMS", "12", 0 },
        };
        // Each row is named by its header spelling, so a failure names the spelling at fault.
        for (const auto &c : casos)
            QTest::newRow(c.nome) << QString::fromUtf8(c.nome) << QString::fromUtf8(c.errado) << c.coluna;
    }

    void colunasComparadas()
    {
        QFETCH(QString, nome);
        QFETCH(QString, errado);
        QFETCH(unsigned, coluna);

        const QString texto
            = QStringLiteral("sep=;\nProdutos da Loja Exemplo\nCódigo de barras;Descrição;%1\n"
                             "7891000100103;Leite integral;%2\n")
                  .arg(nome, errado);
        const TListaLida lida = TLeitorLista::lerBytes(texto.toUtf8());
        QCOMPARE(lida.linhaCabecalho, 3);
        QCOMPARE(lida.ignoradas.size(), 1); // the title; the "sep=" line is no product either
        QCOMPARE(lida.ignoradas.first().linha, 2);
        QCOMPARE(lida.colunasAtuais, coluna);
        QCOMPARE(lida.itens.size(), 1);
        QCOMPARE(lida.itens.first().descricao(), QStringLiteral("Leite integral"));

        // Reading one found answer makes the divergence bits equal the column's flag when it is
        // compared, since every planted value differs from registroDoLeite's field, and 0
        // otherwise.
        TLote lote(lida, QStringLiteral("S000000"));
        lote.registra(0, TSituacaoLote::Encontrado, registroDoLeite(), QString(), 1);
        QCOMPARE(lote.divergencias(0), coluna);

        // The sentence shown before a run must quote the list's own header text for each compared
        // column.
        const QString frase = TLeitorLista::textoColunasComparadas(lida);
        if (coluna) {
            QVERIFY2(frase.startsWith(QStringLiteral("Colunas comparadas: ")), qPrintable(frase));
            QVERIFY2(frase.contains(QStringLiteral("(coluna \"%1\")").arg(nome)), qPrintable(frase));
        } else {
            QVERIFY2(frase.startsWith(QStringLiteral("Nenhuma coluna para comparar")), qPrintable(frase));
            // An uncompared column is still kept, under its header name, among the shop's other
            // columns.
            QCOMPARE(lote.nomesOutras(), QStringList { nome }); // carried as the shop's own column
        }
    }

    void textoColunasComparadas_data()
    {
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<QString>("frase");
        // The sentence lists NCM, CEST, then CFOP whatever the list's column order (here CFOP
        // comes first), with "e" before the last.
        QTest::newRow("three columns, in the list's own words")
            << QByteArray("Cód. CFOP;EAN;Classificação Fiscal;Cód. CEST\n5.102;7891000100103;0401.10.10;\n")
            << "Colunas comparadas: NCM (coluna \"Classificação Fiscal\"), CEST (coluna \"Cód. CEST\") e "
               "CFOP (coluna \"Cód. CFOP\").";
        QTest::newRow("one column") << QByteArray("EAN;Sit. Trib.\n7891000100103;060\n")
                                    << "Colunas comparadas: CST (coluna \"Sit. Trib.\").";
        // A header without compared columns and a list without a header get two different
        // explanations.
        QTest::newRow("a header without them")
            << QByteArray("EAN;Preço\n7891000100103;4,99\n")
            << "Nenhuma coluna para comparar (o cabeçalho não tem NCM, CEST, CST, CFOP nem cClassTrib).";
        QTest::newRow("no header") << QByteArray("7891000100103;0401.10.10\n")
                                   << "Nenhuma coluna para comparar (a lista não tem cabeçalho).";
    }

    void textoColunasComparadas()
    {
        QFETCH(QByteArray, lista);
        QFETCH(QString, frase);
        // Reads and builds the sentence in one step, so the whole path from bytes to text is under
        // test.
        QCOMPARE(TLeitorLista::textoColunasComparadas(TLeitorLista::lerBytes(lista)), frase);
    }

    // The shop's other columns travel with each line: named by the header, or by their letter
    // without one; a column with nothing in it is left out.
    void colunasDaLoja_data()
    {
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<QString>("nomes"); // joined by "|"
        QTest::addColumn<QString>("primeira"); // the first item's cells of them, joined by "|"
        QTest::addColumn<QString>("descricao");
        // The empty third column is dropped, and "Descrição do Produto" becomes the description
        // rather than an extra column, which leaves Estoque and Preço.
        QTest::newRow("header, an empty column between")
            << QByteArray("Estoque;EAN;;Descrição do Produto;Preço\n12;7891000100103;;Leite;4,99\n")
            << "Estoque|Preço"
            << "12|4,99"
            << "Leite";
        // Without a header, columns are named by spreadsheet letter. The second column is carried
        // as "Coluna B" instead of being taken as the description, which stays empty.
        QTest::newRow("no header: letters") << QByteArray("7891000100103;Leite;4,99\n") << "Coluna B|Coluna C"
                                            << "Leite|4,99"
                                            << "";
    }

    void colunasDaLoja()
    {
        QFETCH(QByteArray, lista);
        QFETCH(QString, nomes);
        QFETCH(QString, primeira);
        QFETCH(QString, descricao);
        const TListaLida l = TLeitorLista::lerBytes(lista);
        QCOMPARE(l.nomesOutras.join(u'|'), nomes);
        QCOMPARE(l.itens.first().outras().join(u'|'), primeira);
        QCOMPARE(l.itens.first().descricao(), descricao);
    }

    // Lists that made a quadratic reader take minutes (a quote after every space of a cell,
    // quoted cells across carriage returns; 22 and 36 s for 1 MiB) read about as fast as an
    // ordinary list of the same size, whatever the build's speed; so does a quote that never
    // closes above every line.
    void leituraLinear_data()
    {
        // Each row is a prefix plus a piece repeated until the input reaches 1 MiB.
        QTest::addColumn<QByteArray>("inicio");
        QTest::addColumn<QByteArray>("repetido");
        QTest::newRow("quotes after spaces in one cell")
            << QByteArray("ean;descricao\n7891000100103;\"Leite integral ") << QByteArray(" \"");
        QTest::newRow("quoted cells across carriage returns")
            << QByteArray() << QByteArray("\t\r7891000100103\"\t\"");
        QTest::newRow("a quote never closed above every line")
            << QByteArray("ean;descricao\n\"") << QByteArray("7891000100103;\"Leite\n");
    }

    void leituraLinear()
    {
        QFETCH(QByteArray, inicio);
        QFETCH(QByteArray, repetido);
        // Appends whole pieces until the buffer holds at least 1024 * 1024 bytes, so it can exceed
        // 1 MiB by up to one piece.
        const auto mebibyte = [](QByteArray bytes, const QByteArray &linha) {
            while (bytes.size() < 1024 * 1024)
                bytes += linha;
            return bytes;
        };
        // Times only the read and hands the result out through lida, so it can be checked
        // afterwards.
        const auto tempo = [](const QByteArray &bytes, TListaLida &lida) {
            QElapsedTimer t;
            t.start();
            lida = TLeitorLista::lerBytes(bytes);
            return t.elapsed();
        };
        TListaLida lida;
        // The ordinary list is timed first on the same machine, so the limit scales with the build
        // and the hardware instead of being a fixed time.
        const qint64 comum = tempo(mebibyte("ean;descricao\n", "7891000100103;Leite integral 1 L\n"), lida);
        const qint64 ms = tempo(mebibyte(inicio, repetido), lida);
        QVERIFY(lida.ok);
        qInfo("1 MiB read in %lld ms (an ordinary list: %lld ms)", ms, comum);
        // Allows ten times the ordinary read plus 200 ms: if the ordinary read takes 30 ms, the
        // hostile one must finish under 500 ms.
        QVERIFY2(ms < 10 * comum + 200, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        for (const TItemLista &i : std::as_const(lida.itens)) {
            // The 4096-character bound means a quote that never closes cannot build a cell the
            // size of the file.
            QVERIFY(i.codigo.size() <= 4096); // a cell never grows with the file
            QVERIFY(i.descricao().size() <= 4096);
        }
    }

    // Cells a spreadsheet would take for a formula get an apostrophe; numbers and texts stay.
    void semFormula_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("escrito");
        // Each text starting with =, +, a minus followed by a formula, @, tab, CR or the
        // full-width equals gets an apostrophe in front.
        QTest::newRow("equals") << "=1+1"
                                << "'=1+1";
        QTest::newRow("hyperlink") << "=HYPERLINK(\"http://exemplo.invalid\";\"clique\")"
                                   << "'=HYPERLINK(\"http://exemplo.invalid\";\"clique\")";
        QTest::newRow("plus") << "+5"
                              << "'+5";
        QTest::newRow("minus with a sum") << "-2+3"
                                          << "'-2+3";
        QTest::newRow("at") << "@SUM(1)"
                            << "'@SUM(1)";
        QTest::newRow("tab") << "\t=1+1"
                             << "'\t=1+1";
        QTest::newRow("carriage return") << "\r=1+1"
                                         << "'\r=1+1";
        QTest::newRow("full-width equals") << "\uFF1D1+1"
                                           << "'\uFF1D1+1";
        // A minus followed by a plain number is left alone, so negative values still read as
        // numbers; "-2+3" is not.
        QTest::newRow("a negative number stays") << "-1,50"
                                                 << "-1,50";
        // A text that does not start with one of those characters stays as it is, whatever
        // follows.
        QTest::newRow("a quote inside stays text") << "1\"&(40+2)&\""
                                                   << "1\"&(40+2)&\"";
        QTest::newRow("plain") << "Leite"
                               << "Leite";
        QTest::newRow("empty") << ""
                               << "";
    }

    void semFormula()
    {
        QFETCH(QString, texto);
        QFETCH(QString, escrito);
        // semFormula is applied to each exported text cell, so these rows fix what the export
        // writes.
        QCOMPARE(TExportaLote::semFormula(texto), escrito);
    }

    void cemMilLinhas()
    {
        QByteArray bytes("codigo_barras;descricao;ncm\n");
        for (int i = 0; i < 100000; ++i) {
            // The body is "789100010" plus 1000..9999, 12 digits in all. i % 9000 gives 9000
            // distinct bodies, so i = 0 and i = 9000 both give 7891000101000.
            const QString corpo = QStringLiteral("789100010%1").arg(1000 + i % 9000);
            // The computed check digit makes every code valid, so every line becomes an item.
            const QString codigo = corpo + QString::number(TGtin::digitoVerificador(corpo));
            // Each description has quotes in mid-cell, such as Produto "7". They must not swallow
            // the following lines: all 100000 lines still become items.
            bytes += codigo.toLatin1() + ";Produto \"" + QByteArray::number(i) + "\";0401.10.10\n";
        }
        QElapsedTimer t;
        t.start();
        const TListaLida l = TLeitorLista::lerBytes(bytes);
        const qint64 ms = t.elapsed();
        QCOMPARE(l.itens.size(), 100000);
        QCOMPARE(l.itens.last().linha, 100001);
        QCOMPARE(l.itens.last().ncm(), QStringLiteral("0401.10.10"));
        const TLote lote(l, QStringLiteral("S000000"));
        // The 100000 lines carry 9000 codes; each duplicate shares the lookup of the first line
        // with its code.
        QCOMPARE(lote.consultas().size(), 9000); // the rest repeat earlier codes
        qInfo("100,000 lines read in %lld ms, checked in %lld ms", ms, t.elapsed() - ms);
        // The elapsed time covers both the read and the building of the lote.
        QVERIFY2(t.elapsed() < 10000, "reading a large list must not take the user's patience");
    }

    // The table's order by a column is the one a row-by-row comparison gives: numbers of a
    // numeric column by value before its texts, texts by the language's collation (accents,
    // case, digits before letters), equal cells in the list's order.
    void ordemDaColuna_data()
    {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<bool>("numerica");
        QTest::newRow("accents and case") << QStringList { "Óleo", "ovo", "Açúcar", "acucar", "Água", "agua",
            "Zebu", "éclair", "Ovo", "Açúcar", "", "abacate" }
                                          << false;
        QTest::newRow("codes of digits, zeros and lengths") << QStringList { "7891000100103",
            "07891000100103", "789", "7891", "78910001001030", "12", "123", "13", "7891000100103", "0", "00",
            "1234567890123456789012", "9" } << false;
        QTest::newRow("digits among words and signs") << QStringList { "Coluna 2", "2", "10", "-3", "#1",
            "A1", "1A", "a", "", " 4", "3.5", "1,5", "Não encontrado", "Encontrado",
            "123\u00AD" /* a soft hyphen, which the collation ignores */, "123" }
                                                      << false;
        // With numerica, "-1,50" sorts first by value, and every number comes before "abc" and the
        // empty cells. The two "1,65" cells keep their list order.
        QTest::newRow("rates with empty cells") << QStringList { "1,65", "", "7,60", "10,00", "0,00", "1,65",
            "abc", "2", "", "-1,50", "100" } << true;
        // By value the order is 1, 2, 9, 10, 11, 100, which is list indexes 4, 3, 1, 0, 5, 2.
        QTest::newRow("line numbers") << QStringList { "10", "9", "100", "2", "1", "11" } << true;
    }
    void ordemDaColuna()
    {
        QFETCH(QStringList, textos);
        QFETCH(bool, numerica);
        // crescente returns list indexes in ascending order and must match the pairwise reference
        // exactly, ties included.
        QCOMPARE(TLoteOrdem::crescente(textos, numerica), ordemUmAUm(textos, numerica));
    }

    // The same on many random cells, where every branch of the fast order meets the others.
    void ordemDaColunaAoAcaso()
    {
        // The alphabet mixes digits, accented and plain letters in both cases, space, minus,
        // comma, dot and a soft hyphen. Random texts therefore hit numbers, signs and characters
        // the collation ignores.
        const QString letras = QStringLiteral("0123456789aAáÁbBçÇeéEÉoóOÓ -,.\u00AD");
        // A fixed seed draws the same texts on every run, so a failure can be replayed.
        QRandomGenerator aleatorio(20261213);
        // The generator is not reset, so the numeric pass sorts a fresh draw of 3000 texts.
        for (const bool numerica : { false, true }) {
            QStringList textos;
            for (int i = 0; i < 3000; ++i) {
                QString t;
                // Half the texts are digits only, 0 to 19 of them; the rest are 0 to 4 characters
                // of the alphabet. A length of 0 gives empty cells.
                const bool soDigitos = aleatorio.bounded(2) == 0;
                const int tamanho = int(aleatorio.bounded(soDigitos ? 20 : 5));
                for (int k = 0; k < tamanho; ++k)
                    t += soDigitos ? QChar(u'0' + aleatorio.bounded(10))
                                   : letras.at(aleatorio.bounded(letras.size()));
                textos << t;
            }
            QCOMPARE(TLoteOrdem::crescente(textos, numerica), ordemUmAUm(textos, numerica));
        }
    }

    void gtin_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("motivo"); // a word of the reason

        QTest::newRow("EAN-8") << "96385074" << true << "96385074"
                               << "";
        QTest::newRow("UPC-A") << "036000291452" << true << "036000291452"
                               << "";
        QTest::newRow("EAN-13") << "4006381333931" << true << "4006381333931"
                                << "";
        QTest::newRow("GTIN-14") << "10012345678902" << true << "10012345678902"
                                 << "";
        // A GTIN-14 with indicator 0 is reported as the 13-digit code it contains.
        QTest::newRow("GTIN-14 with indicator 0 is its EAN-13") << "07891000100103" << true << "7891000100103"
                                                                << "";
        // Spaces are removed before the check rather than treated as invalid characters.
        QTest::newRow("spaces inside") << " 789 1000 100103 " << true << "7891000100103"
                                       << "";
        // The reason names the expected check digit, here 3 for the body 789100010010.
        QTest::newRow("wrong check digit") << "7891000100104" << false << ""
                                           << "deveria ser 3";
        // An 11-digit code is rejected with a hint about lost leading zeros; the UPC-A row above
        // is the same code with its zero.
        QTest::newRow("leading zero lost") << "36000291452" << false << ""
                                           << "zeros à esquerda";
        QTest::newRow("too short") << "1234567" << false << ""
                                   << "7 dígitos";
        QTest::newRow("15 digits") << "789100010010312" << false << ""
                                   << "15 dígitos";
        QTest::newRow("letters") << "78910001001O3" << false << ""
                                 << "somente números";
        QTest::newRow("hyphen") << "789-1000100103" << false << ""
                                << "somente números";
        // A code turned into scientific notation by a spreadsheet gets its own reason.
        QTest::newRow("scientific notation") << "7,89100E+12" << false << ""
                                             << "notação científica";
        QTest::newRow("zeros") << "00000000" << false << ""
                               << "zeros";
        QTest::newRow("empty") << "" << false << ""
                               << "vazio";
    }

    void gtin()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(QString, codigo);
        QFETCH(QString, motivo);
        const TGtin g = TGtin::verifica(texto);
        QCOMPARE(g.valido, valido);
        QCOMPARE(g.codigo, codigo);
        // For valid rows motivo is "", and contains("") always holds. The next check then requires
        // an empty reason exactly when the code is valid.
        QVERIFY2(g.motivo.contains(motivo), qPrintable(g.motivo));
        QCOMPARE(g.motivo.isEmpty(), valido);
        // For example, "96385074" padded to "00000096385074" must give the same key as the EAN-8
        // itself.
        if (valido) // the same item written with leading zeros (as a GTIN-14) has the same key
            QCOMPARE(g.chave(), TGtin::verifica(codigo.rightJustified(14, u'0')).chave());
    }

    void difere_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("difere");
        // The comparison ignores dots, and a CST without its origin digit ("60") matches "060".
        QTest::newRow("NCM with dots") << "0201.30.00"
                                       << "02013000" << false;
        QTest::newRow("NCM other") << "2202.10.00"
                                   << "02013000" << true;
        QTest::newRow("CST with origin digit") << "60"
                                               << "060" << false;
        QTest::newRow("CST other") << "40"
                                   << "060" << true;
        // An empty shop cell is never a divergence.
        QTest::newRow("empty in the list is not compared") << ""
                                                           << "060" << false;
        QTest::newRow("CFOP with dot") << "5.405"
                                       << "5405" << false;
        // An answer of all zeros counts as no CEST, so a CEST in the list differs from it.
        QTest::newRow("CEST given, answer has none") << "17.016.00"
                                                     << "0000000" << true;
    }

    void difere()
    {
        QFETCH(QString, lista);
        QFETCH(QString, resposta);
        QFETCH(bool, difere);
        // TLote::difere is the per-value rule behind divergencias and the export's marks.
        QCOMPARE(TLote::difere(lista, resposta), difere);
    }

    // Duplicates share one lookup; divergences, filters and the summary count lines; the
    // CSV export reads back through the list reader with every value and mark in place.
    void loteExportacaoLidaDeVolta()
    {
        TLote lote = loteRespondido();
        QCOMPARE(lote.consultas().size(), 3);
        QCOMPARE(lote.linhasDe(0), (QList<int> { 0, 2 }));
        QVERIFY(lote.linhas().at(2).duplicada);
        QCOMPARE(lote.linhas().at(3).consulta, -1);

        QCOMPARE(lote.divergencias(0), unsigned(ColCfop));
        QCOMPARE(lote.divergencias(2), unsigned(ColNcm)); // its CFOP cell is empty: not compared
        // Counts are per list line: the duplicate counts as found, so one lookup gives 2 found
        // lines, and both of them diverge.
        const TResumoLote r = lote.resumo();
        QCOMPARE(r.linhas, 5);
        QCOMPARE(r.encontradas, 2);
        QCOMPARE(r.naoEncontradas, 1);
        QCOMPARE(r.comFalha, 1);
        QCOMPARE(r.invalidas, 1);
        QCOMPARE(r.duplicadas, 1);
        QCOMPARE(r.divergentes, 2);
        // Collects the indexes of the list lines a filter accepts.
        const auto quais = [&](TFiltroLote f) {
            QList<int> l;
            for (int i = 0; i < lote.linhas().size(); ++i) {
                if (lote.pertence(i, f))
                    l << i;
            }
            return l;
        };
        QCOMPARE(quais(TFiltroLote::Divergentes), (QList<int> { 0, 2 }));
        QCOMPARE(quais(TFiltroLote::NaoEncontrados), (QList<int> { 1 }));
        QCOMPARE(quais(TFiltroLote::ComFalha), (QList<int> { 4 }));
        QCOMPARE(quais(TFiltroLote::Todos).size(), 5);

        // The export begins with the UTF-8 byte-order mark.
        const QByteArray csv = TExportaLote::csv(lote);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("r.csv"));
        // grava and exporta return an empty string on success and a message otherwise.
        QCOMPARE(TExportaLote::grava(caminho, csv), QString());
        // Written to its file line by line, the export is the same bytes.
        const QString direto = dir.filePath(QStringLiteral("direto.csv"));
        // exporta writes straight to a file, and the comparison requires byte-for-byte what csv
        // builds in memory.
        QCOMPARE(TExportaLote::exporta(direto, lote), QString());
        QFile arquivo(direto);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), csv);

        // The export opens as a list again: same codes, same lines, its NCM is the answer's.
        const TListaLida volta = TLeitorLista::lerArquivo(caminho);
        QVERIFY(volta.ok);
        QCOMPARE(volta.delimitador, QChar(u';'));
        QVERIFY(volta.cabecalho);
        QCOMPARE(volta.itens.size(), 5);
        QCOMPARE(volta.itens.at(0).codigo, QStringLiteral("7891000100103"));
        QCOMPARE(volta.itens.at(2).codigo, QStringLiteral("7891000100103")); // sent as its EAN-13
        QCOMPARE(volta.itens.at(3).codigo, QStringLiteral("7891000100104"));
        QCOMPARE(volta.itens.at(0).ncm(), QStringLiteral("04011010")); // leading zero kept
        // The reader now takes the export's own NCM and CFOP columns, so these are the answer's
        // values, with CFOP reduced to 5102.
        QCOMPARE(volta.itens.at(0).cfop(), QStringLiteral("5102"));

        // The export's product column is read back as the description, with its semicolon and
        // quotes intact.
        QCOMPARE(volta.itens.at(0).descricao(), QStringLiteral("LEITE; \"INTEGRAL\" 1L"));

        // The shop's values sit next to the answers they are compared with, its description
        // next to the product's, its other columns last.
        const QStringList cab = TExportaLote::colunas(lote);
        // That makes 35 columns, and each shop-value column must sit right after the answer column
        // it is compared with.
        QCOMPARE(cab.size(),
            28 + 1 + 3 + 2 + 1); // ours, the list's description, NCM, CST, CFOP, marks, notes, stock
        const auto col = [&](const char *nome) { return int(cab.indexOf(QString::fromUtf8(nome))); };
        QCOMPARE(col("Descrição na lista"), col("Produto") + 1);
        QCOMPARE(col("NCM na lista"), col("NCM") + 1);
        QCOMPARE(col("CFOP na lista"), col("CFOP Nota") + 1);
        QCOMPARE(col("CST na lista"), col("CST Nota") + 1);
        // The shop's stock column, renamed with the "na lista" suffix, closes the header.
        QCOMPARE(cab.last(), QStringLiteral("estoque na lista"));
        const QStringList primeira = TExportaLote::celulas(lote, 0);
        QCOMPARE(primeira.size(), cab.size());
        QCOMPARE(primeira.at(col("Produto")), QStringLiteral("LEITE; \"INTEGRAL\" 1L"));
        // Rates are written with the pt-BR decimal comma and two places: 18 becomes "18,00" and
        // "7.6" becomes "7,60".
        QCOMPARE(primeira.at(col("Aliq. ICMS")), QStringLiteral("18,00"));
        QCOMPARE(primeira.at(col("Redução ICMS")), QStringLiteral("33,33"));
        QCOMPARE(primeira.at(col("Aliq. PIS")), QStringLiteral("1,65"));
        QCOMPARE(primeira.at(col("Aliq. COFINS")), QStringLiteral("7,60"));
        QCOMPARE(primeira.at(col("CFOP Nota")), QStringLiteral("5102"));
        // The Divergências cell names the compared columns that differ on that line.
        QCOMPARE(primeira.at(col("Divergências")), QStringLiteral("CFOP"));
        QCOMPARE(primeira.at(col("estoque na lista")), QStringLiteral("12"));
        QCOMPARE(TExportaLote::celulas(lote, 2).at(col("Divergências")), QStringLiteral("NCM"));
        // Lines without an answer keep what the shop wrote about them.
        const QStringList naoEncontrada = TExportaLote::celulas(lote, 1);
        const QStringList invalida = TExportaLote::celulas(lote, 3);
        QCOMPARE(naoEncontrada.at(col("Descrição na lista")), QStringLiteral("Arroz 5 kg"));
        QCOMPARE(naoEncontrada.at(col("NCM na lista")), QStringLiteral("1006.30.21"));
        QCOMPARE(naoEncontrada.at(col("estoque na lista")), QStringLiteral("3"));
        QCOMPARE(invalida.at(col("Descrição na lista")), QStringLiteral("Feijão 1 kg"));
        QCOMPARE(invalida.at(col("estoque na lista")), QStringLiteral("7"));
        // The invalid line's note carries the reason from the GTIN check.
        QVERIFY(invalida.at(col("Observação")).contains(QStringLiteral("Dígito verificador")));
        QCOMPARE(TExportaLote::celulas(lote, 4).at(col("Observação")),
            QStringLiteral("Erro (API). Servidor não respondendo."));

        // Every cell that holds something in quotes, codes as their digits.
        const QString texto = TLeitorLista::decodifica(csv);
        // Header cells are quoted too.
        QVERIFY(texto.startsWith(QStringLiteral("\"Linha\";\"Código de barras\";\"Situação\";")));
        QVERIFY2(texto.contains(QStringLiteral("\r\n\"2\";\"7891000100103\";\"Encontrado\";\"LEITE; "
                                               "\"\"INTEGRAL\"\" 1L\";\"Leite integral 1 L\";\"04011010\";"
                                               "\"0401.10.10\";\"0000000\";")),
            qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral(";\"18,00\";")));
        // Leading zeros are kept by quoting alone: no cell uses the ="..." wrapping.
        QVERIFY(!texto.contains(QStringLiteral("=\"")));
    }

    // The IBS/CBS columns of the CSV export, read back through the list reader (the export's
    // own "cClassTrib" is the column it compares), for each kind of classification.
    void reformaNaExportacao_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QStringList>("esperadas"); // Anexo, Item, CST, Red. IBS, Red. CBS, Seletivo
        QTest::addColumn<QString>("cClassTrib");
        QTest::addColumn<QString>("condicao"); // words the "Condição" cell holds; empty: none
        QTest::addColumn<bool>("diverge");
        // Adds one row: the list index, the six IBS/CBS cells expected, the answer's cClassTrib,
        // words of the Condição note, and whether cClassTrib diverges.
        const auto linha = [](const char *nome, int i, QStringList esperadas, const char *cClassTrib,
                               const char *condicao, bool diverge) {
            QTest::newRow(nome) << i << esperadas << QString::fromLatin1(cClassTrib)
                                << QString::fromUtf8(condicao) << diverge;
        };
        // Milk's 200003 matches the shop's value, but its zero rate depends on conditions, so the
        // Condição cell asks for the specific legislation to be checked.
        linha("to check: milk", 0, { "I", "2", "200", "100,00", "100,00", "Não" }, "200003",
            "legislação específica", false);
        // Beef also gets 200003, against the shop's 000001, which is a divergence.
        linha("zero rate: beef", 1, { "I", "19", "200", "100,00", "100,00", "Não" }, "200003", "", true);
        // The shop left corn starch's cell empty, so 200034 is not compared.
        linha("reduced: corn starch", 2, { "VII", "7", "200", "60,00", "60,00", "Não" }, "200034", "", false);
        linha("reduced: toothpaste", 3, { "VIII", "2", "200", "60,00", "60,00", "Não" }, "200035", "", false);
        // The shop's "1" counts as 000001 and matches; this is the only row with the selective
        // tax.
        linha("selective tax: soft drink", 4, { "", "", "000", "0,00", "0,00", "Sim" }, "000001", "", false);
        // Salmon falls outside the basket: full rate 000001 against the shop's 200003.
        linha("excluded: salmon", 5, { "", "", "000", "0,00", "0,00", "Não" }, "000001", "", true);
        // For the code not found, every IBS/CBS cell is empty.
        linha("not found", 6, { "", "", "", "", "", "" }, "", "", false);
    }

    void reformaNaExportacao()
    {
        QFETCH(int, linha);
        QFETCH(QStringList, esperadas);
        QFETCH(QString, cClassTrib);
        QFETCH(QString, condicao);
        QFETCH(bool, diverge);

        // The lote is rebuilt for each row, then its export is written and read back as a list.
        const TLote lote = loteDaReforma();
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("r.csv"));
        // The write must succeed (an empty message) before the file is read back.
        QCOMPARE(TExportaLote::grava(caminho, TExportaLote::csv(lote)), QString());
        const TListaLida volta = TLeitorLista::lerArquivo(caminho);
        // One item per table row, none dropped.
        QCOMPARE(volta.itens.size(), std::size(kProdutosReforma));
        const TItemLista &item = volta.itens.at(linha);
        QCOMPARE(item.codigo, QString::fromLatin1(kProdutosReforma[linha].codigo));
        // Read back, cClassTrib is the export's own column, so it holds the answer's
        // classification, not the shop's value.
        QCOMPARE(item.cClassTrib(), cClassTrib);
        // A missing column yields a marker text, so the failing comparison names the column and
        // item.outra is never called with -1.
        const auto celula = [&](const char *nome) {
            const qsizetype c = volta.nomesOutras.indexOf(QString::fromUtf8(nome));
            return c < 0 ? QStringLiteral("(sem coluna %1)").arg(QString::fromUtf8(nome)) : item.outra(c);
        };
        const QStringList lidas { celula("Anexo (LC 214)"), celula("Item"), celula("CST IBS/CBS"),
            celula("Red. IBS %"), celula("Red. CBS %"), celula("Imposto Seletivo") };
        QCOMPARE(lidas, esperadas);
        // The shop's value travels in its own column, so "1" and "" stay exactly as written.
        QCOMPARE(celula("cClassTrib na lista"), QString::fromLatin1(kProdutosReforma[linha].daLista));
        const QString lida = celula("Condição");
        if (condicao.isEmpty())
            QCOMPARE(lida, QString());
        else
            QVERIFY2(
                lida.startsWith(QStringLiteral("Confira: ")) && lida.contains(condicao), qPrintable(lida));
        QCOMPARE(celula("Divergências"), diverge ? QStringLiteral("cClassTrib") : QString());
        // The lote's Divergentes filter agrees with the exported Divergências cell.
        QCOMPARE(lote.pertence(linha, TFiltroLote::Divergentes), diverge);
        // Both sides of a divergence are marked, the shop's cell and ours.
        const QStringList cab = TExportaLote::colunas(lote);
        // The cell-level difere marks both the answer's and the shop's cClassTrib cells; the XLSX
        // fill follows it.
        QCOMPARE(TExportaLote::difere(lote, linha, int(cab.indexOf(QStringLiteral("cClassTrib")))), diverge);
        QCOMPARE(TExportaLote::difere(lote, linha, int(cab.indexOf(QStringLiteral("cClassTrib na lista")))),
            diverge);
    }

    // The summary counts found lines by classification, a code on two lines twice.
    void resumoDaReforma()
    {
        TLote lote = loteDaReforma();
        TResumoLote r = lote.resumo();
        // The code not found is left out. The six found lines split into 1 zero-rate (beef), 2
        // reduced (corn starch, toothpaste), 2 full (soft drink, salmon) and 1 to check (milk).
        QCOMPARE(r.encontradas, 6);
        QCOMPARE((QList<int> { r.aliquotaZero, r.reduzidas, r.integrais, r.aConferir }),
            (QList<int> { 1, 2, 2, 1 }));
        // The two divergent lines are beef and salmon.
        QCOMPARE(r.divergentes, 2);
        // The beef again on a second line: one lookup, two lines.
        const TListaLida lida
            = TLeitorLista::lerBytes("ean\n7891000200209\n7891000200209\n7891000100103\n7891000700709\n");
        TLote duas(lida, QStringLiteral("S000000"));
        // Four lines give three lookups, since the beef appears twice.
        QCOMPARE(duas.consultas().size(), 3);
        duas.registra(0, TSituacaoLote::Encontrado, { { QStringLiteral("ncm"), QStringLiteral("02013000") } },
            QString(), 1);
        // An answer with an empty NCM still counts as found, and the summary puts it among those
        // to check.
        duas.registra(
            1, TSituacaoLote::Encontrado, { { QStringLiteral("ncm"), QStringLiteral("") } }, QString(), 1);
        // Beef counts twice as zero rate, once per line. The fourth code's lookup was never
        // registered, so it stays pending.
        r = duas.resumo();
        QCOMPARE((QList<int> { r.aliquotaZero, r.reduzidas, r.integrais, r.aConferir }),
            (QList<int> { 2, 0, 0, 1 }));
        QCOMPARE(r.pendentes, 1);
    }

    // The XLSX export as a spreadsheet reads it: the CSV's texts cell by cell, rates and line
    // numbers as numbers, codes as text with their leading zeros, the differing cells filled
    // and nothing else, the header bold, frozen and filterable.
    void xlsxLidaDeVolta()
    {
        const TLote lote = loteRespondido();
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("r.xlsx"));
        // The .xlsx path makes exporta write a workbook, just as the .csv path wrote CSV above.
        QCOMPARE(TExportaLote::exporta(caminho, lote), QString());
        // leXlsx parses the workbook into cells addressed by row and column, with row 0 as the
        // header.
        const FolhaXlsx folha = leXlsx(caminho);
        QVERIFY(!folha.celulas.isEmpty());

        const QStringList cab = TExportaLote::colunas(lote);
        for (int c = 0; c < cab.size(); ++c) {
            QCOMPARE(folha.at(0, c).valor, cab.at(c));
            // Header cells must equal colunas() one by one and be bold.
            QVERIFY(folha.at(0, c).negrito);
        }
        QVERIFY(folha.cabecalhoCongelado);
        // The 35 columns end at AI (A to Z are 1-26, AA to AI are 27-35), and 6 rows are the
        // header plus the five list lines.
        QCOMPARE(folha.filtro, QStringLiteral("A1:AI6"));

        const QLocale local;
        // Fill colour expected on every cell that difere marks, and on no other.
        const QString ambar = QStringLiteral("FFFDEBD3");
        for (int i = 0; i < lote.linhas().size(); ++i) {
            // Each data cell is checked against the CSV's text for the same line; workbook row i +
            // 1 is lote line i.
            const QStringList celulas = TExportaLote::celulas(lote, i);
            for (int c = 0; c < celulas.size(); ++c) {
                const CelulaXlsx x = folha.at(i + 1, c);
                const QString onde = QStringLiteral("linha %1, %2").arg(i).arg(cab.at(c));
                QVERIFY2(x.negrito == false, qPrintable(onde));
                QVERIFY2(!x.formula, qPrintable(onde));
                // A cell is filled exactly when difere marks it, on both the answer's side and the
                // shop's.
                QVERIFY2((x.preenchimento == ambar) == TExportaLote::difere(lote, i, c), qPrintable(onde));
                if (celulas.at(c).isEmpty()) {
                    QVERIFY2(x.valor.isEmpty(), qPrintable(onde));
                } else if (TExportaLote::colunaNumerica(lote, c)) {
                    QVERIFY2(x.numero, qPrintable(onde));
                    QCOMPARE(x.valor.toDouble(), local.toDouble(celulas.at(c)));
                } else {
                    QVERIFY2(!x.numero, qPrintable(onde));
                    QCOMPARE(x.valor, celulas.at(c));
                }
            }
        }
        // The cells a reader looks at first, spelled out.
        const auto col = [&](const char *nome) { return int(cab.indexOf(QString::fromUtf8(nome))); };
        // The stored number uses a dot and a two-place format, unlike the comma of the CSV text.
        QCOMPARE(folha.at(1, col("Aliq. PIS")).valor, QStringLiteral("1.65"));
        QCOMPARE(folha.at(1, col("Aliq. PIS")).formato, QStringLiteral("0.00"));
        // The NCM stays text, keeping its leading zero, and is unfilled because it matches.
        QCOMPARE(folha.at(1, col("NCM")).valor, QStringLiteral("04011010"));
        QCOMPARE(folha.at(1, col("NCM")).preenchimento, QString());
        QCOMPARE(folha.at(1, col("CFOP Nota")).preenchimento, ambar);
        QCOMPARE(folha.at(1, col("CFOP na lista")).preenchimento, ambar);
        QCOMPARE(folha.at(3, col("NCM")).preenchimento, ambar);
        QCOMPARE(folha.at(3, col("NCM na lista")).valor, QStringLiteral("0401.20.10"));
        QCOMPARE(folha.at(3, col("NCM na lista")).preenchimento, ambar);
        QCOMPARE(folha.at(3, col("CFOP Nota")).preenchimento, QString());
        QCOMPARE(folha.at(4, col("Descrição na lista")).valor, QStringLiteral("Feijão 1 kg"));
        QCOMPARE(
            folha.at(5, col("Observação")).valor, QStringLiteral("Erro (API). Servidor não respondendo."));

        // A file that cannot be written leaves nothing behind and says why.
        const QString semPasta = dir.filePath(QStringLiteral("nao/existe/r.xlsx"));
        QVERIFY(!TExportaLote::exporta(semPasta, lote).isEmpty());
        // No partial file may be left at the target path.
        QVERIFY(!QFile::exists(semPasta));
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TstCoreLoteLeitura)
#include "tst_core_lote_leitura.moc"

// Reading a product list, checking its barcodes, comparing the shop's values with the
// answers and writing the results: everything of the batch lookup that needs no server.
#include "Avisos.h"
#include "TExportaLote.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TLote.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
QByteArray utf16le(const QString &texto)
{
    QByteArray b("\xFF\xFE");
    for (const QChar c : texto) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}
// A small list with the shop's NCM, CST and CFOP, answered: a found code whose CFOP differs, a
// not-found code, the first code again as GTIN-14 with another NCM, an invalid code and a failure.
TLote loteRespondido()
{
    const TListaLida lida = TLeitorLista::lerBytes(
        "ean;ncm;cst;cfop\n"
        "7891000100103;0401.10.10;060;5.405\n" // found, NCM and CST as answered, CFOP differs
        "7896004000015;1006.30.21;;\n" // not found
        "07891000100103;0401.20.10;;\n" // the first code again (as GTIN-14): NCM differs
        "7891000100104;;;\n" // invalid
        "7894900011517;;;\n"); // failed
    TLote lote(lida, QStringLiteral("S000000"));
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
    if (lote.consultas().size() == 3) {
        lote.registra(0, TSituacaoLote::Encontrado, registro, QString(), 1);
        lote.registra(1, TSituacaoLote::NaoEncontrado, {}, QString(), 1);
        lote.registra(
            2, TSituacaoLote::Falha, {}, QStringLiteral("Erro (API). Servidor não respondendo."), 4);
    }
    return lote;
}

// What a spreadsheet program reads out of an .xlsx: the first sheet's cells, their styles'
// fills and bold fonts, and whether the header row is frozen. Unpacked with unzip.
struct CelulaXlsx
{
    QString valor; // the text, or the number as written
    bool numero = false;
    QString formato; // the style's number format code ("0.00", "@"); empty for General
    QString preenchimento; // the style's fill colour (ARGB hex), empty when none
    bool negrito = false;
};

struct FolhaXlsx
{
    QHash<QPair<int, int>, CelulaXlsx> celulas; // (row, column), both from 0
    bool cabecalhoCongelado = false;
    QString filtro; // the autofilter's range
    CelulaXlsx at(int linha, int coluna) const { return celulas.value({ linha, coluna }); }
};

QByteArray parteDoZip(const QString &arquivo, const QString &parte)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), arquivo, parte });
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

FolhaXlsx leXlsx(const QString &arquivo)
{
    FolhaXlsx folha;
    QStringList compartilhadas;
    {
        QXmlStreamReader x(parteDoZip(arquivo, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                compartilhadas << QString();
            else if (x.isStartElement() && x.name() == QLatin1String("t") && !compartilhadas.isEmpty())
                compartilhadas.last() += x.readElementText();
        }
    }
    // styles: number formats by id, fills, fonts, and each cell format's choice of them.
    QHash<int, QString> formatos { { 2, QStringLiteral("0.00") }, { 1, QStringLiteral("0") },
        { 49, QStringLiteral("@") } };
    QStringList fills;
    QList<bool> fontes;
    struct Xf
    {
        int numFmt = 0, fill = 0, font = 0;
    };
    QList<Xf> xfs;
    {
        QXmlStreamReader x(parteDoZip(arquivo, QStringLiteral("xl/styles.xml")));
        QString secao;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == QLatin1String("numFmt"))
                formatos.insert(a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("formatCode")).toString());
            else if (n == QLatin1String("fonts") || n == QLatin1String("fills")
                || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                secao = n.toString();
            else if (n == QLatin1String("font") && secao == QLatin1String("fonts"))
                fontes << false;
            else if (n == QLatin1String("b") && secao == QLatin1String("fonts") && !fontes.isEmpty())
                fontes.last() = true;
            else if (n == QLatin1String("fill"))
                fills << QString();
            else if (n == QLatin1String("fgColor") && !fills.isEmpty())
                fills.last() = a.value(QLatin1String("rgb")).toString();
            else if (n == QLatin1String("xf") && secao == QLatin1String("cellXfs"))
                xfs << Xf { a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("fillId")).toInt(), a.value(QLatin1String("fontId")).toInt() };
        }
    }
    QXmlStreamReader x(parteDoZip(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    CelulaXlsx *atual = nullptr;
    QString tipo;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("pane"))
            folha.cabecalhoCongelado = a.value(QLatin1String("state")) == QLatin1String("frozen")
                && a.value(QLatin1String("ySplit")) == QLatin1String("1");
        else if (x.name() == QLatin1String("autoFilter"))
            folha.filtro = a.value(QLatin1String("ref")).toString();
        else if (x.name() == QLatin1String("c")) {
            const QString ref = a.value(QLatin1String("r")).toString();
            int coluna = 0;
            qsizetype i = 0;
            for (; i < ref.size() && ref.at(i).isLetter(); ++i)
                coluna = coluna * 26 + (ref.at(i).unicode() - u'A' + 1);
            atual = &folha.celulas[{ ref.mid(i).toInt() - 1, coluna - 1 }];
            tipo = a.value(QLatin1String("t")).toString();
            const Xf xf = xfs.value(a.value(QLatin1String("s")).toInt());
            atual->formato = formatos.value(xf.numFmt);
            atual->preenchimento = fills.value(xf.fill);
            atual->negrito = fontes.value(xf.font);
        } else if (x.name() == QLatin1String("v") && atual) {
            const QString v = x.readElementText();
            atual->numero = tipo.isEmpty() || tipo == QLatin1String("n");
            atual->valor = tipo == QLatin1String("s") ? compartilhadas.value(v.toInt()) : v;
        }
    }
    return folha;
}

} // namespace

class TstCoreLoteLeitura : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // bytes -> delimiter, encoding, header, barcode column, codes with their line numbers,
    // lines left out, current-value columns and the first item's NCM.
    void leitura_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("codificacao");
        QTest::addColumn<bool>("cabecalho");
        QTest::addColumn<QString>("codigos"); // "linha:código" joined by " "
        QTest::addColumn<QString>("ignoradas"); // line numbers joined by " "
        QTest::addColumn<unsigned>("colunas");
        QTest::addColumn<QString>("ncm");

        QTest::newRow("semicolon, header, BOM, CRLF")
            << QByteArray("\xEF\xBB\xBF"
                          "Código de barras;Descrição;NCM\r\n7891000100103;Leite;0401.10.10\r\n"
                          "7896004000015;Arroz;1006.30.21\r\n")
            << ";"
            << "UTF-8 com BOM" << true << "2:7891000100103 3:7896004000015"
            << "" << unsigned(ColNcm) << "0401.10.10";
        QTest::newRow("comma, EAN header second, CEST and CFOP")
            << QByteArray("produto,EAN,cest,CFOP\nLeite,7891000100103,17.016.00,5.102\n") << ","
            << "UTF-8" << true << "2:7891000100103"
            << "" << unsigned(ColCest | ColCfop) << "";
        QTest::newRow("tab, no header, code found by content")
            << QByteArray("12\tArroz 5 kg\t7896004000015\n13\tFeijão\t7891000100103\n") << "\t"
            << "UTF-8" << false << "1:7896004000015 2:7891000100103"
            << "" << 0u << "";
        QTest::newRow("one column, unknown header name")
            << QByteArray("Produtos da loja\n7891000100103\n\n7896004000015\n") << ""
            << "UTF-8" << true << "2:7891000100103 4:7896004000015"
            << "" << 0u << "";
        QTest::newRow("Windows-1252 header with accents")
            << QByteArray("C\xF3"
                          "d. Barras;Descri\xE7\xE3o;NCM atual\n7891000100103;P\xE3o;1905.90.90\n")
            << ";"
            << "Windows-1252" << true << "2:7891000100103"
            << "" << unsigned(ColNcm) << "1905.90.90";
        QTest::newRow("upper case and underscores, CST PIS is no CST")
            << QByteArray("CODIGO_BARRAS;CST_PIS;CSOSN\n7891000100103;01;500\n") << ";"
            << "UTF-8" << true << "2:7891000100103"
            << "" << unsigned(ColCst) << "";
        QTest::newRow("gtin header with an accent on the E")
            << QByteArray("Descrição;GTIN\n\"Leite; integral\";7891000100103\n") << ";"
            << "UTF-8" << true << "2:7891000100103"
            << "" << 0u << "";
        QTest::newRow("quotes doubled and a line break inside quotes")
            << QByteArray(
                   "barras;descricao;ncm\n\"7891000100103\";\"Leite \"\"bom\"\"\n1 L\";\"0401.10.10\"\n"
                   "7896004000015;Arroz;1006.30.21\n")
            << ";"
            << "UTF-8" << true << "2:7891000100103 4:7896004000015"
            << "" << unsigned(ColNcm) << "0401.10.10";
        QTest::newRow("unclosed quote loses its line only")
            << QByteArray("ean;descricao\n7891000100103;\"Leite\n7896004000015;Arroz\n") << ";"
            << "UTF-8" << true << "3:7896004000015"
            << "2" << 0u << "";
        QTest::newRow("line without a barcode")
            << QByteArray("ean;descricao\n;Sem código\n7896004000015;Arroz\n") << ";"
            << "UTF-8" << true << "3:7896004000015"
            << "2" << 0u << "";
        QTest::newRow("spreadsheet text cells =\"...\"")
            << QByteArray("ean;ncm\n\"=\"\"07891000100103\"\"\";\"=\"\"04011010\"\"\"\n") << ";"
            << "UTF-8" << true << "2:07891000100103"
            << "" << unsigned(ColNcm) << "04011010";
        QTest::newRow("UTF-16 with BOM (spreadsheet Unicode text), tab")
            << utf16le(QStringLiteral("ean\tncm\n7891000100103\t1\n")) << "\t"
            << "UTF-16" << true << "2:7891000100103"
            << "" << unsigned(ColNcm) << "1";
        QTest::newRow("old Mac line ends") << QByteArray("ean\r7891000100103\r7896004000015") << ""
                                           << "UTF-8" << true << "2:7891000100103 3:7896004000015"
                                           << "" << 0u << "";
        QTest::newRow("one line") << QByteArray("7891000100103") << ""
                                  << "UTF-8" << false << "1:7891000100103"
                                  << "" << 0u << "";
        QTest::newRow("empty file") << QByteArray() << ""
                                    << "UTF-8" << false << ""
                                    << "" << 0u << "";
        QTest::newRow("decimal commas in a semicolon file")
            << QByteArray("ean;preco;peso\n7891000100103;4,99;1,5\n7896004000015;22,90;5\n") << ";"
            << "UTF-8" << true << "2:7891000100103 3:7896004000015"
            << "" << 0u << "";
    }

    void leitura()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimitador);
        QFETCH(QString, codificacao);
        QFETCH(bool, cabecalho);
        QFETCH(QString, codigos);
        QFETCH(QString, ignoradas);
        QFETCH(unsigned, colunas);
        QFETCH(QString, ncm);

        const TListaLida l = TLeitorLista::lerBytes(bytes);
        QVERIFY(l.ok);
        QCOMPARE(l.delimitador.isNull() ? QString() : QString(l.delimitador), delimitador);
        QCOMPARE(l.codificacao, codificacao);
        QCOMPARE(l.cabecalho, cabecalho);
        QStringList lidos;
        for (const TItemLista &i : l.itens)
            lidos << QStringLiteral("%1:%2").arg(i.linha).arg(i.codigo);
        QCOMPARE(lidos.join(u' '), codigos);
        QStringList fora;
        for (const TLinhaIgnorada &i : l.ignoradas)
            fora << QString::number(i.linha);
        QCOMPARE(fora.join(u' '), ignoradas);
        QCOMPARE(l.colunasAtuais, colunas);
        if (!l.itens.isEmpty())
            QCOMPARE(l.itens.first().ncm, ncm);
    }

    // What cannot be read as a list says why; pasted text goes through the same reader.
    void entradasIlegiveisETextoColado()
    {
        const TListaLida xlsx = TLeitorLista::lerBytes(QByteArray("PK\x03\x04 rest of a zip"));
        QVERIFY(!xlsx.ok);
        QVERIFY(xlsx.erro.contains(QLatin1String("CSV")));
        QVERIFY(!TLeitorLista::lerBytes(QByteArray("\x01\x02\0\x03", 4)).ok);
        QVERIFY(!TLeitorLista::lerArquivo(QStringLiteral("/nao/existe.csv")).ok);

        const TListaLida colado = TLeitorLista::lerTexto(QStringLiteral("7891000100103\n7896004000015\n"));
        QVERIFY(colado.ok);
        QCOMPARE(colado.itens.size(), 2);
        QCOMPARE(colado.itens.at(1).linha, 2);
    }

    void cemMilLinhas()
    {
        QByteArray bytes("codigo_barras;descricao;ncm\n");
        for (int i = 0; i < 100000; ++i) {
            const QString corpo = QStringLiteral("789100010%1").arg(1000 + i % 9000);
            const QString codigo = corpo + QString::number(TGtin::digitoVerificador(corpo));
            bytes += codigo.toLatin1() + ";Produto \"" + QByteArray::number(i) + "\";0401.10.10\n";
        }
        QElapsedTimer t;
        t.start();
        const TListaLida l = TLeitorLista::lerBytes(bytes);
        const qint64 ms = t.elapsed();
        QCOMPARE(l.itens.size(), 100000);
        QCOMPARE(l.itens.last().linha, 100001);
        QCOMPARE(l.itens.last().ncm, QStringLiteral("0401.10.10"));
        const TLote lote(l, QStringLiteral("S000000"));
        QCOMPARE(lote.consultas().size(), 9000); // the rest repeat earlier codes
        qInfo("100,000 lines read in %lld ms, checked in %lld ms", ms, t.elapsed() - ms);
        QVERIFY2(t.elapsed() < 10000, "reading a large list must not take the user's patience");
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
        QTest::newRow("GTIN-14 with indicator 0 is its EAN-13") << "07891000100103" << true << "7891000100103"
                                                                << "";
        QTest::newRow("spaces inside") << " 789 1000 100103 " << true << "7891000100103"
                                       << "";
        QTest::newRow("wrong check digit") << "7891000100104" << false << ""
                                           << "deveria ser 3";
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
        QVERIFY2(g.motivo.contains(motivo), qPrintable(g.motivo));
        QCOMPARE(g.motivo.isEmpty(), valido);
        if (valido)
            QCOMPARE(g.chave.size(), 14);
    }

    void difere_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("difere");
        QTest::newRow("NCM with dots") << "0201.30.00"
                                       << "02013000" << false;
        QTest::newRow("NCM other") << "2202.10.00"
                                   << "02013000" << true;
        QTest::newRow("CST with origin digit") << "60"
                                               << "060" << false;
        QTest::newRow("CST other") << "40"
                                   << "060" << true;
        QTest::newRow("empty in the list is not compared") << ""
                                                           << "060" << false;
        QTest::newRow("CFOP with dot") << "5.405"
                                       << "5405" << false;
        QTest::newRow("CEST given, answer has none") << "17.016.00"
                                                     << "0000000" << true;
    }

    void difere()
    {
        QFETCH(QString, lista);
        QFETCH(QString, resposta);
        QFETCH(bool, difere);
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
        const TResumoLote r = lote.resumo();
        QCOMPARE(r.linhas, 5);
        QCOMPARE(r.encontradas, 2);
        QCOMPARE(r.naoEncontradas, 1);
        QCOMPARE(r.comFalha, 1);
        QCOMPARE(r.invalidas, 1);
        QCOMPARE(r.duplicadas, 1);
        QCOMPARE(r.divergentes, 2);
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

        const QByteArray csv = TExportaLote::csv(lote);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("r.csv"));
        QCOMPARE(TExportaLote::grava(caminho, csv), QString());

        // The export opens as a list again: same codes, same lines, its NCM is the answer's.
        const TListaLida volta = TLeitorLista::lerArquivo(caminho);
        QVERIFY(volta.ok);
        QCOMPARE(volta.delimitador, QChar(u';'));
        QVERIFY(volta.cabecalho);
        QCOMPARE(volta.itens.size(), 5);
        QCOMPARE(volta.itens.at(0).codigo, QStringLiteral("7891000100103"));
        QCOMPARE(volta.itens.at(2).codigo, QStringLiteral("7891000100103")); // sent as its EAN-13
        QCOMPARE(volta.itens.at(3).codigo, QStringLiteral("7891000100104"));
        QCOMPARE(volta.itens.at(0).ncm, QStringLiteral("04011010")); // leading zero kept
        QCOMPARE(volta.itens.at(0).cfop, QStringLiteral("5102"));

        // Cell by cell, with the reader's own splitting.
        const QList<QStringList> linhas = [&] {
            QList<QStringList> out;
            const QString texto = TLeitorLista::decodifica(csv);
            for (const QString &l : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                out << l.split(u';');
            return out;
        }();
        const QStringList cab = TExportaLote::colunas(lote);
        QCOMPARE(cab.size(), 20 + 3 + 2); // fixed, the list's NCM, CST and CFOP, marks and notes
        const QStringList primeira = TExportaLote::celulas(lote, 0);
        QCOMPARE(
            primeira.at(cab.indexOf(QStringLiteral("Produto"))), QStringLiteral("LEITE; \"INTEGRAL\" 1L"));
        QCOMPARE(primeira.at(cab.indexOf(QStringLiteral("Aliq. ICMS"))), QStringLiteral("18,00"));
        QCOMPARE(primeira.at(cab.indexOf(QStringLiteral("Redução ICMS"))), QStringLiteral("33,33"));
        QCOMPARE(primeira.at(cab.indexOf(QStringLiteral("Aliq. PIS"))), QStringLiteral("1,65"));
        QCOMPARE(primeira.at(cab.indexOf(QStringLiteral("Aliq. COFINS"))), QStringLiteral("7,60"));
        QCOMPARE(primeira.at(cab.indexOf(QStringLiteral("CFOP Nota"))), QStringLiteral("5102"));
        QCOMPARE(primeira.at(cab.indexOf(QStringLiteral("Divergências"))), QStringLiteral("CFOP"));
        QCOMPARE(TExportaLote::celulas(lote, 2).at(cab.indexOf(QStringLiteral("Divergências"))),
            QStringLiteral("NCM"));
        QCOMPARE(
            TExportaLote::celulas(lote, 4).last(), QStringLiteral("Erro (API). Servidor não respondendo."));
        QVERIFY(TExportaLote::celulas(lote, 3).last().contains(QStringLiteral("Dígito verificador")));
        QVERIFY(linhas.at(1).join(u';').contains(QLatin1String("\"LEITE; \"\"INTEGRAL\"\" 1L\"")));
        QCOMPARE(linhas.at(1).at(1), QStringLiteral("\"=\"\"7891000100103\"\"\""));
    }

    // The XLSX export as a spreadsheet reads it: the CSV's texts cell by cell, rates and line
    // numbers as numbers, codes as text with their leading zeros, the differing cells filled
    // and nothing else, the header bold, frozen and filterable.
    void xlsxLidaDeVolta()
    {
        const TLote lote = loteRespondido();
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("r.xlsx"));
        QCOMPARE(TExportaLote::exporta(caminho, lote), QString());
        const FolhaXlsx folha = leXlsx(caminho);
        QVERIFY(!folha.celulas.isEmpty());

        const QStringList cab = TExportaLote::colunas(lote);
        for (int c = 0; c < cab.size(); ++c) {
            QCOMPARE(folha.at(0, c).valor, cab.at(c));
            QVERIFY(folha.at(0, c).negrito);
        }
        QVERIFY(folha.cabecalhoCongelado);
        QCOMPARE(folha.filtro, QStringLiteral("A1:Y6"));

        const QLocale local;
        const QString ambar = QStringLiteral("FFFDEBD3");
        for (int i = 0; i < lote.linhas().size(); ++i) {
            const QStringList celulas = TExportaLote::celulas(lote, i);
            for (int c = 0; c < celulas.size(); ++c) {
                const CelulaXlsx x = folha.at(i + 1, c);
                const QString onde = QStringLiteral("linha %1, %2").arg(i).arg(cab.at(c));
                QVERIFY2(x.negrito == false, qPrintable(onde));
                QVERIFY2((x.preenchimento == ambar) == TExportaLote::difere(lote, i, c), qPrintable(onde));
                if (celulas.at(c).isEmpty()) {
                    QVERIFY2(x.valor.isEmpty(), qPrintable(onde));
                } else if (TExportaLote::colunaNumerica(c)) {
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
        QCOMPARE(folha.at(1, col("Aliq. PIS")).valor, QStringLiteral("1.65"));
        QCOMPARE(folha.at(1, col("Aliq. PIS")).formato, QStringLiteral("0.00"));
        QCOMPARE(folha.at(1, col("NCM")).valor, QStringLiteral("04011010"));
        QCOMPARE(folha.at(1, col("NCM")).preenchimento, QString());
        QCOMPARE(folha.at(1, col("CFOP Nota")).preenchimento, ambar);
        QCOMPARE(folha.at(1, col("CFOP na lista")).preenchimento, ambar);
        QCOMPARE(folha.at(3, col("NCM")).preenchimento, ambar);
        QCOMPARE(folha.at(3, col("NCM na lista")).valor, QStringLiteral("0401.20.10"));
        QCOMPARE(folha.at(3, col("NCM na lista")).preenchimento, ambar);
        QCOMPARE(folha.at(3, col("CFOP Nota")).preenchimento, QString());
        QCOMPARE(
            folha.at(5, col("Observação")).valor, QStringLiteral("Erro (API). Servidor não respondendo."));

        // A file that cannot be written leaves nothing behind and says why.
        const QString semPasta = dir.filePath(QStringLiteral("nao/existe/r.xlsx"));
        QVERIFY(!TExportaLote::exporta(semPasta, lote).isEmpty());
        QVERIFY(!QFile::exists(semPasta));
    }
};

QTEST_GUILESS_MAIN(TstCoreLoteLeitura)
#include "tst_core_lote_leitura.moc"

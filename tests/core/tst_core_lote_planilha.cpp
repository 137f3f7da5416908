// The batch export as a spreadsheet program opens it: LibreOffice Calc, headless, with its
// default import of a CSV (comma, semicolon and tab all separators, formulas not evaluated,
// pt-BR numbers), the same import evaluating formulas, and its plain opening of an XLSX, each
// read back as the cells it made.
// One list holds every hostile case: formula-like cells from the list and from the server, a
// quote that would break out of a ="..." cell, commas, semicolons, quotes and line breaks in
// texts, decimal commas and codes with leading zeros.
//
// With ZN4_FOTO_PLANILHA set to a folder, the CSV as LibreOffice opens it is also printed
// there, the whole sheet on one page, to "exportacao_csv_libreoffice.pdf" (the user guide's
// picture is made from it by tests/e2e/fotos-do-guia.sh).
#include "Avisos.h"
#include "FolhaXlsx.h"
#include "TExportaLote.h"
#include "TLote.h"

#include <QDir>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// LibreOffice's CSV import as its dialog comes up: separators comma, semicolon and tab; text
// delimiter "; UTF-8; from line 1; standard column formats; Portuguese (Brazil); quoted fields
// not forced to text; no special numbers; formulas evaluated or not (the last token).
QString importacao(bool avaliaFormulas)
{
    return QStringLiteral("Text - txt - csv (StarCalc):44/59/9,34,76,1,,1046,false,false,,,,,%1")
        .arg(avaliaFormulas ? QStringLiteral("true") : QStringLiteral("false"));
}

TItemLista item(int linha, const QString &codigo, const QString &descricao, const QString &ncm,
    const QString &cst, const QStringList &outras)
{
    TItemLista i;
    i.linha = linha;
    i.codigo = codigo;
    i.setCampo(TItemLista::Descricao, descricao);
    i.setCampo(TItemLista::Ncm, ncm);
    i.setCampo(TItemLista::Cst, cst);
    i.setOutras(outras);
    return i;
}

QJsonObject produto(const QString &nome, const QString &ncm, const QString &cst, int aliquota)
{
    return { { QStringLiteral("produto"), nome }, { QStringLiteral("ncm"), ncm },
        { QStringLiteral("cst"), cst }, { QStringLiteral("cst_nota"), cst },
        { QStringLiteral("aliq_icms"), aliquota }, { QStringLiteral("reducao"), QStringLiteral("33.33") },
        { QStringLiteral("aliq_pis"), QStringLiteral("1.65") },
        { QStringLiteral("aliq_cofins"), QStringLiteral("7.6") },
        { QStringLiteral("cfop_nota"), QStringLiteral("5102 - Venda") },
        { QStringLiteral("nota"), QStringLiteral("Cupom Fiscal") } };
}

const QString kHyperlink = QStringLiteral("=HYPERLINK(\"http://exemplo.invalid\";\"clique\")");
const QString kQuebraAspas = QStringLiteral("1\"&(40+2)&\""); // broke out of ="..." into 142

TLote loteHostil()
{
    TListaLida lida;
    lida.ok = true;
    lida.cabecalho = true;
    lida.colunasAtuais = ColNcm | ColCst | ColClassTrib;
    lida.colunaDescricao = 1;
    lida.nomesOutras = { QStringLiteral("Preço"), QStringLiteral("=1+1") };
    lida.itens = {
        item(2, QStringLiteral("7891000100103"), kHyperlink, QStringLiteral("0401.10.10"),
            QStringLiteral("060"), { QStringLiteral("4,99"), QStringLiteral("=NOW()") }),
        item(3, QStringLiteral("036000291452"), QStringLiteral("Picanha, bovina; resfriada"),
            QStringLiteral("0201.30.00"), QString(), { QStringLiteral("59,90"), QStringLiteral("-2+3") }),
        item(4, kQuebraAspas, QStringLiteral("@SUM(1)"), QString(), QString(),
            { QStringLiteral("\t=1+1"), QStringLiteral("+5") }),
        item(5, QStringLiteral("7894900011517"), QStringLiteral("\r=1+1"), QString(), QString(),
            { QStringLiteral("-1,50"), QString() }),
        item(6, QStringLiteral("7896004000015"), QStringLiteral("Arroz \"tipo 1\"\n5 kg"),
            QStringLiteral("1006.30.21"), QStringLiteral("040"), { QStringLiteral("22,90"), QString() }),
    };
    // The shop's cClassTrib: zeros to keep, and text that would run as a formula.
    lida.itens[0].setCampo(TItemLista::ClassTrib, QStringLiteral("000001"));
    lida.itens[1].setCampo(TItemLista::ClassTrib, QStringLiteral("@200003"));
    lida.itens[4].setCampo(TItemLista::ClassTrib, QStringLiteral("=200003"));
    TLote lote(lida, QStringLiteral("S000000"));
    lote.registra(0, TSituacaoLote::Encontrado,
        produto(kHyperlink, QStringLiteral("04011010"), QStringLiteral("060"), 18), QString(), 1);
    lote.registra(1, TSituacaoLote::Encontrado,
        produto(QStringLiteral("@SUM(1)"), QStringLiteral("02013000"), QStringLiteral("020"), 12), QString(),
        1);
    lote.registra(2, TSituacaoLote::NaoEncontrado, {}, QString(), 1);
    lote.registra(3, TSituacaoLote::Encontrado,
        produto(QStringLiteral("ARROZ, TIPO 1; 5 KG \"PREMIUM\""), QStringLiteral("10063021"),
            QStringLiteral("000"), 7),
        QString(), 1);
    return lote;
}

// A spreadsheet keeps a line break inside a cell as a line feed, whatever it came as.
QString comQuebrasLf(QString texto)
{
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

} // namespace

class TstCoreLotePlanilha : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }

    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
            "LibreOffice (soffice, Debian package libreoffice-calc-nogui) is needed");
        QVERIFY(m_pasta.isValid());
        // A LibreOffice set up for Brazil, as the shops' is: its own profile (parallel runs
        // never share one), numbers shown with a decimal comma.
        QVERIFY(QDir(m_pasta.path()).mkpath(QStringLiteral("perfil/user")));
        QFile registro(m_pasta.filePath(QStringLiteral("perfil/user/registrymodifications.xcu")));
        QVERIFY(registro.open(QIODevice::WriteOnly));
        registro.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
                       "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                       "oor:op=\"fuse\"><value>pt-BR</value></prop></item>\n"
                       "</oor:items>\n");
        registro.close();
        m_lote = loteHostil();
        QCOMPARE(m_lote.consultas().size(), 4);
        QCOMPARE(TExportaLote::exporta(m_pasta.filePath(QStringLiteral("resultado.csv")), m_lote), QString());
        QCOMPARE(
            TExportaLote::exporta(m_pasta.filePath(QStringLiteral("resultado.xlsx")), m_lote), QString());
    }

    // Every row has our columns, no more; every cell is our text (a formula-like one behind its
    // apostrophe) or, where LibreOffice took a number, our number; nothing is a formula, also
    // when the import evaluates formulas (as Excel does when it opens a CSV).
    void csvAbertoPeloLibreOffice_data()
    {
        QTest::addColumn<bool>("avaliaFormulas");
        QTest::newRow("default import") << false;
        QTest::newRow("formulas evaluated") << true;
    }

    void csvAbertoPeloLibreOffice()
    {
        QFETCH(bool, avaliaFormulas);
        const FolhaXlsx folha = abre(QStringLiteral("resultado.csv"), importacao(avaliaFormulas));
        QVERIFY(!folha.celulas.isEmpty());
        const QStringList cab = TExportaLote::colunas(m_lote);
        const QLocale ptBr;
        for (auto it = folha.celulas.cbegin(); it != folha.celulas.cend(); ++it) {
            QVERIFY2(it.key().second < cab.size(), "a cell beyond the last column: a text was split");
            QVERIFY2(it.key().first <= m_lote.linhas().size(), "a row too many: a line break split a cell");
            QVERIFY2(!it.value().formula, qPrintable(it.value().valor));
        }
        for (int r = 0; r <= m_lote.linhas().size(); ++r) {
            const QStringList nossas = r == 0 ? cab : TExportaLote::celulas(m_lote, r - 1);
            for (int c = 0; c < cab.size(); ++c) {
                const QString &nossa = nossas.at(c);
                const CelulaXlsx lida = folha.at(r, c);
                const QString onde = QStringLiteral("linha %1, %2: \"%3\" lido \"%4\"")
                                         .arg(r)
                                         .arg(cab.at(c), nossa, lida.valor);
                if (nossa.isEmpty()) {
                    QVERIFY2(lida.valor.isEmpty(), qPrintable(onde));
                } else if (lida.numero) {
                    bool ok = false;
                    const double v = ptBr.toDouble(nossa, &ok);
                    QVERIFY2(ok && lida.valor.toDouble() == v, qPrintable(onde));
                } else {
                    QVERIFY2(lida.valor == comQuebrasLf(TExportaLote::semFormula(nossa)), qPrintable(onde));
                }
            }
        }
        // The cells the issue was about, spelled out.
        const auto col = [&](const char *nome) { return int(cab.indexOf(QString::fromUtf8(nome))); };
        QCOMPARE(folha.at(1, col("Aliq. ICMS")).valor, QStringLiteral("18")); // "18,00", not "18" and "00"
        QVERIFY(folha.at(1, col("Aliq. ICMS")).numero);
        QCOMPARE(folha.at(1, col("Redução ICMS")).valor, QStringLiteral("33.33"));
        QCOMPARE(folha.at(1, col("Produto")).valor, QLatin1Char('\'') + kHyperlink);
        QCOMPARE(folha.at(3, col("Código de barras")).valor, kQuebraAspas);
        QCOMPARE(folha.at(2, col("Descrição na lista")).valor, QStringLiteral("Picanha, bovina; resfriada"));
        QCOMPARE(folha.at(0, cab.size() - 1).valor, QStringLiteral("'=1+1 na lista"));
        // The IBS/CBS columns in their places: the milk's condition whole in one cell, the
        // reductions as numbers, the shop's formula-like cClassTrib as text.
        QVERIFY(folha.at(1, col("Condição")).valor.startsWith(QStringLiteral("Confira: ")));
        QCOMPARE(folha.at(1, col("Red. IBS %")).valor, QStringLiteral("100"));
        QVERIFY(folha.at(1, col("Red. IBS %")).numero);
        QCOMPARE(folha.at(1, col("Imposto Seletivo")).valor, QStringLiteral("Não"));
        QCOMPARE(folha.at(2, col("cClassTrib na lista")).valor, QStringLiteral("'@200003"));
        QCOMPARE(folha.at(5, col("cClassTrib na lista")).valor, QStringLiteral("'=200003"));

        const QString foto = qEnvironmentVariable("ZN4_FOTO_PLANILHA");
        if (!foto.isEmpty() && !avaliaFormulas) {
            const QString saida = m_pasta.filePath(QStringLiteral("pdf"));
            converte(QStringLiteral("resultado.csv"), importacao(false),
                QStringLiteral(
                    "pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\",\"value\":\"true\"}}"),
                saida);
            const QString pdf = QDir(foto).filePath(QStringLiteral("exportacao_csv_libreoffice.pdf"));
            QFile::remove(pdf);
            QVERIFY(QFile::copy(QDir(saida).filePath(QStringLiteral("resultado.pdf")), pdf));
        }
    }

    // The spreadsheet format: every text as written (codes with their zeros, formula-like texts
    // as texts), the rates as numbers, no formula anywhere.
    void xlsxAbertoPeloLibreOffice()
    {
        const FolhaXlsx folha = abre(QStringLiteral("resultado.xlsx"), QString());
        QVERIFY(!folha.celulas.isEmpty());
        const QStringList cab = TExportaLote::colunas(m_lote);
        for (auto it = folha.celulas.cbegin(); it != folha.celulas.cend(); ++it)
            QVERIFY2(!it.value().formula, qPrintable(it.value().valor));
        const QLocale ptBr;
        for (int r = 0; r <= m_lote.linhas().size(); ++r) {
            const QStringList nossas = r == 0 ? cab : TExportaLote::celulas(m_lote, r - 1);
            for (int c = 0; c < cab.size(); ++c) {
                const QString &nossa = nossas.at(c);
                const CelulaXlsx lida = folha.at(r, c);
                const QString onde = QStringLiteral("linha %1, %2: \"%3\" lido \"%4\"")
                                         .arg(r)
                                         .arg(cab.at(c), nossa, lida.valor);
                if (nossa.isEmpty())
                    QVERIFY2(lida.valor.isEmpty(), qPrintable(onde));
                else if (r > 0 && TExportaLote::colunaNumerica(m_lote, c))
                    QVERIFY2(lida.numero && lida.valor.toDouble() == ptBr.toDouble(nossa), qPrintable(onde));
                else
                    QVERIFY2(!lida.numero && lida.valor == nossa, qPrintable(onde));
            }
        }
        const auto col = [&](const char *nome) { return int(cab.indexOf(QString::fromUtf8(nome))); };
        QCOMPARE(folha.at(1, col("NCM")).valor, QStringLiteral("04011010"));
        QCOMPARE(folha.at(1, col("CST")).valor, QStringLiteral("060"));
        QCOMPARE(folha.at(2, col("Código de barras")).valor, QStringLiteral("036000291452"));
        QCOMPARE(folha.at(1, col("Produto")).valor, kHyperlink);
        QCOMPARE(folha.at(1, col("cClassTrib na lista")).valor, QStringLiteral("000001"));
        QCOMPARE(folha.at(2, col("cClassTrib")).valor, QStringLiteral("200003"));
        QCOMPARE(folha.at(5, col("CST IBS/CBS")).valor, QStringLiteral("200"));
        QCOMPARE(folha.at(5, col("cClassTrib na lista")).valor, QStringLiteral("=200003"));
        QVERIFY(folha.at(5, col("Red. CBS %")).numero);
    }

private:
    // Runs LibreOffice on a file of the temporary folder; the result lands in `saida`.
    void converte(const QString &nome, const QString &filtro, const QString &formato, const QString &saida)
    {
        QStringList args {
            QStringLiteral("-env:UserInstallation=%1")
                .arg(QUrl::fromLocalFile(m_pasta.filePath(QStringLiteral("perfil"))).toString()),
            QStringLiteral("--headless"), QStringLiteral("--norestore")
        };
        if (!filtro.isEmpty())
            args << QStringLiteral("--infilter=%1").arg(filtro);
        args << QStringLiteral("--convert-to") << formato << QStringLiteral("--outdir") << saida
             << m_pasta.filePath(nome);
        QProcess soffice;
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        soffice.start(QStringLiteral("soffice"), args);
        QVERIFY2(soffice.waitForFinished(120000), "LibreOffice did not finish in 2 minutes");
        QVERIFY2(soffice.exitCode() == 0, soffice.readAll().constData());
    }

    // The file as LibreOffice opens it, saved by LibreOffice as XLSX and read back.
    FolhaXlsx abre(const QString &nome, const QString &filtro)
    {
        const QString saida = m_pasta.filePath(QStringLiteral("lido-") + QFileInfo(nome).suffix());
        converte(nome, filtro, QStringLiteral("xlsx"), saida);
        return leXlsx(QDir(saida).filePath(QFileInfo(nome).completeBaseName() + QStringLiteral(".xlsx")));
    }

    QTemporaryDir m_pasta;
    TLote m_lote;
};

QTEST_GUILESS_MAIN(TstCoreLotePlanilha)
#include "tst_core_lote_planilha.moc"

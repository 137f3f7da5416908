// Core paths timed with Google Benchmark:
//  - a 1,000-record product answer loaded into the product table, against a bare
//    QJsonDocument parse of the same text (the floor);
//  - one settings read and one settings write (open, table check, statement, close),
//    with a bare SQLite open + one select + close of the same file for reference.

#include "TFDM.h"
#include "TMemTable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// One record as the development server answers the product query, repeated with
// distinct barcodes and descriptions.
QByteArray productAnswer(int records)
{
    const QByteArray one
        = R"json({"aliq_cofins":"7,60","aliq_icms":18,"aliq_icms_nota":"","aliq_pis":"1,65","barras":"7900050003538","cest":"17.010.00","cfop_nota":"5405 - Venda de mercadoria, adquirida ou recebida de terceiros, sujeita ao regime de substituição tr","cst":"060","cst_ent":"50","cst_nota":"060","cst_sai":"01","desc_pis_cof":"Tributado - regime não cumulativo","icms":"ST","icms_nota":"ST retido","nat_rec":"","ncm":"20091200","nota":"Cupom Fiscal (SAT/NFC-e)","produto":"Suco de Laranja Integral 1 L","propaganda_img":"","propaganda_tempo":0,"reducao":"0,00","reducao_nota":""})json";
    const QJsonObject base = QJsonDocument::fromJson("[" + one + "]").array().at(0).toObject();
    QJsonArray arr;
    for (int i = 0; i < records; ++i) {
        QJsonObject o = base;
        o.insert(QStringLiteral("barras"), QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')));
        o.insert(
            QStringLiteral("produto"), QStringLiteral("Produto de exemplo número %1 embalagem 1 kg").arg(i));
        arr.append(o);
    }
    return QJsonDocument(arr).toJson(QJsonDocument::Compact);
}

const QByteArray &answer1000()
{
    static const QByteArray text = productAnswer(1000);
    return text;
}

void BM_JsonParse(benchmark::State &state)
{
    const QByteArray &text = answer1000();
    for (auto _ : state) {
        QJsonParseError err {};
        QJsonDocument doc = QJsonDocument::fromJson(text, &err);
        benchmark::DoNotOptimize(doc);
        if (err.error != QJsonParseError::NoError || doc.array().size() != 1000)
            state.SkipWithError("parse failed");
    }
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMicrosecond);

void BM_JsonToTable(benchmark::State &state)
{
    const QByteArray &text = answer1000();
    for (auto _ : state) {
        TMemTable table = TMemTable::produtosConsLayout();
        table.Open();
        table.LoadFromJson(text);
        if (table.RecordCount() != 1000)
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_JsonToTable)->Unit(benchmark::kMicrosecond);

// The operations hand the loader the answer already decoded to text.
void BM_JsonToTableFromText(benchmark::State &state)
{
    const QString text = QString::fromUtf8(answer1000());
    for (auto _ : state) {
        TMemTable table = TMemTable::produtosConsLayout();
        table.Open();
        table.LoadFromJson(text);
        if (table.RecordCount() != 1000)
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_JsonToTableFromText)->Unit(benchmark::kMicrosecond);

struct Settings
{
    QTemporaryDir dir;
    TFDM fdm;
    Settings()
    {
        fdm.setDocumentsFolder(dir.path());
        fdm.Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("demo@zn4.com.br"));
    }
};

Settings &settings()
{
    static Settings s;
    return s;
}

void BM_SettingsRead(benchmark::State &state)
{
    TFDM &fdm = settings().fdm;
    for (auto _ : state) {
        const QString v = fdm.Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString());
        if (v != QLatin1String("demo@zn4.com.br"))
            state.SkipWithError("wrong value read");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMicrosecond);

void BM_SettingsWrite(benchmark::State &state)
{
    TFDM &fdm = settings().fdm;
    int i = 0;
    for (auto _ : state)
        fdm.Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"),
            (++i % 2) ? QStringLiteral("SIM") : QStringLiteral("NAO"));
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond);

// Reference: SQLite itself opening the same file, one select, close.
void BM_SqliteOpenSelectClose(benchmark::State &state)
{
    const QByteArray path = settings().fdm.settingsFilePath().toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select valor from configuracoes where campo=?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, "USUARIO EMAIL", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_ROW)
            state.SkipWithError("no row");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteOpenSelectClose)->Unit(benchmark::kMicrosecond);

// Reference: SQLite itself opening the same file, one insert-or-replace, close, with its
// default journal and synchronisation (what a durable write costs on this disk).
void BM_SqliteOpenWriteClose(benchmark::State &state)
{
    const QByteArray path = settings().fdm.settingsFilePath().toUtf8();
    int i = 0;
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "insert or replace into configuracoes values (?, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, "BENCH", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "TEXTO", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, (++i % 2) ? "SIM" : "NAO", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteOpenWriteClose)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

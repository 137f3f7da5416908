#pragma once
// The tax reform's (IBS/CBS) tables as the program reads them from a data folder: the
// annexes of LC 214/2025 with their items, the official cClassTrib and CST tables, the
// conditions the NCM cannot decide, the rates by year and the tables' versions. The
// folder's `tabelas.tsv` names each file and what it holds; every table's columns are
// found by name. The program's own copy is compiled in as ":/reforma".

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One row of the official cClassTrib table, with its CST's description.
struct TReformClass
{
    QString code; // "200003"
    QString name; // the table's "Nome cClassTrib"
    QString cst; // "200"
    QString cstDescription; // "Alíquota reduzida"
    QString article; // the table's "LC 214/25" column: "Art. 125"; empty for the general rule
    double reductionIbs = 0; // pRedIBS, in %
    double reductionCbs = 0; // pRedCBS, in %
};

// Codes an item's text takes out by kind ("exceto os cogumelos e trufas classificados na
// subposição 0709.5 e no código 0710.80.00"): the code alone cannot say whether a product
// is of that kind.
struct TReformKindExclusion
{
    QString kinds; // as the text names them: "os cogumelos e trufas"
    QStringList prefixes; // NCM digits: "07095", "07108000"
};

// One item of an annex.
struct TReformItem
{
    int annex = -1; // index into TReformData::annexes
    int number = 0; // the item's number; 0 where the annex numbers none
    QString lawText; // the item's text in the law
    QStringList codes; // as the law writes them: "Capítulo 7", "09.01", "1902.1", "1006.40.00"
    QStringList prefixes; // the NCM digits each code covers: "07", "0901", "19021", "10064000"
    QStringList excluded; // digits of the codes the text excepts ("exceto os produtos dos códigos ...")
    QList<TReformKindExclusion> kindExclusions;
};

// What an item covers only under a condition (data file `condicoes.tsv`).
struct TReformCondition
{
    int annex = -1;
    int item = 0;
    QString prefix; // NCM digits it is limited to; empty: every code of the item
    QString text; // what the product must be: "leite em conformidade com ..."
};

struct TReformAnnex
{
    QString numeral; // "I", "XV", "VII", "VIII", "XVII"
    QString shortName; // "Cesta Básica"
    bool selectiveTax = false; // the Imposto Seletivo's annex: informative, no cClassTrib
    int priority = 0; // among annexes covering one NCM the lowest number applies
    TReformClass treatment; // the cClassTrib the official table ties to the annex
};

// One row of the rates file: one tax of one year.
struct TReformRateRow
{
    int year = 0;
    QString tax; // "CBS" or "IBS"
    QString sphere; // "", "estadual", "municipal"
    std::optional<double> fixed; // a rate set by law, in %
    std::optional<double> reference; // without `fixed`: the reference rate, empty while awaited
    double deduction = 0; // percentage points taken from the reference rate
};

struct TReformData
{
    QList<TReformAnnex> annexes; // in the order `tabelas.tsv` lists them
    QList<TReformItem> items;
    QList<TReformCondition> conditions;
    QList<TReformRateRow> rates;
    TReformClass generalRule; // 000001, for an NCM under no annex
    QStringList versions; // the tables' versions, each text once

    // Reads a data folder (":/reforma" for the compiled-in tables). Throws ZnError naming
    // the file and what is wrong with it when a table is missing or unreadable.
    static TReformData load(const QString &folder);
};

// The NCM digits a code written as the law writes it covers: "Capítulo 7" -> "07",
// "09.01" -> "0901", "0210.99.1" -> "0210991"; empty for anything else ("(sem NCM)").
QString reformCodeDigits(const QString &lawCode);

#pragma once
// Scripted answers the suites give: one reply maker and the product records a lookup or a
// catalogue page returns.

#include "ScriptedServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The barcode of the first product of every answer below.
inline const QString kBarras = QStringLiteral("7891000100103");
inline constexpr const char *kTipoJson = "application/json";
inline constexpr const char *kTipoTexto = "text/plain; charset=utf-8";

// A reply with this status, body and content type, sent after `atrasoMs`.
Reply resposta(int status, const QByteArray &corpo, const QByteArray &tipo = kTipoTexto, int atrasoMs = 0);

// One complete product record: "ARROZ BRANCO TIPO 1 5KG", barcode kBarras, ICMS T18 at 18%,
// the invoice fields, PIS/COFINS, and no advertisement.
QJsonObject produtoJson();

// A compact JSON array of `n` product records: the record above named
// "ARROZ BRANCO TIPO 1 5KG <i>", the first with barcode kBarras, the others
// 7891000000000 + i, each with the fields of `mudancas` put over it.
QByteArray produtosJson(int n, const QJsonObject &mudancas = {});

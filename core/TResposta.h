#pragma once

#include "HttpClient.h"
#include "TMemTable.h"

#include <QString>

// What the operations make of an answer. Pure functions of the answer, safe on any thread.
namespace zn4::resposta {

// What an error status (400 or more) means, in Portuguese, with its number:
// "erro interno do servidor (500)".
QString situacao(int status);

// The answer's text. A message that broke off after its status line raises `prefixo` plus
// what the status means (situacao) under an error status (400 or more), "Erro (API). Servidor não
// respondendo." under any other; with `regraErro`, a body starting with "ERRO" (any case) raises the body
// itself, and an empty body "Erro (API). Servidor não respondendo.".
QString texto(const zn4::http::Response &answer, const QString &prefixo, bool regraErro);

// The same rules (no prefix, "ERRO" rule on); then "Sem Registro" leaves the table as it is
// and any other body is loaded as a JSON array of records, at most `maxLinhas` of them
// when it is 1 or more (TMemTable::LoadFromJson). A UTF-8 body goes to the loader as it
// came, without a round trip through text.
void carrega(const zn4::http::Response &answer, TMemTable &tabela, qsizetype maxLinhas = -1);

} // namespace zn4::resposta

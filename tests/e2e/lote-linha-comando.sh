#!/usr/bin/env bash
# The batch lookup's command line and its exit codes, against the development server on
# 127.0.0.1:8787 (the port the program is built for), in a network of its own where the
# system allows it:
#   3 nobody signed in, 2 unreadable list or wrong arguments, 0 every code answered,
#   1 some codes failed after their retries (server gone), and --help; a CSV and an XLSX result;
#   the IBS/CBS columns and counts with the shop's cClassTrib compared.
#
#   lote-linha-comando.sh <zn4-tributacao> <zn4-devserver> <sample list>
set -euo pipefail
app=${1:?program}
server=${2:?zn4-devserver}
sample=${3:?sample list}

if [ -z "${ZN4_LOTE_REDE_PROPRIA:-}" ] && command -v unshare >/dev/null && command -v ip >/dev/null \
   && unshare -rn true 2>/dev/null; then
  exec env ZN4_LOTE_REDE_PROPRIA=1 unshare -rn bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && tail -n 20 "$work/err" >&2; exit 1; }

export HOME=$work/home
unset XDG_DATA_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME/Documents"
run() { set +e; "$app" "$@" >"$work/out" 2>"$work/err"; rc=$?; set -e; }

run --help
[ $rc -eq 0 ] && grep -q -- '--simultaneas' "$work/out" || fail "--help (rc $rc)"
grep -q '"cClassTrib na lista"' "$work/out" || fail "--help does not tell the cClassTrib comparison"

run --lote "$sample" --saida "$work/r.csv"
[ $rc -eq 3 ] || fail "nobody signed in: expected 3, got $rc"

"$server" --port 8787 --db "$work/dev.sqlite" --outbox "$work/outbox" --quiet 2>"$work/server.log" &
server_pid=$!
# Polls (0.1 s a look, 10 s at most) until the server takes connections.
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.1; done
# Signed in as the start screen leaves it: the remembered e-mail in the settings file.
sqlite3 "$HOME/Documents/AppZn4_Tributacao.sqlite" \
  "create table if not exists configuracoes (campo varchar(50) not null primary key, tipo varchar(50), valor varchar(500));
   insert or replace into configuracoes values ('USUARIO EMAIL', 'TEXTO', 'demo@zn4.com.br');"

printf 'PK\003\004not a list' >"$work/planilha.xlsx"
run --lote "$work/planilha.xlsx" --saida "$work/r.csv"
[ $rc -eq 2 ] || fail "xlsx input: expected 2, got $rc"
run --lote "$work/nao-existe.csv" --saida "$work/r.csv"
[ $rc -eq 2 ] || fail "missing input: expected 2, got $rc"
run --lote "$sample" --saida "$work/r.csv" --simultaneas 9
[ $rc -eq 2 ] || fail "--simultaneas 9: expected 2, got $rc"
[ ! -e "$work/r.csv" ] || fail "a refused run wrote a result"

run --lote "$sample" --saida "$work/r.csv"
[ $rc -eq 0 ] || fail "sample list: expected 0, got $rc"
head -c 3 "$work/r.csv" | od -An -tx1 | grep -q 'ef bb bf' || fail "result without BOM"
[ "$(grep -c 'Encontrado' "$work/r.csv")" -eq 13 ] || fail "13 found lines expected"
grep -q 'Não encontrado' "$work/r.csv" || fail "the unknown code is not marked"
[ "$(grep -c $';"NCM";\r$' "$work/r.csv")" -eq 3 ] || fail "three NCM divergences expected"
grep -q 'Linha 15' "$work/err" || fail "the invalid code is not listed"
[ -z "$(ls -A "$HOME/.local/share/ZN4 Tributação/lotes" 2>/dev/null)" ] || fail "work file left after a complete run"

# The IBS/CBS columns, from the NCM the server answers, and the shop's cClassTrib compared.
printf 'ean;cClassTrib\n7899020000106;200003\n7899020000311;000001\n' >"$work/reforma.csv"
run --lote "$work/reforma.csv" --saida "$work/reforma-r.csv"
[ $rc -eq 0 ] || fail "cClassTrib list: expected 0, got $rc"
head -n 1 "$work/reforma-r.csv" | grep -q '"Anexo (LC 214)";"Item";"cClassTrib";"cClassTrib na lista";"CST IBS/CBS";"Red. IBS %";"Red. CBS %";"Condição";"Imposto Seletivo";"Divergências"' \
  || fail "the IBS/CBS columns are not in the result's header"
[ "$(grep -c $';"I";"19";"200003";"200003";"200";"100,00";"100,00";;"Não";;' "$work/reforma-r.csv")" -eq 1 ] \
  || fail "the beef is not zero-rated under Anexo I, item 19"
[ "$(grep -c $';"cClassTrib";\r$' "$work/reforma-r.csv")" -eq 1 ] || fail "one cClassTrib divergence expected"
grep -q 'IBS/CBS, linhas encontradas: alíquota zero 2 · redução de 60 % 0 · integral 0 · a conferir 0' "$work/err" \
  || fail "the IBS/CBS counts are not in the summary"
grep -q '^Tabelas IBS/CBS: Tabela cClassTrib de ' "$work/err" || fail "the tables' version is not in the summary"

# The same results as a spreadsheet: one sheet row per CSV row, the header frozen.
run --lote "$sample" --saida "$work/r.xlsx"
[ $rc -eq 0 ] || fail "xlsx result: expected 0, got $rc"
sheet=$(unzip -p "$work/r.xlsx" xl/worksheets/sheet1.xml) || fail "the xlsx result is no spreadsheet"
[ "$(grep -o '<row ' <<<"$sheet" | wc -l)" -eq "$(wc -l <"$work/r.csv")" ] || fail "xlsx rows differ from the csv's"
grep -q 'state="frozen"' <<<"$sheet" || fail "xlsx header not frozen"
run --lote "$sample" --saida "$work/r.ods"
[ $rc -eq 2 ] || fail "an .ods result: expected 2, got $rc"

# The same list from standard input, one column pasted.
set +e; cut -d';' -f1 "$sample" | "$app" --lote - --saida "$work/r2.csv" 2>"$work/err"; rc=$?; set -e
[ $rc -eq 0 ] || fail "standard input: expected 0, got $rc"

kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
printf 'ean\n7891000100103\n' >"$work/um.csv"
run --lote "$work/um.csv" --saida "$work/r3.csv"
[ $rc -eq 1 ] || fail "server gone: expected 1, got $rc"
grep -q 'Falhou: linha 2, 7891000100103' "$work/err" || fail "the failed code is not listed"
[ -n "$(ls -A "$HOME/.local/share/ZN4 Tributação/lotes")" ] || fail "work file dropped although codes failed"
echo "command line: all exit codes as documented"

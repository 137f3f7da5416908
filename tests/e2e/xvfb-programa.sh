#!/usr/bin/env bash
# The real program on a real (virtual) X display against the development server on
# 127.0.0.1:8787, the port the program is built for: waits for the login tab, signs in
# with the keyboard (demo account), looks a barcode up the way a USB scanner types it,
# opens a catalogue item and the field editor, and saves a screenshot of every window.
# It then checks that the program is still running and that the server saw the requests.
#
#   xvfb-programa.sh <zn4-tributacao> <zn4-devserver> <screenshot folder>
#
# Every wait is on a condition (a window, a pixel, a line of the server log) with a bound.
set -euo pipefail

app=${1:?program binary}
server=${2:?zn4-devserver binary}
out=${3:?screenshot folder}
port=8787

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${work:-}" ]; then
    for f in "$work"/server.log "$work"/app.log; do
      [ -s "$f" ] && { echo "--- $(basename "$f") (last lines)" >&2; tail -n 30 "$f" >&2; }
    done
  fi
  exit 1
}

# Where the system allows it, the whole run gets a network of its own (a new network
# namespace with only the loopback), so a development server a developer keeps running on
# 8787 neither disturbs this test nor is disturbed by it. Otherwise the shared loopback is
# used and port 8787 must be free.
if [ -z "${ZN4_E2E_REDE_PROPRIA:-}" ] && command -v unshare >/dev/null && command -v ip >/dev/null \
   && unshare -rn true 2>/dev/null; then
  exec env ZN4_E2E_REDE_PROPRIA=1 unshare -rn bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi

for tool in Xvfb xdotool import xprop; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
  fail "port $port is already in use (another zn4-devserver or 'make run'?); this test needs it free"
fi

work=$(mktemp -d)
server_pid= xvfb_pid= app_pid=
cleanup() {
  # Only what this script started, by process id.
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# until <seconds> <what> <command...>: polls the command every 0.1 s until it succeeds.
until_ok() {
  local limit=$1 what=$2
  shift 2
  local tries=$((limit * 10))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "timed out after ${limit}s waiting for: $what"
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for: $what"
    sleep 0.1
  done
}
logged() { grep -qF -- "$1" "$work/server.log"; }
window() { xdotool search --name "^$1\$" | head -n 1; }
has_window() { [ -n "$(window "$1")" ]; }
# Colour of one pixel of a window, as #RRGGBB.
pixel() { import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
# A window's picture once two captures in a row, 0.1 s apart, are the same (animations have ended).
shot() {
  local id=$1 file=$2 previous= current= tries=60
  while [ $tries -gt 0 ]; do
    import -window "$id" "$work/shot.png" 2>/dev/null || true
    current=$(md5sum "$work/shot.png" 2>/dev/null | cut -d' ' -f1)
    if [ -n "$current" ] && [ "$current" = "$previous" ]; then
      cp "$work/shot.png" "$file"
      echo "screenshot: $file"
      return 0
    fi
    previous=$current
    tries=$((tries - 1))
    sleep 0.1
  done
  fail "the window $id did not settle for a screenshot ($file)"
}
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

mkdir -p "$out" "$work/home/Documents" "$work/run"
chmod 700 "$work/run"
rm -f "$out"/*.png

"$server" --port $port --db "$work/devserver.sqlite" --outbox "$work/outbox" 2>"$work/server.log" &
server_pid=$!
until_ok 20 "the development server" logged "listening on http://127.0.0.1:$port"

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_ok 20 "the X display" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

# A clean user: settings in a fresh documents folder.
env -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" \
  QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$app" >"$work/app.log" 2>&1 &
app_pid=$!

until_ok 20 "the start screen" has_window "ZN4 Login"
login=$(window "ZN4 Login")
# Give the window the keyboard, as a click on it would (there is no window manager here).
xdotool windowfocus --sync "$login"
# The welcome tab is blue; the login tab is white.
until_ok 20 "the login tab" pixel_is "$login" 200 40 "#FFFFFF"
until_ok 20 "the version query" logged "GET /api/trib/versao/"
shot "$login" "$out/1-login.png"

# Keyboard only: e-mail, Tab, password, Enter.
xdotool type --delay 15 "demo@zn4.com.br"
xdotool key Tab
xdotool type --delay 15 "zn4demo"
xdotool key Return
until_ok 20 "the login request" logged "/***/402 200"
until_ok 20 "the consultation window" has_window "ZN4 Consultas"
consulta=$(window "ZN4 Consultas")
xdotool windowfocus --sync "$consulta"

# A scanner: digits typed fast, then Enter.
xdotool type --delay 5 "7900050003538"
xdotool key Return
until_ok 20 "the barcode lookup" logged "/S000000/7900050003538 200"
shot "$consulta" "$out/2-consulta.png"

# The butcher catalogue (fourth-width entries of the bottom bar), a search, an item's arrow.
click_at "$consulta" 120 640
shot "$consulta" "$work/pagina.png"   # the page has slid into place
click_at "$consulta" 200 90
xdotool type --delay 15 "alcatra"
xdotool key Return
until_ok 20 "the catalogue search" logged "/1/A/ALCATRA 200"
shot "$consulta" "$out/3-catalogo.png"
click_at "$consulta" 378 178
until_ok 20 "the product detail window" has_window "ZN4 Produto"
produto=$(window "ZN4 Produto")
until_ok 20 "the detail lookup" grep -qE "/S000000/A[0-9]+ 200" "$work/server.log"
shot "$produto" "$out/4-produto.png"

# The field editor, from the account tab of the start screen.
xdotool windowraise "$login"
xdotool windowfocus --sync "$login"
shot "$login" "$out/5-login-conectado.png"
until_ok 20 "the account refresh" logged "GET /api/trib/usuario/"
click_at "$login" 368 638
until_ok 20 "the account tab" pixel_is "$login" 200 30 "#018ABE"
shot "$login" "$out/6-conta.png"
click_at "$login" 356 141   # the edit icon of the "Usuário" row
until_ok 20 "the field editor" has_window "Edição"
shot "$(window "Edição")" "$out/7-edicao.png"

# Every window carries the program's icon (the window manager and the task bar read it).
for title in "ZN4 Login" "ZN4 Consultas" "ZN4 Produto" "Edição"; do
  icon=$(xprop -id "$(window "$title")" _NET_WM_ICON 2>&1 || true)
  case "$icon" in
    "_NET_WM_ICON(CARDINAL) = "*Icon*) ;;
    *) fail "the window '$title' has no icon (_NET_WM_ICON): ${icon:0:200}" ;;
  esac
done

kill -0 "$app_pid" 2>/dev/null || fail "the program is no longer running"
for line in "GET /api/trib/usuario/" "GET /api/trib/login/" "GET /api/trib/v1/produto/" "GET /api/trib/produtos/"; do
  logged "$line" || fail "the server log shows no '$line'"
done
[ -s "$work/home/Documents/AppZn4_Tributacao.sqlite" ] || fail "no settings file in the documents folder"
for f in "$out"/*.png; do
  [ "$(stat -c %s "$f")" -gt 2000 ] || fail "$f looks empty"
done
echo "OK: the program signed in, looked up a barcode, opened every window and is still running"

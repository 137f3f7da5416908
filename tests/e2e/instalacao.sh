#!/usr/bin/env bash
# Builds the Debian packages of this build with cpack (the program and its debug symbols),
# runs lintian on them (any error or warning fails), installs them with dpkg and checks the
# installed system: the program, its desktop entry, its icon, its AppStream metadata and its
# manual page in their standard places and naming each other consistently, every library the
# program needs found, the debug symbols those of the installed program, and the installed
# program started on an X display with a window that carries the program's icon.
#
#   instalacao.sh <cpack> <build folder>
#
# The installation is real but private: the whole check runs in its own mount and network
# namespaces, with /usr, /etc and /var overlaid by throw-away layers, so dpkg changes nothing
# outside it and the program's start reaches no server but finds none.
set -euo pipefail

cpack=${1:?cpack}
build=${2:?build folder}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${work:-}" ] && [ -s "$work/app.log" ]; then
    echo "--- program output (last lines)" >&2
    tail -n 20 "$work/app.log" >&2
  fi
  exit 1
}

if [ -z "${ZN4_INSTALACAO_PRIVADA:-}" ]; then
  command -v unshare >/dev/null || fail "unshare is not installed"
  if [ "$(id -u)" -eq 0 ]; then ns=(-mn); else ns=(-rmn); fi
  exec env ZN4_INSTALACAO_PRIVADA=1 unshare "${ns[@]}" --propagation private bash "$0" "$@"
fi

for tool in dpkg dpkg-deb lintian readelf Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done

work=$(mktemp -d)
xvfb_pid='' app_pid=''
overlaid=()
cleanup() {
  # Only what this script started, by process id.
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  # The overlays first (lazily: this very cleanup runs programs from them), then their layers.
  for dir in "${overlaid[@]}"; do umount -l "/$dir" 2>/dev/null || true; done
  umount -l "$work/layers" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The packages -------------------------------------------------------------------------
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack could not build the packages"; }
shopt -s nullglob
debs=("$work"/pkg/zn4-tributacao_*.deb)
dbgsyms=("$work"/pkg/zn4-tributacao-dbgsym_*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} program packages, not one"
[ ${#dbgsyms[@]} -eq 1 ] || fail "cpack made ${#dbgsyms[@]} debug-symbol packages, not one"
deb=${debs[0]} dbgsym=${dbgsyms[0]}
echo "packages: $(basename "$deb") ($(stat -c %s "$deb") bytes), $(basename "$dbgsym") ($(stat -c %s "$dbgsym") bytes)"

# lintian: not one error or warning.
lintian_rc=0
lintian --fail-on error,warning "$deb" "$dbgsym" >"$work/lintian.txt" 2>&1 || lintian_rc=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
if [ "$lintian_rc" -ne 0 ] || grep -qE '^[EW]: ' "$work/lintian.txt"; then
  fail "lintian found errors or warnings in the packages (exit $lintian_rc)"
fi

# ---- Installed for real, on throw-away layers ---------------------------------------------
mkdir -p "$work/layers"
mount -t tmpfs zn4-instalacao "$work/layers" || fail "cannot mount a tmpfs for the throw-away layers"
for dir in usr etc var; do
  mkdir -p "$work/layers/$dir/upper" "$work/layers/$dir/work"
  mount -t overlay overlay \
    -o "lowerdir=/$dir,upperdir=$work/layers/$dir/upper,workdir=$work/layers/$dir/work" "/$dir" \
    || fail "cannot overlay /$dir with a throw-away layer"
  overlaid+=("$dir")
done
dpkg -i "$deb" "$dbgsym" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the packages"; }
status=$(dpkg-query -W -f='${Status}\n' zn4-tributacao zn4-tributacao-dbgsym)
[ "$(sort -u <<<"$status")" = "install ok installed" ] || fail "dpkg left the packages half installed: $status"

bin=/usr/bin/zn4-tributacao
desktop=/usr/share/applications/zn4-tributacao.desktop
icon=/usr/share/icons/hicolor/scalable/apps/zn4-tributacao.svg
metainfo=/usr/share/metainfo/br.com.zn4.Tributacao.metainfo.xml
[ "$(command -v zn4-tributacao)" = "$bin" ] || fail "zn4-tributacao is not the installed $bin on the PATH"
for f in "$desktop" "$icon" "$metainfo" /usr/share/icons/hicolor/{48x48,256x256}/apps/zn4-tributacao.png; do
  [ -s "$f" ] || fail "missing $f"
done

# The desktop entry starts the installed program and names the installed icon.
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
[ "${exec_line%% *}" = "zn4-tributacao" ] || fail "Exec= does not start zn4-tributacao (it says '$exec_line')"
icon_name=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
[ "$icon_name" = "$(basename "$icon" .svg)" ] || fail "Icon= '$icon_name' is not the installed icon"
head -c 512 "$icon" | grep -q '<svg' || fail "the icon is not an SVG document"

# The metainfo names the desktop entry, the binary and the packaged version.
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $(basename "$desktop")"
grep -q '<binary>zn4-tributacao</binary>' "$metainfo" || fail "the metainfo does not provide the binary"
version=$(dpkg-deb -f "$deb" Version)
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "${version%-*}" ] || fail "the metainfo's newest release is '$release', the package is $version"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metainfo"
fi

# The manual page is found by man, and the program's own help runs.
[ "$(man -w zn4-tributacao 2>/dev/null)" = /usr/share/man/man1/zn4-tributacao.1.gz ] \
  || fail "man does not find the manual page zn4-tributacao(1)"
help=$(zn4-tributacao --help) || fail "zn4-tributacao --help failed"
grep -q '^Uso: zn4-tributacao --lote' <<<"$help" || fail "zn4-tributacao --help shows no usage"

# The debug symbols are those of the installed program, where its build id points.
build_id=$(readelf -n "$bin" | sed -n 's/^ *Build ID: *//p')
[ -n "$build_id" ] || fail "the installed program has no build id"
debug_file="/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
[ -s "$debug_file" ] || fail "no debug symbols at $debug_file for the installed program"
# Here-strings, not pipes: an early `grep -q` would fail the pipe under pipefail.
sections=$(readelf -SW "$bin") || fail "readelf cannot read the installed program"
grep -qE ' \.(debug_info|symtab) ' <<<"$sections" && fail "the installed program is not stripped"
sections=$(readelf -SW "$debug_file" 2>/dev/null) || fail "readelf cannot read $debug_file"
grep -q ' \.debug_info ' <<<"$sections" || fail "$debug_file has no debug information"

# Every library the installed program loads is found.
deps=$(ldd "$bin") || fail "ldd cannot read the installed program"
if grep -q 'not found' <<<"$deps"; then
  echo "$deps" | grep 'not found' >&2
  fail "the installed program needs libraries that are not found"
fi
if grep -E 'RPATH|RUNPATH' <<<"$(readelf -d "$bin")" | grep -qF "$build"; then
  fail "the installed program keeps a run path into the build folder"
fi
# libcurl, SQLite and libxlsxwriter are left off the start-up: the program loads each by name when it first
# needs it, where dpkg-shlibdeps cannot see them. They must not be linked, their names must
# resolve, and the package must depend on the packages that own them.
needed_all=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
known=$(/sbin/ldconfig -p) || fail "ldconfig cannot list the system's libraries"
depends=$(dpkg-deb -f "$deb" Depends)
for setting in ZN4_CURL_LIBRARY ZN4_SQLITE_LIBRARY ZN4_XLSX_LIBRARY; do
  name=$(sed -n "s/^$setting:STRING=//p" "$build/CMakeCache.txt")
  [ -n "$name" ] || fail "the build sets no $setting"
  if grep -qxF "$name" <<<"$needed_all"; then
    fail "the installed program links $name, which then loads before its first window"
  fi
  path=$(awk -v n="$name" '$1 == n { print $NF; exit }' <<<"$known")
  [ -n "$path" ] || fail "$name, which the program loads when it needs it, is not found"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
  owner=${owner%%:*}
  [ -n "$owner" ] || fail "no Debian package owns $name ($path)"
  grep -qE "(^|, )$owner( |,|$)" <<<"$depends" || fail "the package does not depend on $owner (for $name): $depends"
done

# ---- The installed program on an X display ------------------------------------------------
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Polls (0.1 s a look, 20 s at most) for the display's number, as for the window below.
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "the X display did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
mkdir -p "$work/home/Documents" "$work/run"
chmod 700 "$work/run"
(cd "$work/home" && exec env -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 zn4-tributacao) >"$work/app.log" 2>&1 &
app_pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --name '^ZN4 Login$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended before showing its window"
  sleep 0.1
done
[ -n "$window" ] || fail "the installed program showed no start window within 30 s"

# _NET_WM_ICON holds images as width, height, then width x height ARGB pixels. The largest
# one must be the program's icon: its most frequent opaque colour is the colour of the
# icon's background (the SVG's first shape).
expected=$(grep -o '<rect[^>]*fill="#[0-9A-Fa-f]\{6\}"' "$icon" | head -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr a-f A-F)
[ -n "$expected" ] || fail "the icon has no background colour to compare with"
icon_data=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON)
grep -q '^_NET_WM_ICON = [0-9]' <<<"$icon_data" || fail "the program's window carries no icon (_NET_WM_ICON: $icon_data)"
found=$(awk -F', ' '{
  sub(/^_NET_WM_ICON = /, "", $0); n = split($0, v, ", ")
  best = 0; i = 1
  while (i + 1 <= n) {
    w = v[i]; h = v[i + 1]
    if (w <= 0 || h <= 0 || i + 1 + w * h > n) { print "bad"; exit }
    if (w * h > best) { best = w * h; bw = w; bh = h; start = i + 2 }
    i += 2 + w * h
  }
  for (p = start; p < start + best; p++) {
    if (int(v[p] / 16777216) == 255) count[v[p] % 16777216]++
  }
  top = -1
  for (c in count) if (count[c] > top) { top = count[c]; colour = c }
  printf "%dx%d #%06X\n", bw, bh, colour
}' <<<"$icon_data")
echo "window icon: $found (the icon's background: $expected)"
[ "${found#* }" = "$expected" ] || fail "the window's icon ($found) is not the program's icon (background $expected)"
[ "${found%%x*}" -ge 32 ] || fail "the window's icon is no larger than ${found%% *}"

kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended after showing its window"
echo "OK: lintian clean; installed with dpkg; program, desktop entry, icon, metainfo, manual page and debug symbols in place; the installed program shows its window with its icon"

#!/usr/bin/env bash
# Installs the build into a throw-away DESTDIR the way a package does (prefix /usr) and
# checks that the program, its desktop entry, its SVG icon and its AppStream metadata land
# in their standard places, that they name each other consistently, and that every shared
# library the installed program needs is found on this system.
#
#   instalacao.sh <cmake> <build folder>
set -euo pipefail

cmake=${1:?cmake}
build=${2:?build folder}

fail() { echo "FAIL: $*" >&2; exit 1; }

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr >"$dest.log" 2>&1 || { cat "$dest.log" >&2; rm -f "$dest.log"; fail "cmake --install failed"; }
rm -f "$dest.log"
root="$dest/usr"

bin="$root/bin/zn4-tributacao"
desktop="$root/share/applications/zn4-tributacao.desktop"
icon="$root/share/icons/hicolor/scalable/apps/zn4-tributacao.svg"
metainfo="$root/share/metainfo/br.com.zn4.Tributacao.metainfo.xml"

[ -x "$bin" ] || fail "no executable program at /usr/bin/zn4-tributacao"
for f in "$desktop" "$icon" "$metainfo"; do
  [ -s "$f" ] || fail "missing ${f#"$dest"}"
done

# The desktop entry starts the installed program and names the installed icon.
grep -qx '\[Desktop Entry\]' "$desktop" || fail "the desktop entry has no [Desktop Entry] group"
grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not of type Application"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
[ "${exec_line%% *}" = "zn4-tributacao" ] || fail "Exec= does not start zn4-tributacao (it says '$exec_line')"
icon_name=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
[ "$icon_name" = "$(basename "$icon" .svg)" ] || fail "Icon= '$icon_name' is not the installed icon"
grep -q '^Name=.\+' "$desktop" || fail "the desktop entry has no Name"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
fi

# The icon is an SVG document.
head -c 512 "$icon" | grep -q '<svg' || fail "the icon is not an SVG document"

# The metainfo names the desktop entry and the binary, and is well-formed XML.
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $(basename "$desktop")"
grep -q '<binary>zn4-tributacao</binary>' "$metainfo" || fail "the metainfo does not provide the binary"
if command -v python3 >/dev/null; then
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$metainfo" \
    || fail "the metainfo is not well-formed XML"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metainfo"
fi

# Every library the installed program loads is found (it runs from anywhere). Here-strings,
# not pipes: an early `grep -q` would fail the pipe under pipefail.
deps=$(ldd "$bin") || fail "ldd cannot read the installed program"
if grep -q 'not found' <<<"$deps"; then
  echo "$deps" | grep 'not found' >&2
  fail "the installed program needs libraries that are not found"
fi
for lib in libQt6Widgets libQt6Svg; do
  grep -q "$lib" <<<"$deps" || fail "the installed program does not load $lib"
done
# libcurl, SQLite and libxlsxwriter are left off the start-up: the program loads each by name
# when it first needs it. They must not be linked, and the names it loads must resolve on this system.
needed_all=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
known=$(/sbin/ldconfig -p) || fail "ldconfig cannot list the system's libraries"
loaded_later=()
for setting in ZN4_CURL_LIBRARY ZN4_SQLITE_LIBRARY ZN4_XLSX_LIBRARY; do
  name=$(sed -n "s/^$setting:STRING=//p" "$build/CMakeCache.txt")
  [ -n "$name" ] || fail "the build sets no $setting"
  if grep -qxF "$name" <<<"$needed_all"; then
    fail "the installed program links $name, which then loads before its first window"
  fi
  path=$(awk -v n="$name" '$1 == n { print $NF; exit }' <<<"$known")
  [ -n "$path" ] || fail "$name, which the program loads when it needs it, is not found"
  loaded_later+=("$name" "$path")
done
# It does not lean on the build tree.
if grep -qF "$build" <<<"$deps"; then
  fail "the installed program loads libraries from the build folder"
fi
if readelf -d "$bin" 2>/dev/null | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
  fail "the installed program keeps a run path into the build folder"
fi

# The Debian package names every package whose library the program links directly or loads
# (the C and C++ runtimes come with any of them).
# A sanitizer build is for checking, never packaged: its extra links say nothing.
if grep -qE '^lib(a|t|ub|l)san\.so' <<<"$needed_all"; then
  echo "sanitizer build: package dependencies not checked"
elif command -v dpkg >/dev/null && [ -f "$build/CPackConfig.cmake" ]; then
  depends=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  [ -n "$depends" ] || fail "the package declares no dependencies"
  depends_on_owner() { # library name, its path
    local real pkg
    real=$(readlink -f "$2")
    pkg=$(dpkg -S "$real" 2>/dev/null || dpkg -S "${real/#\/usr\/lib\//\/lib\/}" 2>/dev/null || true)
    pkg=${pkg%%:*}
    [ -n "$pkg" ] || fail "no Debian package owns $1 ($real)"
    grep -qE ", *$pkg( |,)" <<<", $depends," || fail "the package does not depend on $pkg (for $1): $depends"
  }
  for needed in $needed_all; do
    case "$needed" in libc.so.*|libm.so.*|ld-linux*.so.*|libgcc_s.so.*|libstdc++.so.*) continue ;; esac
    depends_on_owner "$needed" "$(echo "$deps" | awk -v n="$needed" '$1 == n { print $3 }')"
  done
  for ((i = 0; i < ${#loaded_later[@]}; i += 2)); do
    depends_on_owner "${loaded_later[i]}" "${loaded_later[i + 1]}"
  done
fi

echo "OK: program, desktop entry, icon and metainfo installed; all libraries resolve"

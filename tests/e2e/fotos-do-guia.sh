#!/usr/bin/env bash
# Regenerates the pictures of docs/guia-do-usuario.md: runs the end-to-end journey with picture
# taking on (the program against the development server, offscreen) and stores each window
# picture, reduced, under docs/images/.
#
#   tests/e2e/fotos-do-guia.sh [build folder]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
suite="$build/tests/e2e/tst_e2e_jornada"
[ -x "$suite" ] || { echo "build first: $suite is missing" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick (convert) is needed" >&2; exit 1; }

raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT
ZN4_E2E_FOTOS="$raw" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$raw}" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$suite" >/dev/null
mkdir -p "$here/docs/images"
for f in "$raw"/*.png; do
  # 300 px wide, 64-colour palette: small files that still read well.
  convert "$f" -resize 300x -colors 64 -strip "PNG8:$here/docs/images/$(basename "$f")"
done
ls -l "$here/docs/images"

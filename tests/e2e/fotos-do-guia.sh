#!/usr/bin/env bash
# Regenerates the pictures of docs/guia-do-usuario.md: runs the end-to-end journey with picture
# taking on (the program against the development server, offscreen), once at the usual scale
# and once at twice the pixels (QT_SCALE_FACTOR=2, as on a high-density screen), and stores
# every window picture under docs/images/: <name>.png and <name>-2x.png. The batch export's
# CSV as LibreOffice opens it comes from the export suite's print of it (LibreOffice, poppler).
#
#   tests/e2e/fotos-do-guia.sh [build folder] [pictures folder]
#       (defaults: build, docs/images)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
dest=${2:-$here/docs/images}
suite="$build/tests/e2e/tst_e2e_jornada"
planilha="$build/tests/core/tst_core_lote_planilha"
for s in "$suite" "$planilha"; do
  [ -x "$s" ] || { echo "build first: $s is missing" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "ImageMagick (convert) is needed" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "poppler-utils (pdftoppm) is needed" >&2; exit 1; }

raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT

# The journey starts the development server on its fixed port: where the system allows it,
# each run gets a network of its own, so a server a developer keeps running is no obstacle.
run() {
  local out=$1 scale=$2
  mkdir -p "$out"
  local cmd=(env ZN4_E2E_FOTOS="$out" QT_SCALE_FACTOR="$scale" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$raw}"
    QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$suite")
  if command -v unshare >/dev/null && unshare -rn true 2>/dev/null; then
    unshare -rn bash -c 'ip link set lo up && exec "$@"' bash "${cmd[@]}" >"$out.log" 2>&1
  else
    "${cmd[@]}" >"$out.log" 2>&1
  fi || { tail -n 30 "$out.log" >&2; echo "the journey failed at scale $scale" >&2; exit 1; }
}
run "$raw/1x" 1
run "$raw/2x" 2

mkdir -p "$dest"
# store <picture> <target> <width of a phone-size window>: phone-size windows (the four
# 400-wide windows) are reduced to that width with a 64-colour palette, small files that
# still read well; a wider window (the batch lookup) keeps its size, in 256 colours.
store() {
  local width
  width=$(identify -format '%w' "$1")
  if [ "$width" -le "$(($3 * 4 / 3))" ]; then
    convert "$1" -resize "$3x" -colors 64 -strip "PNG8:$2"
  else
    convert "$1" -colors 256 -strip "PNG8:$2"
  fi
}
count=0
for f in "$raw"/1x/*.png; do
  name=$(basename "$f" .png)
  [ -f "$raw/2x/$name.png" ] || { echo "no 2x picture of $name" >&2; exit 1; }
  store "$f" "$dest/$name.png" 300
  store "$raw/2x/$name.png" "$dest/$name-2x.png" 600
  count=$((count + 1))
done

# The CSV export as LibreOffice's default import opens it: the suite has LibreOffice print the
# sheet on one page; its first columns (up to the rates) are kept, at 96 and 192 dpi.
env ZN4_FOTO_PLANILHA="$raw" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$planilha" >"$raw/planilha.log" 2>&1 \
  || { tail -n 30 "$raw/planilha.log" >&2; echo "the export suite failed" >&2; exit 1; }
for scale in 1 2; do
  pdftoppm -png -r $((96 * scale)) -singlefile "$raw/exportacao_csv_libreoffice.pdf" "$raw/csv-$scale"
  name=exportacao_csv_libreoffice
  [ "$scale" = 2 ] && name=$name-2x
  convert "$raw/csv-$scale.png" -crop $((1591 * scale))x+0+0 +repage -bordercolor white -border $((12 * scale)) \
    -colors 256 -strip "PNG8:$dest/$name.png"
done
count=$((count + 1))
echo "$count pictures, each at 1x and 2x, in $dest"

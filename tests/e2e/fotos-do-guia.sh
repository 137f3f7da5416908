#!/usr/bin/env bash
# Regenerates the pictures of docs/guia-do-usuario.md: runs the end-to-end journey with picture
# taking on (the program against the development server, offscreen), once at the usual scale
# and once at twice the pixels (QT_SCALE_FACTOR=2, as on a high-density screen), and stores
# every window picture under docs/images/: <name>.png and <name>-2x.png.
#
#   tests/e2e/fotos-do-guia.sh [build folder] [pictures folder]
#       (defaults: build, docs/images)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
dest=${2:-$here/docs/images}
suite="$build/tests/e2e/tst_e2e_jornada"
[ -x "$suite" ] || { echo "build first: $suite is missing" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick (convert) is needed" >&2; exit 1; }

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
echo "$count screens, each at 1x and 2x, in $dest"

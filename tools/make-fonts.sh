#!/usr/bin/env bash
# Builds tools/fontgen and renders the game's default image fonts from the
# installed DejaVu Sans (Debian package fonts-dejavu-core) into data/fonts/.
# The output is committed: run this again only to change the fonts. The
# other image fonts of the resource manifest are made at build time by
# tools/datagen into the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tools
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_TESTS=OFF >/dev/null
cmake --build "$build" --target fontgen >/dev/null
fontgen="$build/tools/fontgen"

dejavu=/usr/share/fonts/truetype/dejavu
out=data/fonts
mkdir -p "$out"

for size in 12 16; do
  "$fontgen" --font "$dejavu/DejaVuSans.ttf" --size "$size" --out "$out/DejaVuSans$size"
  "$fontgen" --font "$dejavu/DejaVuSans-Bold.ttf" --size "$size" --out "$out/DejaVuSansBold$size"
done
ls -l "$out"

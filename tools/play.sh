#!/usr/bin/env bash
# Installs what is missing, builds the game with its program folder (the
# executable beside its data and generated pictures, fonts and sounds) and
# starts it there. Arguments are passed on to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_TESTS=ON >/dev/null
targets=(tessaline-mahjong)
# The data tool's target assembles the program folder.
if ninja -C build/release -t targets all 2>/dev/null | grep -q '^program_folder:'; then
  targets+=(program_folder)
fi
cmake --build build/release -j "$(nproc)" --target "${targets[@]}"

program=build/release/game/program/tessaline-mahjong
if [ ! -x "$program" ]; then
  echo "No program folder at build/release/game/program: the data tool that assembles it" >&2
  echo "(tools/datagen) is not part of this build." >&2
  exit 1
fi
# The game finds its data beside its own file, wherever it is started from.
exec "$program" "$@"

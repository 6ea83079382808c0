#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

game=build/release/game/korvo-mahjong
if [ -x "$game" ]; then
  cd data
  exec "$OLDPWD/$game" "$@"
fi
echo "The libraries are built; the game itself is not part of the build yet."

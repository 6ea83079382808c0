#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on its default data.
# Until the game itself is part of the build, it starts the framework's small
# sample program instead: one window with one button, closed with the window's
# close box or Alt+F4.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_TESTS=ON >/dev/null
cmake --build build/release -j "$(nproc)" --target framework_sample $( [ -f game/CMakeLists.txt ] && echo korvo-mahjong )

game=build/release/game/korvo-mahjong
if [ -x "$game" ]; then
  cd data
  exec "$OLDPWD/$game" "$@"
fi
echo "The game itself is not part of the build yet; starting the framework sample."
exec build/release/tests/framework_sample "$@"

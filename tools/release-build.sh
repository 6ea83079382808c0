# Sourced by the tools that play the real program from a Release build with
# its window tests or its screen gallery (tools/footprint.sh,
# tools/screenshots.sh): installs what is missing and builds the program, its
# folder, the game's window tests and the gallery.
# Sets root (the checkout) and build (KORVO_BUILD, by default build/release);
# JOBS sets the build's jobs.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
build=${KORVO_BUILD:-build/release}

./tools/install-deps.sh

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_TESTS=ON >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tessaline-mahjong program_folder game_app_tests gallery_tests

#!/usr/bin/env bash
# Builds and runs the benchmarks (speed and memory goals live here, never in tests).
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_TESTS=OFF -DKORVO_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
shopt -s nullglob
ran=0
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" "$@"
  ran=1
done
[ "$ran" = 1 ] || echo "No benchmarks are built yet."

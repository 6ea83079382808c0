#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the unit tests, warnings as errors: each test executable whole, in one
#      process in a random order, and each test in a process of its own;
#   2. the same executables under AddressSanitizer and UndefinedBehaviorSanitizer,
#      whole and in a random order only (a process start costs much there);
#   3. each libFuzzer target for a few seconds.
# Any failure or sanitizer report fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./tools/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${KORVO_FUZZ_SECONDS:-5}

echo "== unit tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_WERROR=ON \
  -DKORVO_TEST_EACH=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVO_WERROR=ON -DKORVO_SANITIZE=ON \
  -DKORVO_TEST_EACH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600

echo "== fuzz targets (${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVO_FUZZ=ON -DKORVO_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
shopt -s nullglob
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=$(mktemp -d)
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "-- $name"
  if ! "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" \
       >"$corpus.log" 2>&1; then
    tail -n 60 "$corpus.log"
    echo "$name found a fault" >&2
    exit 1
  fi
  rm -rf "$corpus" "$corpus.log"
done

echo "All test stages passed."

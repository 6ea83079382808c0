#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the unit tests, warnings as errors: each test executable whole, in one
#      process in a random order (KORVO_TEST_EACH=ON also runs each test in a
#      process of its own: a developer's check, too slow for every run);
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
  -DKORVO_TEST_EACH="${KORVO_TEST_EACH:-OFF}" >/dev/null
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
# Every fuzzer works in its own folder under one temporary folder: the corpus
# it grows, its log, its artifacts (crash-*, leak-*, timeout-*) and, through
# TMPDIR, any scratch file a target makes. The whole folder goes however the
# run ends; an input that failed is first copied to build/fuzz/. In memory when
# the system offers it: the settings store syncs every save to disk.
fuzz_work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
shopt -s nullglob
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work="$fuzz_work/$name"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "-- $name"
  # -timeout: one input that runs this long is a fault (a reader unbounded in time).
  if ! TMPDIR="$work/tmp" "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=25 -print_final_stats=0 \
       -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    for artifact in "$work"/artifacts/*; do
      kept="$root/build/fuzz/$name-$(basename "$artifact")"
      cp "$artifact" "$kept"
      echo "failing input kept as $kept (rerun: $fuzzer $kept)" >&2
    done
    echo "$name found a fault" >&2
    exit 1
  fi
  rm -rf "$work"
done

echo "All test stages passed."

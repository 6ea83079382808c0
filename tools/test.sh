#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the unit tests built by GCC, warnings as errors: each test executable
#      in one process in a random order, the long ones a file or a folder a
#      process, side by side (KORVO_TEST_EACH=ON also runs each test in a
#      process of its own: a developer's check, too slow for every run);
#   2. one build by clang with AddressSanitizer and UndefinedBehaviorSanitizer
#      (and the fuzzers' coverage in the libraries), warnings as errors, with
#      the data the first stage generated, which serves both:
#      a. the same unit tests under the sanitizers, in the same processes and
#         in a random order, the headless campaign run included; the window
#         tests (the real program under Xvfb) only with
#         KORVO_SANITIZED_WINDOW_TESTS=1, as under the sanitizers they would
#         take as long as all the rest;
#      b. each libFuzzer target for a few seconds, as many at once as there
#         are cores.
#      One instrumented build instead of one per purpose keeps a run on a
#      small machine short, and a second compiler sees the code.
# Any failure or sanitizer report fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./tools/install-deps.sh

jobs=$(nproc)

# run_ctest <build folder> <ctest's options>: ctest's run of the folder's
# entries. Where one fails, the end of each failed entry's output is printed
# again last, so that a log cut to its start and its end still shows what
# failed and why (a sanitizer's report closes a long output).
run_ctest() {
  local dir=$1 status=0
  shift
  ctest --test-dir "$dir" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== the end of each failed entry's output (the whole: $dir/Testing/Temporary/LastTest.log)"
    awk -v keep=80 -f "$root/tools/failed-test-tails.awk" "$dir/Testing/Temporary/LastTest.log" || true
    exit "$status"
  fi
}
fuzz_seconds=${KORVO_FUZZ_SECONDS:-5}

echo "== unit tests"
# Optimised as the release is, without debug information: a failure names its
# test and line, and a stack that needs symbols is the sanitizer build's job.
# Debug information costs about a fifth of the compile and much of the link.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVO_WERROR=ON \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKORVO_TEST_EACH="${KORVO_TEST_EACH:-OFF}" >/dev/null
cmake --build build/test -j "$jobs"
# --timeout is the limit of the entries without one of their own: the few
# single tests that alone run for minutes have theirs (tests/CMakeLists.txt).
run_ctest build/test --output-on-failure -j "$jobs" --timeout 300

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Line tables are all a sanitizer's stack needs; full debug information would
# double the size of what the linker reads.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DKORVO_FUZZ=ON -DKORVO_TESTS=ON -DKORVO_TEST_EACH=OFF -DKORVO_GENERATED_DATA_FROM="$root/build/test" >/dev/null
cmake --build build/fuzz -j "$jobs"
window_tests=(-LE window)
[ "${KORVO_SANITIZED_WINDOW_TESTS:-0}" = 1 ] && window_tests=()
# The leak checker passes over what system libraries keep for themselves
# (tools/lsan-suppressions.txt), never over a leak of ours. The headless game
# runs that ask for no road take the 3D road here and the 2D road in the
# first stage: here the game's own drawing is instrumented and SDL's renderer
# is not, and the whole run sees both roads.
# intercept_tls_get_addr=0: clang 14's leak checker guesses where a loaded
# library's thread-local block begins and ends from the 16 bytes before it
# whenever the block starts 16 bytes into a page. glibc takes those blocks
# from our (instrumented) malloc, so now and then the guess reads
# AddressSanitizer's own chunk header, and the checker's tracer faults at exit
# ("Tracer caught signal 11"), after every test passed: Mesa, which SDL loads
# for a window on a private X server, has such blocks. Without the guess those
# blocks are still reached, through each thread's block vector in its static
# TLS, which the checker scans.
KORVO_TEST_ROAD=3d \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0 \
LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build/fuzz --output-on-failure -j "$jobs" --timeout 600 "${window_tests[@]}"

echo "== fuzz targets (${fuzz_seconds} s each, ${jobs} at once)"
# Every fuzzer works in its own folder under one temporary folder: the corpus
# it grows, its log, its artifacts (crash-*, leak-*, timeout-*) and, through
# TMPDIR, any scratch file a target makes. The whole folder goes however the
# run ends; an input that failed is first copied to build/fuzz/. In memory when
# the system offers it: the settings store syncs every save to disk.
fuzz_work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT

# run_fuzzer <path>: one target's run; its status is written to its folder.
run_fuzzer() {
  local fuzzer=$1 name work seeds=()
  name=$(basename "$fuzzer")
  work="$fuzz_work/$name"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  # -timeout: one input that runs this long is a fault (a reader unbounded in time).
  if TMPDIR="$work/tmp" "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=25 -print_final_stats=0 \
       -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1; then
    echo ok >"$work/status"
  else
    echo failed >"$work/status"
  fi
}

shopt -s nullglob
fuzzers=()
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] && [ -f "$fuzzer" ] && fuzzers+=("$fuzzer")
done
running=0
for fuzzer in "${fuzzers[@]}"; do
  echo "-- $(basename "$fuzzer")"
  run_fuzzer "$fuzzer" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  work="$fuzz_work/$name"
  if [ "$(cat "$work/status" 2>/dev/null)" != ok ]; then
    failed=1
    tail -n 60 "$work/log" || true
    for artifact in "$work"/artifacts/*; do
      kept="$root/build/fuzz/$name-$(basename "$artifact")"
      cp "$artifact" "$kept"
      echo "failing input kept as $kept (rerun: $fuzzer $kept)" >&2
    done
    echo "$name found a fault" >&2
  fi
done
[ "$failed" -eq 0 ] || exit 1

echo "All test stages passed."

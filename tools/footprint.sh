#!/usr/bin/env bash
# The game's start-up and footprint on a Release build: the time from the
# start of the process to the title on screen, to loading done and to the
# main menu (tools/startup-time.py: the real program in a real window under
# Xvfb, on one core, warm file cache, the median of five runs; the splash
# logos' own fixed time is shown apart and taken out in its last line, which
# is the figure held to the goal), and the game's peak memory (its resident
# high-water mark) while the window test CampaignWindowX plays it from a
# first start through a level and back to the menu. Goals (measured here,
# never asserted in tests): the main menu within 2 s, the peak under 300 MB.
# The X server runs on the other cores. bench_campaign's start line is the
# headless start from the application's making (no process start, no
# window), also on one core.
# KORVO_BUILD takes another build folder, JOBS the build's jobs, CPU the one
# core the game runs on (by default the last one this shell may use).
set -euo pipefail
source "$(dirname "$0")/release-build.sh"

echo "== Start-up"
cpu=${CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
tools/startup-time.py --program "$build/game/program/tessaline-mahjong" --runs "${RUNS:-5}" --cpu "$cpu" "$@"

echo "== Peak memory through a level"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if (cd "$work" && "$root/$build/tests/game_app_tests" \
      --gtest_filter='CampaignWindowX.FromAFirstStart*' >"$work/run.txt" 2>&1); then
  grep '^Campaign: ' "$work/run.txt"
else
  cat "$work/run.txt" >&2
  echo "the window run failed; no memory figure" >&2
  exit 1
fi

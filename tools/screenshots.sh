#!/usr/bin/env bash
# Writes the README's gallery of the game's screens to docs/screenshots/.
# The screen gallery (gallery_tests, tests/gallery/) plays the real program
# headless from a first start through every screen and pop-up and keeps the
# frame of each moment it audits; the chosen frames become small PNGs
# (tools/gallery.py). The build is Release by default (KORVO_BUILD=build/dev
# takes another build folder, JOBS the build's jobs).
set -euo pipefail
source "$(dirname "$0")/release-build.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The frames are kept whatever the audit finds; a fault it finds is told,
# and the pictures are made all the same.
if ! (cd "$work" && "$root/$build/tests/gallery_tests" --gtest_filter='ScreenGallery.*' >"$work/gallery.log" 2>&1); then
  grep -A40 'cannot read at a glance\|no longer fails' "$work/gallery.log" >&2 || tail -n 40 "$work/gallery.log" >&2
  echo "the gallery found faults (above); the pictures are made from its frames all the same" >&2
fi
python3 tools/gallery.py "$work/gallery" docs/screenshots \
  title menu map-1=map board-in-play minigame-11=minigame list tally

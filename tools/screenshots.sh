#!/usr/bin/env bash
# Writes the README's gallery of the game's screens to docs/screenshots/.
# The window test CampaignWindowX plays the real program on a private X
# server (Xvfb, started by the test itself) from a first start through a
# level and keeps a grab of every screen it meets; the chosen grabs become
# small PNGs (tools/gallery.py). The build is Release by default
# (KORVO_BUILD=build/dev takes another build folder, JOBS the build's jobs).
set -euo pipefail
source "$(dirname "$0")/release-build.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$root/$build/tests/game_app_tests" --gtest_filter='CampaignWindowX.*')
python3 tools/gallery.py "$work/campaign_pictures" docs/screenshots \
  title menu map board-in-play minigame list tally

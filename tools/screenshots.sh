#!/usr/bin/env bash
# Writes the README's gallery of the game's screens to docs/screenshots/.
# The screen gallery (gallery_tests, tests/gallery/) plays the real program
# headless from a first start through every screen and pop-up and keeps the
# frame of each moment it audits; tools/gallery.py makes the chosen frames
# small PNGs (half size, and a quarter-size thumbnail) and writes the
# README's table of them. The build is Release by default (KORVO_BUILD=build/dev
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
# The README's pictures: the frame's moment, the picture's name, its caption
# (tab-separated). Every screen and pop-up, the board of each game type and
# each kind of mini-game.
python3 tools/gallery.py "$work/gallery" docs/screenshots README.md <<'LIST'
title	title	The title, while the game loads
name-dialog	name-dialog	First start: the new player's name
menu	menu	The main menu
players	players	The players: who walks with Mei today
options	options	The options
help	help	The help's first page
scores	scores	The high scores
comic	comic	The opening comic
map-1	map	The stage map
story	story	A level's story: Mei meets the stage's person
board-in-play	board-pairs	A board in play: Pairs, the classic game
board-Courtyard	board-collections	A board of Collections
board-Tower	board-layers	A board of Layer by layer
pause	pause	The pause
game-menu	game-menu	The in-game menu
tally	tally	The tally at the end of a level
lost	lost	A lost level: the time is over
minigame-0	minigame-swap	Picture puzzle: swap neighbouring pieces
minigame-2	minigame-slide	Picture puzzle: slide the pieces into the gap
minigame-5	minigame-free-swap	Picture puzzle: swap any two pieces
minigame-11	minigame-room	Hidden objects: the scholar's study
minigame-10	minigame-pavilion	Hidden objects: the garden pavilion
minigame-9	minigame-amulet	The jewel amulet: a stone to each socket
minigame-4	minigame-tree	The Great Tree: pollen to the jars
minigame-12	minigame-memory	Memory: find the pairs
minigame-12-rules-tip	minigame-tip	A mini-game's rules, in a tip
minigame-bonus	minigame-bonus	A mini-game won: its bonus
clothes	clothes	Mei's festival clothes
list	list	The level list
ending	ending	The ending
LIST

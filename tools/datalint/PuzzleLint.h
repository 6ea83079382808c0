// datalint's checks of the picture puzzles' data, read with the game's own
// reader:
//
// - "data/puzzles.txt", when the data set has it: no section is refused
//   (a grid with fewer than one row or column, a single piece, or more than
//   64 a side), every PostCard and its "_prev" preview decode, and the
//   picture is at least as many pixels as its grid has pieces each way (a
//   remainder left uncut is a warning). The list should hold the eight
//   entries the game's ids refer to (a warning when fewer: ids wrap round).
// - "ui/puzzle.txt" has the points "Puzzle" and "Preview" and the buttons
//   "Done" and "Skip" the game looks up.
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckPuzzles(const std::string& programDir, Report& report);

} // namespace datalint

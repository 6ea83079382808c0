// datalint's checks of the jewel placing game's data, read with the game's
// own reader:
//
// - "ui/jewels.txt" is there with the point "Puzzle".
// - "data/jewels.xml" is there and the game takes it (well formed, within
//   its bounds, every stone placeable on its jewel).
// - Every picture it names, and the amulet and strokes of the completion,
//   is a picture file of "images/minigames/tree/" that decodes.
// - Skip can lay the board out: no two stones of a jewel go to the same
//   first place, which Skip puts them on.
// - A place a stone lists that its jewel lacks is never used (a warning).
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckJewelGame(const std::string& programDir, Report& report);

} // namespace datalint

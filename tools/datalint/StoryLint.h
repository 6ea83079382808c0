// datalint's checks of the story files the story screens play: the opening
// comic ("data/comix.txt"), the ending ("data/gameover.txt") and the stage
// histories ("history/history<n>.txt"), read with the game's own reader.
//
// - The comic and the ending are there; every history file found is
//   checked too.
// - "PagesCount" names at least one page, and every page it names reads
//   with at least one text item (a page without items would be skipped).
// - Every "Text<n>" reads as an item (enough parts; a rectangle index inside
//   the "Rect<n>" list), its key is in "termins.txt", and every "Image<n>"
//   names a picture of the folder.
// - The comic's page holds the items that bring its panels (up to item 11).
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckStoryFiles(const std::string& programDir, Report& report);

} // namespace datalint

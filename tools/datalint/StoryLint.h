// datalint's checks of the story files the story screens play: the opening
// comic ("data/comix.txt"), the ending ("data/gameover.txt") and the stage
// histories ("history/history<n>.txt"), read with the game's own reader.
//
// - The comic and the ending are there; every history file found is
//   checked too.
// - "PagesCount" names at least one page, and every page it names reads
//   with at least one text item (a page without items shows nothing).
// - Everything the reader refuses is reported: an item with another count
//   of fields, times outside its range or a rectangle outside the list, a
//   picture without its three fields, a rectangle that is not four numbers.
// - Every item's key is in "termins.txt", and every picture is in the folder.
// - The comic's page holds the items that bring its panels (up to item 11).
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckStoryFiles(const std::string& programDir, Report& report);

} // namespace datalint

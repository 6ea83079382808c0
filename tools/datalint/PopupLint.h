// datalint's checks of the pop-ups' data, read with the game's own readers:
//
// - The help pages "data/help.txt" are there, with pages; every text and
//   picture has its fields, every key is in the text table and holds no
//   placeholder but the player's name ("%s"), every font is a font
//   resource and every picture an image resource or a picture file that
//   decodes.
// - Every paged story file (the stage dialogs of "data/dialogs/", and the
//   comic, game-over and history pages where they exist) reads without a
//   skipped item, has a text on every page, names keys of the text table,
//   fonts and pictures that exist, and gives each text time enough to be
//   typed whole (a character every 5 updates).
// - Every tip's key is in the text table.
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckPopupFiles(const std::string& programDir, Report& report);

} // namespace datalint

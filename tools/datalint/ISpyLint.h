// datalint's check of the hidden-object rooms ("data/rooms.txt"), read with
// the game's own readers:
//
// - The rooms the game plays ("ispy1", "ispy2") are there; every room's
//   Folder ends with a separator and holds its scene "back" (a full screen
//   that decodes) and its "Items.txt", which reads.
// - Every item's picture is in the folder and decodes, and the item lies on
//   the room above the names' panel (PlashkaXY of "ui/ISpy.txt").
// - Every item can be found: a good part of its opaque pixels is not covered
//   by the items drawn over it, and it is not the same on every pixel.
// - Every room has sets; a set names at most 12 items (the panel's places),
//   each an item of the room, none twice; every item's name has its text.
// - The game's animations are there, and "data/finditem.anim" ends, so a
//   found item flies; its panel picture and its "found" sound are there.
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

void CheckHiddenObjectRooms(const std::string& programDir, Report& report);

} // namespace datalint

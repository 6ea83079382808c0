// The stage map and the simple mode's level list: the map's two halves (one
// landscape two screens wide, with Mei's road and the places of the story;
// its water is left open for the drifting waves drawn beneath), the
// drifting layers, the heroine's strip, the cloud, the scroll arrows, and the
// level list's backdrop and cards.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

// One half (0 left, 1 right) of the 2048 x 768 map.
void MapHalf(Canvas& c, int half);
// The frame over the map, with the lacquered plaque its stage title is
// written on.
void MapFrame(Canvas& c);

// The pictures the map's and the level list's files name by file.
std::vector<ImageSpec> MapImages();

} // namespace datagen

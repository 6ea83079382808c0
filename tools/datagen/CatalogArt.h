// The pictures the board's catalogs name by file: the level backgrounds
// ("images/backs/", named by "data/backs.txt") and the jewels that lie on
// them ("images/jewels/", named by "data/jewels.txt").
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

// The backgrounds fill the screen; a jewel picture is a small square.
constexpr int kBackWidth = 1024;
constexpr int kBackHeight = 768;
constexpr int kJewelSize = 40;

std::vector<ImageSpec> CatalogImages();

} // namespace datagen

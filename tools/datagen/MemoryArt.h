// The pictures of the memory boards' catalog ("data/memories.txt", under
// "images/minigames/memory/"): the board the cards lie on, the back of a
// card, and one face per couple, each a small scene of Mei's garden on
// ivory card.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

constexpr int kMemoryBoardSize = 596;
constexpr int kMemoryCardWidth = 80;
constexpr int kMemoryCardHeight = 100;

std::vector<ImageSpec> MemoryImages();

} // namespace datagen

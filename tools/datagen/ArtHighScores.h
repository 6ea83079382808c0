// The pictures of the high-score table: its background (a lantern-lit
// garden at dusk around a long paper scroll for the rows), the caption's
// lacquer plate (the words come from the text table), and the bar that
// marks a new score's row, a strip of shimmering frames.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

std::vector<ImageSpec> HighScoresImages();

} // namespace datagen

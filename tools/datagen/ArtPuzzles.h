// The picture puzzles' eight postcards (landscapes, flowers, lanterns) and
// their previews: each scene is drawn in proportions of its canvas, so the
// preview is the same scene at a third of the size, framed in gold.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

constexpr int kPostcardWidth = 432;
constexpr int kPostcardHeight = 324;

std::vector<ImageSpec> PuzzleImages();

} // namespace datagen

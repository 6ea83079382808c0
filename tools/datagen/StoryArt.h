// The pictures of Mei's story: the four panels of the opening comic, the
// two pictures of the ending, the history pages' background and the
// level-complete dialog's panel.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

constexpr int kComixWidth = 470;
constexpr int kComixHeight = 330;

std::vector<ImageSpec> StoryImages();

} // namespace datagen

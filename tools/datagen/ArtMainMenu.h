// The main menu's and the clothes screen's pictures named by their files:
// the menu's dusk garden, the halo that breathes behind Mei and the stars
// twinkling around her (frame strips), and the clothes screen's wardrobe.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

std::vector<ImageSpec> MainMenuImages();

} // namespace datagen

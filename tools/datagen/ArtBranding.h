// The splash pictures the logos screen shows before the title: the studio's
// mark (Orvane) and the game's name, each on dusk. Besides these, only the
// title and the mini-game bonus banner carry words.
#pragma once

#include "tools/datagen/Art.h"

#include <string>
#include <vector>

namespace datagen {

// "branding/splash1.jpg" and "branding/splash2.jpg"; fontDir holds the
// DejaVu fonts their letters are drawn with.
std::vector<ImageSpec> BrandingImages(const std::string& fontDir);

} // namespace datagen

// The particle scenes' own pictures (the folder "particles" of the program
// folder): small soft shapes drawn in white and near-white, so a scene's
// colour curve tints them into the palette.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

std::vector<ImageSpec> ParticleImages();

} // namespace datagen

// The great-tree game's data: its UI file holds every point the game reads,
// its animations are there with the cells it shows (the pollen one cell a
// colour), the sounds it plays are there, and "data/trajectories.dat" holds
// every trajectory name the game looks up, each long enough to fly along.
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>

namespace datalint {

void CheckGreatTree(const std::string& programDir, Report& report);

} // namespace datalint

// The stage map's data: "data/road.tr" reads and holds a road "road<n>" of
// two points or more for every stage n of the adventure's list, and the
// map's animations (its water, smoke, cloud and heroine) are there. Their
// cells and frames are checked with every other animation (CheckSprites).
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>

namespace datalint {

void CheckMap(const std::string& programDir, Report& report);

} // namespace datalint

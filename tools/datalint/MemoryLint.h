// The memory game's data: its boards' catalog "data/memories.txt" (every
// board names its pictures, which exist; a grid of at least one row and one
// column, a size above 0, and card places that read as two numbers each),
// its UI file is held to its elements with the other screens' (UiLint.h).
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>

namespace datalint {

void CheckMemories(const std::string& programDir, Report& report);

} // namespace datalint

// The running program's own executable: its path and its loaded, readable memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The absolute path of the running executable (empty when it cannot be told).
std::string ProgramPath();

struct MemoryBlock {
    const char* start;
    std::size_t length;
};

// The readable regions of the executable's loaded image, in address order, with
// regions that follow each other without a gap joined into one block.
std::vector<MemoryBlock> ProgramImageBlocks();

} // namespace platform

// Process-wide blocks of memory found by name, in place of named shared
// memory: the first request for a name creates a zeroed block, later requests
// for the same name get the same block. Blocks are never freed.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The block of that name, created zeroed with at least `size` bytes on first
// use and aligned for any scalar type. Null when a block of that name exists
// but is smaller than `size`, or when memory runs out. Safe from any thread.
void* OpenNamedBlock(std::string_view name, std::size_t size);

} // namespace platform

// Disk access for the layers above: every name the game reaches the disk with
// goes through here. Names use either separator and may differ in case from
// what is stored on disk.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The path the operating system should open for a name as the game writes it.
// forWrite: the last component may be missing and is then created as written.
std::string DiskPath(std::string_view name, bool forWrite = false);

// C stdio open of the resolved name; modes as fopen's. Null when it fails.
FILE* OpenFile(std::string_view name, const char* mode);

// Writes the whole content to a temporary file beside the target, flushes it to
// disk and renames it over the target, creating missing folders first. A reader
// sees the old file or the new one, never half of it. False when any step fails.
bool WriteFileAtomic(std::string_view name, const void* data, std::size_t size);

} // namespace platform

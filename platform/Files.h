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
// '\' and '/' both separate, runs of separators count as one, "." and ".." are
// taken literally and relative names stay relative to the current folder.
// When the name as written does not exist, each component is looked up again
// among the entries of the folder resolved so far, ignoring ASCII case: an
// exact match wins, else the first match in byte order; a component with no
// match is kept as written, and so is everything after it.
// forWrite: the last component may be missing and is then created as written;
// an existing file or folder that matches ignoring case is reused.
std::string DiskPath(std::string_view name, bool forWrite = false);

// C stdio open of the resolved name; modes as fopen's ("t" is accepted and
// means nothing: text mode is binary mode). Null when it fails, and for a
// folder opened for reading.
FILE* OpenFile(std::string_view name, const char* mode);

// Writes the whole content to a temporary file beside the target, flushes it to
// disk and renames it over the target, creating missing folders first. A reader
// sees the old file or the new one, never half of it. False when any step fails;
// the target is then left as it was and the temporary file is removed.
bool WriteFileAtomic(std::string_view name, const void* data, std::size_t size);

} // namespace platform

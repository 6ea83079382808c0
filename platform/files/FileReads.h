// A process-wide count of the files asked for reading, for checks that a
// stretch of the program (a frame of play) touched no file. Every read path
// of this layer counts (OpenFile in a read mode, FileOpenRead, MemoryMap) and
// so do the readers that reach data another way (pack entries, font faces)
// through CountFileOpenedForReading. Writes are not counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every attempt counts, found or not: looking for a missing file touches the
// disk as well.
uint64_t FilesOpenedForReading();
// The name of the last file counted, as its reader asked for it ("" before
// the first).
std::string LastFileOpenedForReading();
// How many of the latest names are kept.
constexpr std::size_t kRecentFileNames = 256;
// The names of the last count files counted (at most kRecentFileNames, and
// no more than were counted), oldest first.
std::vector<std::string> RecentFilesOpenedForReading(std::size_t count);
// Counts one file asked for reading.
void CountFileOpenedForReading(std::string_view name);

} // namespace platform

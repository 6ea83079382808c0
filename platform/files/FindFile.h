// Folder listings with the wildcard rules the game's code was written against:
// '*' any run of characters, '?' any one character, a trailing ".*" may also
// match nothing (so "*.*" lists every name), letters compare ignoring case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr uint32_t kFileAttrReadOnly = 0x1;
constexpr uint32_t kFileAttrDirectory = 0x10;
constexpr uint32_t kFileAttrNormal = 0x80;

struct FindData {
    uint32_t attributes = 0;  // kFileAttr* bits
    std::string name;         // the entry's name as stored on disk, no folder
    uint64_t lastWriteTime = 0; // 100 ns units since 1601-01-01 UTC
    uint32_t sizeLow = 0;
    uint32_t sizeHigh = 0;
};

class FindHandle;

// Starts listing the entries that match the pattern's last component in the
// folder its other components name ("." and ".." are never reported).
// Null when the folder cannot be listed or nothing matches; else the first match.
FindHandle* FindFirst(std::string_view pattern, FindData& out);
// The next match; false when there is none left.
bool FindNext(FindHandle* handle, FindData& out);
void FindClose(FindHandle* handle);

// Whether a name matches a wildcard pattern (no separators in either).
bool MatchPattern(std::string_view pattern, std::string_view name);

// Converts seconds and nanoseconds since 1970 to 100 ns units since 1601.
uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds);

} // namespace platform

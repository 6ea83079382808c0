// What the paged story files and the help pages share: ini files of a
// [Main] section with "PagesCount" and one "Page%d" section a page, whose
// lists "Text%d" and "Image%d" count from 0 up to the first empty or
// missing key, each entry a list of comma-separated fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IniSection;

namespace pagefile {

// No file of ours needs more pages; a count beyond it is a fault of the
// file, and reading stops there so that a broken count cannot make the
// reader spend its time and memory on empty pages.
inline constexpr int kMaxPages = 1000;

// The fields of a list value: split at ',', each trimmed, empty ones
// dropped (so an optional field cannot be skipped by leaving it empty).
std::vector<std::string> Fields(const std::string& value);
// A number the way atoi reads it: leading blanks, a sign, digits up to the
// first other character, 0 when there are none; clamped to the int range.
int Int(const std::string& field);
// A hexadecimal word the way "%x" reads it (an optional "0x"); 0 when the
// field starts with no hex digit, 0xFFFFFFFF beyond 32 bits.
uint32_t Hex(const std::string& field);
// The values of name0, name1, ... up to the first key that is missing or
// empty.
std::vector<std::string> CountedValues(const IniSection& section, const char* name);

} // namespace pagefile

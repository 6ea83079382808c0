// String, number and path helpers shared by the whole system.
// 8-bit strings carry file names, keys and ids; 16-bit strings carry shown text.
#pragma once

#include <string>

namespace Korvo {

// Case-insensitive ordering (ASCII letters, C locale) of every name-keyed map.
struct StrILess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Widening byte by byte: byte b becomes code unit b.
std::u16string StringToWString(const std::string& s);
// Code units 0..255 become the byte of the same value; any unit above 255
// makes the whole result empty. The text ends at its first NUL unit.
std::string WStringToString(const std::u16string& w);

} // namespace Korvo

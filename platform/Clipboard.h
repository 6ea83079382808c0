// The clipboard's text in the 8-bit code page the program works in
// (Latin-1: each character up to U+00FF is its own byte, any other UTF-16
// unit becomes '?'). Main thread. Empty without a host or text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ClipboardText();

// The conversion itself: UTF-8 to Latin-1 as above; a malformed byte becomes
// '?' as well.
std::string Utf8ToLatin1(std::string_view utf8);

} // namespace platform

// The clipboard's text in the 8-bit code page the program works in
// (Latin-1: each character up to U+00FF is its own byte, any other UTF-16
// unit becomes '?'). Main thread. Empty without a host or text.
//
// Writing puts 8-bit text on the clipboard, each byte read as the Latin-1
// character of that number (so every text can be written). The text ends at
// its first zero byte, as a C string would. Main thread. False without a host
// or when the clipboard could not be taken; it is then left as it was.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ClipboardText();
bool SetClipboardText(std::string_view latin1);
// The 8-bit text as it goes on the clipboard: up to its first zero byte, in
// UTF-8.
std::string ClipboardUtf8(std::string_view latin1);

// The conversion itself: UTF-8 to Latin-1 as above; a malformed byte becomes
// '?' as well.
std::string Utf8ToLatin1(std::string_view utf8);
// And back: each byte as the character U+0000..U+00FF, in UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

} // namespace platform

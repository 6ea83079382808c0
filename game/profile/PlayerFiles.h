// Where a player's file lies. The name of the file is made from the player's
// name, which the player typed: it must never leave the saves' folder, never
// be one of the game's own files, and two different names must never share
// a file, even on a lookup that ignores case.
//
// So the name is escaped: lower-case letters, digits and '-' stand as they
// are, an upper-case letter is '_' and its lower-case form, any other
// character up to 255 is '%' and two lower-case hex digits, and any other
// '%u' and four. The escaped name holds no upper-case letter, so names that
// differ only in case stay apart where case is ignored; and the extension
// ".player" is one that the game's own files and the files of the first
// form ("<name>.dat", see OldPlayerFileName) never have. A very long name
// keeps the start of its escaped form, '~' and a 64-bit hash of the whole.
#pragma once

#include <optional>
#include <string>

namespace playerfiles {

constexpr const char* kExtension = ".player";

// The file name (without folder) of the player's file.
std::string FileName(const std::u16string& playerName);

// The first form, the name narrowed to 8 bits and ".dat", where reading it
// is safe: not for a name that cannot be narrowed or is empty, holds a
// separator, is "." or "..", or names one of the game's own files ("users",
// "scoretable"). Such a file is taken only when the name stored in it is the
// player's own (the file found may be another player's that differs in case).
std::optional<std::string> OldFileName(const std::u16string& playerName);

} // namespace playerfiles

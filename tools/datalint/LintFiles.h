// File helpers the checks share: names inside a program folder, text read
// whole within a size bound, and the game's ways of finding sounds and
// pictures by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace datalint::files {

std::string Lower(std::string text);
// Blanks and tabs off both ends.
std::string Trim(const std::string& text);
std::string Join(const std::string& dir, const std::string& rel);
// The file a name resolves to the way the game opens it (either separator,
// any letter case), or empty when no regular file is there.
std::string Resolve(const std::string& programDir, const std::string& rel);
// The whole file, unless it cannot be read or is too big to be data.
bool ReadWhole(const std::string& path, std::string& out);
// Split at LF, the CR of a CR LF taken off.
std::vector<std::string> Lines(const std::string& text);
// Lower-case extension with its dot, or "".
std::string Extension(const std::string& rel);

// A sound file found for a name without extension.
struct SoundFile {
    std::string rel;
    std::string path;
};
// The first of name + extension that resolves; empty when none does.
SoundFile FindSound(const std::string& programDir, const std::string& name,
                    std::initializer_list<const char*> extensions);
// Empty when the file decodes to the end, else what is wrong with it.
std::string DecodeSound(const SoundFile& file);
// An Ogg Vorbis or WAVE file's samples as 16-bit values, channels
// interleaved; the result as DecodeSound's.
std::string DecodeSamples(const SoundFile& file, int& channels, std::vector<int16_t>& samples);
// Empty when the picture a data file names (with or without extension)
// is found and decodes, else "not found" or "does not decode".
std::string ImageProblem(const std::string& programDir, const std::string& rel);

// The regular files below the folder (all of them for ""), relative to the
// program folder with '/' separators, sorted.
std::vector<std::string> FilesUnder(const std::string& programDir, const std::string& folder);

} // namespace datalint::files

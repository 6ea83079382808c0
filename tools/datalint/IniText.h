// Shared by the checks that read ini files: a file as the game's ini reader
// sees it, with the line of each section and key for the findings, and small
// readers of values and pictures.
#pragma once

#include "core/IniFile.h"

#include <map>
#include <string>
#include <vector>

namespace datalint {

// An ini file as the game reads it, with the lines of its sections and keys.
class IniText {
public:
    // False when the file does not resolve or cannot be read.
    bool Load(const std::string& programDir, const std::string& rel);

    // The section's header line; 1 when there is none.
    int SectionLine(const std::string& section) const;
    // The key's line, or its section's when the key is not written.
    int KeyLine(const std::string& section, const std::string& key) const;

    // The section with at least one key, or null (the game's readers treat an
    // empty section as none).
    IniSection* Section(const std::string& name);
    std::vector<std::string> SectionNames();

    IniFile_t ini;

private:
    std::map<std::string, int> mSectionLines;
    std::map<std::string, int> mKeyLines;
};

// The key's value, "" when it is missing.
std::string Value(const IniSection& section, const std::string& key);

// A rectangle as the data files write it.
struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// "%d,%d,%d,%d" and nothing after it, as the game's readers of a rectangle
// want one.
bool ReadIntRect(const std::string& text, IntRect& r);

// The size of a picture that decodes; false otherwise.
bool ImageSize(const std::string& programDir, const std::string& rel, int& width, int& height);

} // namespace datalint

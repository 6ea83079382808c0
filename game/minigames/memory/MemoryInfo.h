// The memory boards' catalog "data/memories.txt": one entry per section, in
// the order the ini reader hands the sections over (case-insensitive name
// order). An entry names the pictures of a board of cards (the faces, the
// back, the closed card, all under "images/minigames/memory/"), its grid
// and size, and the card places. The catalog is read at start-up and kept
// for the whole run; the memory game itself plays on tile layouts and does
// not consult it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class IniFile_t;
class IniSection;

struct MemoryInfo {
    static constexpr const char* kImageFolder = "images/minigames/memory/";

    // Reads the keys of one section; a key that is missing keeps its default.
    void Load(const IniSection& section);

    std::string name;               // the section name
    std::vector<std::string> items; // "Items": the face pictures, prefixed
    std::string back;               // "Back", prefixed
    std::string closed;             // "Closed", prefixed
    int rows = 3;
    int cols = 3;
    int width = 596;
    int height = 596;
    // "Points": "x,y" parts separated by ';'. A part that does not read as
    // two numbers still gives a pair, its unread numbers 0, so the list
    // keeps one pair per part.
    std::vector<std::pair<int, int>> points;
};

class MemoryInfoList {
public:
    static constexpr const char* kFileName = "data/memories.txt";

    // Appends one entry per section of the file; an unreadable or empty file
    // adds none. False when the file could not be read.
    bool LoadFromFile(const std::string& fileName);
    // The same over a file already read.
    void Read(IniFile_t& file);
    // Deletes every entry.
    void Clear() { mEntries.clear(); }

    int GetCount() const { return static_cast<int>(mEntries.size()); }
    const MemoryInfo& GetAt(int index) const { return *mEntries[static_cast<size_t>(index)]; }

    std::vector<std::unique_ptr<MemoryInfo>> mEntries;
};

// The catalog the application reads at start-up.
extern MemoryInfoList gMemoryInfoList;

// The picture list "data/puzzles.txt" that the three picture puzzles take
// their pictures from: one section a picture, numbered in the ini reader's
// order (section names ascending, case ignored), which is the order the
// factory's entry numbers refer to.
//
//   [Name]
//   PostCard=images/puzzles/pond.png   the picture; its preview is the same
//                                      name with "_prev" before the extension
//   Rows=3, Cols=4                     the grid, 2 x 2 when a key is missing
//   Rotate=1                           pieces turned at random (1 only)
//   Rand=1                             kept, no game reads it
//
// A section whose grid has fewer than one row or column, or only one piece,
// is refused: such a grid cannot be cut, and a single piece can never be
// scrambled.
#pragma once

#include <string>
#include <vector>

class IniFile_t;
class IniSection;

struct PuzzleInfo {
    std::string name;
    std::string postCard;
    int rows = 2;
    int cols = 2;
    bool rotate = false;
    bool rand = true;

    // Reads the keys of one section; false (and why) when its grid is
    // refused.
    bool Load(const IniSection& section, const std::string& sectionName, std::string* why = nullptr);
    // The preview's image name: PostCard + "_prev", before the extension
    // when the name has one.
    std::string PreviewName() const;
};

class PuzzleInfoList {
public:
    // Appends the file's entries; the number added. A missing or empty file
    // adds none.
    int LoadFromFile(const std::string& fileName);
    int Read(IniFile_t& file, const std::string& source);
    void Clear();

    // The entry at index modulo the count (a negative index counted from
    // the end), or null while the list is empty.
    const PuzzleInfo* GetAt(int index) const;
    int Count() const { return static_cast<int>(mEntries.size()); }

    // The refused sections, each "<file>: [<section>]: <why>".
    const std::vector<std::string>& Problems() const { return mProblems; }

private:
    std::vector<PuzzleInfo> mEntries;
    std::vector<std::string> mProblems;
};

// The game's list, read at start-up.
extern PuzzleInfoList gPuzzleInfoList;

inline constexpr const char* kPuzzleListFile = "data/puzzles.txt";

/*
 * Reads the puzzle entries from the sections of an ini file and hands them out by number. Each
 * section is checked as it is loaded; a refused one leaves a line in mProblems and takes no
 * number, so the entries after it move up.
 */
#include "game/minigames/puzzles/PuzzleInfoList.h"

#include "core/IniFile.h"

PuzzleInfoList gPuzzleInfoList;

bool PuzzleInfo::Load(const IniSection& section, const std::string& sectionName, std::string* why)
{
    name = sectionName;
    section.GetString("PostCard", "", postCard);
    rows = section.GetInt("Rows", 2);
    cols = section.GetInt("Cols", 2);
    rotate = section.GetInt("Rotate", 0) == 1;
    rand = section.GetInt("Rand", 1) == 1;
    const char* fault = nullptr;
    // The upper limit is tested last, so rows and cols may still be huge at the product; long long
    // keeps it from overflowing.
    if (rows < 1 || cols < 1)
        fault = "Rows and Cols must be 1 or more";
    else if (static_cast<long long>(rows) * cols < 2)
        fault = "a grid of one piece cannot be scrambled";
    else if (rows > 64 || cols > 64)
        fault = "Rows and Cols must be 64 or less";
    if (fault != nullptr && why != nullptr)
        *why = fault;
    return fault == nullptr;
}

std::string PuzzleInfo::PreviewName() const
{
    // A dot before the last slash belongs to a folder: "pics.v2/pond" gives "pics.v2/pond_prev".
    const std::size_t dot = postCard.find_last_of('.');
    const std::size_t slash = postCard.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return postCard + "_prev";
    return postCard.substr(0, dot) + "_prev" + postCard.substr(dot);
}

int PuzzleInfoList::LoadFromFile(const std::string& fileName)
{
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return 0;
    return Read(file, fileName);
}

int PuzzleInfoList::Read(IniFile_t& file, const std::string& source)
{
    int added = 0;
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        PuzzleInfo entry;
        std::string why;
        if (!entry.Load(*it.GetSection(), it.GetName(), &why)) {
            mProblems.push_back(source + ": [" + it.GetName() + "]: " + why);
            continue;
        }
        mEntries.push_back(std::move(entry));
        ++added;
    }
    return added;
}

void PuzzleInfoList::Clear()
{
    mEntries.clear();
    mProblems.clear();
}

const PuzzleInfo* PuzzleInfoList::GetAt(int index) const
{
    if (mEntries.empty())
        return nullptr;
    const int count = Count();
    // The % operator keeps the index's sign: with 3 entries, -1 stays -1 and then becomes 2, the
    // last entry.
    int at = index % count;
    if (at < 0)
        at += count;
    return &mEntries[static_cast<std::size_t>(at)];
}

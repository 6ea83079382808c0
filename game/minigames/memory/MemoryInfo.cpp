#include "game/minigames/memory/MemoryInfo.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

MemoryInfoList gMemoryInfoList;

namespace {

// A decimal number as "%d" reads it (leading blanks, a sign, digits), held
// to the int range instead of overflowing; false when no digit is there.
bool ReadNumber(const char*& p, int& out)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
    return true;
}

// One "x,y" part of the Points value, read as "%d,%d" reads it; numbers that
// do not read stay 0.
std::pair<int, int> ReadPoint(const std::string& part)
{
    int x = 0;
    int y = 0;
    const char* p = part.c_str();
    if (ReadNumber(p, x) && *p == ',') {
        ++p;
        ReadNumber(p, y);
    }
    return {x, y};
}

} // namespace

void MemoryInfo::Load(const IniSection& section)
{
    std::string value;
    section.GetString("Items", "", value);
    Korvo::SplitString(value.c_str(), ',', items);
    for (std::string& item : items)
        item = kImageFolder + item;
    section.GetString("Back", "", back);
    back = kImageFolder + back;
    section.GetString("Closed", "", closed);
    closed = kImageFolder + closed;
    rows = section.GetInt("Rows", 3);
    cols = section.GetInt("Cols", 3);
    width = section.GetInt("Width", 596);
    height = section.GetInt("Height", 596);

    section.GetString("Points", "", value);
    std::vector<std::string> parts;
    Korvo::SplitString(value.c_str(), ';', parts);
    points.clear();
    points.reserve(parts.size());
    for (const std::string& part : parts)
        points.push_back(ReadPoint(part));
}

bool MemoryInfoList::LoadFromFile(const std::string& fileName)
{
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return false;
    Read(file);
    return true;
}

void MemoryInfoList::Read(IniFile_t& file)
{
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        auto entry = std::make_unique<MemoryInfo>();
        entry->name = it.GetName();
        entry->Load(*it.GetSection());
        mEntries.push_back(std::move(entry));
    }
}

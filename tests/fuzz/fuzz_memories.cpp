// The memory boards' catalog "data/memories.txt" on arbitrary bytes, read
// through the file the game opens: the reader finishes, gives one entry per
// section in the reader's order, keeps one card place per Points part, and
// prefixes every picture with the memory pictures' folder.
#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/minigames/memory/MemoryInfo.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Prefixed(const std::string& name)
{
    return name.rfind(MemoryInfo::kImageFolder, 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static fuzzscratch::Folder folder("memories");
    static const std::string path = folder / "memories.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    MemoryInfoList list;
    const bool read = list.LoadFromFile(path);
    fuzzscratch::Remove(path);
    Check(read);

    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    Check(list.GetCount() == file.GetSectionCount());
    int index = 0;
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it, ++index) {
        const MemoryInfo& info = list.GetAt(index);
        Check(info.name == it.GetName());
        std::string points;
        it.GetSection()->GetString("Points", "", points);
        std::vector<std::string> parts;
        Korvo::SplitString(points.c_str(), ';', parts);
        Check(info.points.size() == parts.size());
        for (const std::string& item : info.items)
            Check(Prefixed(item) && item.size() > std::string(MemoryInfo::kImageFolder).size());
        Check(Prefixed(info.back) && Prefixed(info.closed));
    }
    // Reading appends; clearing empties.
    list.Read(file);
    Check(list.GetCount() == 2 * file.GetSectionCount());
    list.Clear();
    Check(list.GetCount() == 0);
    return 0;
}

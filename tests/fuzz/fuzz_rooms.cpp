// The hidden-object rooms "data/rooms.txt" on arbitrary bytes, read by the
// game's own reader: one room a section with its folder, its files and its
// sets of items, and the list's choices over what it read. A room whose
// folder stays inside the scratch folder is activated over a small item
// list there; every set it draws is one it has. Nothing is read from
// outside the scratch folder.
#include "core/IniFile.h"
#include "game/minigames/ISpy/RoomList.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("rooms");
    static const bool items = [] {
        std::error_code ignored;
        std::filesystem::create_directories(folder / "room", ignored);
        const std::string list = "[Items]\r\ncup=10,20\r\nfan=30,40\r\nkey=50,60\r\n";
        return fuzzscratch::WriteBytes(folder / "room/Items.txt", list.data(), list.size());
    }();
    (void)items;
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder the game would read inside the current one: relative, no "..".
bool StaysInside(const std::string& folder)
{
    return !folder.empty() && folder[0] != '/' && folder[0] != '\\' && folder.find("..") == std::string::npos &&
           folder.find(':') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = Scratch() / "rooms.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    fuzzscratch::InFolder inside(Scratch().Path());
    RoomList list;
    const bool read = list.LoadFromFile("rooms.txt");
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    Check(read == (file.GetSectionCount() > 0));
    Check(list.infos.size() == list.rooms.size());
    Check(list.infos.size() == static_cast<std::size_t>(file.GetSectionCount()));

    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.infos.size(); ++i) {
        const RoomInfo& info = *list.infos[i];
        Check(info.name == list.rooms[i]->name);
        Check(info.itemsPath == info.folder + "Items.txt" && info.backPath == info.folder + "back");
        if (StaysInside(info.folder) && names.size() < 4)
            names.push_back(info.name);
    }
    list.ActivateRooms(names, true);
    for (const auto& room : list.rooms) {
        if (!room->active)
            continue;
        Check(room->chosenSet >= 0 && (room->sets.empty() || room->chosenSet < static_cast<int>(room->sets.size())));
        Check(room->items.size() <= 3);
    }
    for (const std::string& name : names) {
        Room* selected = list.SelectRoom(name);
        Check(selected != nullptr && selected->name == name && list.Current() == selected);
    }
    Check(list.SelectRoom("\x01no such room") == nullptr || !names.empty() || !list.rooms.empty());
    list.Clear();
    Check(list.rooms.empty() && list.Current() == nullptr);
    fuzzscratch::Remove(path);
    return 0;
}

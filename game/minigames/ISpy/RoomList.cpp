/*
 * Loads the rooms and switches them on and off by name. LoadFromFile fills the list, ActivateRooms
 * and SelectRoom choose from it, and PrepareActiveRooms loads pictures for rooms that are already
 * active, so it comes after activation.
 */
#include "game/minigames/ISpy/RoomList.h"

#include "core/IniFile.h"
#include "game/minigames/ISpy/Item.h"
#include "graphics/MemoryImage.h"

#include <algorithm>

RoomList gRoomList;

RoomList::~RoomList() { Clear(); }

bool RoomList::LoadFromFile(const std::string& path)
{
    Clear();
    IniFile_t file;
    file.LoadFromFile(path, true);
    if (file.GetSectionCount() == 0)
        return false;
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        auto info = std::make_unique<RoomInfo>();
        info->Load(it.GetName(), *it.GetSection());
        // Room and info are added in the same pass, so index i means the same section in both
        // lists; ActivateRooms relies on it.
        rooms.push_back(std::make_unique<Room>(it.GetName()));
        infos.push_back(std::move(info));
    }
    return true;
}

void RoomList::ActivateRooms(const std::vector<std::string>& names, bool pickSet)
{
    for (size_t i = 0; i < rooms.size(); ++i) {
        Room& room = *rooms[i];
        if (std::find(names.begin(), names.end(), room.name) != names.end()) {
            if (room.active)
                room.Reset();
            else
                room.Activate(infos[i].get(), pickSet);
        } else {
            room.Deactivate();
        }
    }
}

Room* RoomList::SelectRoom(const std::string& name)
{
    current = nullptr;
    for (auto& room : rooms) {
        if (room->name == name) {
            current = room.get();
            break;
        }
    }
    return current;
}

void RoomList::VisitActiveRooms()
{
    // Nothing to do for a room on the way; kept as the step the game's
    // preparation goes through.
}

void RoomList::PrepareActiveRooms()
{
    // All pictures are released before any are loaded, so old and new ones are not held at once.
    for (auto& room : rooms)
        room->ReleaseImages();
    itemTotal = 0;
    for (auto& room : rooms)
        if (room->active)
            itemTotal += static_cast<int>(room->items.size());
    for (auto& room : rooms)
        if (room->active)
            room->LoadImages();
}

void RoomList::Clear()
{
    current = nullptr;
    for (auto& room : rooms)
        room->Deactivate();
    // Rooms keep plain pointers into infos, so they are destroyed first.
    rooms.clear();
    infos.clear();
    itemTotal = 0;
}

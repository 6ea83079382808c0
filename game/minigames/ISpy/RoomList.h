// Every hidden-object room of "data/rooms.txt" (room/RoomInfo pairs in the
// ini file's section order), which of them are in use, and the one being
// played. The game keeps one list, gRoomList: the loading thread fills it,
// the mini-game factory activates and selects a room for each game, the
// application clears it at shut-down.
#pragma once

#include "game/minigames/ISpy/Room.h"

#include <memory>
#include <string>
#include <vector>

class RoomList {
public:
    RoomList() = default;
    ~RoomList();
    RoomList(const RoomList&) = delete;
    RoomList& operator=(const RoomList&) = delete;

    // Reads the rooms (replacing any held); false, with an empty list, when
    // the file holds no section.
    bool LoadFromFile(const std::string& path);
    // The named rooms become active: an inactive one is activated afresh
    // (a set is drawn when pickSet), an active one only reset, so it keeps
    // its set. Every other room is deactivated.
    void ActivateRooms(const std::vector<std::string>& names, bool pickSet);
    // The first room of that name becomes the current one; null when none.
    Room* SelectRoom(const std::string& name);
    void VisitActiveRooms();
    // Releases every room's pictures, counts the active rooms' items and
    // loads the active rooms' pictures.
    void PrepareActiveRooms();
    void Clear();

    Room* Current() const { return current; }

    std::vector<std::unique_ptr<RoomInfo>> infos;
    std::vector<std::unique_ptr<Room>> rooms;
    Room* current = nullptr;
    int itemTotal = 0;
};

extern RoomList gRoomList;

// The hidden-object rooms: a room's record in "data/rooms.txt" (RoomInfo),
// the room with its items and the set of them to be found (Room), and what
// a room tells the game about clicks (RoomListener).
//
// "data/rooms.txt" is an ini file, one section a room named by the section:
//   Folder   prefix of the room's files (ends with the separator): folder +
//            "back" is the back picture, folder + "Items.txt" the items, and
//            every item's picture is folder + its name
//   EndX, EndY  where found items fly to (the screen's centre by default)
//   Sets     the sets of items to find: sets apart by ';', names in a set
//            apart by ','
#pragma once

#include <memory>
#include <string>
#include <vector>

class IniSection;
class Item_t;

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

struct RoomInfo {
    // Reads the room of that section; the defaults are the ones above.
    void Load(const std::string& sectionName, IniSection& section);

    std::string name;
    std::string backPath;
    std::string itemsPath;
    std::string objectsPath; // kept for the data's sake; nothing reads it
    std::vector<std::string> sets;
    std::string folder;
    int endX = 512;
    int endY = 384;
};

class RoomListener {
public:
    virtual ~RoomListener() = default;
    virtual void OnClickMissed() {}
    // value is always 0.
    virtual void OnItemFound(Item_t* item, int value)
    {
        (void)item;
        (void)value;
    }
};

class Room {
public:
    explicit Room(std::string roomName);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // Reads the room's items afresh from info (which must outlive the
    // activation) and makes every item clickable; with pickSet draws the set
    // to be found and marks its items active. A room is active from here
    // until Deactivate.
    void Activate(const RoomInfo* roomInfo, bool pickSet);
    // Items back to their places and file order, not found; the chosen set
    // (kept) marks the active ones again.
    void Reset();
    // Only the items the chosen set names are active, none found. A name
    // that matches no item is skipped, a name given twice counts once, and a
    // room without sets has no active item.
    void ApplySet();
    void Deactivate();
    void LoadImages();
    void ReleaseImages();

    // The back picture, then every item not found, in drawing order.
    void Draw(Korvo::Graphics& g);
    void Update();
    void UpdateF(float step);
    // The first item in file order that is listed, active, not found and hit
    // becomes found and the listener hears it; else it hears a miss. Where
    // items overlap, the earlier one in the file wins, although the later
    // one is drawn over it.
    void Click(int x, int y);
    void MouseMove(int, int) {}
    void MouseUp(int, int) {}
    void MouseDrag(int, int) {}
    // Active items not found yet.
    int CountRemaining() const;
    // The names of the active items, found or not, in file order.
    void CollectActiveNames(std::vector<std::string>& out) const;
    // A random item that is active, listed and not found; null when none is.
    Item_t* PickHintItem() const;
    void ClearFound();

    // Whether the item list could be read: a malformed or oversized
    // "Items.txt" leaves the room without items and says why here.
    bool HasItemsError() const { return !itemsError.empty(); }

    bool active = false;
    std::string name;
    RoomListener* listener = nullptr;
    const RoomInfo* info = nullptr;
    std::vector<std::unique_ptr<Item_t>> items;
    std::vector<Item_t*> drawList;
    std::vector<std::vector<std::string>> sets;
    int chosenSet = 0;
    std::unique_ptr<Korvo::MemoryImage> backImage;
    std::string itemsError;
};

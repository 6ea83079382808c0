// A hidden-object room's "Items.txt" on arbitrary bytes: the reader ends,
// keeps within its bounds (at most ispy::kMaxItems items), gives either
// items and no message or no items and a message, and every item's name is
// a bare file name. A room activated over the file draws its set, applies
// it, takes clicks and picks hints without touching anything outside its
// items. Nothing is read from outside the scratch folder.
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/ItemsFile.h"
#include "game/minigames/ISpy/Room.h"
#include "graphics/MemoryImage.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("ispyitems");
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class Listener : public RoomListener {
public:
    void OnClickMissed() override { ++misses; }
    void OnItemFound(Item_t* item, int value) override
    {
        Check(item != nullptr && value == 0 && item->found);
        ++finds;
    }
    int misses = 0;
    int finds = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = Scratch() / "Items.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    std::vector<std::unique_ptr<Item_t>> items;
    std::string error;
    const ispy::ItemsResult result = ispy::ReadItemsFile(path, items, error);
    Check(result != ispy::ItemsResult::Missing);
    Check(items.size() <= static_cast<std::size_t>(ispy::kMaxItems));
    Check((result == ispy::ItemsResult::Refused) == !error.empty());
    Check(result == ispy::ItemsResult::Read || items.empty());
    for (const auto& item : items) {
        Check(item->name.find('/') == std::string::npos && item->name.find('\\') == std::string::npos);
        Check(item->name == item->imageName && item->x == item->homeX && item->y == item->homeY);
    }

    // A room over the file whose sets name its first items, an unknown name
    // and a repeated one.
    RoomInfo info;
    info.name = "fuzz";
    info.itemsPath = path;
    std::string set;
    for (std::size_t i = 0; i < items.size() && i < 5; ++i)
        set += items[i]->name + ",";
    info.sets = {set + "unknown", items.empty() ? std::string() : items[0]->name + "," + items[0]->name};
    Room room("fuzz");
    Listener listener;
    room.listener = &listener;
    room.Activate(&info, true);
    Check(room.items.size() == items.size());
    Check(room.chosenSet >= 0 && room.chosenSet < 2);
    int active = 0;
    for (auto& item : room.items) {
        active += item->active ? 1 : 0;
        auto picture = std::make_unique<Korvo::MemoryImage>(nullptr);
        const uint32_t bits[4] = {0xFF000000u, 0u, 0u, 0xFF000000u};
        picture->SetBits(bits, 2, 2, true);
        item->SetImage(std::move(picture));
    }
    Check(active == room.CountRemaining() && active <= 5);
    for (const auto& item : room.items) {
        room.Click(static_cast<int>(item->x), static_cast<int>(item->y));
        Item_t* hint = room.PickHintItem();
        Check(hint == nullptr || (hint->active && !hint->found && hint->listed));
    }
    Check(listener.finds + listener.misses == static_cast<int>(room.items.size()));
    Check(listener.finds <= active);
    room.Deactivate();
    fuzzscratch::Remove(path);
    return 0;
}

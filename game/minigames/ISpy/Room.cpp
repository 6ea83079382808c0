/*
 * Runs one hidden-object room: which items it holds, which of them are sought, and what a click
 * does. Activate reads the items and splits the sets, ApplySet marks the chosen set's items
 * active, and LoadImages must follow before anything can be drawn or hit. The room owns its items,
 * while drawList holds plain pointers to them, so the two are rebuilt and emptied together. Click,
 * CountRemaining and PickHintItem all work from the found and active flags.
 */
#include "game/minigames/ISpy/Room.h"

#include "core/CRandom.h"
#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/effects/EffectsApp.h"
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/ItemsFile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <numeric>
#include <utility>

void RoomInfo::Load(const std::string& sectionName, IniSection& section)
{
    name = sectionName;
    section.GetString("Folder", "", folder);
    backPath = folder + "back";
    itemsPath = folder + "Items.txt";
    objectsPath = folder + "Objects.txt";
    endX = section.GetInt("EndX", 512);
    endY = section.GetInt("EndY", 384);
    std::string setsText;
    section.GetString("Sets", "", setsText);
    // Only the sets are parted here; Activate splits each one into names. "a,b;c" becomes "a,b"
    // and "c", then {a, b} and {c}.
    Korvo::SplitString(setsText.c_str(), ';', sets);
}

Room::Room(std::string roomName) : name(std::move(roomName)) {}

Room::~Room() = default;

void Room::Activate(const RoomInfo* roomInfo, bool pickSet)
{
    info = roomInfo;
    items.clear();
    drawList.clear();
    itemsError.clear();
    if (info != nullptr) {
        // A missing file passes without a message and leaves the room empty; only a refused one is
        // reported.
        if (ispy::ReadItemsFile(info->itemsPath, items, itemsError) == ispy::ItemsResult::Refused)
            platform::OutputDebugText("Hidden-object room " + info->name + ": " + itemsError + "\r\n");
        name = info->name;
    }
    sets.clear();
    if (info != nullptr) {
        for (const std::string& set : info->sets) {
            std::vector<std::string> names;
            Korvo::SplitString(set.c_str(), ',', names);
            sets.push_back(std::move(names));
        }
    }
    if (pickSet) {
        const int n = static_cast<int>(sets.size());
        // ApplySet checks this index against the list before using it, which also covers a room
        // with no sets.
        chosenSet = Korvo::RandomInRange(0, n);
    }
    backImage.reset();
    for (size_t i = 0; i < items.size(); ++i) {
        // Items start inactive; ApplySet turns on the wanted ones. Without pickSet none is active
        // yet and chosenSet keeps its earlier value.
        items[i]->found = false;
        items[i]->active = false;
        items[i]->listed = true;
        items[i]->index = static_cast<int>(i);
        drawList.push_back(items[i].get());
    }
    active = true;
    if (pickSet)
        ApplySet();
}

// Works on the items already in memory, without reading the file or the pictures again. It
// rebuilds drawList from items, which keeps file order.
void Room::Reset()
{
    drawList.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        Item_t& item = *items[i];
        item.index = static_cast<int>(i);
        item.x = item.homeX;
        item.y = item.homeY;
        drawList.push_back(&item);
    }
    ApplySet();
}

void Room::ApplySet()
{
    for (auto& item : items) {
        item->found = false;
        item->active = false;
    }
    // Without sets there is nothing to choose from: no item is to be found.
    if (chosenSet < 0 || chosenSet >= static_cast<int>(sets.size()))
        return;
    for (const std::string& wanted : sets[static_cast<size_t>(chosenSet)]) {
        for (auto& item : items) {
            if (item->name == wanted) {
                // Stops at the first match, so of two items sharing a name only the earlier in the
                // file becomes active.
                item->active = true;
                break;
            }
        }
    }
}

// The pointers in drawList go before the items they point to. The info pointer and the sets stay
// until the next Activate replaces them.
void Room::Deactivate()
{
    active = false;
    backImage.reset();
    drawList.clear();
    items.clear();
}

void Room::LoadImages()
{
    if (info != nullptr) {
        backImage.reset(effects::LoadImageFile(info->backPath));
        for (auto& item : items)
            item->LoadImages(info->folder);
        // The room is loaded behind the board's black cover: its pictures
        // are made ready to draw there, not in the first frame that shows
        // them (a full-screen room's preparation is a visible hitch).
        effects::PrepareForDrawing(backImage.get());
        for (auto& item : items) {
            effects::PrepareForDrawing(item->image.get());
            effects::PrepareForDrawing(item->readyImage.get());
        }
    }
}

void Room::ReleaseImages()
{
    backImage.reset();
    for (auto& item : items)
        item->ReleaseImages();
}

void Room::Draw(Korvo::Graphics& g)
{
    if (backImage != nullptr)
        g.DrawImage(backImage.get(), 0, 0);
    // Inactive items are drawn too: they stand in the room as things that are not being looked
    // for.
    for (Item_t* item : drawList)
        if (!item->found)
            item->Draw(g);
}

void Room::Update()
{
    for (auto& item : items)
        item->Update();
}

void Room::UpdateF(float step)
{
    for (auto& item : items)
        item->UpdateF(step);
}

void Room::Click(int x, int y)
{
    for (auto& item : items) {
        if (!item->found && item->IsActive() && item->listed && item->HitTest(x, y)) {
            // Set before the listener is called, so a CountRemaining made from OnItemFound no
            // longer counts this item.
            item->found = true;
            if (listener != nullptr)
                listener->OnItemFound(item.get(), 0);
            return;
        }
    }
    if (listener != nullptr)
        listener->OnClickMissed();
}

int Room::CountRemaining() const
{
    int n = 0;
    for (const auto& item : items)
        if (item->active && !item->found)
            ++n;
    return n;
}

void Room::CollectActiveNames(std::vector<std::string>& out) const
{
    out.clear();
    for (const auto& item : items)
        if (item->active)
            out.push_back(item->name);
}

Item_t* Room::PickHintItem() const
{
    // Indices are shuffled instead of the items, whose order decides which overlapping item a
    // click finds. The first one in shuffled order that qualifies is taken.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    Korvo::RandomShuffle(order.begin(), order.end());
    for (size_t i : order) {
        Item_t* item = items[i].get();
        if (item->active && item->listed && !item->found)
            return item;
    }
    return nullptr;
}

void Room::ClearFound()
{
    // The active flags and positions stay, so the same set can be sought again.
    for (auto& item : items)
        item->found = false;
}

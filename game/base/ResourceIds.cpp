/*
 * Ties resource ids, names and loaded resources together. The Extract functions turn a span of ids
 * into names, ask the manager for each and store the result in the slot of that id; the getters
 * then read the slot without going back to the manager. The kind of a resource is told by the
 * prefix of its name alone. A getter called before its span is extracted, or after its slot is
 * cleared, finds an empty slot.
 */
#include "game/base/ResourceIds.h"

#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

// The position in this table is the id, so the order must match the id constants; the number
// beside each name is that position. A name added in the middle shifts all that follow. Too many
// names do not compile, but too few leave null pointers at the end, which must not be turned into
// a std::string.
const char* const kResourceNames[RESOURCE_ID_MAX] = {
    "FONT_DEFAULT", // 0
    "FONT_VOSTREL", // 1
    "FONT_DEFAULTBOLD", // 2
    "FONT_DEFAULT12", // 3
    "FONT_DEFAULT7", // 4
    "FONT_DEFAULT16", // 5
    "FONT_DEFAULT_ADD", // 6
    "FONT_NUMBERS", // 7
    "IMAGE_CUSTOM_POINTER", // 8
    "IMAGE_CUSTOM_HAND", // 9
    "IMAGE_CUSTOM_DRAGGING", // 10
    "IMAGE_CUSTOM_TEXT", // 11
    "IMAGE_TITLE_BACK", // 12
    "IMAGE_TITLE_PROGRESS", // 13
    "SOUND_MUTATOR", // 14
    "SOUND_TIMER", // 15
    "IMAGE_CHECKBOX", // 16
    "IMAGE_DIALOG_BOX", // 17
    "IMAGE_DIALOG_SELECTUSER", // 18
    "IMAGE_DIALOG_BUTTON", // 19
    "IMAGE_BUTTON_BOARD", // 20
    "IMAGE_SLIDER_TRACK", // 21
    "IMAGE_SLIDER_THUMB", // 22
    "IMAGE_DIALOG_USER", // 23
    "IMAGE_SPARKLE", // 24
    "IMAGE_MAIN_STAR_SPARKLE", // 25
    "IMAGE_GAME_BACK", // 26
    "IMAGE_BUTTON_PLAY", // 27
    "IMAGE_BUTTON_SIMPLE", // 28
    "IMAGE_BUTTON_HIGHSCORES", // 29
    "IMAGE_BUTTON_HELP", // 30
    "IMAGE_BUTTON_OPTIONS", // 31
    "IMAGE_BUTTON_EXIT", // 32
    "IMAGE_MAIN_CLOUDS1", // 33
    "IMAGE_MAIN_CLOUDS2", // 34
    "IMAGE_MAIN_TITLE", // 35
    "IMAGE_MAIN_GIRL1", // 36
    "IMAGE_MAIN_GIRL2", // 37
    "IMAGE_MAP_ARROW1", // 38
    "IMAGE_MAP_ARROW2", // 39
    "IMAGE_MAP_BACK1", // 40
    "IMAGE_MAP_BACK2", // 41
    "IMAGE_MAP_FRAME", // 42
    "IMAGE_MAIN_TOP", // 43
    "IMAGE_MAIN_BOTTOM", // 44
    "IMAGE_NUMBERS", // 45
    "IMAGE_BUTTON_PAGESCROLL", // 46
    "IMAGE_OVER", // 47
    "IMAGE_LEVELCOMPLETE", // 48
    "IMAGE_SIMPLE_BUT", // 49
    "IMAGE_PARTICLES", // 50
    "IMAGE_PARTICLES2", // 51
    "IMAGE_SNOW", // 52
    "IMAGE_COLLGRAY", // 53
    "IMAGE_GOLDCHAIN", // 54
    "IMAGE_WINGS", // 55
    "IMAGE_CLOTHES_GIRL", // 56
    "IMAGE_CLOTHES_SKIRT", // 57
    "IMAGE_CLOTHES_PANTS", // 58
    "IMAGE_CLOTHES_BOOTS", // 59
    "IMAGE_CLOTHES_TOP", // 60
    "IMAGE_CLOTHES_GLOVES", // 61
    "IMAGE_CLOTHES_PURSE", // 62
    "IMAGE_CLOTHES_BELT", // 63
    "IMAGE_CLOTHES_TOP2", // 64
    "IMAGE_CLOTHES_TOP3", // 65
    "IMAGE_CLOTHES_TOP4", // 66
    "IMAGE_CLOTHES_WINTERTOP", // 67
    "IMAGE_CLOTHES_HAT", // 68
    "IMAGE_TIP", // 69
    "IMAGE_DIALOG", // 70
    "IMAGE_TIP_ARROW", // 71
    "IMAGE_DIALOG_CIRCLE", // 72
    "IMAGE_DIALOG_RECT", // 73
    "IMAGE_TIME_IS_OVER", // 74
    "IMAGE_LEVEL_COMPLETE", // 75
    "IMAGE_MINIGAME_BONUS", // 76
    "IMAGE_TIME_BONUS", // 77
    "IMAGE_POSTBACK", // 78
    "IMAGE_PUZZLE_SHADOW", // 79
    "IMAGE_POSTCARD_SHADOW", // 80
    "IMAGE_POLLEN", // 81
    "IMAGE_INSECT1", // 82
    "IMAGE_INSECT1FLIP", // 83
    "IMAGE_INSECT2", // 84
    "IMAGE_INSECT2FLIP", // 85
    "IMAGE_BANKA", // 86
    "IMAGE_BANKA_BLUE_PROG", // 87
    "IMAGE_BANKA_YELLOW_PROG", // 88
    "IMAGE_BLUE_BLINK", // 89
    "IMAGE_BLUE_SHINE", // 90
    "IMAGE_BLUE_BIG", // 91
    "IMAGE_BLUE_SMALL", // 92
    "IMAGE_YELLOW_BLINK", // 93
    "IMAGE_YELLOW_SHINE", // 94
    "IMAGE_YELLOW_BIG", // 95
    "IMAGE_YELLOW_SMALL", // 96
    "IMAGE_GREAT_GIRL", // 97
    "IMAGE_LINEDONE", // 98
    "IMAGE_ISPYHINT", // 99
    "IMAGE_EFFECTMODE", // 100
    "IMAGE_LIGHTNING", // 101
    "IMAGE_RING_BLUE", // 102
    "IMAGE_RING_GREEN", // 103
    "IMAGE_RING_PURPLE", // 104
    "IMAGE_RING_RED", // 105
    "IMAGE_RING_YELLOW", // 106
    "IMAGE_BLINK_COLL", // 107
    "IMAGE_PROGRESSCLOTHES", // 108
    "IMAGE_PROGRESSCLOTHESCONTUR", // 109
    "IMAGE_GAMETYPE", // 110
    "IMAGE_GIRLDIALOG", // 111
    "IMAGE_HELP_BACK", // 112
};

// One slot per id, built on first use and alive until the program ends, so a reference to a slot
// stays valid though its content may be cleared.
std::array<ResourceSlot, RESOURCE_ID_MAX>& Slots()
{
    static std::array<ResourceSlot, RESOURCE_ID_MAX> slots;
    return slots;
}

// Searching backwards from position 0 can match only at the start: "FONT_" is found in
// "FONT_NUMBERS" but not in a name that holds it further on.
bool HasPrefix(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// Fills one slot by the kind its name tells; false when the manager does
// not hold the resource loaded.
bool ExtractOne(Korvo::ResourceManager& manager, int id)
{
    const std::string name = kResourceNames[id];
    ResourceSlot& slot = Slots()[id];
    // A name with neither prefix is asked for as an image. When the manager throws, the assignment
    // never happens, so the slot keeps what it held before. Other kinds of exception pass through
    // to the caller.
    try {
        if (HasPrefix(name, "FONT_"))
            slot.mFont = manager.GetFontThrow(name);
        else if (HasPrefix(name, "SOUND_"))
            slot.mSound = manager.GetSoundThrow(name);
        else
            slot.mImage = manager.GetImageThrow(name);
    } catch (const Korvo::ResourceManagerException&) {
        // The thrower normally records the reason; make sure the error text
        // names the id even when it did not.
        if (!manager.HadError())
            manager.Fail(std::string("Resource not found: ") + name);
        return false;
    }
    return true;
}

// Stops at the first resource that fails. The slots filled before it stay filled, so a false
// result can leave a span partly extracted.
bool ExtractRange(Korvo::ResourceManager& manager, const std::vector<int>& ids)
{
    for (int id : ids)
        if (!ExtractOne(manager, id))
            return false;
    return true;
}

// Both ends are included: by the table's numbers, FONT_DEFAULT to IMAGE_CUSTOM_TEXT gives 0 to 11,
// twelve ids. A first id above the last gives an empty list, which ExtractRange counts as success.
std::vector<int> IdRange(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

} // namespace

std::string GetResourceName(int id)
{
    // RESOURCE_ID_MAX itself is out of range too. The empty name matches no prefix, so IsFontId
    // and IsImageId answer false for such an id.
    if (id < 0 || id >= RESOURCE_ID_MAX)
        return std::string();
    return kResourceNames[id];
}

int GetResourceIdByName(const std::string& name)
{
    // Built on first use; the first call happens on the main thread during
    // start-up, before the loading thread exists.
    static const std::map<std::string, int> byName = [] {
        std::map<std::string, int> map;
        // emplace keeps the first entry, so a name listed twice would give its lower id.
        for (int id = 0; id < RESOURCE_ID_MAX; ++id)
            map.emplace(GetResourceName(id), id);
        return map;
    }();
    auto it = byName.find(name);
    // An unknown name gives RESOURCE_ID_MAX, which the getters accept as an id with an empty slot.
    return it == byName.end() ? RESOURCE_ID_MAX : it->second;
}

bool IsFontId(int id) { return HasPrefix(GetResourceName(id), "FONT_"); }

bool IsImageId(int id) { return HasPrefix(GetResourceName(id), "IMAGE_"); }

const ResourceSlot& GetResourceById(int id)
{
    // Static because a reference to it is returned; it has to outlive the call.
    static const ResourceSlot empty;
    if (id < 0 || id >= RESOURCE_ID_MAX)
        return empty;
    return Slots()[id];
}

Korvo::MemoryImage* GetImageById(int id) { return GetResourceById(id).mImage.GetImage(); }
Korvo::Font* GetFontById(int id) { return GetResourceById(id).mFont; }
int GetSoundById(int id) { return GetResourceById(id).mSound; }

bool ExtractInitResources(Korvo::ResourceManager& manager)
{
    // The fonts and the pointer images, ids 0 to 11 in the table.
    return ExtractRange(manager, IdRange(FONT_DEFAULT, IMAGE_CUSTOM_TEXT));
}

bool ExtractTitleScreenResources(Korvo::ResourceManager& manager)
{
    return ExtractRange(manager, IdRange(IMAGE_TITLE_BACK, IMAGE_TITLE_PROGRESS));
}

bool ExtractGameResources(Korvo::ResourceManager& manager)
{
    // Covers the rest of the table, ids 14 to 112, so a resource added after IMAGE_HELP_BACK is
    // extracted only if this end moves with it.
    std::vector<int> ids = IdRange(SOUND_MUTATOR, IMAGE_HELP_BACK);
    // Ordered by name instead of id: IMAGE_BANKA (86) comes before SOUND_TIMER (15). The names are
    // compared as strings because comparing the raw pointers would order them by address. The
    // order also decides which missing resource is met first and ends the extraction.
    std::sort(ids.begin(), ids.end(),
              [](int a, int b) { return std::string(kResourceNames[a]) < std::string(kResourceNames[b]); });
    return ExtractRange(manager, ids);
}

void ClearResourceSlots()
{
    // Assigning a fresh slot resets font, sound and image together, whichever of them the id used.
    for (ResourceSlot& slot : Slots())
        slot = ResourceSlot();
}

void ClearTitleScreenSlots()
{
    // Only the two title slots are emptied, so the fonts, pointers and game resources already
    // extracted remain usable.
    for (int id = IMAGE_TITLE_BACK; id <= IMAGE_TITLE_PROGRESS; ++id)
        Slots()[id] = ResourceSlot();
}

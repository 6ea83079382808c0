/*
 * Builds the clothes items from an ini file and finds them again by name, id or address. Read
 * numbers the categories first, because each item section is then resolved to a category index,
 * and stores the items in mItems, which owns them, with mByCategory pointing at the same objects.
 * An item's id equals its index in mItems, and ItemById depends on that. LoadImages is a separate
 * step for after reading, since it works on the items already in the catalog.
 */
#include "game/catalogs/ClothesCatalog.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "game/base/ResourceIds.h"
#include "platform/system/DebugOutput.h"

ClothesCatalog gClothesCatalog;

namespace {

std::string StringOf(const IniSection& section, const char* key)
{
    std::string value;
    section.GetString(key, "", value);
    return value;
}

// The ';'-separated pieces of a key, each read as count comma-separated
// numbers; a piece that does not hold them is left out with a line in the
// debug output.
std::vector<std::vector<int>> ReadTuples(const IniSection& section, const char* key, std::size_t count,
                                         const std::string& where)
{
    std::vector<std::string> pieces;
    Korvo::SplitString(StringOf(section, key).c_str(), ';', pieces);
    std::vector<std::vector<int>> tuples;
    for (const std::string& piece : pieces) {
        // The scanner writes count numbers straight into this buffer, so it must have its full
        // size beforehand. Text after the last number is not checked.
        std::vector<int> numbers(count, 0);
        numbers::NumberScanner scanner(piece);
        if (scanner.ReadIntTuple(numbers.data(), count))
            tuples.push_back(std::move(numbers));
        else
            platform::OutputDebugText(where + " " + key + " piece \"" + piece + "\" is not " +
                                      std::to_string(count) + " numbers; it is left out\n");
    }
    return tuples;
}

} // namespace

bool ClothesCatalog::Load(const std::string& fileName)
{
    Clear();
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return false;
    Read(file, fileName);
    return true;
}

// Destroys the items, so pointers to them held elsewhere, such as a doll's worn list, must be
// dropped too. The id counter restarts with the list to keep ids equal to indexes.
void ClothesCatalog::Clear()
{
    mCategoryIndex.clear();
    mByCategory.clear();
    mItems.clear();
    mNextId = 0;
}

// Clears again because it can be called without Load; leftover items would shift the ids of the
// new ones.
void ClothesCatalog::Read(IniFile_t& file, const std::string& source)
{
    Clear();
    if (file.HasSection(kCategorySection)) {
        IniSection& main = *file.GetSection(kCategorySection);
        int next = 0;
        // The values of [Main] are the category names, and the keys only set their order: values
        // "hats" and "shoes" get 0 and 1. A repeated name keeps its last index, but next still
        // counts both keys, so mByCategory has room for each index given out.
        for (IniIterator key = main.KeysBegin(); key != main.KeysEnd(); ++key)
            mCategoryIndex[key.GetValue()] = next++;
        mByCategory.resize(static_cast<std::size_t>(next));
    }
    // Items fall back to category 0, which must exist even in a file
    // without categories.
    if (mByCategory.empty())
        mByCategory.resize(1);

    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        // The category list is itself a section and must not become an item, which would also move
        // the ids of the items after it.
        if (it.GetName() == std::string(kCategorySection))
            continue;
        const IniSection& section = *it.GetSection();
        auto item = std::make_unique<ClothesItem>();
        item->mName = it.GetName();
        const std::string where = source + ": clothes item [" + item->mName + "]";
        item->mCaption = StringOf(section, "Caption");
        item->mCost = section.GetInt("Count", 20);
        item->mZOrder = section.GetInt("ZOrder", 0);
        item->mRemovable = section.GetInt("Removable", 0) == 1;
        item->mReplace = section.GetInt("Replace", 0) == 1;
        Korvo::SplitString(StringOf(section, "DeleteItems").c_str(), ',', item->mDeleteItems);
        item->mEffect = section.GetInt("Effect", 0);
        item->mImageRoom = StringOf(section, "ImageRoom");
        const auto category = mCategoryIndex.find(StringOf(section, "Category"));
        // An unknown or missing category falls back to 0, so the index is valid for mByCategory at
        // the insertion below.
        item->mCategory = category == mCategoryIndex.end() ? 0 : category->second;

        for (const std::vector<int>& n : ReadTuples(section, "DrawInfo", 6, where))
            item->mDrawInfo.push_back({static_cast<float>(n[0]), static_cast<float>(n[1]), n[2], n[3], n[4], n[5]});
        for (const std::vector<int>& n : ReadTuples(section, "EffectRects", 4, where))
            item->mEffectRects.push_back({n[0], n[1], n[2], n[3]});
        // The effect's rectangles stand relative to the first place the
        // picture is drawn; without rectangles of its own an effect covers
        // that place's rectangle. An item without a place has nothing to
        // shift by.
        if (!item->mDrawInfo.empty()) {
            const ClothesDrawInfo& first = item->mDrawInfo.front();
            // For example, DrawInfo "100,50,0,0,40,60" with an effect and no rectangles adds {0,
            // 0, 40, 60}, which the loop below shifts to {100, 50, 40, 60}. The added rectangle
            // must go in before the loop, or it would stay unshifted.
            if (item->mEffect > 0 && item->mEffectRects.empty())
                item->mEffectRects.push_back({first.a, first.b, first.c, first.d});
            // Only the position moves, and only by the first place, even when the item is drawn at
            // several.
            for (ClothesRect& rect : item->mEffectRects) {
                rect.x += static_cast<int>(first.x);
                rect.y += static_cast<int>(first.y);
            }
        }

        item->mId = mNextId++;
        // The map takes the raw pointer before the item is moved into mItems. Moving the
        // unique_ptr does not move the item, so the pointer stays good until Clear.
        mByCategory[static_cast<std::size_t>(item->mCategory)][item->mName] = item.get();
        mItems.push_back(std::move(item));
    }
}

void ClothesCatalog::LoadImages()
{
    for (const std::unique_ptr<ClothesItem>& item : mItems) {
        const int id = GetResourceIdByName(item->mImageRoom);
        // An id below RESOURCE_ID_MAX means the name is a resource's, and the item borrows that
        // shared image. Other non-empty names are loaded as files of the item's own.
        if (id < RESOURCE_ID_MAX)
            item->mImage.Borrow(GetImageById(id));
        else if (!item->mImageRoom.empty())
            item->mImage.Load(kImageFolder + item->mImageRoom);
        if (item->GetImage() == nullptr || item->mDrawInfo.empty())
            platform::OutputDebugText("clothes item [" + item->mName + "] " +
                                      (item->GetImage() == nullptr ? "has no picture ('" + item->mImageRoom + "')"
                                                                   : std::string("has no DrawInfo")) +
                                      "; the doll does not draw it\n");
    }
}

ClothesItem* ClothesCatalog::FindItem(const std::string& name) const
{
    // Searches the categories in index order, so if two held the same name, the lower index would
    // win.
    for (const std::map<std::string, ClothesItem*>& category : mByCategory) {
        const auto it = category.find(name);
        if (it != category.end())
            return it->second;
    }
    return nullptr;
}

ClothesItem* ClothesCatalog::ItemById(int id) const
{
    // Works as a plain index because Read gives out ids in the order it appends to mItems.
    return id >= 0 && id < ItemCount() ? mItems[static_cast<std::size_t>(id)].get() : nullptr;
}

int ClothesCatalog::IndexOfItem(const ClothesItem* item) const
{
    // Compares addresses, not contents, so a copy of a catalog item is not found.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == item)
            return static_cast<int>(i);
    return 0;
}

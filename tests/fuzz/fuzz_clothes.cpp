// The clothes file on arbitrary bytes, and the doll dressed from it: the
// reader finishes, ids, names and categories agree, and whatever is worn is
// worn once, in drawing order. Nothing is read from the file system.
#include "core/IniFile.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/ui/ClothesDoll.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckWorn(const ClothesDoll& doll)
{
    const std::vector<ClothesItem*>& worn = doll.Worn();
    for (std::size_t i = 0; i < worn.size(); ++i) {
        Check(worn[i] != nullptr);
        Check(std::count(worn.begin(), worn.end(), worn[i]) == 1);
        Check(i == 0 || worn[i - 1]->mZOrder <= worn[i]->mZOrder);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    ClothesCatalog catalog;
    catalog.Read(file, "clothes.txt");
    Check(!catalog.mByCategory.empty());
    Check(catalog.mNextId == catalog.ItemCount());
    for (int id = 0; id < catalog.ItemCount(); ++id) {
        ClothesItem* item = catalog.ItemById(id);
        Check(item != nullptr && item->mId == id && catalog.IndexOfItem(item) == id);
        Check(item->mCategory >= 0 && std::size_t(item->mCategory) < catalog.mByCategory.size());
        Check(catalog.FindItem(item->mName) == item);
    }
    Check(catalog.ItemById(-1) == nullptr && catalog.ItemById(catalog.ItemCount()) == nullptr);

    ClothesDoll doll;
    std::vector<int> owned;
    for (int id = -1; id <= catalog.ItemCount(); ++id) {
        doll.Wear(catalog.ItemById(id));
        CheckWorn(doll);
        owned.push_back(catalog.ItemCount() - id);
    }
    doll.Dress(catalog, owned, owned.size());
    CheckWorn(doll);
    return 0;
}

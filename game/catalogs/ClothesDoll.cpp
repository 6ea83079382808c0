/*
 * Keeps the list of worn clothes sorted by drawing order and paints it with the effects on top.
 * Dress rebuilds the list through Wear, which settles what each new item takes off. The doll
 * stores pointers to catalog items without owning them, so the catalog must outlive the worn list.
 */
#include "game/catalogs/ClothesDoll.h"

#include "game/catalogs/ClothesCatalog.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"

#include <algorithm>

bool ClothesDoll::IsWorn(const ClothesItem* item) const
{
    return std::find(mWorn.begin(), mWorn.end(), item) != mWorn.end();
}

bool ClothesDoll::Wear(ClothesItem* item)
{
    // The null test lets Dress pass on the result of a failed catalog lookup unchecked.
    if (item == nullptr || IsWorn(item))
        return false;
    if (item->mReplace)
        std::erase_if(mWorn, [&](const ClothesItem* worn) { return worn->mCategory == item->mCategory; });
    for (const std::string& name : item->mDeleteItems)
        std::erase_if(mWorn, [&](const ClothesItem* worn) { return worn->mName == name; });
    mWorn.push_back(item);
    Sort();
    return true;
}

void ClothesDoll::Remove(const ClothesItem* item, bool resort)
{
    std::erase(mWorn, item);
    if (resort)
        Sort();
}

void ClothesDoll::Sort()
{
    std::stable_sort(mWorn.begin(), mWorn.end(),
                     [](const ClothesItem* a, const ClothesItem* b) { return a->mZOrder < b->mZOrder; });
}

void ClothesDoll::Dress(const ClothesCatalog& catalog, const std::vector<int>& owned, std::size_t count)
{
    Clear();
    // The base figure goes on first, so clothes with an equal mZOrder are drawn over it.
    Wear(catalog.FindItem(kBaseFigure));
    // Order matters: a later id can take off clothes put on by an earlier one.
    for (std::size_t i = 0; i < count && i < owned.size(); ++i)
        Wear(catalog.ItemById(owned[i]));
    Sort();
}

void ClothesDoll::Draw(Korvo::Graphics& g)
{
    for (const ClothesItem* item : mWorn) {
        if (item->GetImage() == nullptr)
            continue;
        for (const ClothesDrawInfo& place : item->mDrawInfo)
            effects::DrawPlacedImage(g, item->GetImage(), static_cast<float>(x) + place.x,
                                     static_cast<float>(y) + place.y, false, true, Korvo::Rect());
    }
    mEffects.Draw(&g);
}

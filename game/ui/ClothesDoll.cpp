/*
 * Keeps the list of worn items in drawing order and turns it into pictures at the doll's place and
 * scale. Dress fills the list through Wear; Draw and DrawnRect walk it with the same item places,
 * so FitInto can measure her before moving her. x, y and scale may be changed from outside, so the
 * wings are placed anew from them before they update or draw. DollMoves compares the wings with
 * its last look and reports the areas to redraw.
 */
#include "game/ui/ClothesDoll.h"

#include "game/base/ResourceIds.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>

bool ClothesDoll::IsWorn(const ClothesItem* item) const
{
    return std::find(mWorn.begin(), mWorn.end(), item) != mWorn.end();
}

bool ClothesDoll::Wear(ClothesItem* item)
{
    if (item == nullptr || IsWorn(item))
        return false;
    // Done before the item joins the list: it belongs to its own category and would otherwise take
    // itself off.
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
    Wear(catalog.FindItem(kBaseFigure));
    // Wear refuses null, so an id without an item needs no test here. With three owned ids and a
    // count of 2 the third stays off; a count beyond the list stops at its end.
    for (std::size_t i = 0; i < count && i < owned.size(); ++i)
        Wear(catalog.ItemById(owned[i]));
    Sort();
}

namespace {

// Where one picture of an item goes at the doll's place and scale.
Korvo::Rect PlacedRect(const Korvo::MemoryImage& image, const ClothesDrawInfo& place, int x, int y, float scale)
{
    // Places are rounded but sizes are cut: at scale 0.5 an offset of 15 becomes 8 and a width of
    // 15 becomes 7.
    return Korvo::Rect(x + static_cast<int>(std::lround(place.x * scale)),
                       y + static_cast<int>(std::lround(place.y * scale)),
                       static_cast<int>(static_cast<float>(image.GetWidth()) * scale),
                       static_cast<int>(static_cast<float>(image.GetHeight()) * scale));
}

} // namespace

void ClothesDoll::AddWings() { AddWings(GetImageById(IMAGE_WINGS)); }

void ClothesDoll::AddWings(Korvo::MemoryImage* picture)
{
    mWings = std::make_unique<EffectWings>(x, y, picture);
    PlaceWings();
}

void ClothesDoll::PlaceWings()
{
    if (mWings == nullptr)
        return;
    // With the doll at 100, 50 and scale 0.5 the centre falls at 167.5, 121.
    mWings->x = static_cast<float>(x) + static_cast<float>(kWingsX) * scale;
    mWings->y = static_cast<float>(y) + static_cast<float>(kWingsY) * scale;
    mWings->scale = scale;
}

void ClothesDoll::Update()
{
    if (mWings != nullptr) {
        PlaceWings();
        mWings->Update();
    }
    mEffects.Update();
}

void ClothesDoll::UpdateF(float step)
{
    mEffects.UpdateF(step);
    if (mWings != nullptr)
        mWings->UpdateF(step);
}

Korvo::Rect ClothesDoll::WingsRect() const
{
    if (mWings == nullptr || mWings->image == nullptr)
        return Korvo::Rect();
    const float width = static_cast<float>(mWings->image->GetWidth()) * scale;
    const float height = static_cast<float>(mWings->image->GetHeight()) * scale;
    // Worked out from the doll, since the wings' own place may lag until PlaceWings runs. A
    // picture of 200 by 100 on a full-size doll at 0, 0 gives 35, 92, 200, 100.
    const float cx = static_cast<float>(x) + static_cast<float>(kWingsX) * scale;
    const float cy = static_cast<float>(y) + static_cast<float>(kWingsY) * scale;
    return Korvo::Rect(static_cast<int>(std::lround(cx - width / 2)), static_cast<int>(std::lround(cy - height / 2)),
                       static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

void ClothesDoll::Draw(Korvo::Graphics& g)
{
    if (mWings != nullptr) {
        PlaceWings();
        mWings->Draw(&g);
    }
    for (const ClothesItem* item : mWorn) {
        Korvo::MemoryImage* image = item->GetImage();
        if (image == nullptr)
            continue;
        for (const ClothesDrawInfo& place : item->mDrawInfo) {
            if (scale == 1.0f) {
                effects::DrawPlacedImage(g, image, static_cast<float>(x) + place.x, static_cast<float>(y) + place.y,
                                         false, true, Korvo::Rect());
                continue;
            }
            const Korvo::Rect at = PlacedRect(*image, place, x, y, scale);
            g.DrawImage(image, at.mX, at.mY, at.mWidth, at.mHeight);
        }
    }
    mEffects.Draw(&g);
}

Korvo::Rect ClothesDoll::DrawnRect() const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    // The first rectangle must set the edges itself; compared with the starting zeros it could
    // stretch the result to the origin. Wings and effects are not counted.
    bool any = false;
    for (const ClothesItem* item : mWorn) {
        const Korvo::MemoryImage* image = item->GetImage();
        if (image == nullptr)
            continue;
        for (const ClothesDrawInfo& place : item->mDrawInfo) {
            const Korvo::Rect at = PlacedRect(*image, place, x, y, scale);
            left = any ? std::min(left, at.mX) : at.mX;
            top = any ? std::min(top, at.mY) : at.mY;
            right = any ? std::max(right, at.mX + at.mWidth) : at.mX + at.mWidth;
            bottom = any ? std::max(bottom, at.mY + at.mHeight) : at.mY + at.mHeight;
            any = true;
        }
    }
    return any ? Korvo::Rect(left, top, right - left, bottom - top) : Korvo::Rect();
}

void ClothesDoll::FitInto(const Korvo::Rect& area)
{
    // DrawnRect depends on all three, so she is first measured at the origin and at full size. A
    // natural 300 by 600 in an area of 150 by 400 gives ratios of 0.5 and about 0.67, so the scale
    // is 0.5 and she stands 150 by 300 on the area's bottom.
    x = y = 0;
    scale = 1.0f;
    const Korvo::Rect natural = DrawnRect();
    if (natural.mWidth > 0 && natural.mHeight > 0)
        scale = std::min({1.0f, static_cast<float>(area.mWidth) / static_cast<float>(natural.mWidth),
                          static_cast<float>(area.mHeight) / static_cast<float>(natural.mHeight)});
    // Her pictures' offsets shrink with her; what she covers then is moved
    // into place.
    const Korvo::Rect scaled = DrawnRect();
    x = area.mX + (area.mWidth - scaled.mWidth) / 2 - scaled.mX;
    y = area.mY + area.mHeight - scaled.mHeight - scaled.mY;
}

void DollMoves::Look(const ClothesDoll& doll, std::vector<Korvo::Rect>& changed)
{
    const EffectWings* wings = doll.Wings();
    const Korvo::Rect sparkles = wings != nullptr ? wings->BurstBounds() : Korvo::Rect();
    // Sparkles may move inside an unchanged box, so while any show they are reported at each look.
    // Boxes are added to the list, which is not emptied here.
    if (!mLooked || sparkles != mSparklesShown || sparkles.mWidth > 0)
        changed.push_back(mSparklesShown.Bounding(sparkles));
    mSparklesShown = sparkles;
    const Korvo::Rect placed = wings != nullptr ? wings->PlacedRect() : Korvo::Rect();
    const float scaleX = wings != nullptr ? wings->scaleX * wings->scale : 0.0f;
    const float scaleY = wings != nullptr ? wings->scaleY * wings->scale : 0.0f;
    // The scales are compared too, since a small fold can leave the box's whole numbers as they
    // were.
    if (!mLooked || placed != mWingsShown || scaleX != mWingsScaleX || scaleY != mWingsScaleY) {
        changed.push_back(mWingsShown.Bounding(placed));
        mWingsShown = placed;
        mWingsScaleX = scaleX;
        mWingsScaleY = scaleY;
    }
    mLooked = true;
}

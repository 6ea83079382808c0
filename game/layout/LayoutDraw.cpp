// How a layout draws its tiles back to front, with the level's fade, the
// hover and selection highlights, the shading of tiles that may not be
// picked and the effects running on tiles, and what it advances on every
// update tick.
#include "game/layout/Layout.h"

#include "game/base/ResourceIds.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"
#include "game/effects/EffectBlinkCell.h"
#include "game/effects/Picture.h"
#include "game/effects/TileEffect.h"
#include "graphics/Color.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Fade modes: the tiles fade in, fade out, or stay as they are.
constexpr int kFadeIn = 0;
constexpr int kFadeOut = 1;
constexpr int kSteady = 2;

} // namespace

void Layout_t::BuildDrawLists()
{
    const int layers = std::clamp(mLayerCount, 0, kLayers);
    mDrawLists.assign(static_cast<size_t>(layers), {});
    for (int i = 0; i < mItemCount; ++i)
        mItems[i].q[0].listed = false;
    // Within a layer, diagonal after diagonal (col - row) from the top-right
    // corner towards the bottom-left, tiles of one diagonal in index order.
    // Every diagonal a tile stands on is walked, however tall the layout is
    // next to its width, so no tile that can be clicked goes undrawn.
    std::vector<std::pair<int, int>> onLayer; // (diagonal, index)
    for (int l = 0; l < layers; ++l) {
        onLayer.clear();
        for (int i = 0; i < mItemCount; ++i) {
            const LayoutCell& first = mItems[i].q[0];
            if (first.layer == l)
                onLayer.push_back({first.col - first.row + 1, i});
        }
        std::stable_sort(onLayer.begin(), onLayer.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<LayoutItem*>& list = mDrawLists[static_cast<size_t>(l)];
        list.reserve(onLayer.size());
        for (const auto& entry : onLayer) {
            mItems[entry.second].q[0].listed = true;
            list.push_back(&mItems[entry.second]);
        }
    }
}

void Layout_t::SetFadeMode(int mode)
{
    mFadeMode = mode;
    mFadeAlpha = mode == kFadeIn ? 0.0f : 255.0f;
}

void Layout_t::Draw(Korvo::Graphics* g)
{
    DrawLayers(g, true);
}

void Layout_t::DrawItemFace(Korvo::Graphics* g, LayoutCell& first, int alpha)
{
    first.picture->SetWhiteAlpha(alpha);
    first.picture->Draw(*g, 255.0f);
}

void Layout_t::DrawLayers(Korvo::Graphics* g, bool selectionHighlight)
{
    if (g == nullptr)
        return;
    // By index: a listener drawing between the tiles must not leave the walk
    // on a list that changed under it.
    for (size_t l = 0; l < mDrawLists.size(); ++l) {
        for (size_t k = 0; k < mDrawLists[l].size(); ++k)
            DrawItem(g, mDrawLists[l][k], selectionHighlight);
        if (mListener != nullptr)
            mListener->OnDrawLayer(static_cast<int>(l), g);
    }
}

void Layout_t::DrawItem(Korvo::Graphics* g, LayoutItem* item, bool selectionHighlight)
{
    LayoutCell& first = item->q[0];
    if (!first.active || first.picture == nullptr || !first.visible)
        return;
    const int alpha = static_cast<int>(mFadeAlpha);
    const Korvo::Color faded(255, 255, 255, alpha);
    const int index = first.index;
    if (mListener != nullptr)
        mListener->OnDrawItemOverlay(g, item);

    DrawItemFace(g, first, alpha);

    if (first.ownedObject != nullptr) {
        if (auto* onTile = dynamic_cast<TileEffect*>(first.ownedObject))
            onTile->mFade = mFadeAlpha;
        first.ownedObject->Draw(g);
    }

    if (ShowsBlockedShade(item)) {
        mBlockedShade->SetWhiteAlpha(alpha);
        mBlockedShade->centred = true;
        mBlockedShade->x = first.x;
        mBlockedShade->y = first.y;
        mBlockedShade->Draw(*g, 255.0f);
    }

    if (first.effect != nullptr)
        first.effect->DrawTransformed(g);

    // The selection highlight wins over the hover highlight.
    if (index == mHovered && index != mSelected && mHoverAnim != nullptr) {
        mHoverAnim->SetColor(faded);
        mHoverAnim->Draw(g);
    }
    if (selectionHighlight && index == mSelected && mSelectAnim != nullptr) {
        mSelectAnim->SetColor(faded);
        mSelectAnim->DrawTransformed(g);
    }
}

bool Layout_t::ShowsBlockedShade(LayoutItem* item)
{
    return mShowBlocked && mBlockedShade != nullptr && IsBlocked(item, item->q[0].index);
}

namespace {

// Each value mixed in whole (a multiply and a rotation a value): a key of
// a few dozen values for every tile at every update.
class LookHash {
public:
    template <typename T>
    LookHash& operator<<(const T& value)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t));
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        mHash = std::rotl((mHash ^ bits) * 0x9E3779B97F4A7C15ull, 29);
        return *this;
    }
    uint64_t Get() const { return mHash; }

private:
    uint64_t mHash = 0xCBF29CE484222325ull;
};

} // namespace

uint64_t Layout_t::ItemLook(LayoutItem* item)
{
    const LayoutCell& first = item->q[0];
    LookHash look;
    look << first.active << first.visible << first.picture << first.ownedObject << first.effect;
    // Not the picture's colour: DrawItemFace sets it from the layout's fade
    // (in LayoutLook) as it draws, so it only tells what the last drawing,
    // if any, left there, and a tile never drawn yet would seem to change.
    if (first.picture != nullptr) {
        const Picture& p = *first.picture;
        look << p.x << p.y << p.centred << p.smooth << p.visible << p.GetImage() << p.srcRect.mX << p.srcRect.mY
             << p.srcRect.mWidth << p.srcRect.mHeight;
    }
    look << first.x << first.y << (first.index == mHovered) << (first.index == mSelected);
    look << (first.active && ShowsBlockedShade(item));
    return look.Get();
}

bool Layout_t::ItemAnimates(const LayoutItem* item) const
{
    const LayoutCell& first = item->q[0];
    return first.index == mHovered || first.index == mSelected || first.ownedObject != nullptr ||
           first.effect != nullptr;
}

uint64_t Layout_t::LayoutLook() const
{
    LookHash look;
    look << mFadeAlpha << mFadeMode << mShowBlocked << mBlockedShade.get() << mHoverAnim.get() << mSelectAnim.get()
         << mListener << mItemCount << mShuffleState << mComboModeOn;
    for (const std::vector<LayoutItem*>& layer : mDrawLists) {
        look << layer.size();
        for (const LayoutItem* item : layer)
            look << item;
    }
    return look.Get();
}

void Layout_t::Update()
{
    ++mTick;

    StepComboMode();

    if (mFadeMode == kFadeIn) {
        mFadeAlpha += mFadeSpeed;
        if (mFadeAlpha >= 255.0f) {
            mFadeAlpha = 255.0f;
            mFadeMode = kSteady;
        }
    } else if (mFadeMode == kFadeOut) {
        mFadeAlpha -= mFadeSpeed;
        if (mFadeAlpha <= 0.0f) {
            mFadeAlpha = 0.0f;
            mFadeMode = kSteady;
        }
    }

    if (mSelected >= 0 && mSelectAnim != nullptr)
        mSelectAnim->Update();
    if (mHovered >= 0 && mHoverAnim != nullptr)
        mHoverAnim->Update();

    UpdateShuffle();

    for (int i = 0; i < mItemCount; ++i) {
        DrawObject*& owned = mItems[i].q[0].ownedObject;
        if (owned == nullptr)
            continue;
        owned->Update();
        if (owned->IsFinished()) {
            delete owned;
            owned = nullptr;
        }
    }
}

bool Layout_t::Fading() const { return mFadeMode != kSteady; }

bool Layout_t::IsStill() const
{
    if (mFadeMode != kSteady || mSelected >= 0 || mHovered >= 0 || mComboModeOn || mComboModeTicks > 0 ||
        mShuffleState != 0)
        return false;
    for (int i = 0; i < mItemCount; ++i)
        if (mItems[i].q[0].ownedObject != nullptr || mItems[i].q[0].effect != nullptr)
            return false;
    return true;
}

void Layout_t::StartComboBlink()
{
    if (mPairs.empty())
        return;
    // At least one blink: with under 100 ticks of the mode left the count
    // would be 0, which makes a blink last until its tile leaves.
    const int blinks = std::max(1, mComboModeTicks / 100);
    StartBlinkOnTile(mPairs[0].first, blinks);
    StartBlinkOnTile(mPairs[0].second, blinks);
}

void Layout_t::StartBlinkOnTile(int index, int blinks)
{
    if (index < 0 || index >= mItemCount || !mItems[index].q[0].active)
        return;
    LayoutCell& first = mItems[index].q[0];
    const float x = first.picture != nullptr ? first.picture->GetX() : first.x;
    const float y = first.picture != nullptr ? first.picture->GetY() : first.y;
    delete first.ownedObject;
    first.ownedObject = new EffectBlinkCell(static_cast<int>(x), static_cast<int>(y), GetImageById(IMAGE_BLINK_COLL),
                                            0, kBlinkHalfTicks, true, blinks);
}

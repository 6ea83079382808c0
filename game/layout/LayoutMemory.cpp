// The memory layout: turning tiles up, judging a couple, and the tiles drawn
// face down.
#include "game/layout/LayoutMemory.h"

#include "game/catalogs/TilesetManager.h"
#include "game/effects/Picture.h"

LayoutMemory_t::LayoutMemory_t() : mFaceDown(new Picture()) {}

LayoutMemory_t::~LayoutMemory_t() = default;

bool LayoutMemory_t::LoadLayout(const std::string& name)
{
    mSecond = -1;
    mTurnBackTicks = 0;
    mMatched = false;
    return Layout_t::LoadLayout(name);
}

bool LayoutMemory_t::FacesMatch(int a, int b, bool areFaces)
{
    return EqualOrBothSpecial(a, b, areFaces);
}

void LayoutMemory_t::MouseMove(int x, int y)
{
    // While two tiles are up the pointer changes nothing.
    if (mTurnBackTicks > 0)
        return;
    const int previous = mHovered;
    mHovered = mUnderPointer = ItemAtPoint(x, y);
    AnnounceHover(previous);
}

bool LayoutMemory_t::MouseDown(int, int)
{
    // A tile that has left the board is no tile to turn up.
    BeginClick();

    if (mSelected != -1 && mHovered != -1 && mSelected != mHovered) {
        mTurnBackTicks = kTurnBackTicks;
        mSecond = mHovered;
        mMatched = CanRemovePair(mHovered, mSelected);
        if (!mMatched && mListener != nullptr)
            mListener->OnNothingDone();
        return true;
    }
    if (mHovered != -1 && IsSelectable(mHovered)) {
        mSelected = mHovered;
        SelectItem();
        mHovered = -1;
        return true;
    }
    if (mListener != nullptr)
        mListener->OnNothingDone();
    return false;
}

void LayoutMemory_t::Update()
{
    Layout_t::Update();
    if (mTurnBackTicks <= 0)
        return;
    if (--mTurnBackTicks > 0)
        return;
    if (mMatched) {
        RemoveSelectedPair();
    } else {
        mSelected = -1;
        mSecond = -1;
    }
}

void LayoutMemory_t::RemoveSelectedPair()
{
    const int s = mSelected;
    const int second = mSecond;
    mMatched = false;
    if (!InUse(s) || !InUse(second) || s == second)
        return;
    mPendingStep.clear();
    RemoveItem(second, 0, true);
    RemoveItem(s, 0, true);
    if (mListener != nullptr)
        mListener->OnPairRemoved(&mItems[s]);
    mUndoSteps.push_back(mPendingStep);
    mSecond = mSelected = -1;
    // The pointer still names the second tile; it is gone.
    mHovered = mUnderPointer = -1;
    RebuildPairs();
    mHintIndex = -1;
    if (mListener != nullptr)
        mListener->OnBoardChanged();
}

void LayoutMemory_t::Draw(Korvo::Graphics* g)
{
    DrawLayers(g, false);
}

void LayoutMemory_t::DrawItemFace(Korvo::Graphics* g, LayoutCell& first, int alpha)
{
    if (first.index == mSelected || first.index == mSecond) {
        Layout_t::DrawItemFace(g, first, alpha);
        return;
    }
    // Face down: the neutral face, its corner where the tile's picture has its own.
    const Tileset* tileset = gTilesetManager != nullptr ? gTilesetManager->GetCurrent() : nullptr;
    mFaceDown->SetImage(tileset != nullptr && tileset->GetFaceCount() > 42 ? tileset->GetFace(42).mImage : nullptr);
    mFaceDown->centred = false;
    mFaceDown->x = first.x - static_cast<float>(kCentreX);
    mFaceDown->y = first.y - static_cast<float>(kCentreY);
    mFaceDown->SetWhiteAlpha(alpha);
    mFaceDown->Draw(*g, 255.0f);
}

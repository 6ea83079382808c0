// The bonus tiles' modes: swapping two faces, changing a face family to
// another face, and removing a face family. Each is one undo step that also
// brings the bonus tile back.
#include "game/layout/Layout.h"

#include "game/effects/Picture.h"

// --- Swap ----------------------------------------------------------------------------------------

void Layout_t::StartSwap()
{
    mSwapFirst = mSelected;
    mSwapSecond = mHovered;
    const int bonus = mBonusTile;
    mPendingStep.clear();
    PushUndoEntry(bonus, 0, true);
    PushUndoEntry(mSelected, 0, true);
    PushUndoEntry(mHovered, 0, true);
    RemoveItem(bonus, 0, true);
    if (mListener != nullptr)
        mListener->OnSwapBonus(&mItems[mSwapFirst], &mItems[mSwapSecond], ItemOrNull(bonus));
    // The owner flies the two faces across; the tiles show nothing meanwhile.
    ShowItemPicture(mSwapFirst, false);
    ShowItemPicture(mSwapSecond, false);
    mHovered = mSelected = mUnderPointer = mHintIndex = mBonusTile = -1;
}

bool Layout_t::TakeSwapInFlight(int& first, int& second)
{
    // Only a swap in flight completes, and only once.
    if (!InUse(mSwapFirst) || !InUse(mSwapSecond))
        return false;
    first = mSwapFirst;
    second = mSwapSecond;
    mSwapFirst = mSwapSecond = -1;
    return true;
}

void Layout_t::ApplySwap()
{
    int first = -1, second = -1;
    if (!TakeSwapInFlight(first, second))
        return;
    const int faceFirst = mItems[first].q[0].face;
    const int faceSecond = mItems[second].q[0].face;
    SetItemFace(first, faceSecond);
    SetItemFace(second, faceFirst);
    ShowItemPicture(first, true);
    ShowItemPicture(second, true);
    mUndoSteps.push_back(mPendingStep);
    RebuildPairs();
    mBonusMode = 0;
    if (mListener != nullptr)
        mListener->OnSwapApplied();
    UpdateVisibleFlags();
}

// --- Change --------------------------------------------------------------------------------------

void Layout_t::ApplyChange()
{
    const int a = mSelected; // the tile picked first: its face is given
    const int b = mHovered;  // its face family takes A's face
    const int bonus = mBonusTile;
    // Without both tiles and the bonus tile there is no change to make.
    if (!InUse(a) || !InUse(b) || !InUse(bonus))
        return;
    mPendingStep.clear();
    PushUndoEntry(bonus, 0, true);
    // Both faces are taken before any changes: B itself changes on the way.
    const int faceA = mItems[a].q[0].face;
    const int faceB = mItems[b].q[0].face;
    LayoutListener::ItemList changed;
    for (int i = 0; i < mItemCount; ++i) {
        if (i == a || !mItems[i].q[0].active || !FacesMatch(mItems[i].q[0].face, faceB, true))
            continue;
        changed.push_back(&mItems[i]);
        PushUndoEntry(i, 0, true);
        SetItemFace(i, faceA);
    }
    RemoveItem(bonus, 0, true);
    if (mListener != nullptr)
        mListener->OnChangeBonus(&changed, &mItems[bonus]);
    mUndoSteps.push_back(mPendingStep);
    mHovered = mSelected = mUnderPointer = mBonusTile = mHintIndex = -1;
    RebuildPairs();
    mBonusMode = 0;
    if (mListener != nullptr)
        mListener->OnChangeApplied();
}

// --- Remover -------------------------------------------------------------------------------------

void Layout_t::StartRemover(int tile)
{
    const int bonus = mBonusTile;
    mRemoverTargets.clear();
    mPendingStep.clear();
    PushUndoEntry(bonus, 0, true);
    // The whole face family of the tile among the plain tiles, free or not.
    const int face = mItems[tile].q[0].face;
    LayoutListener::ItemList targets;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (c.active && c.kind == 0 && FacesMatch(c.face, face, true)) {
            targets.push_back(&mItems[i]);
            mRemoverTargets.push_back(i);
        }
    }
    RemoveItem(bonus, 0, true);
    if (mListener != nullptr)
        mListener->OnRemoverBonus(&targets, ItemOrNull(bonus));
    // The mode stays until the owner has taken the targets away and calls
    // FinishRemover; meanwhile clicks do nothing.
    mHovered = mSelected = mUnderPointer = mBonusTile = mHintIndex = -1;
}

void Layout_t::FinishRemover()
{
    mRemoverTargets.clear();
    mUndoSteps.push_back(mPendingStep);
    RebuildPairs();
    mBonusMode = 0;
    if (mListener != nullptr)
        mListener->OnRemoverFinished();
    UpdateVisibleFlags();
}

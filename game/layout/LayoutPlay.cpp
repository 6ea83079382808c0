// The layout's part in play that the board drives on every click: the
// pointer, the selection and the clicks.
#include "game/layout/Layout.h"

#include "game/effects/AnimObject2.h"
#include "game/effects/Picture.h"

// --- The pointer ---------------------------------------------------------------------------------

void Layout_t::MouseMove(int x, int y)
{
    PointAt(x, y, true);
}

void Layout_t::PointAt(int x, int y, bool sideTest)
{
    const int previous = mHovered;
    const int t = ItemAtPoint(x, y);
    mHovered = mUnderPointer = t;
    // Without a mode only an uncovered tile may be picked (and, by the usual
    // rule, only a side-free one); in a mode any plain tile may, free or
    // not, and nothing else.
    if (mBonusMode == 0 && t >= 0 && !(IsItemUncovered(t) && (!sideTest || IsItemSideFree(t))))
        mHovered = -1;
    if (mBonusMode != 0 && mHovered >= 0 && mItems[mHovered].q[0].kind != 0)
        mHovered = -1;
    AnnounceHover(previous);
}

void Layout_t::AnnounceHover(int previous)
{
    if (mHovered != -1 && mHovered != previous) {
        const Picture* picture = mItems[mHovered].q[0].picture;
        if (picture != nullptr)
            mHoverAnim->SetPositionF(picture->GetX(), picture->GetY());
        mHoverAnim->Restart();
        if (mListener != nullptr)
            mListener->OnHoverChanged(&mItems[mHovered]);
    } else if (mListener != nullptr) {
        mListener->OnHoverChanged(nullptr);
    }
}

void Layout_t::BeginClick()
{
    // The last pointer move decided what is under the pointer. An index that
    // no longer names a tile on the board counts as none.
    if (!ActiveInUse(mHovered))
        mHovered = -1;
    if (!ActiveInUse(mUnderPointer))
        mUnderPointer = -1;
    if (!ActiveInUse(mSelected))
        mSelected = -1;

    // An uncovered tile that the layout's own rule does not let the player
    // pick is blocked: for the usual rule one hemmed in on both sides.
    if (mBonusMode == 0 && mUnderPointer != -1 && IsItemUncovered(mUnderPointer) && !IsSelectable(mUnderPointer) &&
        mListener != nullptr)
        mListener->OnBlockedTileClicked();
}

bool Layout_t::MouseDown(int, int)
{
    BeginClick();

    if (mSelected != -1 && mHovered != -1 && mSelected != mHovered) {
        switch (mBonusMode) {
        case 0:
            if (CanRemovePair(mHovered, mSelected)) {
                RemoveSelectedPair();
                return true;
            }
            if (mListener != nullptr)
                mListener->OnNothingDone();
            break;
        case 1:
            if (mBonusTile == -1)
                return false;
            StartSwap();
            return true;
        case 2:
            if (mBonusTile == -1)
                return false;
            ApplyChange();
            return true;
        default:
            break;
        }
    }

    if (mBonusMode != 0)
        return ClickInBonusMode();

    if (mHovered == -1 || !IsSelectable(mHovered)) {
        if (mListener != nullptr)
            mListener->OnNothingDone();
        return false;
    }
    const int kind = mItems[mHovered].q[0].kind;
    if (kind == 1 || kind == 2 || kind == 4 || kind == 5) {
        mPendingStep.clear();
        if (kind == 5) {
            // The show-matches tile goes at once, as its own step, so undo
            // can bring it back; the tiles it freed are listed before the
            // owner asks for the matches.
            RemoveItem(mHovered, 3, true);
            mUndoSteps.push_back(mPendingStep);
            RebuildPairs();
        }
        mSelected = mHovered;
        SelectItem();
        mHovered = mSelected = -1;
        return false;
    }
    mSelected = mHovered;
    mHovered = -1;
    SelectItem();
    return true;
}

bool Layout_t::ClickInBonusMode()
{
    if (mBonusMode < 1 || mBonusMode > 3)
        return false;
    if (mHovered == -1 || mBonusTile == -1)
        return false;
    if (mHovered == mBonusTile) {
        if (mListener != nullptr)
            mListener->OnBonusModeEnded(mBonusMode, &mItems[mBonusTile]);
        mBonusMode = 0;
        mBonusTile = -1;
        return true;
    }
    if (mBonusMode == 3) {
        StartRemover(mHovered);
        return true;
    }
    // Swap and change: this picks the first tile; a click on another tile
    // completes the action.
    if (mListener != nullptr) {
        if (mBonusMode == 1)
            mListener->OnSwapTilePicked();
        else
            mListener->OnChangeTilePicked();
    }
    mSelected = mHovered;
    SelectItem();
    return true;
}

// --- The selection -------------------------------------------------------------------------------

void Layout_t::SelectItem()
{
    if (mListener == nullptr)
        return;
    if (!InUse(mSelected)) {
        mSelected = -1;
        mListener->OnSelectionChanged(nullptr);
        return;
    }
    LayoutItem& item = mItems[mSelected];
    const int kind = item.q[0].kind;
    if (kind == 0 || kind == 6) {
        // The selection highlight goes on from where the hover highlight was,
        // without a jump.
        const Picture* picture = item.q[0].picture;
        if (picture != nullptr)
            mSelectAnim->SetPositionF(picture->GetX(), picture->GetY());
        mSelectAnim->Restart();
        mSelectAnim->frameIndex = mHoverAnim->frameIndex;
        mSelectAnim->frameTick = mHoverAnim->frameTick;
        mSelectAnim->totalTicks = mHoverAnim->totalTicks;
        mSelectAnim->color = mHoverAnim->color;
        mSelectAnim->holding = mHoverAnim->holding;
    }
    mListener->OnSelectionChanged(&item);

    int action = 0;
    switch (kind) {
    case 1:
        mBonusTile = mSelected;
        mBonusMode = 1;
        action = 1;
        break;
    case 2:
        mBonusTile = mSelected;
        mBonusMode = 2;
        action = 2;
        break;
    case 4:
        mBonusTile = mSelected;
        mBonusMode = 3;
        action = 3;
        break;
    case 5:
        mBonusTile = mSelected;
        action = 4;
        break;
    default:
        return;
    }
    mHovered = mSelected = -1;
    mListener->OnBonusActivated(action, &mItems[mBonusTile]);
}

void Layout_t::ResetSelection()
{
    mTick = 0;
    mComboCount = 0;
    mLastRemovalTick = 0;
    mComboModeTicks = 0;
    mComboModeOn = false;
    mHovered = mSelected = mUnderPointer = mBonusTile = -1;
    DeleteOwnedObjects();
}

bool Layout_t::IsCleared()
{
    bool hasGoal = false;
    for (int i = 0; i < mItemCount; ++i)
        if (mItems[i].q[0].kind == 6)
            hasGoal = true;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active)
            continue;
        // With goal tiles, only they count; otherwise plain tiles count too.
        if (c.kind == 6 || (!hasGoal && c.kind == 0))
            return false;
    }
    return true;
}


// Tiles leaving the board: one tile, the selected pair with its chain bridge,
// the undo history every board change records, the combo counter and the
// combo mode it can start, and whether a level is cleared.
#include "game/layout/Layout.h"

#include <algorithm>

#include "game/effects/DrawObject.h"
#include "game/effects/Picture.h"

#include <cmath>

// --- Removing tiles and recording them -----------------------------------------------------------

void Layout_t::RemoveItem(int index, int action, bool record)
{
    if (!InUse(index))
        return;
    if (record)
        PushUndoEntry(index, action, true);
    mItems[index].SetActive(false);
    SetItemCells(index, 0);
    UpdateVisibleFlags();
}

void Layout_t::RemoveItemByPtr(LayoutItem* item, int action)
{
    const int index = IndexOf(item);
    if (index >= 0)
        RemoveItem(index, action, true);
}

void Layout_t::PushUndoEntry(int index, int action, bool append)
{
    if (!InUse(index))
        return;
    LayoutUndoEntry entry;
    entry.index = index;
    entry.face = mItems[index].q[0].face;
    entry.action = action;
    if (append)
        mPendingStep.push_back(entry);
    else
        mPendingStep.insert(mPendingStep.begin(), entry);
}

void Layout_t::PushMoveEntry(const LayoutSwapMove& move)
{
    if (!InUse(move.index))
        return;
    LayoutUndoEntry entry;
    entry.index = move.index;
    entry.face = mItems[move.index].q[0].face;
    entry.action = 2;
    entry.fromCol = move.fromCol;
    entry.fromRow = move.fromRow;
    entry.fromLayer = move.fromLayer;
    entry.toCol = move.toCol;
    entry.toRow = move.toRow;
    entry.toLayer = move.toLayer;
    mPendingStep.push_back(entry);
}

LayoutItem* Layout_t::UndoStepItem(int k)
{
    if (mUndoSteps.empty())
        return nullptr;
    const LayoutUndoStep& step = mUndoSteps.back();
    if (k < 0 || k >= static_cast<int>(step.size()))
        return nullptr;
    return ItemOrNull(step[static_cast<size_t>(k)].index);
}

// --- The selected pair ---------------------------------------------------------------------------

void Layout_t::RemoveSelectedPair()
{
    const int s = mSelected;
    const int h = mHovered;
    // Two different tiles in use, or there is no pair to take.
    if (!InUse(s) || !InUse(h) || s == h)
        return;
    mPendingStep.clear();
    RemoveItem(s, 0, true);
    RemoveItem(h, 0, true);
    const int bridge = RemoveChainTiles(s, h);
    if (mListener != nullptr) {
        mListener->OnPairRemoved(&mItems[s]);
        if (bridge > 0)
            mListener->OnChainTilesRemoved();
    }
    mUndoSteps.push_back(mPendingStep);
    mHovered = mSelected = mUnderPointer = mHintIndex = -1;
    RebuildPairs();

    // Quick pairs count up; in combo mode each pair counts down.
    const bool inComboMode = mComboModeOn;
    if (!inComboMode)
        mComboCount = mTick - mLastRemovalTick < kComboWindow ? mComboCount + 1 : 0;
    else
        mComboCount = mComboCount > 0 ? mComboCount - 1 : 0;
    if (!inComboMode && mComboCount >= 2 && mListener != nullptr)
        mListener->OnCombo(mComboCount, &mItems[h]);
    if (!inComboMode && mComboCount == kComboModeCount) {
        mComboModeOn = true;
        mComboModeTicks = kComboModeTicks;
        if (mListener != nullptr)
            mListener->OnComboMode(&mItems[h]);
    }
    if (mComboModeOn)
        RunComboMode();
    mLastRemovalTick = mTick;
    if (mListener != nullptr)
        mListener->OnBoardChanged();
}

// --- Combos --------------------------------------------------------------------------------------

void Layout_t::StepComboMode()
{
    if (mComboModeTicks > 0 || (mComboModeOn && mComboCount != 0)) {
        --mComboModeTicks;
        if (mComboModeTicks <= 0 || mComboCount == 0) {
            mComboModeTicks = std::max(mComboModeTicks, 0);
            mComboModeOn = false;
            mComboCount = 0;
        }
    }
}

void Layout_t::RunComboMode()
{
    if (mPairs.empty())
        return;
    // Only the hinted pair blinks: every other effect on the tiles goes, and
    // the pair's own are made anew.
    for (int i = 0; i < mItemCount; ++i) {
        LayoutCell& first = mItems[i].q[0];
        if (first.active) {
            delete first.ownedObject;
            first.ownedObject = nullptr;
        }
    }
    StartComboBlink();
}

// --- Undo ----------------------------------------------------------------------------------------

namespace {

// A place a moved tile may go back to: a whole tile inside the grid.
bool PlaceInGrid(float col, float row, float layer)
{
    if (!std::isfinite(col) || !std::isfinite(row) || !std::isfinite(layer))
        return false;
    return layer >= 0.0f && layer < static_cast<float>(Layout_t::kLayers) && row >= 0.0f &&
           row < static_cast<float>(Layout_t::kRows - 1) && col >= 0.0f && col < static_cast<float>(Layout_t::kCols - 1);
}

} // namespace

void Layout_t::Undo()
{
    if (mUndoSteps.empty())
        return;
    mPendingStep.clear();
    const LayoutUndoStep step = mUndoSteps.back();
    for (const LayoutUndoEntry& entry : step) {
        mPendingStep.push_back(entry);
        // An entry naming no tile in use has nothing to bring back.
        if (!InUse(entry.index))
            continue;
        LayoutItem& item = mItems[entry.index];
        if (!item.q[0].active) {
            item.SetActive(true);
            SetItemFace(entry.index, entry.face);
            if (entry.action == 3) {
                if (mListener != nullptr)
                    mListener->OnBonusModeEnded(4, &item);
                SetItemCells(entry.index, 1);
                continue;
            }
        } else {
            SetItemFace(entry.index, entry.face);
        }
        if (entry.action == 2 && PlaceInGrid(entry.fromCol, entry.fromRow, entry.fromLayer)) {
            SetItemCells(entry.index, 0);
            const int col = static_cast<int>(entry.fromCol);
            const int row = static_cast<int>(entry.fromRow);
            const int layer = static_cast<int>(entry.fromLayer);
            for (int k = 0; k < 4; ++k) {
                item.q[k].col = col + (k & 1);
                item.q[k].row = row + (k >> 1);
                item.q[k].layer = layer;
            }
            PlaceItem(entry.index);
            if (item.q[0].picture != nullptr)
                item.q[0].picture->visible = true;
        }
        SetItemCells(entry.index, 1);
    }
    mUndoSteps.pop_back();
    // A tile moved back may have stood where a tile of the same step comes
    // back: the grid is made again from the tiles.
    RebuildGrid();
    RebuildPairs();
    UpdateVisibleFlags();
}

// Which tiles may be picked, which two tiles match, the list of available
// pairs and the hints taken from it.
#include "game/layout/Layout.h"

#include <algorithm>

// --- Cover and side tests ------------------------------------------------------------------------
// Cells outside the grid count as free throughout.

bool Layout_t::IsCellUncovered(int layer, int row, int col) const
{
    if (layer + 1 == mLayerCount)
        return true;
    const int above = layer + 1;
    return !CellOccupied(above, row, col) && !CellOccupied(above, row, col + 1) &&
           !CellOccupied(above, row + 1, col) && !CellOccupied(above, row + 1, col + 1);
}

bool Layout_t::IsItemUncovered(int index) const
{
    if (index < 0 || index >= mItemCount)
        return true;
    const LayoutCell& first = mItems[index].q[0];
    return IsCellUncovered(first.layer, first.row, first.col);
}

bool Layout_t::IsItemSideFree(int index) const
{
    if (index < 0 || index >= kMaxItems)
        return false;
    const LayoutCell& first = mItems[index].q[0];
    if (first.col == 0)
        return true;
    if (index >= mItemCount || IsItemUncovered(index)) {
        if (!CellOccupied(first.layer, first.row, first.col - 1) &&
            !CellOccupied(first.layer, first.row + 1, first.col - 1))
            return true;
    }
    return !CellOccupied(first.layer, first.row, first.col + 2) &&
           !CellOccupied(first.layer, first.row + 1, first.col + 2);
}

bool Layout_t::IsItemBuried(int index) const
{
    if (index < 0 || index >= kMaxItems)
        return false;
    const LayoutCell& first = mItems[index].q[0];
    if (first.col == 0 || first.layer >= mLayerCount - 1)
        return false;
    for (int r = first.row; r <= first.row + 2; ++r)
        for (int c = first.col - 1; c <= first.col + 1; ++c)
            if (!CellOccupied(first.layer + 1, r, c))
                return false;
    return true;
}

bool Layout_t::IsItemNotFullyCovered(int index) const
{
    if (index < 0 || index >= kMaxItems)
        return true;
    const LayoutCell& first = mItems[index].q[0];
    if (first.layer + 1 >= mLayerCount)
        return true;
    const int above = first.layer + 1;
    return !(CellOccupied(above, first.row, first.col) && CellOccupied(above, first.row, first.col + 1) &&
             CellOccupied(above, first.row + 1, first.col) && CellOccupied(above, first.row + 1, first.col + 1));
}

void Layout_t::UpdateVisibleFlags()
{
    for (int i = 0; i < mItemCount; ++i)
        mItems[i].q[0].visible = mItems[i].q[0].active && !IsItemBuried(i);
}

bool Layout_t::HasSpecialTiles() const
{
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (c.active && c.kind != 0 && c.kind != 6)
            return true;
    }
    return false;
}

// --- The free rule and the match rule ------------------------------------------------------------

bool Layout_t::IsSelectable(int index)
{
    return (index >= mItemCount || IsItemUncovered(index)) && IsItemSideFree(index);
}

bool Layout_t::IsBlocked(LayoutItem* item, int index)
{
    if (index < 0 || index >= kMaxItems)
        return false;
    const LayoutItem& tile = item != nullptr ? *item : mItems[index];
    if (tile.q[0].kind == 6)
        return false;
    return (index < mItemCount && !IsItemUncovered(index)) || !IsItemSideFree(index);
}

bool Layout_t::FacesMatch(int a, int b, bool areFaces)
{
    int faceA = 0, faceB = 0;
    if (!FacesToCompare(a, b, areFaces, faceA, faceB))
        return false;
    const int fa = faceA - 1;
    const int fb = faceB - 1;
    // A tile without a face (a plain tile that no deal reached) matches nothing.
    if (fa < 0 || fb < 0)
        return false;
    // A face matches itself; two faces match when both are of family 1 or
    // both of family 2. The special faces from record 44 on have no family.
    if (fa == fb)
        return true;
    if (fa >= 44 || fb >= 44)
        return false;
    const int ga = RecordGroup(fa);
    return (ga == 1 || ga == 2) && RecordGroup(fb) == ga;
}

bool Layout_t::CanRemovePair(int a, int b)
{
    // Only tiles of one kind go together: a plain tile never leaves with a
    // chain's end (or any special tile whose face happens to match), or the
    // plain tiles left would be odd and the level could never be cleared.
    if (InUse(a) && InUse(b) && mItems[a].q[0].kind != mItems[b].q[0].kind)
        return false;
    return FacesMatch(a, b, false) && (a >= mItemCount || IsItemUncovered(a)) && IsItemUncovered(b) &&
           IsItemSideFree(a) && IsItemSideFree(b);
}

// --- Available pairs -----------------------------------------------------------------------------

void Layout_t::RebuildPairs()
{
    mHintIndex = -1;
    mPairs.clear();
    // Which tiles can take part at all: active plain or goal tiles that are
    // free. The pairs come out in the order of a walk over every i < j.
    std::vector<int> free;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (c.active && (c.kind == 0 || c.kind == 6) && IsItemSideFree(i) && IsItemUncovered(i))
            free.push_back(i);
    }
    for (size_t x = 0; x < free.size(); ++x)
        for (size_t y = x + 1; y < free.size(); ++y) {
            const int i = free[x], j = free[y];
            if (mItems[i].q[0].kind == mItems[j].q[0].kind && FacesMatch(i, j, false))
                mPairs.push_back({i, j});
        }
    if (!mPairs.empty())
        RandomShufflePairs(mPairs);
}

void Layout_t::GetMatchesForSelected(std::vector<LayoutItem*>& out)
{
    if (mSelected < 0 || mSelected >= mItemCount)
        return;
    out.push_back(&mItems[mSelected]);
    auto add = [this, &out](int t) {
        if (FacesMatch(mSelected, t, false) && std::find(out.begin(), out.end(), &mItems[t]) == out.end())
            out.push_back(&mItems[t]);
    };
    for (const LayoutPair& pair : mPairs) {
        add(pair.first);
        add(pair.second);
    }
}

// --- Hints ---------------------------------------------------------------------------------------

bool Layout_t::NextHintPair()
{
    if (mPairs.empty())
        return false;
    mHintIndex = (mHintIndex + 1) % static_cast<int>(mPairs.size());
    return true;
}

LayoutItem* Layout_t::HintPairItem(int which)
{
    if (mHintIndex < 0 || mHintIndex >= static_cast<int>(mPairs.size()))
        return nullptr;
    const LayoutPair& pair = mPairs[static_cast<size_t>(mHintIndex)];
    return &mItems[which == 0 ? pair.first : pair.second];
}

LayoutItem* Layout_t::PartnerOfSelected()
{
    if (mSelected < 0)
        return nullptr;
    for (const LayoutPair& pair : mPairs) {
        if (pair.first == mSelected)
            return &mItems[pair.second];
        if (pair.second == mSelected)
            return &mItems[pair.first];
    }
    return nullptr;
}

// --- The layout's random draws -------------------------------------------------------------------

void Layout_t::RandomShuffleInts(std::vector<int>& v)
{
    for (size_t k = 1; k < v.size(); ++k) {
        const size_t j = static_cast<unsigned>(Rand()) % (k + 1);
        std::swap(v[k], v[j]);
    }
}

void Layout_t::RandomShufflePairs(std::vector<LayoutPair>& v)
{
    for (size_t k = 1; k < v.size(); ++k) {
        const size_t j = static_cast<unsigned>(Rand()) % (k + 1);
        std::swap(v[k], v[j]);
    }
}

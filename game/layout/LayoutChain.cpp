// Chains: two end tiles of some kind c and bridge tiles of kind c + 1
// between them. When the ends have left the board and the bridge is intact,
// the bridge goes too.
#include "game/layout/Layout.h"

#include <algorithm>
#include <utility>

int Layout_t::RemoveChainTiles(int a, int b)
{
    if (!InUse(a) || !InUse(b))
        return 0;
    const int ka = mItems[a].q[0].kind;
    const int kb = mItems[b].q[0].kind;
    if (ka == 0 && kb == 0)
        return 0;
    int removed = 0;
    auto open = [this, &removed](int end, int kind) {
        for (int i = 0; i < mItemCount; ++i)
            if (mItems[i].q[0].active && mItems[i].q[0].kind == kind)
                return; // an end is still on the board
        if (!IsChainClosed(end, kind, true, false))
            return;
        for (int i = 0; i < mItemCount; ++i)
            if (mItems[i].q[0].active && mItems[i].q[0].kind == kind + 1) {
                RemoveItem(i, 1, true);
                ++removed;
            }
    };
    if (ka != 0)
        open(a, ka);
    if (kb != ka && kb != 0)
        open(b, kb);
    return removed;
}

bool Layout_t::IsChainClosed(int start, int kind, bool startGiven, bool requireActive)
{
    int end1 = startGiven ? start : -1;
    if (!startGiven) {
        for (int i = 0; i < mItemCount && end1 < 0; ++i)
            if (mItems[i].q[0].kind == kind)
                end1 = i;
        if (end1 < 0)
            end1 = start;
    }
    if (!InUse(end1))
        return false;
    int end2 = -1;
    for (int i = 0; i < mItemCount && end2 < 0; ++i)
        if (i != end1 && mItems[i].q[0].kind == kind)
            end2 = i;
    const bool active1 = mItems[end1].q[0].active;
    const bool active2 = end2 >= 0 && mItems[end2].q[0].active;
    if (requireActive && !active1 && !active2)
        return false;
    // A single end makes no chain: there is nothing to bridge.
    if (end2 < 0)
        return false;

    if (mItems[end1].q[0].y == mItems[end2].q[0].y) {
        // A horizontal chain: its bridge tiles are listed between its ends.
        if (mItems[end2].q[0].col < mItems[end1].q[0].col)
            std::swap(end1, end2);
        const int from = std::min(end1, end2);
        const int to = std::max(end1, end2);
        for (int i = from + 1; i < to; ++i)
            if (!mItems[i].q[0].active || mItems[i].q[0].kind != kind + 1)
                return false;
        return true;
    }

    // A vertical chain: every half row between the ends holds a bridge tile
    // in the end's column, on the ends' layer.
    const int layer = active1 ? mItems[end1].q[0].layer : active2 ? mItems[end2].q[0].layer : mItems[end1].q[0].layer;
    if (mItems[end2].q[0].row < mItems[end1].q[0].row)
        std::swap(end1, end2);
    const int col = mItems[end1].q[0].col;
    for (int r = mItems[end1].q[0].row + 2; r <= mItems[end2].q[0].row - 2; ++r) {
        const int t = FindItemAt(layer, r, col);
        if (t < 0 || mItems[t].q[0].kind != kind + 1 || !mItems[t].q[0].active)
            return false;
    }
    return true;
}

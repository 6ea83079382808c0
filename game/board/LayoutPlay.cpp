// The layout's part in play that the board drives on every click: the
// pointer, pair removal and undo.
#include "game/board/Layout.h"

bool Layout_t::MouseDown(int, int)
{
    return false;
}

void Layout_t::MouseMove(int, int) {}

void Layout_t::Undo() {}

void Layout_t::ApplySwap() {}

void Layout_t::RemoveSelectedPair() {}

void Layout_t::ApplyChange() {}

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

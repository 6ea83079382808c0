// The collection-swap layout in play: neighbours, the exchange and the
// collections it makes, isolated tiles, the move list, the change bonus with
// its collection step, and the move cascade.
#include "game/layout/LayoutSwapColl.h"

#include "game/effects/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// --- Neighbours and faces ------------------------------------------------------------------------

bool LayoutSwapColl_t::AreNeighbours(int a, int b) const
{
    if (a == b || a < 0 || b < 0 || a >= kMaxItems || b >= kMaxItems)
        return false;
    const LayoutCell& x = mItems[a].q[0];
    const LayoutCell& y = mItems[b].q[0];
    // Only plain tiles still on the board and on one layer can be neighbours, so special and goal
    // tiles neither collect nor keep a tile from being isolated.
    if (!x.active || !y.active || x.kind != 0 || y.kind != 0 || x.layer != y.layer)
        return false;
    const int dc = std::abs(x.col - y.col);
    const int dr = std::abs(x.row - y.row);
    // A tile is two half cells wide and high, so two tiles touch along a side when one distance is
    // 2 and the other at most 1. From column 4, row 4, a tile at column 6, row 5 shares half a
    // side and counts; one at column 6, row 6 meets only the corner and does not.
    return (dc <= 1 && dr <= 2) || (dc <= 2 && dr <= 1);
}

// Comes out in index order, and empty when tile i itself is inactive or not plain. The list is a
// copy, so callers may remove tiles while they walk it.
std::vector<int> LayoutSwapColl_t::NeighboursOf(int i) const
{
    std::vector<int> out;
    for (int j = 0; j < mItemCount; ++j)
        if (AreNeighbours(i, j))
            out.push_back(j);
    return out;
}

std::vector<int> LayoutSwapColl_t::FacelessNeighboursOf(int i) const
{
    std::vector<int> out;
    for (int j : NeighboursOf(i))
        if (mItems[j].q[0].face == 0)
            out.push_back(j);
    return out;
}

// Faces come out in the order of the tiles and may repeat; tiles without a face are left out.
std::vector<int> LayoutSwapColl_t::FacesOf(const std::vector<int>& tiles) const
{
    std::vector<int> out;
    for (int t : tiles)
        if (mItems[t].q[0].face != 0)
            out.push_back(mItems[t].q[0].face);
    return out;
}

// Leaves out as it was when nothing matches, and draws a random number only when something does.
bool LayoutSwapColl_t::PickMatchingTile(int i, const std::vector<int>& list, int& out)
{
    std::vector<int> matching;
    // The base rule is called by name: two different faces of family 1, or of family 2, match
    // here, while this class's own FacesMatch asks for equal faces.
    for (int t : list)
        if (Layout_t::FacesMatch(i, t, false))
            matching.push_back(t);
    if (matching.empty())
        return false;
    out = matching[static_cast<size_t>(Rand()) % matching.size()];
    return true;
}

// A tile without neighbours could never be collected by touching, so it goes, together with the
// first tile by index that has the same face, wherever that one stands. Without such a partner it
// goes alone. The later part of the walk already sees the board without the removed tiles.
void LayoutSwapColl_t::RemoveIsolated(std::vector<int>& out)
{
    // Undo walks a step's entries in order, so the last entry of a tile
    // gives its face. A tile the same step gave a new face (an exchange, a
    // change) is recorded here with that new face: an entry with the face
    // it had before the step follows.
    auto take = [this, &out](int t) {
        // Taken before RemoveItem adds its own entry, so the search below meets only what the step
        // held earlier.
        const size_t earlier = mPendingStep.size();
        RemoveItem(t, 0, true);
        out.push_back(t);
        for (size_t k = 0; k < earlier; ++k)
            if (mPendingStep[k].index == t) {
                // Say a change turned tile 7 from face 12 to 30. The step holds {7, 12}, the
                // removal adds {7, 30}, and this adds {7, 12} again, so undo ends on face 12.
                if (mPendingStep[k].face != mItems[t].q[0].face)
                    mPendingStep.push_back({t, mPendingStep[k].face, 0});
                break;
            }
    };
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active || c.kind != 0 || !NeighboursOf(i).empty())
            continue;
        take(i);
        for (int j = 0; j < mItemCount; ++j) {
            const LayoutCell& o = mItems[j].q[0];
            if (j != i && o.active && o.kind == 0 && FacesMatch(i, j, false)) {
                take(j);
                break;
            }
        }
    }
}

// The listener gets two lists: every tile that went, and the isolated ones by themselves. Both are
// locals, so the pointers hold only during the calls.
void LayoutSwapColl_t::TellCollections(const std::vector<int>& collected, const std::vector<int>& isolated)
{
    if (mListener == nullptr)
        return;
    LayoutListener::ItemList all, alone;
    for (int t : collected)
        all.push_back(&mItems[t]);
    for (int t : isolated) {
        all.push_back(&mItems[t]);
        alone.push_back(&mItems[t]);
    }
    mListener->OnCollectionsRemoved(&all, nullptr);
    mListener->OnCollectionsChanged(&alone);
}

// --- Rules ---------------------------------------------------------------------------------------

bool LayoutSwapColl_t::FacesMatch(int a, int b, bool areFaces)
{
    int faceA = 0, faceB = 0;
    // Equal faces only, with no families; two tiles without a face do not match.
    return FacesToCompare(a, b, areFaces, faceA, faceB) && faceA != 0 && faceA == faceB;
}

bool LayoutSwapColl_t::IsSelectable(int index)
{
    return !IsItemBuried(index);
}

// Sides and kind play no part here, unlike in the base rule. An index outside the tiles counts as
// uncovered and so as not blocked.
bool LayoutSwapColl_t::IsBlocked(LayoutItem*, int index)
{
    return !IsItemUncovered(index);
}

// A move takes two tiles of one face and a third to exchange with, the third standing next to one
// of the two. Hence at least three uncovered plain tiles, of which two are neighbours.
bool LayoutSwapColl_t::ShuffleCanGiveMove()
{
    int open = 0;
    bool neighbours = false;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active || c.kind != 0 || !IsItemUncovered(i))
            continue;
        ++open;
        for (int j : NeighboursOf(i))
            neighbours = neighbours || IsItemUncovered(j);
    }
    return open >= 3 && neighbours;
}

bool LayoutSwapColl_t::IsCleared()
{
    // A goal tile decides even after it has left the board, since its active flag is not asked:
    // the base rule then waits for the active goal tiles to go.
    for (int i = 0; i < mItemCount; ++i)
        if (mItems[i].q[0].kind == 6)
            return Layout_t::IsCleared();
    // Two tiles cannot make a move, which needs three, so they do not hold up the end of the
    // level.
    return CountRemovable() <= 2;
}

void LayoutSwapColl_t::MouseMove(int x, int y)
{
    // Any uncovered tile may be picked, whatever stands beside it.
    PointAt(x, y, false);
}

// More than a test: it stores in mTarget1 and mTarget2 the tiles that ApplySwap will collect. The
// two tiles need not be neighbours of each other; it is enough that one of the faces finds a match
// at its new place.
bool LayoutSwapColl_t::CanRemovePair(int h, int s)
{
    if (!ActiveInUse(h) || !ActiveInUse(s) || mItems[h].q[0].kind != 0 || mItems[s].q[0].kind != 0)
        return false;
    mTarget1 = mTarget2 = -1;
    std::vector<int> aroundS = NeighboursOf(s);
    // H takes part in the exchange and will carry another face, so it cannot be its own partner.
    // Left in, it would match itself and any exchange of two neighbours would pass.
    aroundS.erase(std::remove(aroundS.begin(), aroundS.end(), h), aroundS.end());
    std::vector<int> aroundH = NeighboursOf(h);
    aroundH.erase(std::remove(aroundH.begin(), aroundH.end(), s), aroundH.end());
    int t = -1;
    if (PickMatchingTile(h, aroundS, t))
        mTarget1 = t;
    if (PickMatchingTile(s, aroundH, t))
        mTarget2 = t;
    return mTarget1 != -1 || mTarget2 != -1;
}

// --- The exchange --------------------------------------------------------------------------------

void LayoutSwapColl_t::RemoveSelectedPair()
{
    const int h = mHovered;
    const int s = mSelected;
    if (!InUse(h) || !InUse(s) || h == s)
        return;
    // The members holding the selection are cleared below, so the pair is kept here until
    // ApplySwap takes it.
    mSwapFirst = h;
    mSwapSecond = s;
    mPendingStep.clear();
    if (mListener != nullptr)
        mListener->OnSwapBonus(&mItems[s], &mItems[h], nullptr);
    // The owner flies the two faces across, then calls ApplySwap.
    ShowItemPicture(h, false);
    ShowItemPicture(s, false);
    mHovered = mSelected = mUnderPointer = mHintIndex = -1;
}

void LayoutSwapColl_t::ApplySwap()
{
    int h = -1, s = -1;
    if (!TakeSwapInFlight(h, s))
        return;
    // Both faces are read first, because the step needs them after the first tile has been
    // overwritten.
    const int faceH = mItems[h].q[0].face;
    const int faceS = mItems[s].q[0].face;
    std::vector<int> removed;
    if (ActiveInUse(mTarget1)) {
        // H's face lands at S's place, next to target1.
        removed.push_back(s);
        removed.push_back(mTarget1);
        RemoveItem(s, 0, true);
        RemoveItem(mTarget1, 0, true);
        // H stays on the board but is about to get the other face, so its old one needs an entry
        // too. With H = 4 (face 9), S = 7 (face 3) and target1 = 8 (face 9), tiles 7 and 8 go and
        // tile 4 stays with face 3.
        PushUndoEntry(h, 0, true);
    }
    // One tile may have been drawn as both targets. It has gone in the first branch by then, and
    // this test skips the second.
    if (ActiveInUse(mTarget2)) {
        // S's face lands at H's place, next to target2.
        removed.push_back(h);
        removed.push_back(mTarget2);
        RemoveItem(h, 0, true);
        RemoveItem(mTarget2, 0, true);
        PushUndoEntry(s, 0, true);
    }
    // The faces change only after the removals and entries above, which must record the old ones.
    SetItemFace(h, faceS);
    SetItemFace(s, faceH);
    ShowItemPicture(h, true);
    ShowItemPicture(s, true);

    std::vector<int> isolated;
    // Has to see the exchanged faces and the thinned board, and the move list has to be built
    // after it.
    RemoveIsolated(isolated);
    RebuildPairs();
    TellCollections(removed, isolated);
    mTarget1 = mTarget2 = -1;
    // Stored only now, so the exchange, the collections and the isolated tiles are undone as one
    // step.
    mUndoSteps.push_back(mPendingStep);
    mHovered = mSelected = mUnderPointer = -1;
    mBonusMode = 0;
    if (mListener != nullptr)
        mListener->OnSwapApplied();
}

// --- The move list -------------------------------------------------------------------------------

void LayoutSwapColl_t::RebuildPairs()
{
    mHintIndex = -1;
    mPairs.clear();
    std::vector<int> order(static_cast<size_t>(std::max(mItemCount, 0)));
    for (int i = 0; i < mItemCount; ++i)
        order[static_cast<size_t>(i)] = i;
    // The list stops at kMaxListedMoves; without the shuffle a full board would list moves from
    // the low indices only.
    RandomShuffleInts(order);

    // The tiles that can take part at all, in the shuffled order.
    std::vector<int> open;
    for (int t : order) {
        const LayoutCell& c = mItems[t].q[0];
        if (c.active && c.kind == 0 && IsItemUncovered(t))
            open.push_back(t);
    }
    bool full = false;
    for (size_t k = 0; k < open.size() && !full; ++k)
        for (size_t m = k + 1; m < open.size() && !full; ++m) {
            const int a = open[k];
            const int b = open[m];
            if (!FacesMatch(a, b, false))
                continue;
            // Exchanging a with an uncovered neighbour t of b puts a's face next to b.
            std::vector<int> around = NeighboursOf(b);
            RandomShuffleInts(around);
            for (int t : around)
                if (t != a && IsItemUncovered(t)) {
                    // The pair names the two tiles to exchange, not two that match. If tiles 3 and
                    // 10 share a face and 11 stands beside 10, the entry is {3, 11}. One entry for
                    // each matching pair is enough.
                    mPairs.push_back({a, t});
                    break;
                }
            full = static_cast<int>(mPairs.size()) >= kMaxListedMoves;
        }
    if (!mPairs.empty())
        RandomShufflePairs(mPairs);
}

// Since the listed pairs are exchanges, this collects the selected tile and the tiles it can be
// exchanged with, not those with its face.
void LayoutSwapColl_t::GetMatchesForSelected(std::vector<LayoutItem*>& out)
{
    if (!InUse(mSelected))
        return;
    out.push_back(&mItems[mSelected]);
    auto add = [this, &out](int t) {
        // The same partner can stand in several pairs and must appear once.
        if (std::find(out.begin(), out.end(), &mItems[t]) == out.end())
            out.push_back(&mItems[t]);
    };
    for (const LayoutPair& pair : mPairs) {
        if (pair.first == mSelected)
            add(pair.second);
        if (pair.second == mSelected)
            add(pair.first);
    }
}

// --- The change bonus ----------------------------------------------------------------------------

void LayoutSwapColl_t::ApplyChange()
{
    const int a = mSelected;
    const int b = mHovered;
    const int bonus = mBonusTile;
    if (!InUse(a) || !InUse(b) || !InUse(bonus))
        return;
    mPendingStep.clear();
    const int faceA = mItems[a].q[0].face;
    const int faceB = mItems[b].q[0].face;
    LayoutListener::ItemList changed;
    for (int i = 0; i < mItemCount; ++i) {
        // With true the two numbers are compared as faces, not as tile indices. The clicked tile b
        // is caught by this too: with face 5 on a and 8 on b, all active tiles of face 8, b among
        // them, turn to 5.
        if (i == a || !mItems[i].q[0].active || !FacesMatch(mItems[i].q[0].face, faceB, true))
            continue;
        // Must come before SetItemFace, so that the entry holds the face to go back to.
        PushUndoEntry(i, 0, true);
        SetItemFace(i, faceA);
        changed.push_back(&mItems[i]);
    }
    // The bonus tile leaves in the same step, so undo gives it back along with the faces.
    RemoveItem(bonus, 0, true);
    if (mListener != nullptr)
        mListener->OnChangeBonus(&changed, &mItems[bonus]);
    mHovered = mSelected = mUnderPointer = mBonusTile = mHintIndex = -1;
    RebuildPairs();
    mBonusMode = 0;
    // The step is recorded when the owner's change effect has ended and the
    // collections the change made have gone (ApplyChangeDone).
    mChangePending = true;
    if (mListener != nullptr)
        mListener->OnChangeApplied();
}

void LayoutSwapColl_t::ApplyChangeDone()
{
    if (!mChangePending)
        return;
    // Cleared first, so a second call for the same change does nothing.
    mChangePending = false;
    std::vector<int> collected;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active || c.kind != 0)
            continue;
        // The neighbours are listed before anything is removed, and the walk ends at the first
        // match, so each tile goes with one partner. A tile taken as a partner is inactive when
        // its own turn comes.
        for (int j : NeighboursOf(i))
            if (FacesMatch(i, j, false)) {
                // Brought back first on undo, with the faces the change gave them.
                PushUndoEntry(j, 0, false);
                PushUndoEntry(i, 0, false);
                RemoveItem(i, 0, false);
                RemoveItem(j, 0, false);
                collected.push_back(i);
                collected.push_back(j);
                break;
            }
    }
    std::vector<int> isolated;
    RemoveIsolated(isolated);
    RebuildPairs();
    if (!collected.empty())
        TellCollections(collected, isolated);
    // The pending step still holds what ApplyChange recorded, so one undo takes back the change
    // and the collections it made.
    if (!mPendingStep.empty())
        mUndoSteps.push_back(mPendingStep);
}

// --- The move cascade ----------------------------------------------------------------------------

void LayoutSwapColl_t::OnItemEffectDone(int k)
{
    if (k < 0 || k >= static_cast<int>(mMoves.size()))
        return;
    const int index = mMoves[static_cast<size_t>(k)].index;
    if (InUse(index))
        ShowItemPicture(index, true);
    // Each move must report once: the last report starts the next round.
    if (++mFinishedMoves == static_cast<int>(mMoves.size()))
        CollectAfterMoves();
}

// One round of the cascade. Collections made by the last moves go, tiles left alone move again,
// and the owner's reports on those moves lead back here. It ends when a round collects nothing or
// starts no move.
void LayoutSwapColl_t::CollectAfterMoves()
{
    mPendingStep.clear();
    LayoutListener::ItemList removed;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active || c.kind != 0)
            continue;
        const std::vector<int> around = NeighboursOf(i);
        int j = -1;
        if (around.empty() || !PickMatchingTile(i, around, j))
            continue;
        RemoveItemByPtr(&mItems[i], 0);
        RemoveItemByPtr(&mItems[j], 0);
        removed.push_back(&mItems[i]);
        removed.push_back(&mItems[j]);
    }
    if (removed.empty())
        return;
    // Runs after the removals, because they decide which tiles are left without neighbours. It
    // also refills mMoves, from which the entries below are made.
    StartMoves();
    for (const LayoutSwapMove& move : mMoves)
        PushMoveEntry(move);
    if (mListener != nullptr)
        mListener->OnCollectionsRemoved(&removed, nullptr);
    mUndoSteps.push_back(mPendingStep);
    mHovered = mSelected = mUnderPointer = -1;
    RebuildPairs();
}

// Works in two passes. The first chooses all destinations on the unchanged grid, the second moves
// the tiles, so the choice does not depend on tiles already shifted.
void LayoutSwapColl_t::StartMoves()
{
    mFinishedMoves = 0;
    mMoves.clear();
    // Where the moves go, so that no two take one place.
    std::vector<std::pair<int, int>> claimed; // layer * kRows + row, col of each destination
    auto free = [this, &claimed](int layer, int row, int col) {
        if (row < 0 || col < 0 || row + 1 >= kRows || col + 1 >= kCols)
            return false;
        for (int dr = 0; dr < 2; ++dr)
            for (int dc = 0; dc < 2; ++dc)
                if (CellOccupied(layer, row + dr, col + dc))
                    return false;
        // Two blocks of 2 x 2 overlap when rows and columns both differ by at most 1. A claim at
        // row 4, column 6 rules out row 5, column 7, but not row 4, column 8.
        for (const auto& [lr, c] : claimed)
            if (lr / kRows == layer && std::abs(lr % kRows - row) <= 1 && std::abs(c - col) <= 1)
                return false;
        return true;
    };
    // Column offset first, then row: the places touching the anchor's left, right, upper and lower
    // side, each straight on or shifted by one half cell.
    static const int kAround[8][2] = {{-2, 0}, {-2, 1}, {2, 0}, {2, 1}, {0, -2}, {1, -2}, {0, 2}, {1, 2}};

    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active || c.kind != 0 || !NeighboursOf(i).empty())
            continue;
        // The anchor: the nearest tile of the layer that has neighbours and
        // does not match.
        int anchor = -1, best = 0;
        for (int j = 0; j < mItemCount; ++j) {
            const LayoutCell& o = mItems[j].q[0];
            if (j == i || !o.active || o.kind != 0 || o.layer != c.layer || FacesMatch(i, j, false) ||
                NeighboursOf(j).empty())
                continue;
            const int d = std::abs(o.row - c.row) + std::abs(o.col - c.col);
            // The strict comparison keeps the lower index when two anchors are equally near.
            if (anchor < 0 || d < best) {
                anchor = j;
                best = d;
            }
        }
        if (anchor < 0)
            continue;
        const LayoutCell& a = mItems[anchor].q[0];
        int place = -1;
        float nearest = 0.0f;
        for (int k = 0; k < 8; ++k) {
            const int col = a.col + kAround[k][0];
            const int row = a.row + kAround[k][1];
            if (!free(a.layer, row, col))
                continue;
            const float d = std::hypot(static_cast<float>(col - c.col), static_cast<float>(row - c.row));
            if (place < 0 || d < nearest) {
                place = k;
                nearest = d;
            }
        }
        // With all eight places taken, the tile stays where it is.
        if (place < 0)
            continue;
        LayoutSwapMove move;
        move.index = i;
        move.fromCol = static_cast<float>(c.col);
        move.fromRow = static_cast<float>(c.row);
        move.fromLayer = static_cast<float>(c.layer);
        move.toCol = static_cast<float>(a.col + kAround[place][0]);
        move.toRow = static_cast<float>(a.row + kAround[place][1]);
        move.toLayer = static_cast<float>(a.layer);
        claimed.push_back({a.layer * kRows + static_cast<int>(move.toRow), static_cast<int>(move.toCol)});
        ShowItemPicture(i, false);
        mMoves.push_back(move);
    }

    for (const LayoutSwapMove& move : mMoves) {
        // The old cells are emptied while the quarters still hold the old place; the new ones are
        // filled once they hold the new. Destinations were chosen free of every tile and of each
        // other, so this wipes no other tile's cells.
        SetItemCells(move.index, 0);
        LayoutItem& item = mItems[move.index];
        for (int k = 0; k < 4; ++k) {
            item.q[k].col = static_cast<int>(move.toCol) + (k & 1);
            item.q[k].row = static_cast<int>(move.toRow) + (k >> 1);
            item.q[k].layer = static_cast<int>(move.toLayer);
        }
        SetItemCells(move.index, 1);
        PlaceItem(move.index);
    }
    // The owner gets the list itself, and the k it later gives OnItemEffectDone is a position in
    // it.
    if (mListener != nullptr && !mMoves.empty())
        mListener->OnSwapMoveStarted(&mMoves);
}

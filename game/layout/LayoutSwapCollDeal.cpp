// The collection-swap layout's deal: equal-face couples spread outwards from
// two seeds so that no face lands next to its own, a repair of the
// neighbours that match all the same, and new attempts until a move exists.
#include "game/layout/LayoutSwapColl.h"

#include <algorithm>

int LayoutSwapColl_t::FreshFace(const std::vector<int>& aroundX, const std::vector<int>& aroundY,
                                const std::vector<int>& candidates)
{
    for (int face : candidates) {
        bool clash = false;
        for (const std::vector<int>* around : {&aroundX, &aroundY})
            for (int f : *around)
                clash = clash || Layout_t::FacesMatch(face, f, true);
        if (!clash)
            return face;
    }
    return 0;
}

bool LayoutSwapColl_t::FillFrom(int a, int b)
{
    // Each frame is one call of the spreading: the two seeds with their
    // faceless neighbours, and the couples it has left to take. A new couple
    // spreads from itself before its caller goes on, as a recursion would;
    // the stack keeps a large layout off the machine's own.
    struct Frame {
        std::vector<int> from, to;
        size_t left = 0;
    };
    std::vector<Frame> stack;
    auto open = [this, &stack](int x, int y) {
        Frame f;
        f.from.push_back(x);
        for (int t : FacelessNeighboursOf(x))
            f.from.push_back(t);
        f.to.push_back(y);
        for (int t : FacelessNeighboursOf(y))
            f.to.push_back(t);
        f.left = std::min(f.from.size(), f.to.size());
        RandomShuffleInts(mSwapFaces);
        stack.push_back(std::move(f));
    };
    auto faceless = [this](int t) { return mItems[t].q[0].face == 0; };

    open(a, b);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.left == 0) {
            stack.pop_back();
            continue;
        }
        --f.left;
        // The first couple that are not neighbours; failing that, the first
        // of two faceless tiles; failing that, the first of all.
        size_t u = 0, v = 0;
        bool found = false;
        for (size_t i = 0; i < f.from.size() && !found; ++i)
            for (size_t j = 0; j < f.to.size() && !found; ++j)
                if (!AreNeighbours(f.from[i], f.to[j])) {
                    u = i;
                    v = j;
                    found = true;
                }
        for (size_t i = 0; i < f.from.size() && !found; ++i)
            for (size_t j = 0; j < f.to.size() && !found; ++j)
                if (faceless(f.from[i]) && faceless(f.to[j])) {
                    u = i;
                    v = j;
                    found = true;
                }
        const int x = f.from[u];
        const int y = f.to[v];
        f.from.erase(f.from.begin() + static_cast<std::ptrdiff_t>(u));
        f.to.erase(f.to.begin() + static_cast<std::ptrdiff_t>(v));
        if (x == y || !faceless(x) || !faceless(y))
            continue;
        const int face = FreshFace(FacesOf(NeighboursOf(x)), FacesOf(NeighboursOf(y)), mSwapFaces);
        if (face == 0)
            return false;
        SetItemFace(x, face);
        SetItemFace(y, face);
        open(x, y);
    }
    return true;
}

bool LayoutSwapColl_t::FillGroups(std::vector<std::vector<int>>& groups)
{
    for (std::vector<int>& list : groups) {
        RandomShuffleInts(mSwapFaces);
        for (;;) {
            int a = -1;
            for (int t : list)
                if (mItems[t].q[0].face == 0) {
                    a = t;
                    break;
                }
            if (a < 0)
                break;
            // The second seed: the first faceless tile anywhere that is not a
            // neighbour of the first; else the group's last faceless tile.
            int b = -1;
            for (int t = 0; t < mItemCount && b < 0; ++t) {
                const LayoutCell& c = mItems[t].q[0];
                if (t != a && c.active && c.kind == 0 && c.face == 0 && !AreNeighbours(a, t))
                    b = t;
            }
            for (auto it = list.rbegin(); it != list.rend() && b < 0; ++it)
                if (*it != a && mItems[*it].q[0].face == 0)
                    b = *it;
            if (b < 0)
                break;
            if (!FillFrom(a, b))
                return false;
            // A filling that gave neither seed a face would start again from
            // the same two tiles.
            if (mItems[a].q[0].face == 0 && mItems[b].q[0].face == 0)
                return false;
        }
    }
    return true;
}

bool LayoutSwapColl_t::HasMatchingNeighbour(int i)
{
    for (int j : NeighboursOf(i))
        if (Layout_t::FacesMatch(i, j, false))
            return true;
    return false;
}

bool LayoutSwapColl_t::RepairWith(int p, int q, int r, int s)
{
    // Two couples, each of tiles that are not neighbours of each other: the
    // first fresh face goes to one, the second (which also avoids the first)
    // to the other.
    int first[2] = {p, r}, second[2] = {q, s};
    if (AreNeighbours(p, r) || AreNeighbours(q, s)) {
        first[1] = s;
        second[1] = r;
        if (AreNeighbours(p, s) || AreNeighbours(q, r))
            return false;
    }
    const int old[4] = {mItems[p].q[0].face, mItems[q].q[0].face, mItems[r].q[0].face, mItems[s].q[0].face};
    const int tiles[4] = {p, q, r, s};
    const int face1 = FreshFace(FacesOf(NeighboursOf(first[0])), FacesOf(NeighboursOf(first[1])), mSwapFaces);
    if (face1 != 0) {
        SetItemFace(first[0], face1);
        SetItemFace(first[1], face1);
        std::vector<int> others;
        for (int f : mSwapFaces)
            if (!Layout_t::FacesMatch(f, face1, true))
                others.push_back(f);
        const int face2 = FreshFace(FacesOf(NeighboursOf(second[0])), FacesOf(NeighboursOf(second[1])), others);
        if (face2 != 0) {
            SetItemFace(second[0], face2);
            SetItemFace(second[1], face2);
            bool clean = true;
            for (int t : tiles)
                clean = clean && !HasMatchingNeighbour(t);
            if (clean)
                return true;
        }
    }
    for (int k = 0; k < 4; ++k)
        SetItemFace(tiles[k], old[k]);
    return false;
}

void LayoutSwapColl_t::Repair(const std::vector<std::vector<int>>& groups)
{
    for (const std::vector<int>& group : groups)
        for (int p : group) {
            if (mItems[p].q[0].face == 0)
                continue;
            int q = -1;
            for (int n : NeighboursOf(p))
                if (Layout_t::FacesMatch(p, n, false)) {
                    q = n;
                    break;
                }
            if (q < 0)
                continue;
            // A couple of one other face family of the group takes part.
            bool repaired = false;
            for (size_t x = 0; x < group.size() && !repaired; ++x) {
                const int r = group[x];
                if (r == p || r == q || mItems[r].q[0].face == 0 || Layout_t::FacesMatch(r, p, false))
                    continue;
                for (size_t y = 0; y < group.size() && !repaired; ++y) {
                    const int s = group[y];
                    if (s == p || s == q || s == r || !Layout_t::FacesMatch(s, r, false))
                        continue;
                    repaired = RepairWith(p, q, r, s);
                }
            }
        }
}

bool LayoutSwapColl_t::Accepted(bool requireMove)
{
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active)
            continue;
        if (c.face == 0 || (c.kind == 0 && HasMatchingNeighbour(i)))
            return false;
    }
    return !mPairs.empty() || !requireMove;
}

bool LayoutSwapColl_t::Deal(bool requireMove)
{
    mLastRemovalTick = mTick;
    mComboCount = 0;
    BuildFaceList(mSwapFaces);
    RandomShuffleInts(mSwapFaces);

    std::vector<std::vector<int>> groups(static_cast<size_t>(std::max(mLayerCount, 0)));
    std::vector<std::pair<int, int>> before; // tile, face: what a failed deal puts back
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (c.active && c.kind == 0 && c.group >= 0 && c.group < static_cast<int>(groups.size())) {
            groups[static_cast<size_t>(c.group)].push_back(i);
            before.push_back({i, c.face});
        }
    }

    for (int attempt = 1; attempt <= kSwapDealAttempts; ++attempt) {
        // Every attempt deals afresh.
        for (const auto& [tile, face] : before)
            ClearItemFace(tile);
        for (std::vector<int>& list : groups)
            RandomShuffleInts(list);
        if (FillGroups(groups))
            Repair(groups);
        RebuildPairs();
        if (Accepted(requireMove))
            return true;
    }

    // The last attempt stands when every tile has a face and a move exists
    // (a neighbour that matches is then only a collection waiting); otherwise
    // the board keeps the faces it had.
    bool everyFace = true;
    for (const auto& [tile, face] : before)
        everyFace = everyFace && mItems[tile].q[0].face != 0;
    if (everyFace && (!mPairs.empty() || !requireMove))
        return true;
    for (const auto& [tile, face] : before) {
        if (face != 0)
            SetItemFace(tile, face);
        else
            ClearItemFace(tile);
    }
    RebuildPairs();
    return false;
}

// What the picture puzzles' tests share: a listener that counts what a
// board reports, clicks on cells, running a board until its move is over,
// and auto-players that solve each kind of board through its own clicks.
#pragma once

#include "game/minigames/puzzles/P15Board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace puzzletest {

struct Heard : PuzzleListener {
    void OnWrongMove() override { events.push_back("wrong"); }
    void OnPieceMoved() override { events.push_back("moved"); }
    void OnPieceSelected() override { events.push_back("selected"); }
    void OnPuzzleCompleted() override { events.push_back("completed"); }
    int Count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
    std::vector<std::string> events;
};

// The screen point at the centre of a cell.
inline int CellCentreX(const PuzzleBoardBase& b, int col) { return b.originX + col * b.pieceWidth + b.pieceWidth / 2; }
inline int CellCentreY(const PuzzleBoardBase& b, int row) { return b.originY + row * b.pieceHeight + b.pieceHeight / 2; }

inline void Click(PuzzleBoardBase& b, int col, int row, int clickCount = 1)
{
    b.MouseDown(CellCentreX(b, col), CellCentreY(b, row), clickCount);
    if (clickCount == 1)
        b.ReleaseLeft();
}

// Updates (with a frame step each) until the board rests; false when it
// never does.
inline bool RunUntilSettled(PuzzleBoardBase& b, int limit = 2000)
{
    for (int i = 0; i < limit; ++i) {
        b.Update();
        b.UpdateF(1.0f);
        const bool turning = std::any_of(b.pieces.begin(), b.pieces.end(), [](const PuzzlePiece& p) { return p.Turning(); });
        if (b.state != PuzzleBoardBase::kMoving && !turning)
            return true;
    }
    return false;
}

// The board order as the ids the cells hold.
inline std::vector<int> Ids(const PuzzleBoardBase& b)
{
    std::vector<int> ids;
    for (const PuzzlePiece& p : b.pieces)
        ids.push_back(p.id);
    return ids;
}

inline int IndexOfId(const PuzzleBoardBase& b, int id)
{
    for (int i = 0; i < b.Count(); ++i)
        if (b.pieces[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

// Turns every piece upright by clicks (left clicks on the swap board,
// right clicks on the free-swap board); a grid that starts upright gets a
// full turn of its first piece, as a finished turn is what reports it.
inline void TurnUpright(PuzzleBoardBase& b, int clickCount)
{
    bool any = false;
    for (int i = 0; i < b.Count(); ++i) {
        const int q = b.pieces[static_cast<size_t>(i)].quarters % 4;
        for (int n = 0; n < (4 - q) % 4; ++n) {
            Click(b, i % b.cols, i / b.cols, clickCount);
            any = true;
        }
    }
    if (!any)
        for (int n = 0; n < 4; ++n)
            Click(b, 0, 0, clickCount);
    RunUntilSettled(b, 20000);
}

// The swap puzzle without rotation: each id in turn walks to its cell by
// neighbour swaps, along its row and then up its column, past cells not
// yet placed only.
inline void SolveBySwaps(PuzzleBoardBase& b)
{
    for (int t = 0; t < b.Count() && b.state != PuzzleBoardBase::kSolved; ++t) {
        int p = IndexOfId(b, t);
        while (p != t && b.state != PuzzleBoardBase::kSolved) {
            const int pc = p % b.cols, pr = p / b.cols, tc = t % b.cols, tr = t / b.cols;
            const int next = pc != tc ? p + (tc < pc ? -1 : 1) : p - b.cols;
            ASSERT_GE(pr, tr);
            Click(b, pc, pr);
            Click(b, next % b.cols, next / b.cols);
            ASSERT_TRUE(RunUntilSettled(b));
            ASSERT_EQ(b.pieces[static_cast<size_t>(next)].id, t);
            p = next;
        }
    }
}

// The free swap: each id straight to its cell.
inline void SolveByFreeSwaps(PuzzleBoardBase& b)
{
    for (int t = 0; t < b.Count() && b.state != PuzzleBoardBase::kSolved; ++t) {
        const int p = IndexOfId(b, t);
        if (p == t)
            continue;
        Click(b, p % b.cols, p / b.cols);
        Click(b, t % b.cols, t / b.cols);
        ASSERT_TRUE(RunUntilSettled(b));
        ASSERT_EQ(b.pieces[static_cast<size_t>(t)].id, t);
    }
}

// The sliding puzzle by breadth-first search over the arrangements (grids
// up to 3 x 3, as the shipped ones), then the found slides as clicks.
inline void SolveBySlides(P15Board& b)
{
    const int n = b.Count();
    ASSERT_LE(n, 9) << "the search is for small grids";
    auto key = [](const std::vector<int>& ids) {
        uint64_t k = 0;
        for (int id : ids)
            k = k * 16 + static_cast<uint64_t>(id);
        return k;
    };
    std::vector<int> goal(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        goal[static_cast<size_t>(i)] = i;
    const std::vector<int> start = Ids(b);
    // Each arrangement with the cell whose slide reached it.
    std::unordered_map<uint64_t, std::pair<uint64_t, int>> from;
    std::deque<std::vector<int>> open{start};
    from[key(start)] = {0, -1};
    const uint64_t goalKey = key(goal);
    while (!open.empty() && from.find(goalKey) == from.end()) {
        std::vector<int> ids = open.front();
        open.pop_front();
        const int hole = static_cast<int>(std::find(ids.begin(), ids.end(), n - 1) - ids.begin());
        const int hc = hole % b.cols, hr = hole / b.cols;
        const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : around) {
            const int c = hc + d[0], r = hr + d[1];
            if (c < 0 || c >= b.cols || r < 0 || r >= b.rows)
                continue;
            std::vector<int> next = ids;
            std::swap(next[static_cast<size_t>(hole)], next[static_cast<size_t>(r * b.cols + c)]);
            if (from.emplace(key(next), std::make_pair(key(ids), r * b.cols + c)).second)
                open.push_back(std::move(next));
        }
    }
    ASSERT_TRUE(from.find(goalKey) != from.end()) << "no slides reach the picture";
    std::vector<int> clicks;
    for (uint64_t k = goalKey; k != key(start); k = from[k].first)
        clicks.push_back(from[k].second);
    std::reverse(clicks.begin(), clicks.end());
    for (int cell : clicks) {
        Click(b, cell % b.cols, cell / b.cols);
        ASSERT_TRUE(RunUntilSettled(b));
    }
}

} // namespace puzzletest

// Helpers shared by the play tests: pointing at a tile, scripted moves and
// clicks, and a snapshot of everything undo must bring back.
#pragma once

#include "tests/game/board/layout/LayoutTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace layouttest {

// A screen point at which the hit test answers the tile; false when the
// tile shows no such point.
inline bool PointOn(Layout_t& layout, int tile, int& x, int& y)
{
    const LayoutCell& c = layout.Item(tile)->q[0];
    const Layout_t::Position p = layout.PositionOf(c.layer, c.row, c.col);
    if (layout.ItemAtPoint(p.x + Layout_t::kCentreX, p.y + Layout_t::kCentreY) == tile) {
        x = p.x + Layout_t::kCentreX;
        y = p.y + Layout_t::kCentreY;
        return true;
    }
    for (int dy = 0; dy < Layout_t::kTileHeight; ++dy)
        for (int dx = 0; dx < Layout_t::kTileWidth; ++dx)
            if (layout.ItemAtPoint(p.x + dx, p.y + dy) == tile) {
                x = p.x + dx;
                y = p.y + dy;
                return true;
            }
    return false;
}

inline void MoveTo(Layout_t& layout, int tile)
{
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(layout, tile, x, y)) << "tile " << tile;
    layout.MouseMove(x, y);
}

// Moves to the tile, clears the log, clicks, and returns what the click did.
inline bool ClickOn(Layout_t& layout, RecordingListener& listener, int tile)
{
    MoveTo(layout, tile);
    listener.mLog.clear();
    return layout.MouseDown(0, 0);
}

// Everything a step changes and undo restores.
struct BoardSnapshot {
    std::vector<bool> active;
    std::vector<int> faces;
    std::vector<int> grid;
    std::vector<std::pair<int, int>> pairs; // sorted: the list comes shuffled

    explicit BoardSnapshot(const Layout_t& layout)
    {
        for (int i = 0; i < layout.GetItemCount(); ++i) {
            active.push_back(layout.Item(i)->q[0].active);
            for (const LayoutCell& cell : layout.Item(i)->q)
                faces.push_back(cell.face);
        }
        grid.assign(&layout.mGrid[0][0][0], &layout.mGrid[0][0][0] + sizeof(layout.mGrid) / sizeof(int));
        for (const LayoutPair& p : layout.mPairs)
            pairs.push_back({p.first, p.second});
        std::sort(pairs.begin(), pairs.end());
    }
    bool operator==(const BoardSnapshot&) const = default;
};

using Log = std::vector<std::string>;

// A log entry naming numbers, built in place: "Name 1 2".
inline std::string Entry(const char* name, int a, int b = -1000000)
{
    std::string s = name;
    s += ' ';
    s += std::to_string(a);
    if (b != -1000000) {
        s += ' ';
        s += std::to_string(b);
    }
    return s;
}

} // namespace layouttest

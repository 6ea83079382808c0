// What the board shows, read from the frames the player gets: the frame as a
// shot, where a tile and its hint's glow lie on it, how bright a part of it
// is, and how many of its pixels changed between two frames. Shared by the
// board's frame tests and the campaign run.
#pragma once

#include "tests/e2e/CampaignDriver.h"
#include "tests/support/PictureRange.h"
#include "tests/support/XServerSupport.h"

#include "game/board/BoardWidjet.h"
#include "game/layout/Layout.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

namespace boardlooks {

using testsupport::Box;
using testsupport::Shot;

// The next frame presented, drawn whatever the run's drawing pace.
inline Shot Frame(campaign::Campaign& c)
{
    const int every = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;
    c.NextFrame();
    c.mApp->mDrawEvery = every;
    return testsupport::ShotOfFrame(c.mEnv.mHost.LastFrame());
}

// The tile's picture on the screen: the tile's size, centred on its point.
inline Box TileBox(const LayoutItem& tile)
{
    const LayoutCell& first = tile.First();
    return Box{static_cast<int>(first.x) - Layout_t::kCentreX, static_cast<int>(first.y) - Layout_t::kCentreY,
               Layout_t::kTileWidth, Layout_t::kTileHeight};
}

// Where the hint's glow shows on a tile: the glow's cell (the tile with a
// margin of 11 all round) about the point the board gives it, 5 right and
// 5 up of the tile's point.
inline Box HintGlowBox(const LayoutItem& tile)
{
    const LayoutCell& first = tile.First();
    constexpr int kWidth = Layout_t::kTileWidth + 22, kHeight = Layout_t::kTileHeight + 22;
    return Box{static_cast<int>(first.x) + 5 - kWidth / 2, static_cast<int>(first.y) - 5 - kHeight / 2, kWidth,
               kHeight};
}

// The tiles still on the board, whether each is drawn shaded when the
// "FreeTiles" box is ticked, and whether tiles of the layer above lie on
// all four of its quarters: such a tile's face is drawn over whole, and
// nothing of its shade reaches the player.
struct TileShade {
    Box box;
    bool blocked = false;
    bool hidden = false;
};
inline std::vector<TileShade> TilesOnBoard(Layout_t& layout)
{
    std::set<std::tuple<int, int, int>> covered; // (layer, row, col) of every quarter on the board
    for (int i = 0; i < layout.GetItemCount(); ++i)
        if (const LayoutItem* tile = layout.Item(i); tile->IsActive())
            for (const LayoutCell& quarter : tile->q)
                covered.insert({quarter.layer, quarter.row, quarter.col});
    std::vector<TileShade> tiles;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        LayoutItem* tile = layout.Item(i);
        if (!tile->IsActive())
            continue;
        const bool hidden = std::all_of(std::begin(tile->q), std::end(tile->q), [&](const LayoutCell& quarter) {
            return covered.count({quarter.layer + 1, quarter.row, quarter.col}) != 0;
        });
        tiles.push_back({TileBox(*tile), layout.IsBlocked(tile, i), hidden});
    }
    return tiles;
}

inline int Luma(uint32_t rgb)
{
    return static_cast<int>((299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

// The mean brightness (0..255) of the box.
inline double Brightness(const Shot& shot, const Box& box)
{
    double sum = 0.0;
    long count = 0;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, shot.height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, shot.width); ++x) {
            sum += Luma(shot.At(x, y));
            ++count;
        }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

inline bool Differs(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return true;
    return false;
}

// The pixels of the box in which the two frames differ by more than the
// tolerance in some channel, and how many of them lie in none of the
// boxes `inside`.
struct Changes {
    long changed = 0;
    long elsewhere = 0;
};
inline Changes ChangesIn(const Shot& a, const Shot& b, const Box& box, const std::vector<Box>& inside = {},
                         int tolerance = 24)
{
    Changes changes;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, a.height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, a.width); ++x) {
            if (!Differs(a.At(x, y), b.At(x, y), tolerance))
                continue;
            ++changes.changed;
            if (std::none_of(inside.begin(), inside.end(), [&](const Box& in) { return in.Holds(x, y); }))
                ++changes.elsewhere;
        }
    return changes;
}

// The part of the screen the tiles are drawn in: below the top frame and
// above the bottom one (whose clock, counts and buttons change by
// themselves).
inline const Box kPlayArea{0, 100, 1024, 580};

} // namespace boardlooks

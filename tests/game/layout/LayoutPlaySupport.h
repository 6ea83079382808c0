// Helpers shared by the play tests: pointing at a tile, scripted moves and
// clicks, and a snapshot of everything undo must bring back.
#pragma once

#include "tests/game/layout/LayoutTestSupport.h"

#include "core/IniFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace layouttest {

// What a shipped layout is made for: a game type of the board, or the
// memory mini-game.
enum class Made { Usual = 0, SwapColl = 1, OneColl = 2, Memory = 3 };

// The memory game loads "mem001.lay" to "mem004.lay"; every other layout
// says its game type in "GAMETYPE" (0 when it does not).
inline Made MadeFor(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    if (name.size() == 10 && name.compare(0, 5, "mem00") == 0 && name.compare(6, 4, ".lay") == 0)
        return Made::Memory;
    IniFile_t ini;
    if (!ini.LoadFromFile(file.string(), true) || !ini.HasSection("info"))
        return Made::Usual;
    return static_cast<Made>(ini.GetSection("info")->GetInt("GAMETYPE", 0));
}

// The shipped layouts made for one use, by file name, sorted.
inline std::vector<std::string> ShippedLayouts(Made use)
{
    const std::filesystem::path dir = std::filesystem::path(KORVO_DATA_DIR) / "Layouts";
    std::vector<std::string> names;
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file() && MadeFor(entry.path()) == use)
                names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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

/*
 * Checks board layouts tile by tile and the stage files that play them. CheckLayouts runs a new
 * LayoutChecker on each file of the layout folder, then follows the stage lists to their stage
 * files and levels. The checker reads the counts, then the tiles, and enters them in a grid of
 * cells that the support and chain checks look up, so the order of its steps matters. UseOfLayout
 * decides which rules apply, both for a layout by itself and for a level that plays it. Values
 * come from the game's ini parser; FindLines only supplies the lines for the findings.
 */
#include "tools/datalint/LayoutLint.h"
#include "tools/datalint/LintFiles.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "game/layout/LayoutOneColl.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace datalint {

namespace {

constexpr const char* kLayoutFolder = "Layouts";
constexpr const char* kStageLists[] = {"stages/stages.txt", "stages/stagessimple.txt"};

// The board's grid and the limits its tests need (see the header).
constexpr int kLayers = 10;
constexpr int kGridRows = 24;
constexpr int kGridCols = 38;
constexpr int kMaxTiles = 256;
constexpr int kMaxPlainTiles = 144;
// A tile fills two rows and two columns from its origin, so with these edges the last origin is
// row 21 and column 35.
constexpr int kLastRowEdge = 23; // row + 2 at most
constexpr int kLastColEdge = 37; // col + 2 at most

// Where the board draws a tile: its picture's top-left at (51 + 24 col +
// 6 layer, 85 + 31 row - 5 layer), 58 x 69. The tiles are played between
// the board's two frames: below the top frame's scalloped hem and above the
// bottom one's, across the 1024 pixels of the screen.
constexpr int kBoardTileWidth = 58;
constexpr int kBoardTileHeight = 69;
constexpr int kPlayLeft = 0;
constexpr int kPlayRight = 1024;
constexpr int kPlayTop = 85;
constexpr int kPlayBottom = 670;

// Kinds as the files write them.
constexpr int kPlain = 1;
constexpr int kSpecial = 4;
constexpr int kRemover = 5;
constexpr int kGoal = 7;
// From here up, a kind may be the ends of a chain and the next kind its bridge; CheckChains
// decides which is which.
constexpr int kFirstChainKind = 8;

using files::Join;
using files::Lower;
using files::ReadWhole;
using files::Resolve;

// Where the sections and keys of an ini text stand, by lower-case name; a
// key written twice counts where it was written last (its value wins).
struct IniLines {
    std::map<std::string, int> sections;
    std::map<std::string, std::map<std::string, int>> keys;

    // Gives 0 for an unknown section, which is also the line used for findings about a whole file.
    int Section(const std::string& section) const
    {
        auto it = sections.find(Lower(section));
        return it == sections.end() ? 0 : it->second;
    }

    // The key's line, or its section's line when the key is missing.
    int Key(const std::string& section, const std::string& key) const
    {
        auto s = keys.find(Lower(section));
        if (s != keys.end()) {
            auto k = s->second.find(Lower(key));
            if (k != s->second.end())
                return k->second;
        }
        return Section(section);
    }
};

IniLines FindLines(const std::string& text)
{
    IniLines lines;
    std::string section;
    bool inSection = false;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        ++number;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // All leading brackets are dropped and the name ends at the first ']', or at the
            // line's end without one: "[[info]" is noted as "info".
            const auto open = line.find_first_not_of('[');
            const std::string name = open == std::string::npos ? std::string() : line.substr(open);
            section = Lower(name.substr(0, name.find(']')));
            inSection = true;
            // emplace keeps the first header when a section is opened again; its keys still gather
            // under the one name.
            lines.sections.emplace(section, number);
            continue;
        }
        if (!inSection)
            continue;
        const auto eq = line.find('=');
        // Without '=' the whole line is taken as the key, since substr then runs to the end.
        lines.keys[section][Lower(files::Trim(line.substr(0, eq)))] = number;
    }
    return lines;
}

// "%d;%d;%d;%d;%d" and nothing else (blanks before a number are allowed, as
// the loader's scan skips them).
bool ParseTile(const std::string& value, std::array<int, 5>& out)
{
    // "0;4;10;1;0" gives layer 0, row 4, column 10, kind 1, group 0. A missing number or separator
    // fails inside the loop, text after the fifth number at the last test. On failure out may be
    // partly filled, so the caller must not use it.
    numbers::NumberScanner scanner(value);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0 && !scanner.SkipChar(';'))
            return false;
        if (scanner.ReadInt(out[i]) != numbers::NumberStatus::Ok)
            return false;
    }
    return scanner.Position() == value.size();
}

// One tile as the file gives it. The index is its key in the file, which is not always its
// position in mTiles, as tiles that cannot be read are left out.
struct Tile {
    int index = 0;
    int line = 0;
    int layer = 0, row = 0, col = 0, kind = 0, group = 0;
    bool placed = false; // inside the grid, so its cells are known
};

std::string Key(int index)
{
    std::string key = "'";
    key += std::to_string(index);
    key += '\'';
    return key;
}

// Checks one layout. Run adds to the tile list and the grid without clearing them, so an object
// serves for one Run. It keeps a reference to the report, which must outlive it.
class LayoutChecker {
public:
    // An empty cell is -1 because 0 is the index of a real tile.
    LayoutChecker(const std::string& rel, Report& report) : mRel(rel), mReport(report)
    {
        for (auto& layer : mOwner)
            for (auto& row : layer)
                row.fill(-1);
    }

    // The counts come first, since they bound every later loop and index; a bad one ends the
    // check. The use must be known before the count and kind rules, and PlaceTiles must fill the
    // grid before CheckSupport and CheckChains read it.
    void Run(const std::string& text)
    {
        IniFile_t ini;
        ini.Parse(text.data(), text.size(), true);
        mLines = FindLines(text);
        if (!ini.HasSection("info")) {
            Error(1, "no section [info]: the layout does not load");
            return;
        }
        IniSection& info = *ini.GetSection("info");
        if (!ReadCounts(info))
            return;
        // Only the file name matters here. Without a '/', rfind gives npos, and npos + 1 wraps to
        // 0, so the whole of mRel is taken.
        mUse = UseOfLayout(mRel.substr(mRel.rfind('/') + 1), info);
        if (info.HasKey("GAMETYPE") && (info.GetInt("GAMETYPE", 0) < 0 || info.GetInt("GAMETYPE", 0) > 2))
            Error(CountLine("GAMETYPE"), "GAMETYPE is " + std::to_string(info.GetInt("GAMETYPE", 0)) +
                                             "; it must be 0 (usual), 1 (collection swap) or 2 (layer by layer)");
        ReadTiles(info);
        PlaceTiles();
        CheckSupport();
        CheckOnTheBoard();
        CheckCounts();
        CheckChains();
        CheckSpecialBesideRemover();
        CheckKindsOfUse();
        if (mUse == LayoutUse::OneColl)
            CheckLayers();
    }

private:
    void Error(int line, const std::string& message) { mReport.Error(mRel, line, message); }

    int CountLine(const char* key) const { return mLines.Key("info", key); }

    // Stores each count through its pointer and goes through all four even after a bad one, so a
    // single run reports them all. True means each lies in its range; in particular mLayerCount is
    // then no more than the grid's layers, which CheckTile relies on.
    bool ReadCounts(IniSection& info)
    {
        struct Count {
            const char* key;
            int min, max;
            const char* why;
            int* out;
        };
        // Each row holds a key, its range, the reason shown in the finding and the member to fill.
        // Tile numbers run from 0, so 256 tiles end at 255, the largest value of a byte.
        const Count counts[] = {
            {"ITEMSCOUNT", 1, kMaxTiles, "a saved board keeps tile numbers in one byte", &mItems},
            {"LAYERCOUNT", 1, kLayers, "the board has 10 layers", &mLayerCount},
            {"ROWCOUNT", 1, kGridRows, "the board's grid has 24 rows", &mRowCount},
            {"COLCOUNT", 1, kGridCols, "the board's grid has 38 columns", &mColCount},
        };
        bool ok = true;
        for (const Count& c : counts) {
            if (!info.HasKey(c.key)) {
                Error(mLines.Section("info"), std::string(c.key) + " is missing");
                ok = false;
                continue;
            }
            *c.out = info.GetInt(c.key, 0);
            if (*c.out < c.min || *c.out > c.max) {
                Error(CountLine(c.key), std::string(c.key) + " is " + std::to_string(*c.out) + "; it must be " +
                                            std::to_string(c.min) + " to " + std::to_string(c.max) + " (" + c.why +
                                            ")");
                ok = false;
            }
        }
        return ok;
    }

    // A missing or unreadable tile is reported and skipped, and the rest are still read. The later
    // counts cover only the tiles that were read, so one bad line can also bring an odd-count
    // finding.
    void ReadTiles(IniSection& info)
    {
        for (int i = 0; i < mItems; ++i) {
            const std::string key = std::to_string(i);
            if (!info.HasKey(key)) {
                Error(CountLine("ITEMSCOUNT"), "tile key " + Key(i) + " is missing (ITEMSCOUNT is " +
                                                   std::to_string(mItems) + ")");
                continue;
            }
            std::string value;
            info.GetString(key, "", value);
            const int line = mLines.Key("info", key);
            std::array<int, 5> v{};
            if (!ParseTile(value, v)) {
                Error(line, "tile " + Key(i) + " is not five integers layer;row;col;kind;group");
                continue;
            }
            Tile t;
            t.index = i;
            t.line = line;
            t.layer = v[0];
            t.row = v[1];
            t.col = v[2];
            t.kind = v[3];
            t.group = v[4];
            // CheckTile sets placed, so it must run before the tile is copied into the list.
            CheckTile(t);
            mTiles.push_back(t);
        }
    }

    // Only a bad layer, row or column keeps a tile off the grid. A bad kind or group, or a place
    // outside ROWCOUNT x COLCOUNT, is reported, but the tile still takes part in the checks that
    // look at cells.
    void CheckTile(Tile& t)
    {
        const std::string what = "tile " + Key(t.index) + " ";
        bool inGrid = true;
        if (t.layer < 0 || t.layer >= mLayerCount) {
            Error(t.line, what + "is on layer " + std::to_string(t.layer) + "; LAYERCOUNT is " +
                              std::to_string(mLayerCount));
            inGrid = false;
        }
        if (t.row < 0 || t.row > kLastRowEdge - 2 || t.col < 0 || t.col > kLastColEdge - 2) {
            Error(t.line, what + "at row " + std::to_string(t.row) + ", column " + std::to_string(t.col) +
                              " is off the board (row + 2 <= 23 and col + 2 <= 37)");
            inGrid = false;
        } else {
            if (t.row >= mRowCount || t.col >= mColCount)
                Error(t.line, what + "lies outside ROWCOUNT x COLCOUNT; the pointer never finds it");
            // With COLCOUNT 20 the diagonal may run from -20 to 19. A tile at row 0, column 19
            // lies inside the columns but has diagonal 20, so it is reported; at column 18 it has
            // 19 and passes.
            const int diagonal = t.col - t.row + 1;
            if (diagonal < -mColCount || diagonal > mColCount - 1)
                Error(t.line, what + "has col - row + 1 = " + std::to_string(diagonal) +
                                  " outside -COLCOUNT .. COLCOUNT - 1; it is never drawn");
        }
        if (t.kind < 1)
            Error(t.line, what + "has kind " + std::to_string(t.kind) + "; kinds start at 1 (plain)");
        if (t.group < 0 || t.group >= mLayerCount)
            Error(t.line, what + "is in deal group " + std::to_string(t.group) +
                              "; groups must be below LAYERCOUNT or the deal skips the tile");
        t.placed = inGrid;
    }

    // Enters each tile in the four cells it fills; the first tile in a cell keeps it. If tile 3 is
    // at row 4, column 6 and tile 5 at row 5, column 7 of the same layer, they meet in cell 5,7:
    // tile 5 is reported and takes only its other three cells.
    void PlaceTiles()
    {
        for (const Tile& t : mTiles) {
            if (!t.placed)
                continue;
            int clash = -1;
            for (int dr = 0; dr < 2; ++dr)
                for (int dc = 0; dc < 2; ++dc) {
                    int& owner = mOwner[t.layer][t.row + dr][t.col + dc];
                    if (owner >= 0 && clash < 0)
                        clash = owner;
                    else if (owner < 0)
                        owner = t.index;
                }
            if (clash >= 0)
                Error(t.line, "tile " + Key(t.index) + " shares a cell of layer " + std::to_string(t.layer) +
                                  " with tile " + Key(clash));
        }
    }

    // One filled cell among the four below is enough, so a tile may overhang. The bottom layer
    // needs no support. Which tile lies below does not matter, only that the cell has an owner.
    void CheckSupport()
    {
        for (const Tile& t : mTiles) {
            if (!t.placed || t.layer == 0)
                continue;
            bool resting = false;
            for (int dr = 0; dr < 2; ++dr)
                for (int dc = 0; dc < 2; ++dc)
                    resting = resting || mOwner[t.layer - 1][t.row + dr][t.col + dc] >= 0;
            if (!resting)
                Error(t.line, "tile " + Key(t.index) + " on layer " + std::to_string(t.layer) +
                                  " stands on nothing in the layer below");
        }
    }

    void CheckOnTheBoard()
    {
        for (const Tile& t : mTiles) {
            if (!t.placed)
                continue;
            // On layer 0, row 16 gives y 581 to 650 and fits, while row 17 gives 612 to 681 and
            // passes the lower limit of 670. Higher layers are drawn further up: row 0 on layer 1
            // starts at y 80, above the limit of 85.
            const int x = 51 + 24 * t.col + 6 * t.layer, y = 85 + 31 * t.row - 5 * t.layer;
            // The first test that matches gives the message, so a tile gets one finding here at
            // most.
            const char* where = y < kPlayTop                       ? "rises under the top frame"
                                : y + kBoardTileHeight > kPlayBottom    ? "sinks under the bottom frame"
                                : x < kPlayLeft || x + kBoardTileWidth > kPlayRight ? "runs off the screen"
                                                                               : nullptr;
            if (where != nullptr)
                Error(t.line, "tile " + Key(t.index) + " on layer " + std::to_string(t.layer) + " " + where +
                                  ": the board draws it at x " + std::to_string(x) + " to " +
                                  std::to_string(x + kBoardTileWidth) + ", y " + std::to_string(y) + " to " +
                                  std::to_string(y + kBoardTileHeight) + ", and the tiles are played at y " +
                                  std::to_string(kPlayTop) + " to " + std::to_string(kPlayBottom));
        }
    }

    // Which plain tiles must be even in number depends on the deal. With 3 in group 0 and 5 in
    // group 1, a collection-swap layout passes, as the total is 8, but a usual one gets a finding
    // for each group. Memory layouts go through the same group, face-table and goal rules as usual
    // ones.
    void CheckCounts()
    {
        std::map<int, std::pair<int, int>> plainByGroup; // group -> count, line of its last tile
        int plain = 0;
        int goals = 0, lastGoalLine = 0;
        for (const Tile& t : mTiles) {
            if (t.kind == kPlain) {
                ++plain;
                auto& g = plainByGroup[t.group];
                ++g.first;
                g.second = t.line;
            } else if (t.kind == kGoal) {
                ++goals;
                lastGoalLine = t.line;
            }
        }
        if (mUse == LayoutUse::SwapColl) {
            // Faces go in couples over the whole board.
            if (plain % 2 != 0)
                Error(CountLine("ITEMSCOUNT"), std::to_string(plain) +
                                                   " plain tiles; the deal gives faces in couples and leaves one "
                                                   "without a face");
            return;
        }
        if (mUse == LayoutUse::OneColl)
            return; // the deal goes by layer, below
        for (const auto& [group, count] : plainByGroup)
            if (count.first % 2 != 0)
                Error(count.second, "deal group " + std::to_string(group) + " holds " +
                                        std::to_string(count.first) +
                                        " plain tiles; the deal gives pairs and leaves one without a face");
        if (plain > kMaxPlainTiles)
            Error(CountLine("ITEMSCOUNT"), std::to_string(plain) + " plain tiles; the deal's face table has " +
                                               std::to_string(kMaxPlainTiles));
        if (goals % 2 != 0)
            Error(lastGoalLine, std::to_string(goals) +
                                    " goal tiles; they pair only with each other, so one stays and the level "
                                    "never ends");
    }

    // The kinds a layout made for the other game types may hold: a
    // collection-swap layout collects plain tiles only, so any tile but a
    // plain or a bonus tile would stay for ever; the layer-by-layer deal and
    // the memory game's turns are for plain tiles only.
    void CheckKindsOfUse()
    {
        if (mUse == LayoutUse::Usual)
            return;
        for (const Tile& t : mTiles) {
            // For a collection-swap layout, kinds 2, 3, 5 and 6 pass beside plain tiles, while 4,
            // 7 and the chain kinds are reported.
            const bool bonus = t.kind == 2 || t.kind == 3 || t.kind == 5 || t.kind == 6;
            if (t.kind == kPlain || (mUse == LayoutUse::SwapColl && bonus))
                continue;
            const char* why = mUse == LayoutUse::SwapColl ? "; a collection-swap layout takes only plain tiles away"
                              : mUse == LayoutUse::OneColl ? "; a layer-by-layer layout holds plain tiles only"
                                                            : "; the memory game turns plain tiles only";
            Error(t.line, "tile " + Key(t.index) + " has kind " + std::to_string(t.kind) + why);
        }
    }

    // Every layer from the bottom to the top holds 2 to 42 tiles: the deal
    // gives each layer one pair among faces found nowhere else on it.
    void CheckLayers()
    {
        std::array<int, kLayers> count{};
        std::array<int, kLayers> line{};
        int top = -1;
        for (const Tile& t : mTiles)
            if (t.placed) {
                // Only placed tiles are counted, since only their layer is known to be a valid
                // index here.
                ++count[static_cast<size_t>(t.layer)];
                line[static_cast<size_t>(t.layer)] = t.line;
                top = std::max(top, t.layer);
            }
        // Runs through the empty layers below the top as well. With tiles on layers 0 and 2 only,
        // layer 1 holds 0 and is reported at the LAYERCOUNT line, as it has no tile whose line
        // could be given.
        for (int layer = 0; layer <= top; ++layer) {
            const int n = count[static_cast<size_t>(layer)];
            if (n < LayoutOneColl_t::kMinLayerTiles || n > LayoutOneColl_t::kMaxLayerTiles)
                Error(n > 0 ? line[static_cast<size_t>(layer)] : CountLine("LAYERCOUNT"),
                      "layer " + std::to_string(layer) + " holds " + std::to_string(n) +
                          " tiles; a layer-by-layer layout needs 2 to 42 on every layer up to its top");
        }
    }

    // The chain rule holds for every kind: the plain-acting special tiles
    // (kind 4 in the file) are the ends of a chain whose bridge is the kind
    // after them, the remover bonus. Their last pair takes every remover
    // tile off the board, used or not.
    void CheckSpecialBesideRemover()
    {
        const Tile* special = nullptr;
        const Tile* remover = nullptr;
        for (const Tile& t : mTiles) {
            if (t.kind == kSpecial && special == nullptr)
                special = &t;
            if (t.kind == kRemover && remover == nullptr)
                remover = &t;
        }
        // Only the first tile of each kind is kept, so a layout gets this warning once, however
        // many such tiles it holds.
        if (special != nullptr && remover != nullptr)
            mReport.Warn(mRel, remover->line,
                         "remover tile " + Key(remover->index) + " shares the board with special tile " +
                             Key(special->index) +
                             " (kind 4): the last pair of special tiles takes every remover tile with it");
    }

    // Chains are taken from the lowest kind up: a kind with tiles of the next
    // kind beside it is a chain's ends, and that next kind its bridge.
    void CheckChains()
    {
        // The map hands the kinds out in rising order, which the pairing below depends on.
        std::map<int, std::vector<const Tile*>> byKind;
        for (const Tile& t : mTiles)
            if (t.kind >= kFirstChainKind)
                byKind[t.kind].push_back(&t);
        int bridge = 0;
        for (const auto& [c, ends] : byKind) {
            // A kind already used as a bridge does not begin a chain of its own. With kinds 8, 9,
            // 10 and 11 the chains are 8 with bridge 9 and 10 with bridge 11; with only 8, 9 and
            // 10, kind 10 is left out, as no 11 follows. The INT_MAX test keeps c + 1 from
            // overflowing.
            if (c == bridge || c == INT_MAX || byKind.count(c + 1) == 0)
                continue;
            CheckChain(c, ends);
            bridge = c + 1;
        }
    }

    // Searches by the tile's own index, because a skipped tile shifts the positions in mTiles.
    // Null means that the tile could not be read.
    const Tile* TileAt(int index) const
    {
        for (const Tile& t : mTiles)
            if (t.index == index)
                return &t;
        return nullptr;
    }

    // Follows the bridge between the two ends in one of two ways: by file order when they are
    // drawn at the same height, otherwise by the cells of a column. The first gap is reported and
    // ends the check.
    void CheckChain(int c, const std::vector<const Tile*>& ends)
    {
        const std::string chain = "chain of kind " + std::to_string(c) + " (bridge kind " + std::to_string(c + 1) + ")";
        // The list has at least one tile, since CheckChains creates an entry only when it adds
        // one, so back() is valid.
        if (ends.size() != 2) {
            Error(ends.back()->line, chain + " has " + std::to_string(ends.size()) + " end tiles; it needs two");
            return;
        }
        const Tile* a = ends[0];
        const Tile* b = ends[1];
        if (!a->placed || !b->placed)
            return; // already reported
        const auto screenY = [](const Tile* t) { return 85 + 31 * t->row - 5 * t->layer; };
        // A row moves a tile by 31 and a layer by 5, and with at most 10 layers no layer
        // difference makes up for a row. Equal heights therefore mean the same row and the same
        // layer.
        if (screenY(a) == screenY(b)) {
            // The bridge is whatever the file lists between the two ends.
            for (int k = std::min(a->index, b->index) + 1; k < std::max(a->index, b->index); ++k) {
                const Tile* t = TileAt(k);
                if (t == nullptr || t->kind != c + 1) {
                    Error(b->line, chain + " never opens: tile " + Key(k) +
                                       " lies between its ends in the file but is not a bridge tile");
                    return;
                }
            }
            return;
        }
        // Puts the upper end in a, as the walk goes downward. The finding below uses ends[1] for
        // its line because a and b may have changed places.
        if (b->row < a->row)
            std::swap(a, b);
        // The upper end fills its own row and the next, so the walk starts two rows down. With
        // ends at rows 4 and 10, rows 6, 7 and 8 are looked up in the upper end's layer and
        // column. The owner of a cell may be a tile that starts a row or a column earlier.
        for (int r = a->row + 2; r <= b->row - 2; ++r) {
            const int owner = mOwner[a->layer][r][a->col];
            const Tile* t = owner >= 0 ? TileAt(owner) : nullptr;
            if (t == nullptr || t->kind != c + 1) {
                Error(ends[1]->line, chain + " never opens: no bridge tile at layer " + std::to_string(a->layer) +
                                         ", row " + std::to_string(r) + ", column " + std::to_string(a->col));
                return;
            }
        }
    }

    std::string mRel;
    Report& mReport;
    IniLines mLines;
    int mItems = 0, mLayerCount = 0, mRowCount = 0, mColCount = 0;
    LayoutUse mUse = LayoutUse::Usual;
    std::vector<Tile> mTiles;
    // The index of the tile that fills each cell, by layer, row and column, or -1. Its fixed size
    // covers the largest board, so a tile must be placed before its layer, row and column may
    // index it.
    std::array<std::array<std::array<int, kGridCols>, kGridRows>, kLayers> mOwner{};
};

// The program folder's layout folder as it is written on disk, or empty.
std::string LayoutFolder(const std::string& programDir)
{
    // Compares names without case but returns the name as found, because the paths built from it
    // are joined without another search. A folder that cannot be listed gives an empty name.
    std::error_code error;
    for (fs::directory_iterator it(programDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (Lower(name) == Lower(kLayoutFolder) && it->is_directory(error))
            return name;
    }
    return std::string();
}

// One stage file; rel is its name as the list writes it, path where it is.
void CheckStageFile(const std::string& programDir, const std::string& rel, const std::string& path,
                    Report& report)
{
    std::string text;
    if (!ReadWhole(path, text)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    const IniLines lines = FindLines(text);
    for (IniIterator it = ini.SectionsBegin(); it != ini.SectionsEnd(); ++it) {
        const std::string section = it.GetName();
        // Only sections with "Level" in their name, in this exact case, are levels; the others are
        // passed over.
        if (section.find("Level") == std::string::npos)
            continue;
        std::string layout;
        it.GetSection()->GetString("Layout", "", layout);
        const int line = lines.Key(section, "Layout");
        const std::string layoutPath = Resolve(programDir, std::string(kLayoutFolder) + "/" + layout);
        if (layout.empty()) {
            report.Error(rel, line, "level [" + section + "] names no Layout");
        } else if (layoutPath.empty()) {
            report.Error(rel, line, "level [" + section + "] names layout '" + layout + "', not found in " +
                                        kLayoutFolder);
        } else {
            // The level's game type picks the rules; the layout is checked
            // against the type it is made for.
            const int type = it.GetSection()->GetInt("Type", 0);
            // Reads the layout again for its use alone; its tiles are checked by CheckLayoutFile.
            const LayoutUse use = UseOfLayoutFile(layoutPath);
            // This relies on the LayoutUse values being the game type numbers. A level without a
            // Type counts as 0, so one that plays a layer-by-layer layout is reported. Memory
            // layouts are exempt, as their use comes from the file name and not from a game type.
            if (use != LayoutUse::Memory && static_cast<int>(use) != type)
                report.Error(rel, lines.Key(section, "Type"),
                             "level [" + section + "] plays layout '" + layout + "' as game type " +
                                 std::to_string(type) + "; the layout is made for game type " +
                                 std::to_string(static_cast<int>(use)) + " (its GAMETYPE)");
        }
    }
}

} // namespace

// The name is looked at before GAMETYPE, so a memory layout stays one whatever its GAMETYPE says.
// A missing or unknown type counts as usual; LayoutChecker reports the unknown one.
LayoutUse UseOfLayout(const std::string& fileName, IniSection& info)
{
    const std::string name = Lower(fileName);
    // Ten characters in all: "mem001.lay" to "mem009.lay" match in any case, but "mem000.lay" and
    // "mem010.lay" do not. The length is tested first, so name[5] exists.
    if (name.size() == 10 && name.compare(0, 5, "mem00") == 0 && name[5] >= '1' && name[5] <= '9' &&
        name.compare(6, 4, ".lay") == 0)
        return LayoutUse::Memory;
    const int type = info.GetInt("GAMETYPE", 0);
    return type == 1 ? LayoutUse::SwapColl : type == 2 ? LayoutUse::OneColl : LayoutUse::Usual;
}

LayoutUse UseOfLayoutFile(const std::string& path)
{
    std::string text;
    IniFile_t ini;
    if (ReadWhole(path, text))
        ini.Parse(text.data(), text.size(), true);
    // Stands in for a missing [info], so that an unreadable file or one without the section is
    // still judged by its name, and otherwise counts as usual.
    IniSection empty;
    IniSection* info = ini.HasSection("info") ? ini.GetSection("info") : &empty;
    return UseOfLayout(fs::path(path).filename().string(), *info);
}

void CheckLayoutFile(const std::string& programDir, const std::string& rel, Report& report)
{
    CheckTextFile(programDir, rel, report);
    std::string text;
    // Joined without Resolve, so rel must be spelled as it is on disk; LayoutFiles builds its
    // names that way.
    if (!ReadWhole(Join(programDir, rel), text)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    LayoutChecker(rel, report).Run(text);
}

void CheckStageLayouts(const std::string& programDir, Report& report)
{
    for (const char* list : kStageLists) {
        const std::string listPath = Resolve(programDir, list);
        // A list that is not there is passed over without a finding; one that is there but cannot
        // be read is an error.
        if (listPath.empty())
            continue;
        std::string text;
        if (!ReadWhole(listPath, text)) {
            report.Error(list, 0, "cannot be read");
            continue;
        }
        IniFile_t ini;
        ini.Parse(text.data(), text.size(), true);
        if (!ini.HasSection("Stages"))
            continue;
        const IniLines lines = FindLines(text);
        IniSection* stages = ini.GetSection("Stages");
        for (IniIterator it = stages->KeysBegin(); it != stages->KeysEnd(); ++it) {
            const std::string stage = it.GetValue();
            const std::string path = Resolve(programDir, stage);
            if (path.empty()) {
                report.Error(list, lines.Key("Stages", it.GetName()), "stage file '" + stage + "' not found");
                continue;
            }
            std::string rel = stage;
            // Only the name shown in findings gets forward slashes; the file was already found by
            // the name as the list writes it.
            std::replace(rel.begin(), rel.end(), '\\', '/');
            CheckStageFile(programDir, rel, path, report);
        }
    }
}

// Takes the regular files directly in the folder, whatever their extension, and does not go into
// subfolders. Without the folder the list is empty.
std::vector<std::string> LayoutFiles(const std::string& programDir)
{
    std::vector<std::string> rels;
    const std::string folder = LayoutFolder(programDir);
    if (folder.empty())
        return rels;
    std::error_code error;
    for (fs::directory_iterator it(Join(programDir, folder), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            rels.push_back(folder + "/" + it->path().filename().string());
    // A directory is listed in no fixed order; sorting makes the findings come in the same order
    // on every run.
    std::sort(rels.begin(), rels.end());
    return rels;
}

void CheckLayouts(const std::string& programDir, Report& report)
{
    for (const std::string& rel : LayoutFiles(programDir))
        CheckLayoutFile(programDir, rel, report);
    CheckStageLayouts(programDir, report);
}

} // namespace datalint

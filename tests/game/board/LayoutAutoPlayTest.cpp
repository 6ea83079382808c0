// An automatic player clears every shipped layout through the pointer alone:
// it points at the tiles of the first available pair and clicks them, and
// shuffles when no pair is left. After every pair the grid, the pair list and
// the order of what the owner hears are checked against rules written here.
#include "tests/game/board/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layouttest {
namespace {

// The rules of play restated from the tiles alone, without the layout's grid.
class Rules {
public:
    // Only a reference is kept, so the layout must outlive the rules. One object can serve a whole
    // game, since GridHolds and Pairs survey the tiles again on each call.
    explicit Rules(const Layout_t& layout) : l(layout) {}

    // Marks the half cells the active tiles cover, from their places alone.
    void Survey() const
    {
        // Clearing the whole grid here drops the marks of the last survey; without it, removed
        // tiles would still count as standing.
        cells.assign(static_cast<size_t>(Layout_t::kLayers * Layout_t::kRows * Layout_t::kCols), 0);
        for (int i = 0; i < l.GetItemCount(); ++i) {
            const LayoutCell& c = l.Item(i)->q[0];
            // A tile covers two by two half cells from its row and column: one at row 4, column 6
            // marks rows 4 and 5, columns 6 and 7. Nothing checks the range here, so active tiles
            // must stand wholly inside the grid.
            if (c.active)
                for (int dr = 0; dr < 2; ++dr)
                    for (int dc = 0; dc < 2; ++dc)
                        cells[Cell(c.layer, c.row + dr, c.col + dc)] = 1;
        }
    }
    static size_t Cell(int layer, int row, int col)
    {
        return static_cast<size_t>((layer * Layout_t::kRows + row) * Layout_t::kCols + col);
    }
    // Whether an active tile covers the half cell; outside the grid, none.
    bool Occupied(int layer, int row, int col) const
    {
        // The range test must come before the index is built: column -1 would otherwise fold into
        // the last column of the row before.
        if (layer < 0 || layer >= Layout_t::kLayers || row < 0 || row >= Layout_t::kRows || col < 0 ||
            col >= Layout_t::kCols)
            return false;
        return cells[Cell(layer, row, col)] != 0;
    }
    // Reads the marks of the last survey, so Survey must have run since the tiles last changed. It
    // does not ask whether the tile itself is active; Pairs does that first.
    bool Free(int i) const
    {
        const LayoutCell& c = l.Item(i)->q[0];
        // One covered half cell of the four is enough to block the tile, so a tile lying half
        // across it from the layer above counts too.
        if (c.layer + 1 < l.mLayerCount)
            for (int dr = 0; dr < 2; ++dr)
                for (int dc = 0; dc < 2; ++dc)
                    if (Occupied(c.layer + 1, c.row + dr, c.col + dc))
                        return false;
        if (c.col == 0)
            return true;
        // A tile is two columns wide, so its neighbours are at col - 1 and col + 2. For row 4,
        // column 6 those are columns 5 and 8 in rows 4 and 5. A neighbour at row 3, column 4
        // covers (4, 5) and so blocks the left side, though it stands half a row higher.
        const bool left = !Occupied(c.layer, c.row, c.col - 1) && !Occupied(c.layer, c.row + 1, c.col - 1);
        const bool right = !Occupied(c.layer, c.row, c.col + 2) && !Occupied(c.layer, c.row + 1, c.col + 2);
        return left || right;
    }
    // The fake tileset's families: faces 28..31 and 36..39.
    static int Family(int face)
    {
        if (face >= 28 && face <= 31)
            return 1;
        if (face >= 36 && face <= 39)
            return 2;
        return 0;
    }
    static bool Match(int a, int b)
    {
        // Face 0 matches nothing, not even another 0.
        if (a == 0 || b == 0)
            return false;
        // Family 0 means no family and has to be ruled out, or faces 5 and 9 would match. Faces 28
        // and 31 match through family 1, while 31 and 36 do not.
        return a == b || (Family(a) != 0 && Family(a) == Family(b));
    }
    // Each pair is stored with the lower index first. Comparing with Listed therefore also demands
    // that the layout lists its pairs that way round.
    std::set<std::pair<int, int>> Pairs() const
    {
        Survey();
        std::set<std::pair<int, int>> out;
        std::vector<bool> free;
        for (int i = 0; i < l.GetItemCount(); ++i)
            free.push_back(l.Item(i)->q[0].active && Free(i));
        for (int i = 0; i < l.GetItemCount(); ++i)
            for (int j = i + 1; j < l.GetItemCount(); ++j) {
                const LayoutCell& a = l.Item(i)->q[0];
                const LayoutCell& b = l.Item(j)->q[0];
                // Only kinds 0 and 6 can form a listed pair. Chain ends, kind 7 and up, stay out,
                // which is why the test clears them separately after its main loop.
                if (free[i] && free[j] && a.kind == b.kind && (a.kind == 0 || a.kind == 6) && Match(a.face, b.face))
                    out.insert({i, j});
            }
        return out;
    }
    // Compares in both directions, so a mark left behind by a removed tile fails just as a missing
    // one does. Only zero or non-zero counts, not the value in the grid.
    bool GridHolds() const
    {
        Survey();
        for (int layer = 0; layer < Layout_t::kLayers; ++layer)
            for (int row = 0; row < Layout_t::kRows; ++row)
                for (int col = 0; col < Layout_t::kCols; ++col)
                    if ((l.mGrid[layer][row][col] != 0) != Occupied(layer, row, col))
                        return false;
        return true;
    }

private:
    const Layout_t& l;
    // Mutable so that the const checks can refresh it; it is empty until the first survey.
    mutable std::vector<unsigned char> cells;
};

// A set, because the layout's list comes in shuffled order.
std::set<std::pair<int, int>> Listed(const Layout_t& layout)
{
    std::set<std::pair<int, int>> out;
    for (const LayoutPair& p : layout.mPairs)
        out.insert({p.first, p.second});
    return out;
}

// Checks, when a pair removal ends, that the pairs are already rebuilt.
class CheckingListener : public RecordingListener {
public:
    // Must be set before the layout can send its first signal, since OnBoardChanged follows it
    // unchecked.
    const Layout_t* layout = nullptr;
    int boardChanges = 0;
    int stalePairs = 0;

    void OnBoardChanged() override
    {
        RecordingListener::OnBoardChanged();
        ++boardChanges;
        // Fresh rules are built inside the signal itself, so a list rebuilt only after the signal
        // is counted as stale. The test reads the count once the board is cleared.
        if (Listed(*layout) != Rules(*layout).Pairs())
            ++stalePairs;
    }
};

// PairRemoved first, BoardChanged last, and between them only the chain and
// combo signals, in their order.
bool PairLogInOrder(const Log& log, int selected, int completing)
{
    if (log.size() < 2 || log.front() != Entry("PairRemoved", selected) || log.back() != "BoardChanged")
        return false;
    // k steps over each optional entry found in its place and never passes the final BoardChanged.
    // With "PairRemoved 5", "Combo 2 9", "BoardChanged" it goes from 1 to 2, the last index, and
    // the log passes. An unknown or misplaced entry stops k short.
    size_t k = 1;
    if (k < log.size() - 1 && log[k] == "ChainTilesRemoved")
        ++k;
    for (int count = 2; count <= 3; ++count)
        if (k < log.size() - 1 && log[k] == Entry("Combo", count, completing))
            ++k;
    if (k < log.size() - 1 && log[k] == Entry("ComboMode", completing))
        ++k;
    return k == log.size() - 1;
}

// Fills dir even when the folder is missing, so the skip message can name it. The names are sorted
// because a directory iterator gives no fixed order.
std::vector<std::string> ShippedLayouts(std::filesystem::path& dir)
{
    dir = std::filesystem::path(KORVO_DATA_DIR) / "Layouts";
    std::vector<std::string> names;
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LayoutAutoPlay, EveryShippedLayoutIsClearedThroughThePointer)
{
    std::filesystem::path dir;
    const std::vector<std::string> names = ShippedLayouts(dir);
    if (names.empty())
        GTEST_SKIP() << "no layout files under " << dir;

    FakeTileset tileset;
    testsupport::ScopedChdir chdir(KORVO_DATA_DIR);
    auto layout = std::make_unique<Layout_t>();
    layout->InitGraphics();
    CheckingListener listener;
    listener.layout = layout.get();
    layout->mListener = &listener;

    for (const std::string& name : names)
        for (uint32_t seed : {1u, 2u, 3u}) {
            std::string trace = name;
            trace += " seed ";
            trace += std::to_string(seed);
            SCOPED_TRACE(trace);
            ASSERT_TRUE(layout->LoadLayout(name));
            // The source goes in before the deal, so a failing game can be repeated from the
            // layout name and seed in the trace.
            UseSource(*layout, std::make_shared<ScriptedRand>(std::vector<int>{}, seed));
            layout->Deal(true);
            const Rules rules(*layout);
            ASSERT_TRUE(rules.GridHolds());
            // Reset after the deal, so that only signals from play are counted.
            listener.boardChanges = listener.stalePairs = 0;

            int pairsTaken = 0, shufflesInARow = 0;
            while (!layout->IsCleared()) {
                // A pair takes two tiles, so a board of 144 can give at most 72 pairs; more means
                // tiles are not really leaving.
                ASSERT_LE(pairsTaken, layout->GetItemCount() / 2) << "no end, seed " << seed;
                ASSERT_EQ(Listed(*layout), rules.Pairs()) << "seed " << seed;
                if (layout->mPairs.empty()) {
                    ASSERT_LT(shufflesInARow, 40) << "stuck without a move, seed " << seed;
                    ++shufflesInARow;
                    layout->StartShuffle();
                    // StartShuffle only begins the shuffle; updates carry it on until the state
                    // returns to 0. The tick limit turns an endless shuffle into a failure instead
                    // of a hang.
                    for (int tick = 0; layout->mShuffleState != 0; ++tick) {
                        ASSERT_LT(tick, 100000) << "the shuffle never ends, seed " << seed;
                        layout->Update();
                    }
                    continue;
                }
                shufflesInARow = 0;
                // A copy, because the second click rebuilds mPairs while the indices are still
                // needed below.
                const LayoutPair pair = layout->mPairs[0];
                layout->mTick += 120; // some pairs quick enough for combos

                MoveTo(*layout, pair.first);
                // An ASSERT that fails inside MoveTo leaves only MoveTo, so this check is what
                // stops the test when the tile was not reached.
                ASSERT_EQ(layout->mHovered, pair.first);
                listener.mLog.clear();
                // The click acts on the hovered tile, not on the coordinates passed, so 0, 0 will
                // do.
                ASSERT_TRUE(layout->MouseDown(0, 0));
                ASSERT_EQ(listener.mLog, (Log{Entry("SelectionChanged", pair.first)}));

                MoveTo(*layout, pair.second);
                ASSERT_EQ(listener.mLog.back(), Entry("HoverChanged", pair.second));
                listener.mLog.clear();
                ASSERT_TRUE(layout->MouseDown(0, 0));
                ASSERT_TRUE(PairLogInOrder(listener.mLog, pair.first, pair.second))
                    << "seed " << seed << ": " << ::testing::PrintToString(listener.mLog);
                ASSERT_FALSE(layout->Item(pair.first)->q[0].active);
                ASSERT_FALSE(layout->Item(pair.second)->q[0].active);
                ASSERT_TRUE(rules.GridHolds()) << "seed " << seed;
                ++pairsTaken;
            }
            // Chain ends left on a cleared board go as a pair by clicks, and
            // their whole bridge goes with them.
            for (int i = 0; i < layout->GetItemCount(); ++i) {
                const int kind = layout->Item(i)->q[0].kind;
                if (kind < 7 || !layout->Item(i)->q[0].active || !layout->IsSelectable(i))
                    continue;
                for (int j = i + 1; j < layout->GetItemCount(); ++j) {
                    if (layout->Item(j)->q[0].kind != kind || !layout->Item(j)->q[0].active ||
                        !layout->IsSelectable(j))
                        continue;
                    layout->mTick += 1000; // too slow for a combo
                    ClickOn(*layout, listener, i);
                    ASSERT_TRUE(ClickOn(*layout, listener, j));
                    ASSERT_EQ(listener.mLog, (Log{Entry("PairRemoved", i), "ChainTilesRemoved", "BoardChanged"}));
                    // The bridge between two ends has the next kind up: after ends of kind 7 go,
                    // no tile of kind 8 may be active.
                    for (int t = 0; t < layout->GetItemCount(); ++t)
                        ASSERT_FALSE(layout->Item(t)->q[0].active && layout->Item(t)->q[0].kind == kind + 1) << t;
                    ASSERT_TRUE(rules.GridHolds());
                    ++pairsTaken;
                    break;
                }
            }
            EXPECT_GT(pairsTaken, 0);
            // One board change for each pair, chain ends included; a shuffle must not report one.
            // Checked before the undo below, whose signals would not belong to this count.
            EXPECT_EQ(listener.boardChanges, pairsTaken);
            EXPECT_EQ(listener.stalePairs, 0);
            // Undo takes every pair back, down to the deal.
            for (int k = 0; k < pairsTaken; ++k)
                layout->Undo();
            EXPECT_TRUE(layout->mUndoSteps.empty());
            ASSERT_TRUE(rules.GridHolds());
            EXPECT_EQ(Listed(*layout), rules.Pairs());
        }
}

} // namespace
} // namespace layouttest

// An automatic player clears every shipped layout through the pointer alone:
// it points at the tiles of the first available pair and clicks them, and
// shuffles when no pair is left. After every pair the grid, the pair list and
// the order of what the owner hears are checked against rules written here.
// The layouts of the two other board game types are played by their own
// rules: exchanges that collect, and one pair per layer.
#include "game/layout/LayoutOneColl.h"
#include "game/layout/LayoutSwapColl.h"
#include "tests/game/layout/LayoutPlaySupport.h"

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
    explicit Rules(const Layout_t& layout) : l(layout) {}

    // Marks the half cells the active tiles cover, from their places alone.
    void Survey() const
    {
        cells.assign(static_cast<size_t>(Layout_t::kLayers * Layout_t::kRows * Layout_t::kCols), 0);
        for (int i = 0; i < l.GetItemCount(); ++i) {
            const LayoutCell& c = l.Item(i)->q[0];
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
        if (layer < 0 || layer >= Layout_t::kLayers || row < 0 || row >= Layout_t::kRows || col < 0 ||
            col >= Layout_t::kCols)
            return false;
        return cells[Cell(layer, row, col)] != 0;
    }
    bool Free(int i) const
    {
        const LayoutCell& c = l.Item(i)->q[0];
        if (c.layer + 1 < l.mLayerCount)
            for (int dr = 0; dr < 2; ++dr)
                for (int dc = 0; dc < 2; ++dc)
                    if (Occupied(c.layer + 1, c.row + dr, c.col + dc))
                        return false;
        if (c.col == 0)
            return true;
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
        if (a == 0 || b == 0)
            return false;
        return a == b || (Family(a) != 0 && Family(a) == Family(b));
    }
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
                if (free[i] && free[j] && a.kind == b.kind && (a.kind == 0 || a.kind == 6) && Match(a.face, b.face))
                    out.insert({i, j});
            }
        return out;
    }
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
    mutable std::vector<unsigned char> cells;
};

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
    const Layout_t* layout = nullptr;
    int boardChanges = 0;
    int stalePairs = 0;

    void OnBoardChanged() override
    {
        RecordingListener::OnBoardChanged();
        ++boardChanges;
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

// The bonus kinds: each is used by its click, never paired.
bool BonusKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 4 || kind == 5;
}

// Free plain tiles, in index order.
std::vector<int> FreePlain(Layout_t& layout)
{
    std::vector<int> out;
    for (int i = 0; i < layout.GetItemCount(); ++i)
        if (layout.Item(i)->q[0].active && layout.Item(i)->q[0].kind == 0 && layout.IsSelectable(i))
            out.push_back(i);
    return out;
}

// The player the test is: every shipped layout is played to its last tile
// through the pointer alone, each kind of tile the way the rules use it.
class AutoPlayer {
public:
    AutoPlayer(Layout_t& layout, CheckingListener& listener) : l(layout), mListener(listener) {}

    // Uses a free bonus tile when there is one and the tiles to use it on;
    // true when one was used.
    bool UseBonus()
    {
        const std::vector<int> plain = FreePlain(l);
        for (int b = 0; b < l.GetItemCount(); ++b) {
            const LayoutCell& c = l.Item(b)->q[0];
            if (!c.active || !BonusKind(c.kind) || !l.IsSelectable(b))
                continue;
            const size_t needs = c.kind == 5 ? 0 : c.kind == 4 ? 1 : 2;
            if (plain.size() < needs)
                continue;
            EXPECT_FALSE(ClickOn(l, mListener, b)) << "bonus tile " << b;
            EXPECT_FALSE(l.Item(b)->q[0].active && c.kind == 5);
            switch (c.kind) {
            case 1: // swap two faces, after the flight
                EXPECT_TRUE(ClickOn(l, mListener, plain[0]));
                EXPECT_TRUE(ClickOn(l, mListener, plain[1]));
                l.ApplySwap();
                break;
            case 2: // the second tile's family takes the first one's face
                EXPECT_TRUE(ClickOn(l, mListener, plain[0]));
                EXPECT_TRUE(ClickOn(l, mListener, plain[1]));
                break;
            case 4: { // the hovered tile's family leaves, one by one
                EXPECT_TRUE(ClickOn(l, mListener, plain[0]));
                const std::vector<int> targets = l.mRemoverTargets;
                EXPECT_FALSE(targets.empty());
                for (int t : targets)
                    l.RemoveItem(t, 0, true);
                l.FinishRemover();
                break;
            }
            default:
                break;
            }
            EXPECT_EQ(l.mBonusMode, 0);
            EXPECT_FALSE(l.Item(b)->q[0].active) << "bonus tile " << b;
            mUsed.insert(c.kind);
            ++mSteps;
            ++mBonusUses;
            return true;
        }
        return false;
    }

    // Clicks a free pair of tiles of one kind that the pair list leaves out
    // (plain-acting special tiles, a chain's ends); true when one went.
    bool ClickSpecialPair()
    {
        for (int i = 0; i < l.GetItemCount(); ++i) {
            const LayoutCell& a = l.Item(i)->q[0];
            if (!a.active || a.kind == 0 || a.kind == 6 || BonusKind(a.kind) || !l.IsSelectable(i))
                continue;
            for (int j = i + 1; j < l.GetItemCount(); ++j) {
                if (!l.Item(j)->q[0].active || !l.IsSelectable(j) || !l.CanRemovePair(i, j))
                    continue;
                const int kind = a.kind;
                bool bridge = false;
                for (int t = 0; t < l.GetItemCount(); ++t)
                    bridge = bridge || (l.Item(t)->q[0].active && l.Item(t)->q[0].kind == kind + 1);
                l.mTick += 1000; // too slow for a combo
                ClickOn(l, mListener, i);
                EXPECT_TRUE(ClickOn(l, mListener, j));
                const Log expected = bridge ? Log{Entry("PairRemoved", i), "ChainTilesRemoved", "BoardChanged"}
                                            : Log{Entry("PairRemoved", i), "BoardChanged"};
                EXPECT_EQ(mListener.mLog, expected);
                // The bridge leaves with its ends, and no other tile does.
                for (int t = 0; t < l.GetItemCount(); ++t)
                    EXPECT_FALSE(l.Item(t)->q[0].active && l.Item(t)->q[0].kind == kind + 1) << t;
                mUsed.insert(kind);
                if (bridge)
                    mUsed.insert(kind + 1);
                ++mSteps;
                return true;
            }
        }
        return false;
    }

    // Takes the first pair of the list through the pointer.
    void TakeListedPair()
    {
        const LayoutPair pair = l.mPairs[0];
        mUsed.insert(l.Item(pair.first)->q[0].kind);
        l.mTick += 120; // some pairs quick enough for combos

        MoveTo(l, pair.first);
        ASSERT_EQ(l.mHovered, pair.first);
        mListener.mLog.clear();
        ASSERT_TRUE(l.MouseDown(0, 0));
        ASSERT_EQ(mListener.mLog, (Log{Entry("SelectionChanged", pair.first)}));

        MoveTo(l, pair.second);
        ASSERT_EQ(mListener.mLog.back(), Entry("HoverChanged", pair.second));
        mListener.mLog.clear();
        ASSERT_TRUE(l.MouseDown(0, 0));
        ASSERT_TRUE(PairLogInOrder(mListener.mLog, pair.first, pair.second)) << ::testing::PrintToString(mListener.mLog);
        ASSERT_FALSE(l.Item(pair.first)->q[0].active);
        ASSERT_FALSE(l.Item(pair.second)->q[0].active);
        ++mSteps;
        ++mPairs;
    }

    Layout_t& l;
    CheckingListener& mListener;
    std::set<int> mUsed; // kinds of the tiles that left the board or were used
    int mSteps = 0;      // undo steps made
    int mBonusUses = 0;  // steps that used a bonus tile
    int mPairs = 0;      // pairs taken from the list
};

TEST(LayoutAutoPlay, EveryShippedLayoutIsPlayedToItsLastTileThroughThePointer)
{
    // The memory game's layouts follow the usual free rule.
    std::vector<std::string> names = ShippedLayouts(Made::Usual);
    for (const std::string& name : ShippedLayouts(Made::Memory))
        names.push_back(name);
    ASSERT_FALSE(names.empty());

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
            std::set<int> kinds;
            for (int i = 0; i < layout->GetItemCount(); ++i)
                kinds.insert(layout->Item(i)->q[0].kind);
            UseSource(*layout, std::make_shared<ScriptedRand>(std::vector<int>{}, seed));
            layout->Deal(true);
            const Rules rules(*layout);
            ASSERT_TRUE(rules.GridHolds());
            listener.boardChanges = listener.stalePairs = 0;

            AutoPlayer player(*layout, listener);
            int shufflesInARow = 0;
            bool clearedOnce = false;
            while (layout->CountActive() > 0) {
                ASSERT_LE(player.mSteps, layout->GetItemCount()) << "no end";
                ASSERT_EQ(Listed(*layout), rules.Pairs());
                clearedOnce = clearedOnce || layout->IsCleared();
                if (player.UseBonus() || player.ClickSpecialPair()) {
                    ASSERT_TRUE(rules.GridHolds());
                    ASSERT_EQ(Listed(*layout), rules.Pairs());
                    shufflesInARow = 0;
                    continue;
                }
                if (layout->mPairs.empty()) {
                    ASSERT_GT(layout->CountRemovable(), 0) << "tiles left that no rule takes";
                    ASSERT_LT(shufflesInARow, 40) << "stuck without a move";
                    ++shufflesInARow;
                    layout->StartShuffle();
                    for (int tick = 0; layout->mShuffleState != 0; ++tick) {
                        ASSERT_LT(tick, 100000) << "the shuffle never ends";
                        layout->Update();
                    }
                    continue;
                }
                shufflesInARow = 0;
                player.TakeListedPair();
                if (HasFatalFailure())
                    return;
                ASSERT_TRUE(rules.GridHolds());
            }
            EXPECT_TRUE(clearedOnce || layout->IsCleared());
            // Every kind the layout holds was played.
            EXPECT_EQ(player.mUsed, kinds);
            EXPECT_EQ(listener.boardChanges, player.mSteps - player.mBonusUses);
            EXPECT_EQ(listener.stalePairs, 0);
            // Undo takes every step back, down to the deal.
            for (int k = 0; k < player.mSteps; ++k)
                layout->Undo();
            EXPECT_TRUE(layout->mUndoSteps.empty());
            EXPECT_EQ(layout->CountActive(), layout->GetItemCount());
            ASSERT_TRUE(rules.GridHolds());
            EXPECT_EQ(Listed(*layout), rules.Pairs());
        }
}

// The shipped layouts made for one game type and that type's layout class,
// on the fake tileset in the data folder, telling a recording listener.
template <class L>
struct ShippedOfType {
    explicit ShippedOfType(Made use) : names(ShippedLayouts(use)), layout(std::make_unique<L>())
    {
        layout->InitGraphics();
        layout->mListener = &listener;
    }

    std::vector<std::string> names;
    FakeTileset tileset;
    testsupport::ScopedChdir chdir{KORVO_DATA_DIR};
    std::unique_ptr<L> layout;
    RecordingListener listener;
};

// Loads a shipped layout and deals it from the seed.
template <class L>
void LoadAndDeal(L& layout, const std::string& name, uint32_t seed)
{
    ASSERT_TRUE(layout.LoadLayout(name)) << layout.LoadError();
    UseSource(layout, std::make_shared<ScriptedRand>(std::vector<int>{}, seed));
    ASSERT_TRUE(layout.Deal(true));
}

// Tiles, faces and grid, without the pair list (a collection-swap list
// names random neighbours).
BoardSnapshot TilesOf(const Layout_t& layout)
{
    BoardSnapshot snapshot(layout);
    snapshot.pairs.clear();
    return snapshot;
}

TEST(LayoutAutoPlay, EveryCollectionSwapLayoutIsPlayedToClearedThroughThePointer)
{
    ShippedOfType<LayoutSwapColl_t> shipped(Made::SwapColl);
    ASSERT_FALSE(shipped.names.empty());
    auto& layout = shipped.layout;
    RecordingListener& listener = shipped.listener;

    for (const std::string& name : shipped.names)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            LoadAndDeal(*layout, name, seed);
            if (HasFatalFailure())
                return;
            const BoardSnapshot dealt = TilesOf(*layout);
            int steps = 0, shuffles = 0;
            while (!layout->IsCleared()) {
                ASSERT_LE(steps, layout->GetItemCount()) << "no end";
                if (layout->mPairs.empty()) {
                    // The board offers its shuffle: a new deal of the tiles left.
                    ASSERT_LT(shuffles, 40) << "stuck without a move";
                    ++shuffles;
                    layout->StartShuffle();
                    for (int tick = 0; layout->mShuffleState != 0; ++tick) {
                        ASSERT_LT(tick, 100000) << "the shuffle never ends";
                        layout->Update();
                    }
                    continue;
                }
                const LayoutPair move = layout->mPairs[0];
                const int before = layout->CountActive();
                ClickOn(*layout, listener, move.first);
                ASSERT_EQ(listener.mLog, (Log{Entry("SelectionChanged", move.first)}));
                ASSERT_TRUE(ClickOn(*layout, listener, move.second));
                ASSERT_EQ(listener.mLog, (Log{Entry("SwapBonus", move.first, move.second) + " -1"}));
                // The board flies the faces across, then completes the exchange.
                listener.mLog.clear();
                layout->ApplySwap();
                ASSERT_EQ(listener.mLog.size(), 3u);
                EXPECT_EQ(listener.mLog[0].rfind("CollectionsRemoved [", 0), 0u);
                EXPECT_EQ(listener.mLog[2], "SwapApplied");
                // Every listed move collects.
                ASSERT_LE(layout->CountActive(), before - 2);
                ASSERT_TRUE(Rules(*layout).GridHolds());
                ++steps;
            }
            EXPECT_LE(layout->CountActive(), 2);
            // Undo takes every exchange back, down to the deal.
            for (int k = 0; k < steps; ++k)
                layout->Undo();
            EXPECT_TRUE(layout->mUndoSteps.empty());
            EXPECT_EQ(layout->CountActive(), layout->GetItemCount());
            if (shuffles == 0) {
                EXPECT_EQ(TilesOf(*layout), dealt);
            }
        }
}

TEST(LayoutAutoPlay, EveryLayerByLayerLayoutIsPlayedToClearedThroughThePointer)
{
    ShippedOfType<LayoutOneColl_t> shipped(Made::OneColl);
    ASSERT_FALSE(shipped.names.empty());
    auto& layout = shipped.layout;
    RecordingListener& listener = shipped.listener;

    for (const std::string& name : shipped.names)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            LoadAndDeal(*layout, name, seed);
            if (HasFatalFailure())
                return;
            const BoardSnapshot dealt(*layout);
            int layers = 0;
            while (!layout->IsCleared()) {
                ASSERT_LE(layers, Layout_t::kLayers) << "no end";
                ASSERT_EQ(layout->mPairs.size(), 1u);
                const LayoutPair pair = layout->mPairs[0];
                const int layer = layout->mCurrentLayer;
                ClickOn(*layout, listener, pair.first);
                ASSERT_EQ(listener.mLog, (Log{Entry("SelectionChanged", pair.first)}));
                ASSERT_TRUE(ClickOn(*layout, listener, pair.second));
                ASSERT_EQ(listener.mLog.size(), 3u);
                EXPECT_EQ(listener.mLog[0], Entry("PairRemoved", pair.first));
                EXPECT_EQ(listener.mLog[1], "BoardChanged");
                // The whole layer went.
                for (int i = 0; i < layout->GetItemCount(); ++i)
                    ASSERT_FALSE(layout->Item(i)->q[0].active && layout->Item(i)->q[0].layer == layer) << i;
                ASSERT_TRUE(Rules(*layout).GridHolds());
                ++layers;
            }
            EXPECT_EQ(layout->CountActive(), 0);
            for (int k = 0; k < layers; ++k)
                layout->Undo();
            EXPECT_EQ(BoardSnapshot(*layout), dealt);
        }
}

} // namespace
} // namespace layouttest

// The layout solver of datalint on small boards whose faces are set by hand:
// what its search finds, that it stays within its budget and leaves the board
// as it was, how a random game with shuffles ends, and the report over a
// program folder.
#include "tests/game/layout/LayoutTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/datalint/LayoutSolver.h"

#include "game/layout/Layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace layoutsolvertest {

namespace {

using layouttest::Tile;

// A scratch program folder made current, holding layouts.
struct Folder {
    testsupport::TempDir dir;
    testsupport::ScopedChdir chdir{dir.Path()};

    void Write(const std::string& name, int layers, const std::vector<Tile>& tiles)
    {
        testsupport::WriteFile(dir / ("Layouts/" + name), layouttest::LayoutText(layers, 20, 38, tiles));
    }
    // The layout loaded, its tiles given the faces in order.
    std::unique_ptr<Layout_t> Load(int layers, const std::vector<Tile>& tiles, const std::vector<int>& faces)
    {
        Write("t.lay", layers, tiles);
        auto layout = std::make_unique<Layout_t>();
        layout->FillPositions();
        EXPECT_TRUE(layout->LoadLayout("t.lay"));
        for (size_t i = 0; i < faces.size(); ++i)
            layout->SetItemFace(static_cast<int>(i), faces[i]);
        layout->RebuildPairs();
        return layout;
    }
};

// Free tiles 0 (col 0) and 1 (col 4), tile 2 (col 8) under tile 3.
const std::vector<Tile> kThreeFreeOneCovered = {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}, {1, 0, 8, 1, 0}};

std::vector<bool> ActiveTiles(const Layout_t& layout)
{
    std::vector<bool> out;
    for (int i = 0; i < layout.GetItemCount(); ++i)
        out.push_back(layout.Item(i)->q[0].active);
    return out;
}

TEST(LayoutSolver, TheSearchFindsTheOnePairOrderThatClears)
{
    struct Case {
        const char* what;
        std::vector<int> faces;
        datalint::SearchResult result;
    };
    const Case cases[] = {
        // Taking 0 and 1 first leaves 3 on its own partner: only 3 with 0 or 1 clears.
        {"four of one face, one of them under another", {1, 1, 1, 1}, datalint::SearchResult::Cleared},
        // 3 pairs only with the tile under it: no order clears.
        {"a pair standing on itself", {2, 2, 1, 1}, datalint::SearchResult::NoWay},
        {"two stacked pairs crossed", {1, 2, 2, 1}, datalint::SearchResult::Cleared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        auto layout = folder.Load(2, kThreeFreeOneCovered, c.faces);
        const std::vector<bool> before = ActiveTiles(*layout);
        long long positions = 0;
        EXPECT_EQ(datalint::SearchClear(*layout, 100, positions), c.result);
        EXPECT_GT(positions, 0);
        EXPECT_LE(positions, 100);
        // The board is as the search found it.
        EXPECT_EQ(ActiveTiles(*layout), before);
        EXPECT_TRUE(layout->mUndoSteps.empty());
    }
}

TEST(LayoutSolver, PlainTilesThatCannotMeetDoNotHoldUpALevelThatEndsWithItsGoalTiles)
{
    Folder folder;
    // A plain pair standing on itself, and four goal tiles, one under
    // another, so that which two go first is a choice.
    const std::vector<Tile> tiles = {{0, 0, 0, 1, 0},  {1, 0, 0, 1, 0}, {0, 0, 4, 7, 0},
                                     {1, 0, 4, 7, 0}, {0, 0, 8, 7, 0}, {0, 0, 12, 7, 0}};
    const int goal = Layout_t::FaceForKind(6);
    auto layout = folder.Load(2, tiles, {3, 3, goal, goal, goal, goal});
    long long positions = 0;
    EXPECT_EQ(datalint::SearchClear(*layout, 100, positions), datalint::SearchResult::Cleared);
    // Without the goal tiles the pair can never go.
    auto plain = folder.Load(2, {tiles[0], tiles[1]}, {3, 3});
    EXPECT_EQ(datalint::SearchClear(*plain, 100, positions), datalint::SearchResult::NoWay);
}

TEST(LayoutSolver, ASearchThatReachesItsBudgetSaysSo)
{
    Folder folder;
    auto layout = folder.Load(2, kThreeFreeOneCovered, {1, 1, 1, 1});
    long long positions = 0;
    EXPECT_EQ(datalint::SearchClear(*layout, 1, positions), datalint::SearchResult::OverBudget);
    EXPECT_EQ(positions, 2);
    EXPECT_EQ(ActiveTiles(*layout), std::vector<bool>(4, true));
}

TEST(LayoutSolver, ChainEndsArePairedByTheirClickAndNeverWithAPlainTile)
{
    Folder folder;
    // A row: chain end, two plain tiles, chain end. The plain tiles are free
    // only once the ends are gone; a plain tile showing the ends' face does
    // not go with one of them.
    const std::vector<Tile> row = {{0, 0, 0, 8, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 6, 8, 0}};
    auto layout = folder.Load(1, row, {Layout_t::kNeutralFace, 5, 5, Layout_t::kNeutralFace});
    long long positions = 0;
    EXPECT_EQ(datalint::SearchClear(*layout, 100, positions), datalint::SearchResult::Cleared);

    layout->SetItemFace(1, Layout_t::kNeutralFace);
    layout->SetItemFace(2, 6);
    EXPECT_EQ(datalint::SearchClear(*layout, 100, positions), datalint::SearchResult::NoWay);
}

TEST(LayoutSolver, ARandomGameShufflesUntilNoShuffleCanHelp)
{
    Folder folder;
    // Four tiles apart from each other: every deal pairs, every game clears.
    auto apart = folder.Load(1, {{0, 0, 0, 1, 0}, {0, 4, 0, 1, 0}, {0, 8, 0, 1, 0}, {0, 12, 0, 1, 0}}, {1, 2, 2, 1});
    apart->SetRandSeed(3);
    int shuffles = -1;
    EXPECT_TRUE(datalint::PlayRandomGame(*apart, 10, shuffles));
    EXPECT_EQ(shuffles, 0);
    EXPECT_TRUE(apart->IsCleared());

    // Two stacks whose free tops differ: a new deal can pair the tops, so
    // the game shuffles and goes on to the end.
    const std::vector<Tile> stacks = {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 0, 8, 1, 0}, {1, 0, 8, 1, 0}};
    auto crossed = folder.Load(2, stacks, {1, 2, 2, 1});
    crossed->SetRandSeed(3);
    EXPECT_TRUE(datalint::PlayRandomGame(*crossed, 40, shuffles));
    EXPECT_GE(shuffles, 1);
    EXPECT_TRUE(crossed->IsCleared());

    // One stack: a single free tile, which no deal can pair.
    auto single = folder.Load(2, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}}, {1, 1});
    EXPECT_FALSE(datalint::PlayRandomGame(*single, 40, shuffles));
    EXPECT_EQ(shuffles, 0);
}

TEST(LayoutSolver, ThePlayCheckReportsEachLayoutBelowTheBar)
{
    Folder folder;
    // Four tiles apart: every deal pairs and clears.
    folder.Write("Apart.lay", 1, {{0, 0, 0, 1, 0}, {0, 4, 0, 1, 0}, {0, 8, 0, 1, 0}, {0, 12, 0, 1, 0}});
    // One stack of two: no deal ever leaves a pair.
    folder.Write("Stack.lay", 2, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
    datalint::Report report;
    std::ostringstream figures;
    datalint::PlayLimits limits;
    limits.seeds = 10;
    datalint::CheckLayoutPlay(folder.dir.Path(), report, &figures, limits);
    EXPECT_NE(figures.str().find("Layouts/Apart.lay: 10 deals: 0 without a pair, 10 clearable"), std::string::npos)
        << figures.str();
    std::vector<std::string> faults;
    for (const datalint::Finding& f : report.Findings()) {
        EXPECT_EQ(f.file, "Layouts/Stack.lay") << f.message;
        faults.push_back(f.message);
    }
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0], "10 of 10 deals leave no pair to take (seeds 1, 2, 3, 4, 5, 6, 7, 8, ...)");
    EXPECT_EQ(faults[1].rfind("only 0 of 10 deals can be cleared without a shuffle", 0), 0u) << faults[1];
    EXPECT_EQ(faults[2].rfind("10 of 10 random games end where no shuffle helps", 0), 0u) << faults[2];
}

TEST(LayoutSolver, TheLayoutsOfTheOtherUsesArePlayedByTheirOwnRules)
{
    Folder folder;
    // Collection swap: a 4 x 2 block. Layer by layer: three on two. Memory:
    // four tiles apart, and a stack of two, which no turn can take.
    std::vector<Tile> block;
    for (int i = 0; i < 8; ++i)
        block.push_back({0, 2 * (i / 4), 2 * (i % 4), 1, 0});
    testsupport::WriteFile(folder.dir / "Layouts/Block.lay",
                           layouttest::LayoutText(1, 20, 38, block).insert(8, "GAMETYPE=1\r\n"));
    testsupport::WriteFile(folder.dir / "Layouts/Steps.lay",
                           layouttest::LayoutText(2, 20, 38,
                                                  {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}, {1, 0, 1, 1, 0},
                                                   {1, 0, 3, 1, 0}})
                               .insert(8, "GAMETYPE=2\r\n"));
    folder.Write("mem001.lay", 1, {{0, 0, 0, 1, 0}, {0, 4, 0, 1, 0}, {0, 8, 0, 1, 0}, {0, 12, 0, 1, 0}});
    folder.Write("mem002.lay", 2, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
    datalint::Report report;
    std::ostringstream figures;
    datalint::PlayLimits limits;
    limits.seeds = 10;
    datalint::CheckLayoutPlay(folder.dir.Path(), report, &figures, limits);
    EXPECT_NE(figures.str().find("Layouts/Block.lay (collection swap): 10 deals: 0 not made, 0 without a move; "
                                 "games: 10 cleared"),
              std::string::npos)
        << figures.str();
    EXPECT_NE(figures.str().find("Layouts/Steps.lay (layer by layer): 10 deals: 0 with a layer not of one pair; "
                                 "games: 10 cleared, 0 not"),
              std::string::npos)
        << figures.str();
    EXPECT_NE(figures.str().find("Layouts/mem001.lay (memory): 10 deals: 0 without a pair; games: 10 cleared"),
              std::string::npos)
        << figures.str();
    std::vector<std::string> faults;
    for (const datalint::Finding& f : report.Findings()) {
        EXPECT_EQ(f.file, "Layouts/mem002.lay") << f.message;
        faults.push_back(f.message);
    }
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].rfind("10 of 10 deals leave no pair to take", 0), 0u) << faults[0];
    EXPECT_EQ(faults[1].rfind("10 of 10 games cannot be played to the end", 0), 0u) << faults[1];
}

} // namespace

} // namespace layoutsolvertest

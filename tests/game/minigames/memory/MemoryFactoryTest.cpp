// The factory's memory games: ids 12 to 15 play the memory layouts 1 to 4
// on the game's global memory layout, a board file that is missing makes no
// game, and every shipped memory board is played to its end through the
// game's own pointer, so each is known to be finishable.
#include "game/layout/Layouts.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "tests/game/minigames/memory/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layouttest::Tile;
using memorytest::CountingListener;
using memorytest::MemoryPlayer;

// The global layout is set up once in the game; here by the first test
// that needs it.
LayoutMemory_t& GlobalMemoryLayout()
{
    if (gLayoutMemory.GetGraphicsInitCount() == 0)
        gLayoutMemory.InitGraphics();
    return gLayoutMemory;
}

// A game from the factory, destroyed as the host destroys it.
struct Created {
    explicit Created(int id) : game(MiniGameFactory::Create(id)) {}
    ~Created()
    {
        if (game != nullptr)
            game->Destroy();
    }
    Created(const Created&) = delete;
    Created& operator=(const Created&) = delete;
    MiniGame* game;
};

TEST(MemoryFactory, IdsTwelveToFifteenPlayTheMemoryLayoutsOneToFour)
{
    layouttest::LayoutFolder folder;
    LayoutMemory_t& layout = GlobalMemoryLayout();
    // Board n has n + 1 couples, named after its file.
    for (int n = 1; n <= 4; ++n) {
        std::vector<Tile> tiles;
        for (int k = 0; k < 2 * (n + 1); ++k)
            tiles.push_back({0, 0, 4 * k, 1, 0});
        const std::string name = "mem00" + std::to_string(n) + ".lay";
        folder.Write(name, layouttest::LayoutText(1, 4, 38, tiles, name));
    }
    for (int id = 12; id <= 15; ++id) {
        Created created(id);
        ASSERT_NE(created.game, nullptr) << id;
        auto* memory = dynamic_cast<MemoryWidget2*>(created.game);
        ASSERT_NE(memory, nullptr) << id;
        EXPECT_EQ(&memory->Layout(), &layout);
        EXPECT_EQ(layout.mLayoutName, "mem00" + std::to_string(id - 11) + ".lay");
        EXPECT_EQ(layout.CountActive(), 2 * (id - 10));
        EXPECT_EQ(layout.mListener, memory);
        // Started by the factory: the board fades in.
        EXPECT_EQ(layout.mFadeAlpha, 0.0f) << id;
        EXPECT_FALSE(MiniGameFactory::IsISpyGame(id));
    }
    // The layout outlives its games and calls none of them back.
    EXPECT_EQ(layout.mListener, nullptr);
}

TEST(MemoryFactory, AMissingBoardFileMakesNoGame)
{
    layouttest::LayoutFolder folder;
    GlobalMemoryLayout();
    for (int id = 12; id <= 15; ++id)
        EXPECT_EQ(MiniGameFactory::Create(id), nullptr) << id;
    EXPECT_EQ(gLayoutMemory.mListener, nullptr);
}

TEST(MemoryFactory, EveryShippedMemoryBoardIsPlayedToItsEndThroughThePointer)
{
    layouttest::FakeTileset tileset;
    testsupport::ScopedChdir chdir(KORVO_DATA_DIR);
    LayoutMemory_t& layout = GlobalMemoryLayout();
    for (int id = 12; id <= 15; ++id)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("id " + std::to_string(id) + " seed " + std::to_string(seed));
            layout.SetRandSeed(seed);
            Created created(id);
            ASSERT_NE(created.game, nullptr) << layout.LoadError();
            CountingListener listener;
            created.game->listener = &listener;
            ASSERT_GT(layout.CountActive(), 0);
            MemoryPlayer player(*created.game, layout);
            ASSERT_TRUE(player.PlayToClear());
            // A perfect memory needs no more than two looks at each tile.
            EXPECT_LE(player.mClicks, 2 * layout.GetItemCount());
            for (int ticks = 0; listener.finished == 0 && ticks < 10000; ++ticks)
                created.game->Update();
            EXPECT_EQ(listener.finished, 1);
            EXPECT_EQ(listener.won, 0);
            EXPECT_FALSE(created.game->skipped);
        }
}

} // namespace

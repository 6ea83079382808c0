#include "game/minigames/MiniGame.h"
#include "game/minigames/factory/MiniGameFactory.h"

#include <gtest/gtest.h>

TEST(MiniGameFactory, IdsOutsideTheTableMakeNoGame)
{
    for (int id : {-1, 16, 19, 99}) {
        EXPECT_EQ(MiniGameFactory::Create(id), nullptr) << id;
    }
}

TEST(MiniGameFactory, OnlyTheTwoRoomsAreHiddenObjectGames)
{
    for (int id = -1; id <= 16; ++id) {
        EXPECT_EQ(MiniGameFactory::IsISpyGame(id), id == 10 || id == 11) << id;
    }
}

TEST(MiniGame, DefaultSkipOnlyMarksTheGameSkipped)
{
    MiniGame game;
    EXPECT_FALSE(game.skipped);
    game.Skip();
    EXPECT_TRUE(game.skipped);
    EXPECT_FALSE(game.closing);
    EXPECT_FALSE(game.drawsFullScreen);
    EXPECT_EQ(game.listener, nullptr);
}

// The whole game from a first start with no players, played through its own
// screens: a name typed, the adventure from the comic over the map and every
// level of every stage to the game-over pages and the high scores; a level
// left half played by closing the window and resumed on the same board after
// a new start; then the level list's every level. Each step checks the screen
// shown, the player's file and the score table as they stand on the disk; the
// frames' times are reported, each screen apart (the bench holds their goals),
// and no frame of play may read a file.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "game/catalogs/StageList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace campaign {
namespace {

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

TEST(CampaignRun, FromAFirstStartThroughTheAdventureAndTheLevelList)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    // The host mixes the sound: the run listens for screens gone silent.
    Campaign c("Ann", 1);
    // The board draws only where its picture changes: what it shows must
    // always be what a whole redraw gives.
    c.mCheckBoardFrames = true;
    CampaignPlayer player(c);

    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    ASSERT_NO_FATAL_FAILURE(player.PlayAdventureLevels(1));

    // Halfway through the next level the window is closed; a new start
    // resumes the same board.
    ASSERT_NO_FATAL_FAILURE(player.QuitMidLevelAndResume());

    ASSERT_NO_FATAL_FAILURE(player.PlayAdventureLevels(-1));
    ASSERT_NO_FATAL_FAILURE(player.FinishGame());
    ASSERT_NO_FATAL_FAILURE(player.PlayLevelList());

    std::printf("Campaign: %d adventure levels, %d list levels, %d shuffles, %d dead ends undone (%d moves taken "
                "back), %d levels lost at a dead end and replayed, %d help pages read, %d stories skipped, %d hosted mini-games (%d solved, %d skipped)\n",
                player.mAdventureLevels, player.mListLevels, player.mShuffles, player.mDeadEnds, player.mUndos, player.mLostLevels,
                player.mHelpPages, player.mStories, player.mMiniGames, player.mMiniGamesSolved,
                player.mMiniGamesSkipped);
    std::printf("Campaign: looked at %d turns of the shading box, %d hints on the board and %d in rooms, %d shadows "
                "behind pop-ups; %d jewels taken\n",
                player.mShadingTurns, player.mHintPresses, player.mRoomHints, player.mShadowsSeen, player.mJewelsTaken);
    player.ExpectEveryMiniGameSolved();
    c.ReportHeavyFrames();
    c.ExpectNoFileReadInPlay();
}

} // namespace
} // namespace campaign

// The way to the end of the story as a player takes it in the real game
// (the program folder, headless): a first player begins the adventure and,
// from the map, is put on the last level of the last stage with a total
// score of the test's choosing; the level is finished at once by the
// board's developer key (Delete), the tally's OK ends the game, and the
// board switches to the game-over pages.
#pragma once

#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "game/catalogs/StageList.h"
#include "game/profile/ProfileManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace theending {

// From the program's start to the game-over pages shown.
inline void PlayToTheEnding(campaign::Campaign& c, campaign::CampaignPlayer& player, int totalScore)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    // The last level of the last stage.
    StageList* stages = gStagesAdventure;
    ASSERT_NE(stages, nullptr);
    ASSERT_GT(stages->GetStageCount(), 0);
    ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
    progress.stageIndex = stages->GetStageCount() - 1;
    ProfileManager::Instance().RebuildLevelOrder(progress);
    const int levels = stages->GetStage(progress.stageIndex)->GetLevelCount(stages->mGameType);
    ASSERT_GT(levels, 0);
    progress.levelPosition = levels - 1;
    progress.totalScore = totalScore;
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    // Finished at once: the developer's keys on (the key left of "1"),
    // Delete.
    if (!c.Board().Developer().On())
        c.PressKey(SDLK_BACKQUOTE);
    ASSERT_TRUE(c.Board().Developer().On());
    c.PressKey(SDLK_DELETE);
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's Ok");
    ASSERT_TRUE(player.WaitForScreen("gameover"));
}

} // namespace theending

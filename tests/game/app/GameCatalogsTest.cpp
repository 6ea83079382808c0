// The owner of the catalogs: the globals point into it while it lives, a
// second reading replaces the first, and nothing is left pointing at what
// went with it.
#include "game/app/GameCatalogs.h"

#include "game/base/ImagesManager.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/Trajectory.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GameCatalogs, TheGlobalsPointIntoItWhileItLivesAndAtNothingOnceItHasGone)
{
    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    {
        auto catalogs = std::make_unique<GameCatalogs>(&app);
        EXPECT_NE(gTilesetManager, nullptr);
        EXPECT_NE(gImagesManager, nullptr);
        EXPECT_EQ(gStagesAdventure, nullptr);
        // Files that are not there leave the lists empty, but there.
        catalogs->LoadStageLists("stages/none.txt", "stages/none.txt", "data/none.dat");
        ASSERT_NE(gStagesAdventure, nullptr);
        ASSERT_NE(gStagesSimple, nullptr);
        ASSERT_NE(gTrajectories, nullptr);
        EXPECT_NE(gStagesAdventure, gStagesSimple);
        EXPECT_EQ(gStagesAdventure->GetStageCount(), 0);
        // Read again: the globals follow the new lists.
        catalogs->LoadStageLists("stages/none.txt", "stages/none.txt", "data/none.dat");
        ASSERT_NE(gStagesAdventure, nullptr);
        EXPECT_EQ(gStagesAdventure->GetStageCount(), 0);
    }
    EXPECT_EQ(gTilesetManager, nullptr);
    EXPECT_EQ(gImagesManager, nullptr);
    EXPECT_EQ(gStagesAdventure, nullptr);
    EXPECT_EQ(gStagesSimple, nullptr);
    EXPECT_EQ(gTrajectories, nullptr);
}

} // namespace

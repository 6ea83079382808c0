// The frame tests' fixtures: the real game run headless, where the screen
// is kept between frames and drawn by areas; each test compares what the
// areas give with a whole redraw. GameFrames takes the road of the run
// (KORVO_TEST_ROAD), TwoDRoadFrames the 2D road, the player's stored
// choice. Skipped without the program folder.
#pragma once

#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class GameFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"))
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    }

    // The next frames in turn; how many of them were drawn by areas only,
    // their areas together under a quarter of the screen.
    int FramesDrawnByAreas(int frames)
    {
        const Korvo::WidgetManager& manager = *c.mApp->mWidgetManager;
        int byAreas = 0;
        for (int frame = 0; frame < frames; ++frame) {
            c.NextFrame();
            long long pixels = 0;
            for (const Korvo::Rect& area : manager.mDrawnAreas)
                pixels += static_cast<long long>(area.mWidth) * area.mHeight;
            if (!manager.mDrewWhole && pixels > 0 && pixels < 1024LL * 768 / 4)
                ++byAreas;
        }
        return byAreas;
    }

    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

class TwoDRoadFrames : public GameFrames {
protected:
    void SetUp() override
    {
        GameFrames::SetUp();
        c.mOnNewApp = [](campaign::Campaign& run) { run.mApp->RegistryWriteBoolean("Is3D", false); };
    }
};

// The frame tests' fixture: the real game run headless on the 2D road, the
// player's stored choice, where the screen is kept between frames and drawn
// by areas; each test compares what the areas give with a whole redraw.
// Skipped without the program folder.
#pragma once

#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TwoDRoadFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"))
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
        c.mOnNewApp = [](campaign::Campaign& run) { run.mApp->RegistryWriteBoolean("Is3D", false); };
    }

    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

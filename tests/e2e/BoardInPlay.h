// A test that plays the real game headless up to the first level of a new
// adventure: a first start, the first player named, the adventure begun,
// the map's Play, the level's story and help passed.
#pragma once

#include "game/screens/MapWidget.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace campaign {

inline bool ProgramFolderBuilt()
{
    return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt");
}

class BoardInPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramFolderBuilt())
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    }

    // A first start, a new adventure, the first level in play.
    void ToBoard()
    {
        ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());
    }
    BoardWidjet_t& Board() { return c.Board(); }
    void DeveloperKeysOn()
    {
        if (!Board().Developer().On())
            c.PressKey(SDLK_BACKQUOTE);
        ASSERT_TRUE(Board().Developer().On());
    }

    // Waits for the pop-up of that id to be in place, presses the key, and
    // returns the button it left by (-1 when it did not leave within five
    // seconds of the game's time). Step by step, so that the button is read
    // before the pop-up has gone.
    int PressOnPopup(int id, SDL_Keycode key, const std::string& what)
    {
        FlyWidget_t* popup = nullptr;
        if (!c.RunUntil([&] { return (popup = c.ShownPopup(id)) != nullptr; }, 30000)) {
            ADD_FAILURE() << what << " never showed";
            return -1;
        }
        c.mEnv.mHost.QueueSdlEvent(Key(true, key));
        c.mEnv.mHost.QueueSdlEvent(Key(false, key));
        int pressed = -1;
        const bool left = c.RunUntil(
            [&] {
                FlyWidget_t* now = dynamic_cast<FlyWidget_t*>(c.Dialog(id));
                if (now != popup)
                    return true;
                if (now->mState >= FlyWidget_t::kFlyingOut)
                    pressed = now->mPressedId;
                return false;
            },
            5000);
        EXPECT_TRUE(left) << SDL_GetKeyName(key) << " does not leave " << what;
        return left ? pressed : -1;
    }

    Campaign c{"Ann"};
    CampaignPlayer player{c};
};

} // namespace campaign

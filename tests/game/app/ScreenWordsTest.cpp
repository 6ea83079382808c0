// Every word of a screen reads at a glance: nothing of the art lies behind a
// label's letters that it does not stand out from. Read from the frames the
// real game presents, run headless on the program folder from a first start:
// each label's letters against what the frame shows behind them.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/TextLooks.h"

#include "game/screens/MainScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace screenwords {

using textlooks::Legibility;

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

constexpr int kAwayX = 1000, kAwayY = 300;

class ScreenWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramFolderBuilt())
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    }
    void ToMenu()
    {
        ASSERT_NO_FATAL_FAILURE(c.Start());
        ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
        Park();
    }
    void ToBoard()
    {
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
        player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
        ASSERT_TRUE(player.WaitForScreen("board"));
        ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
        Park();
    }
    void Park()
    {
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(1000);
    }
    // The labels of a UI description by name.
    static std::vector<Korvo::HyperlinkWidget*> Labels(const UIDescription& ui, const std::vector<std::string>& names)
    {
        std::vector<Korvo::HyperlinkWidget*> labels;
        for (const std::string& name : names) {
            auto* label = dynamic_cast<Korvo::HyperlinkWidget*>(ui.GetWidget(name));
            EXPECT_NE(label, nullptr) << "no label " << name;
            labels.push_back(label);
        }
        return labels;
    }
    static void ExpectLegible(const std::vector<Legibility>& found, size_t atLeast)
    {
        EXPECT_GE(found.size(), atLeast) << "fewer labels show than expected";
        for (const Legibility& one : found)
            EXPECT_GE(one.contrast, one.needed)
                << "\"" << one.words << "\" at (" << one.box.x << ", " << one.box.y << ", " << one.box.width << " x "
                << one.box.height << ") stands out only " << one.contrast << ":1 from what lies behind it";
    }

    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

// ------------------------------------------------------------------- the frames

TEST_F(ScreenWords, TheBoardsFrameLeavesItsWordsClear)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const std::vector<std::string> names = {"LevelNameLbl", "GameTypeLbl", "TimeLblCap", "TimeLbl",
                                            "ShowFree1Lbl", "ShowFree2Lbl", "MatchesLbl", "TilesRemainingLbl"};
    ExpectLegible(textlooks::Legible(c, Labels(c.Board().mUI, names)), names.size());
}

TEST_F(ScreenWords, TheMenusBandsLeaveThePlayersNameClear)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    MainScreen& menu = *c.mApp->mMainScreen;
    ExpectLegible(textlooks::Legible(c, Labels(menu.GetUIDescription(), {"WelcomeLbl", "NameLbl", "Sponsor"})), 2);
}

} // namespace screenwords

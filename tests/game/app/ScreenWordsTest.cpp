// Every word of a screen reads at a glance: nothing of the art lies behind a
// label's letters that it does not stand out from. Read from the frames the
// real game presents, run headless on the program folder from a first start:
// each label's letters against what the frame shows behind them.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/TextLooks.h"

#include "game/screens/MainScreen.h"
#include "game/screens/MapWidget.h"
#include "game/ui/dialogs/HighScoresDialog.h"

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

// ------------------------------------------------------------------- the titles

TEST_F(ScreenWords, TheMapsStageTitleReadsOverTheSky)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    Park();
    ExpectLegible(textlooks::Legible(c, Labels(c.mApp->mMapScreen->mUI, {"Stage", "StageName"})), 2);
}

TEST_F(ScreenWords, TheHighScoresCaptionStandsClearOfThePlatesScrolls)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    player.ClickOnScreen("menu", MainScreen::kScores, "Scores");
    ASSERT_TRUE(player.WaitForScreen("scores"));
    Park();
    ExpectLegible(textlooks::Legible(c, Labels(c.mApp->mHighScoresScreen->mUI, {"CaptionText"})), 1);
}

TEST_F(ScreenWords, TheNameDialogsHeaderCarriesItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(GameServices::kUserNameDialogId) != nullptr; }, 10000));
    Park();
    FlyWidget_t* dialog = c.ShownPopup(GameServices::kUserNameDialogId);
    const std::vector<Legibility> found = textlooks::Legible(c, Labels(dialog->GetUIDescription(), {"Title"}));
    ExpectLegible(found, 1);
    ASSERT_EQ(found.size(), 1u);
    // On the red header, the top 50 pixels of the pop-up, centred across it.
    const Korvo::Point at = dialog->GetAbsPos();
    const testsupport::Box& box = found[0].box;
    EXPECT_GE(box.y, at.mY + 14);
    EXPECT_LE(box.y + box.height, at.mY + 54) << "the title runs off the header";
    EXPECT_NEAR(box.x + box.width / 2, at.mX + dialog->mWidth / 2, 2) << "the title is not centred";
}

TEST_F(ScreenWords, TheOptionsTitleIsCentredInTheTitleLetters)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    player.ClickOnScreen("menu", MainScreen::kOptions, "Options");
    constexpr int kOptionsDialogId = 302;
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(kOptionsDialogId) != nullptr; }, 10000));
    Park();
    FlyWidget_t* dialog = c.ShownPopup(kOptionsDialogId);
    const std::vector<Korvo::HyperlinkWidget*> labels = Labels(dialog->GetUIDescription(), {"Title", "MusicLabel"});
    const std::vector<Legibility> found = textlooks::Legible(c, labels);
    ExpectLegible(found, 2);
    ASSERT_EQ(found.size(), 2u);
    const Korvo::Point at = dialog->GetAbsPos();
    const testsupport::Box& title = found[0].box;
    EXPECT_NEAR(title.x + title.width / 2, at.mX + dialog->mWidth / 2, 2) << "the title is not centred";
    EXPECT_GE(labels[0]->mFont->GetHeight(), labels[1]->mFont->GetHeight() * 3 / 2)
        << "the title's letters are no larger than the words under it";
}

} // namespace screenwords

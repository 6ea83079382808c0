// The history pages, played by the paged story pop-up: the file of the
// current stage, a page a click, the label on the last page, the way to the
// map, and each line heard once as its bubble comes.
#include "game/screens/HistoryWidjet2.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ProgressRecord.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/HeardSounds.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A history of `pages` pages of two lines each, typed for 10 updates and
// held for 5; its lines read "<tag> <page>.<line>".
std::string History(int pages, const std::string& tag)
{
    std::string text = "[Main]\nPagesCount=" + std::to_string(pages) + "\nShowGirl=0\n";
    for (int p = 0; p < pages; ++p) {
        text += "[Page" + std::to_string(p) + "]\n";
        for (int i = 0; i < 2; ++i)
            text += "Text" + std::to_string(i) + "=300,250,440,40," + tag + std::to_string(p) + "." +
                    std::to_string(i) + ",2B2220,0,10,5\n";
    }
    return text;
}

struct HistoryFixture : ::testing::Test, uitest::RunningApp {
    HistoryFixture()
    {
        ProfileManager::DestroyInstance();
        Write("UI/History.txt", "[Next]\nType=Button\nID=1\nPosition=880,700,120,44\n");
        Write("termins.txt", "[History]\nHistoryNext=Next page\nHistoryDone=To the map\n");
        TextTable::Instance().Load("termins.txt");
        Write("history/history1.txt", History(3, "First"));
        Write("history/history3.txt", History(1, "Third"));
    }
    ~HistoryFixture() override
    {
        TextTable::Free();
        ProfileManager::DestroyInstance();
    }
    testsupport::FakeGameServices services;
};

using HistoryScreen = HistoryFixture;

TEST_F(HistoryScreen, TheFileOfTheCurrentStagePlaysInTheStoryPopUp)
{
    EXPECT_EQ(HistoryWidjet2_t::HistoryFileOf(0), "history/history1.txt");
    EXPECT_EQ(HistoryWidjet2_t::HistoryFileOf(2), "history/history3.txt");
    // Without a player: the first stage's.
    HistoryWidjet2_t history;
    history.Activate();
    EXPECT_EQ(history.HistoryFile(), "history/history1.txt");
    ASSERT_NE(history.Popup(), nullptr);
    EXPECT_EQ(history.Popup()->GetPageCount(), 3);
    ASSERT_NE(history.Popup()->GetBubble(), nullptr);
    EXPECT_EQ(history.Popup()->CurrentItem()->text, u"First0.0");
    history.Deactivate();
    EXPECT_EQ(history.Popup(), nullptr);

    // The player on the third stage reads its own.
    ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Ann"));
    ProfileManager::Instance().GetProgress()->stageIndex = 2;
    history.Activate();
    EXPECT_EQ(history.HistoryFile(), "history/history3.txt");
    EXPECT_EQ(history.Popup()->CurrentItem()->text, u"Third0.0");
}

TEST_F(HistoryScreen, EachClickTurnsAPageAndTheLastLeavesForTheMap)
{
    HistoryWidjet2_t history;
    history.Activate();
    ASSERT_NE(history.NextButton(), nullptr);
    EXPECT_EQ(history.NextButton()->mLabel, u"Next page");
    history.Update();
    history.MouseDownCount(5, 5, 1);
    EXPECT_EQ(history.Popup()->GetCurrentPage(), 1);
    EXPECT_EQ(history.Popup()->GetCurrentItem(), 0);
    EXPECT_EQ(history.NextButton()->mLabel, u"Next page");
    history.ButtonDepress(1);
    EXPECT_EQ(history.Popup()->GetCurrentPage(), 2);
    EXPECT_EQ(history.NextButton()->mLabel, u"To the map");
    EXPECT_TRUE(services.mSwitches.empty());
    history.MouseDownCount(5, 5, 1);
    EXPECT_EQ(services.mSwitches, std::vector<int>{ScreenCode::kHistoryToMap});
    history.MouseDownCount(5, 5, 1);
    EXPECT_EQ(services.mSwitches.size(), 1u);
    history.ButtonDepress(7); // other ids: the sound only
    EXPECT_EQ(services.mSwitches.size(), 1u);
}

// The pages also turn by themselves as their lines run out: the label says
// "to the map" as soon as the last page shows.
TEST_F(HistoryScreen, TheLabelFollowsThePagesThatTurnByThemselves)
{
    HistoryWidjet2_t history;
    history.Activate();
    for (int i = 0; i < 200 && history.Popup()->GetCurrentPage() < 2; ++i)
        history.Update();
    ASSERT_EQ(history.Popup()->GetCurrentPage(), 2);
    EXPECT_EQ(history.NextButton()->mLabel, u"To the map");
}

// The lines of a page follow each other by themselves, each heard once as
// its bubble comes; a click's page brings its first line with its sound.
TEST_F(HistoryScreen, EachLineIsHeardOnceAsItsBubbleComes)
{
    testsupport::HeardSounds heard;
    HistoryWidjet2_t history;
    history.Activate();
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    for (int i = 0; i < 15; ++i)
        history.Update();
    EXPECT_EQ(history.Popup()->CurrentItem()->text, u"First0.1");
    EXPECT_EQ(heard.Count("tipwindow"), 2u);
    history.MouseDownCount(5, 5, 1);
    EXPECT_EQ(history.Popup()->CurrentItem()->text, u"First1.0");
    EXPECT_EQ(heard.Count("tipwindow"), 3u);
}

} // namespace

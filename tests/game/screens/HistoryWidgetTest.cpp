// The history pages: the file of the current stage, a page a click, the
// label on the last page, and the way to the map.
#include "game/screens/HistoryWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "tests/game/screens/FakeStoryPager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace storytest;

// Drives the history screen with a fake pager that counts calls and reads no story file, so a page
// turn depends only on the presses a test makes. The fixture writes the button layout and label
// texts before a test builds its widget. The pager keeps a reference to the fixture's log, which
// outlives the widget local to each test.
struct HistoryFixture : ::testing::Test, uitest::RunningApp {
    HistoryFixture()
    {
        Write("UI/History.txt", "[Next]\nType=Button\nID=1\nPosition=880,700,120,44\n");
        Write("termins.txt", "[History]\nHistoryNext=Next page\nHistoryDone=To the map\n");
        TextTable::Instance().Load("termins.txt");
    }
    ~HistoryFixture() override { TextTable::Free(); }
    testsupport::FakeGameServices services;
    PagerLog log;
};

using HistoryScreen = HistoryFixture;

TEST_F(HistoryScreen, TheFileOfAStage)
{
    // The stage index counts from 0 and the file number from 1, so index 2 gives history3.
    EXPECT_EQ(HistoryWidjet2_t::HistoryFileOf(0), "history/history1.txt");
    EXPECT_EQ(HistoryWidjet2_t::HistoryFileOf(2), "history/history3.txt");
    // Without a player: the first stage's.
    HistoryWidjet2_t history(FakePagers(log, 2));
    history.Activate();
    EXPECT_EQ(log.loaded, std::vector<std::string>{"history/history1.txt"});
}

TEST_F(HistoryScreen, EachClickTurnsAPageAndTheLastLeavesForTheMap)
{
    HistoryWidjet2_t history(FakePagers(log, 3));
    history.Activate();
    ASSERT_NE(history.NextButton(), nullptr);
    EXPECT_EQ(history.NextButton()->mLabel, u"Next page");
    history.MouseDownCount(5, 5, 1);
    EXPECT_EQ(history.NextButton()->mLabel, u"Next page");
    history.ButtonDepress(1);
    // Two presses from page 0 reach index 2, the last of three pages.
    EXPECT_EQ(history.Pager()->CurrentPage(), 2);
    EXPECT_EQ(history.NextButton()->mLabel, u"To the map");
    EXPECT_TRUE(services.mSwitches.empty());
    history.MouseDownCount(5, 5, 1);
    // The third press moves the pager past its last page, NextPage returns false and the switch is
    // requested.
    EXPECT_EQ(services.mSwitches, std::vector<int>{HistoryWidjet2_t::kToMapCode});
    history.MouseDownCount(5, 5, 1);
    EXPECT_EQ(services.mSwitches.size(), 1u);
    history.ButtonDepress(7); // other ids: the sound only
    // Four presses reached the pager, including the one after the switch; id 7 added none.
    EXPECT_EQ(log.nextPages, 4);
}

} // namespace

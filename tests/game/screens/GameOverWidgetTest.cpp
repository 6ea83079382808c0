// The game-over pages: the one button skips the typing, turns the pages and
// at the end leaves to the high scores or the main menu by whether the score
// entered the table; a click anywhere and Escape act as the button; the
// button reads "next" before the last page and "done" on it.
#include "game/screens/GameOverWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "tests/game/screens/FakeStoryPager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace storytest;

struct GameOverFixture : ::testing::Test, uitest::RunningApp {
    GameOverFixture()
    {
        Write("UI/gameover.txt", "[Done]\nType=Button\nID=1\nPosition=880,700,120,44\n");
        Write("termins.txt", "[Help]\nHelpNext=Next\nHelpDone=Done\n");
        TextTable::Instance().Load("termins.txt");
    }
    ~GameOverFixture() override { TextTable::Free(); }
    PagerLog log;
};

using GameOverScreen = GameOverFixture;

TEST_F(GameOverScreen, LeavesByTheScreensParameterAfterTheLastPage)
{
    struct Case {
        const char* what;
        bool scoreEntered;
        std::function<void(GameOverWidget&)> press;
        int code;
    };
    const Case cases[] = {
        {"in the table, by the button", true, [](GameOverWidget& w) { w.ButtonDepress(1); }, 4},
        {"not in the table, by the button", false, [](GameOverWidget& w) { w.ButtonDepress(1); }, 26},
        {"in the table, by a click", true, [](GameOverWidget& w) { w.MouseDownCount(10, 10, 1); }, 4},
        {"not in the table, by Escape", false, [](GameOverWidget& w) { w.KeyUp(27); }, 26},
    };
    for (const Case& c : cases) {
        testsupport::FakeGameServices services;
        PagerLog pages;
        GameOverWidget over([&c] { return c.scoreEntered; }, FakePagers(pages, 2));
        over.Activate();
        EXPECT_EQ(pages.loaded, std::vector<std::string>{"data/gameover.txt"}) << c.what;
        // Page 1: skip, turn; page 2: skip, then leave.
        c.press(over);
        EXPECT_EQ(pages.skips, 1) << c.what;
        c.press(over);
        EXPECT_EQ(pages.nextPages, 1) << c.what;
        c.press(over);
        EXPECT_TRUE(services.mSwitches.empty()) << c.what;
        c.press(over);
        EXPECT_EQ(services.mSwitches, std::vector<int>{c.code}) << c.what;
        // Once: later presses wait for the switch.
        c.press(over);
        EXPECT_EQ(services.mSwitches.size(), 1u) << c.what;
    }
}

TEST_F(GameOverScreen, OtherKeysAndButtonsDoNothing)
{
    testsupport::FakeGameServices services;
    GameOverWidget over([] { return true; }, FakePagers(log, 1));
    over.Activate();
    over.KeyUp(13);
    over.ButtonDepress(2);
    EXPECT_EQ(log.skips, 0);
    EXPECT_EQ(log.nextPages, 0);
}

TEST_F(GameOverScreen, TheButtonReadsNextBeforeTheLastPageAndDoneOnIt)
{
    testsupport::FakeGameServices services;
    services.mSwitchAccepted = false;
    GameOverWidget over([] { return false; }, FakePagers(log, 3));
    ASSERT_NE(over.DoneButton(), nullptr);
    EXPECT_EQ(over.DoneButton()->mLabel, u"Next"); // nothing loaded yet
    over.Activate();
    const std::u16string expected[] = {u"Next", u"Next", u"Next", u"Done", u"Done", u"Done"};
    EXPECT_EQ(over.DoneButton()->mLabel, u"Next");
    for (const std::u16string& label : expected) {
        over.ButtonDepress(1);
        EXPECT_EQ(over.DoneButton()->mLabel, label) << "page " << over.Pager()->CurrentPage();
    }
    // A story without pages: the first press leaves.
    PagerLog empty;
    testsupport::FakeGameServices accepting;
    GameOverWidget none([] { return false; }, FakePagers(empty, 0));
    none.Activate();
    EXPECT_EQ(none.DoneButton()->mLabel, u"Next");
    none.ButtonDepress(1);
    EXPECT_EQ(accepting.mSwitches, std::vector<int>{26});
}

} // namespace

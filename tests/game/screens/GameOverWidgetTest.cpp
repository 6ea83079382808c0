// The game-over pages, played by the paged story pop-up: the one button
// shows a line whole, ends it, turns the page, and after the last page
// leaves to the high scores or the main menu by whether the score entered
// the table; a click anywhere and Escape act as the button; the button reads
// "next" before the last page and "done" on it, however the page came; the
// last page's picture stays once the story is over; each line is heard once.
#include "game/screens/GameOverWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/HeardSounds.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The ending of `pages` pages of one line each, typed for 10 updates and
// held for 5.
std::string Ending(int pages)
{
    std::string text = "[Main]\nPagesCount=" + std::to_string(pages) + "\nShowGirl=0\n";
    for (int p = 0; p < pages; ++p)
        text += "[Page" + std::to_string(p) + "]\nImage0=0,0,images/gameover/ending" + std::to_string(p + 1) +
                "\nText0=90,600,560,40,End" + std::to_string(p) + ",2B2220,0,10,5\n";
    return text;
}

struct GameOverFixture : ::testing::Test, uitest::RunningApp {
    GameOverFixture()
    {
        Write("UI/gameover.txt", "[Done]\nType=Button\nID=1\nPosition=880,700,120,44\n");
        Write("termins.txt", "[Help]\nHelpNext=Next\nHelpDone=Done\n");
        TextTable::Instance().Load("termins.txt");
        Write("data/gameover.txt", Ending(2));
        KorvoTest::WritePicture(env.mDir / "images/gameover/ending1.png", 64, 48, kFirstPicture);
        KorvoTest::WritePicture(env.mDir / "images/gameover/ending2.png", 64, 48, kSecondPicture);
    }
    static constexpr uint32_t kFirstPicture = 0xFF8040C0u;
    static constexpr uint32_t kSecondPicture = 0xFF40A060u;
    ~GameOverFixture() override { TextTable::Free(); }
};

using GameOverScreen = GameOverFixture;

TEST_F(GameOverScreen, ThePagesPlayInTheStoryPopUp)
{
    GameOverWidget over([] { return false; });
    EXPECT_EQ(over.Popup(), nullptr);
    over.Activate();
    ASSERT_NE(over.Popup(), nullptr);
    EXPECT_EQ(over.Popup()->GetPageCount(), 2);
    ASSERT_EQ(over.Popup()->Pages()[0].pictures.size(), 1u);
    TipWidget* bubble = over.Popup()->GetBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(std::make_pair(bubble->mX, bubble->mY), std::make_pair(90, 600));
    EXPECT_EQ(bubble->mWidth, 560 + 70);
    // Left, the pop-up goes with its pages; shown again, it starts anew.
    over.ButtonDepress(1);
    over.Deactivate();
    EXPECT_EQ(over.Popup(), nullptr);
    over.Activate();
    EXPECT_EQ(over.Popup()->GetItemTick(), 0);
    EXPECT_EQ(over.Popup()->GetCharsShown(), 1);
}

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
        GameOverWidget over([&c] { return c.scoreEntered; });
        over.Activate();
        PagedPopup& story = *over.Popup();
        over.Update();
        // On each page: the line whole, its end, the next page.
        for (int page = 0; page < 2; ++page) {
            c.press(over);
            EXPECT_EQ(story.GetCharsShown(), 4) << c.what << ", page " << page; // "End0" whole
            EXPECT_FALSE(story.IsPageDone()) << c.what;
            c.press(over);
            EXPECT_TRUE(story.IsPageDone()) << c.what;
            EXPECT_EQ(story.GetCurrentPage(), page) << c.what;
            EXPECT_TRUE(services.mSwitches.empty()) << c.what;
            if (page == 0) {
                c.press(over);
                EXPECT_EQ(story.GetCurrentPage(), 1) << c.what;
            }
        }
        c.press(over);
        EXPECT_EQ(services.mSwitches, std::vector<int>{c.code}) << c.what;
        // Once: later presses wait for the switch.
        c.press(over);
        EXPECT_EQ(services.mSwitches.size(), 1u) << c.what;
    }
}

// Left alone, the lines and pages run out by themselves; then one press
// leaves.
TEST_F(GameOverScreen, AfterTheLastLineRunsOutOnePressLeaves)
{
    testsupport::FakeGameServices services;
    GameOverWidget over([] { return true; });
    over.Activate();
    for (int i = 0; i < 100 && !over.Popup()->IsFinished(); ++i)
        over.Update();
    ASSERT_TRUE(over.Popup()->IsFinished());
    EXPECT_TRUE(services.mSwitches.empty());
    over.KeyUp(27);
    EXPECT_EQ(services.mSwitches, std::vector<int>{ScreenCode::kGameOverToHighScores});
}

TEST_F(GameOverScreen, OtherKeysAndButtonsDoNothing)
{
    testsupport::FakeGameServices services;
    GameOverWidget over([] { return true; });
    over.Activate();
    over.Update();
    over.KeyUp(13);
    over.ButtonDepress(2);
    EXPECT_EQ(over.Popup()->GetCharsShown(), 1);
    EXPECT_EQ(over.Popup()->GetCurrentPage(), 0);
    EXPECT_TRUE(services.mSwitches.empty());
}

TEST_F(GameOverScreen, TheButtonReadsNextBeforeTheLastPageAndDoneOnIt)
{
    testsupport::FakeGameServices services;
    services.mSwitchAccepted = false;
    Write("data/gameover.txt", Ending(3));
    GameOverWidget over([] { return false; });
    ASSERT_NE(over.DoneButton(), nullptr);
    EXPECT_EQ(over.DoneButton()->mLabel, u"Next"); // nothing loaded yet
    over.Activate();
    EXPECT_EQ(over.DoneButton()->mLabel, u"Next");
    // Three presses a page: the line whole, its end, the next page.
    const std::u16string expected[] = {u"Next", u"Next", u"Next", u"Next", u"Next", u"Done",
                                       u"Done", u"Done", u"Done", u"Done"};
    for (const std::u16string& label : expected) {
        over.ButtonDepress(1);
        EXPECT_EQ(over.DoneButton()->mLabel, label) << "page " << over.Popup()->GetCurrentPage();
    }
    // A story without pages: the first press leaves.
    Write("data/gameover.txt", "[Main]\nPagesCount=0\n");
    testsupport::FakeGameServices accepting;
    GameOverWidget none([] { return false; });
    none.Activate();
    EXPECT_EQ(none.DoneButton()->mLabel, u"Next");
    none.ButtonDepress(1);
    EXPECT_EQ(accepting.mSwitches, std::vector<int>{ScreenCode::kGameOverToMainMenu});
}

// The pages turn by themselves as their lines run out: the button reads
// "done" as soon as the last page shows, without a press.
TEST_F(GameOverScreen, TheButtonSaysDoneWhenTheLastPageComesByItself)
{
    GameOverWidget over([] { return false; });
    over.Activate();
    for (int i = 0; i < 100 && over.Popup()->GetCurrentPage() == 0; ++i) {
        over.Update();
        EXPECT_EQ(over.DoneButton()->mLabel, over.Popup()->GetCurrentPage() == 0 ? u"Next" : u"Done");
    }
    ASSERT_EQ(over.Popup()->GetCurrentPage(), 1);
    EXPECT_EQ(over.DoneButton()->mLabel, u"Done");
}

// What the screen draws: the page's picture under the bubble while the
// story plays, and the last page's picture alone once it is over, until the
// player leaves (not nothing, which would leave the screen to whatever was
// drawn there before).
TEST_F(GameOverScreen, TheLastPicturesStayOnceTheStoryIsOver)
{
    GameOverWidget over([] { return false; });
    over.Resize(0, 0, 1024, 768);
    over.Activate();
    auto drawn = [&over](int x, int y) {
        Korvo::MemoryImage screen(nullptr);
        screen.Create(1024, 768);
        uint32_t* bits = screen.GetBits();
        std::fill(bits, bits + 1024 * 768, 0xFFFF00FFu);
        {
            Korvo::Graphics g(&screen);
            over.Draw(&g);
        }
        return screen.GetBits()[y * 1024 + x];
    };
    // The picture is drawn at full alpha through the blender: a step of
    // rounding on each channel is the picture's own colour.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    EXPECT_PRED2(near, drawn(10, 10), kFirstPicture);
    for (int i = 0; i < 100 && !over.Popup()->IsFinished(); ++i)
        over.Update();
    ASSERT_TRUE(over.Popup()->IsFinished());
    EXPECT_PRED2(near, drawn(10, 10), kSecondPicture);
    EXPECT_EQ(drawn(500, 500), 0xFF000000u); // below the picture: black
}

// Each line is heard once as its bubble comes: the first page's as the
// screen starts, the next page's as the button turns to it.
TEST_F(GameOverScreen, EachLineIsHeardOnceAsItsBubbleComes)
{
    testsupport::FakeGameServices services;
    testsupport::HeardSounds heard;
    GameOverWidget over([] { return false; });
    over.Activate();
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    over.Update();
    over.ButtonDepress(1);
    over.ButtonDepress(1);
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    over.ButtonDepress(1);
    EXPECT_EQ(over.Popup()->GetCurrentPage(), 1);
    EXPECT_EQ(heard.Count("tipwindow"), 2u);
    for (int i = 0; i < 100; ++i)
        over.Update();
    EXPECT_EQ(heard.Count("tipwindow"), 2u);
    // Every press is heard as the button's own sound.
    EXPECT_EQ(heard.Count("MouseDown"), 3u);
}

} // namespace

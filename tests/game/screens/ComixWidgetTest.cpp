// The opening comic over a story of its own played by the paged story
// pop-up: which panels fade in and out as the story's items end, the fade
// to black and the way to the map, "Skip", clicks that show a line whole or
// end it, and each line heard once as its bubble comes.
#include "game/screens/ComixWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/HeardSounds.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A comic story of `items` lines on one page, each typed for `reveal`
// updates and held for `hold` (the text table is empty: a line reads as its
// key, "C0", "C1", ...).
std::string ComicStory(int items, int reveal, int hold)
{
    std::string text = "[Main]\nPagesCount=1\nShowGirl=0\n[Page0]\n";
    for (int i = 0; i < items; ++i)
        text += "Text" + std::to_string(i) + "=60,260,400,40,C" + std::to_string(i) + ",2B2220,0," +
                std::to_string(reveal) + "," + std::to_string(hold) + "\n";
    return text;
}

struct ComixFixture : ::testing::Test, uitest::RunningApp {
    ComixFixture()
    {
        Write("UI/comix.txt", "[Skip]\nType=Button\nID=1\nPosition=900,700,100,40\n"
                              "[Comix1]\nType=Point\nX=10\nY=20\n[Comix2]\nType=Point\nX=520\nY=20\n"
                              "[Comix3]\nType=Point\nX=10\nY=400\n[Comix4]\nType=Point\nX=520\nY=400\n");
        // The shipped comic's count of lines: items 4, 9, 11 and 16 matter.
        Write("data/comix.txt", ComicStory(17, 60, 40));
    }

    // Updates until the story's item has ended (the next one shows, or the
    // story is over); false when it did not within the limit.
    bool RunPastItem(ComixWidget& comix, int item)
    {
        for (int i = 0; i < 5000; ++i) {
            PagedPopup* story = comix.Popup();
            if (story->IsFinished() || story->GetCurrentItem() > item)
                return true;
            comix.Update();
        }
        return false;
    }

    testsupport::FakeGameServices services;
};

using ComixScreen = ComixFixture;

TEST_F(ComixScreen, ActivationStartsTheStoryInItsBubbleAndPlacesThePanels)
{
    ComixWidget comix;
    EXPECT_EQ(comix.Popup(), nullptr);
    comix.Activate();
    ASSERT_NE(comix.Popup(), nullptr);
    ASSERT_EQ(comix.Popup()->GetPageCount(), 1);
    EXPECT_EQ(comix.Popup()->Pages()[0].items.size(), 17u);
    // The first line in the pop-up's bubble: a tip's frame at the line's
    // place, without arrow.
    TipWidget* bubble = comix.Popup()->GetBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(std::make_pair(bubble->mX, bubble->mY), std::make_pair(60, 260));
    EXPECT_FALSE(bubble->mWithArrow);
    EXPECT_EQ(comix.Phase(), 0);
    EXPECT_EQ(comix.Panel(1).x, 520.0f);
    EXPECT_EQ(comix.Panel(2).y, 400.0f);
    ASSERT_NE(comix.SkipButton(), nullptr);
    EXPECT_TRUE(comix.SkipButton()->mVisible);
    // Panel 1 fades in over 50 updates while the first line types; the
    // others wait for their items.
    for (int i = 0; i < 49; ++i)
        comix.Update();
    EXPECT_LT(comix.Panel(0).alpha, 255.0f);
    comix.Update();
    EXPECT_EQ(comix.Panel(0).alpha, 255.0f);
    EXPECT_EQ(comix.Panel(1).alpha, 0.0f);
    EXPECT_EQ(comix.Popup()->GetItemTick(), 50);
    EXPECT_EQ(comix.Popup()->GetCharsShown(), 2); // "C0" whole: one more at tick 5
}

// With no clicks the story's own items bring the panels: item 4 panel 2,
// item 9 panel 3 (panel 1 leaving), item 11 panel 4 (panel 2 leaving), item
// 16 the fade to black.
TEST_F(ComixScreen, TheStorysItemsBringThePanels)
{
    ComixWidget comix;
    comix.Activate();
    struct Step {
        int item;
        int phase;
        float alphas[4]; // 60 updates into the next item, the panels settled
    };
    const Step steps[] = {
        {0, 0, {255, 0, 0, 0}},
        {3, 0, {255, 0, 0, 0}},
        {4, 1, {255, 255, 0, 0}},
        {8, 1, {255, 255, 0, 0}},
        {9, 2, {0, 255, 255, 0}},
        {10, 2, {0, 255, 255, 0}},
        {11, 3, {0, 0, 255, 255}},
        {15, 3, {0, 0, 255, 255}},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(RunPastItem(comix, s.item)) << "item " << s.item;
        EXPECT_EQ(comix.Phase(), s.phase) << "item " << s.item;
        for (int i = 0; i < 60; ++i)
            comix.Update();
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(comix.Panel(p).alpha, s.alphas[p]) << "item " << s.item << ", panel " << p + 1;
    }
    ASSERT_TRUE(RunPastItem(comix, 16));
    EXPECT_EQ(comix.Phase(), ComixWidget::kFadingPhase);
}

TEST_F(ComixScreen, TheFadeToBlackTakes128UpdatesThenGoesToTheMapOnce)
{
    struct Case {
        const char* what;
        std::string story;
        bool bySkip;    // "Skip" pressed on the first line; else the story runs out
        bool skipHidden;
    };
    const Case cases[] = {
        {"Skip on the first line", ComicStory(17, 60, 40), true, true},
        {"a story that ends before item 16", ComicStory(3, 10, 5), false, true},
        {"item 16", ComicStory(17, 10, 5), false, false},
    };
    for (const Case& c : cases) {
        testsupport::FakeGameServices switches;
        Write("data/comix.txt", c.story);
        ComixWidget comix;
        comix.Activate();
        int updates = 0;
        if (c.bySkip) {
            comix.Update();
            comix.ButtonDepress(1);
            EXPECT_EQ(comix.Phase(), ComixWidget::kFadingPhase) << c.what;
        } else {
            // The update the story ends in starts the fade.
            while (comix.Phase() != ComixWidget::kFadingPhase && updates < 5000) {
                comix.Update();
                updates = comix.Phase() == ComixWidget::kFadingPhase ? 1 : 0;
            }
        }
        EXPECT_EQ(comix.SkipButton()->mVisible, !c.skipHidden) << c.what;
        const int page = comix.Popup()->GetCurrentPage();
        const int item = comix.Popup()->GetCurrentItem();
        const int tick = comix.Popup()->GetItemTick();
        while (switches.mSwitches.empty() && updates < 1000) {
            comix.Update();
            ++updates;
        }
        EXPECT_EQ(updates, 128) << c.what;
        EXPECT_EQ(comix.FadeAlpha(), 255.0f) << c.what;
        EXPECT_EQ(switches.mSwitches, std::vector<int>{ScreenCode::kComixToMap}) << c.what;
        // The story stands still under the fade: the line skipped from
        // stays as it was.
        EXPECT_EQ(comix.Popup()->GetCurrentPage(), page) << c.what;
        EXPECT_EQ(comix.Popup()->GetCurrentItem(), item) << c.what;
        EXPECT_EQ(comix.Popup()->GetItemTick(), tick) << c.what;
        for (int i = 0; i < 20; ++i)
            comix.Update();
        EXPECT_EQ(switches.mSwitches.size(), 1u) << c.what;
    }
}

TEST_F(ComixScreen, AClickShowsTheLineWholeThenEndsIt)
{
    Write("data/comix.txt", "[Main]\nPagesCount=1\n[Page0]\nText0=60,260,400,40,Once upon a time,0,0\n"
                            "Text1=60,260,400,40,Mei,0,0\n");
    ComixWidget comix;
    comix.Activate();
    PagedPopup& story = *comix.Popup();
    comix.Update();
    ASSERT_EQ(story.GetCharsShown(), 1);
    comix.MouseDownCount(300, 300, 1);
    EXPECT_EQ(story.GetCharsShown(), 16); // "Once upon a time" whole
    EXPECT_EQ(story.GetCurrentItem(), 0);
    comix.Update();
    EXPECT_EQ(story.GetCurrentItem(), 0); // held until the next click
    comix.MouseDownCount(300, 300, 1);
    comix.Update();
    EXPECT_EQ(story.GetCurrentItem(), 1);
    // Buttons other than "Skip" do nothing.
    comix.ButtonDepress(2);
    EXPECT_EQ(comix.Phase(), 0);
    // Left and shown again: a fresh story from its first line.
    comix.Deactivate();
    EXPECT_EQ(comix.Popup(), nullptr);
    comix.Activate();
    EXPECT_EQ(comix.Phase(), 0);
    EXPECT_EQ(comix.Popup()->GetCurrentItem(), 0);
    EXPECT_EQ(comix.Popup()->GetItemTick(), 0);
}

// Every line of the comic is heard once, as its bubble comes; "Skip" ends
// the story without another.
TEST_F(ComixScreen, EachLineIsHeardOnceAsItsBubbleComes)
{
    testsupport::HeardSounds heard;
    ComixWidget comix;
    comix.Activate();
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    for (int item = 0; item < 5; ++item) {
        comix.MouseDownCount(300, 300, 1);
        comix.MouseDownCount(300, 300, 1);
        comix.Update();
        EXPECT_EQ(heard.Count("tipwindow"), static_cast<size_t>(item + 2)) << "after line " << item;
    }
    comix.ButtonDepress(1);
    for (int i = 0; i < 200; ++i)
        comix.Update();
    EXPECT_EQ(heard.Count("tipwindow"), 6u);
    EXPECT_EQ(services.mSwitches, std::vector<int>{ScreenCode::kComixToMap});
}

} // namespace

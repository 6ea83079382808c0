// The opening comic driven by fake story events: which panels fade in and
// out at which item, the fade to black and the way to the map, "Skip", and
// clicks that go to the story.
#include "game/screens/ComixWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "tests/game/screens/FakeStoryPager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace storytest;

struct ComixFixture : ::testing::Test, uitest::RunningApp {
    ComixFixture()
    {
        Write("UI/comix.txt", "[Skip]\nType=Button\nID=1\nPosition=900,700,100,40\n"
                              "[Comix1]\nType=Point\nX=10\nY=20\n[Comix2]\nType=Point\nX=520\nY=20\n"
                              "[Comix3]\nType=Point\nX=10\nY=400\n[Comix4]\nType=Point\nX=520\nY=400\n");
    }
    testsupport::FakeGameServices services;
    PagerLog log;
};

using ComixScreen = ComixFixture;

// Runs updates until the panel's alpha stops changing (at most limit).
void Settle(ComixWidget& comix, int updates = 60)
{
    for (int i = 0; i < updates; ++i)
        comix.Update();
}

TEST_F(ComixScreen, ActivationLoadsTheStoryAndPlacesThePanels)
{
    ComixWidget comix(FakePagers(log, 3));
    comix.Activate();
    EXPECT_EQ(log.loaded, std::vector<std::string>{"data/comix.txt"});
    EXPECT_EQ(log.listener, &comix);
    EXPECT_EQ(comix.Phase(), 0);
    EXPECT_EQ(comix.Panel(1).x, 520.0f);
    EXPECT_EQ(comix.Panel(2).y, 400.0f);
    ASSERT_NE(comix.SkipButton(), nullptr);
    EXPECT_TRUE(comix.SkipButton()->mVisible);
    // Panel 1 fades in over 50 updates; the others wait for their items.
    for (int i = 0; i < 49; ++i)
        comix.Update();
    EXPECT_LT(comix.Panel(0).alpha, 255.0f);
    comix.Update();
    EXPECT_EQ(comix.Panel(0).alpha, 255.0f);
    EXPECT_EQ(comix.Panel(1).alpha, 0.0f);
    EXPECT_EQ(log.updates, 50);
}

TEST_F(ComixScreen, TheStoryItemsBringThePanels)
{
    ComixWidget comix(FakePagers(log, 3));
    comix.Activate();
    Settle(comix);
    struct Step {
        int item;
        int phase;
        float alphas[4]; // after the panels have settled
    };
    const Step steps[] = {
        {0, 0, {255, 0, 0, 0}},     // other items change nothing
        {3, 0, {255, 0, 0, 0}},
        {4, 1, {255, 255, 0, 0}},   // panel 2 fades in
        {9, 2, {0, 255, 255, 0}},   // panel 1 leaves, panel 3 comes
        {11, 3, {0, 0, 255, 255}},  // panel 2 leaves, panel 4 comes
        {12, 3, {0, 0, 255, 255}},
        {16, 4, {0, 0, 255, 255}},  // the fade to black
        {4, 4, {0, 0, 255, 255}},   // nothing more once fading
    };
    for (const Step& s : steps) {
        comix.OnElementDone(s.item);
        EXPECT_EQ(comix.Phase(), s.phase) << "item " << s.item;
        if (s.phase == ComixWidget::kFadingPhase)
            break; // the panels stand still from here
        Settle(comix);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(comix.Panel(p).alpha, s.alphas[p]) << "item " << s.item << ", panel " << p + 1;
    }
    EXPECT_EQ(comix.Phase(), ComixWidget::kFadingPhase);
}

TEST_F(ComixScreen, TheFadeToBlackTakes128UpdatesThenGoesToTheMapOnce)
{
    struct Case {
        const char* what;
        void (*start)(ComixWidget&);
        bool skipHidden;
    };
    const Case cases[] = {
        {"Skip in phase 0", [](ComixWidget& c) { c.ButtonDepress(1); }, true},
        {"the end of the texts", [](ComixWidget& c) { c.OnAllElementsShown(); }, true},
        {"item 16", [](ComixWidget& c) { c.OnElementDone(16); }, false},
    };
    for (const Case& c : cases) {
        testsupport::FakeGameServices services;
        ComixWidget comix(FakePagers(log, 3));
        comix.Activate();
        c.start(comix);
        EXPECT_EQ(comix.Phase(), ComixWidget::kFadingPhase) << c.what;
        EXPECT_EQ(comix.SkipButton()->mVisible, !c.skipHidden) << c.what;
        const int updatesBefore = log.updates;
        int updates = 0;
        while (services.mSwitches.empty() && updates < 1000) {
            comix.Update();
            ++updates;
        }
        EXPECT_EQ(updates, 128) << c.what;
        EXPECT_EQ(comix.FadeAlpha(), 255.0f) << c.what;
        EXPECT_EQ(services.mSwitches, std::vector<int>{ComixWidget::kToMapCode}) << c.what;
        // The story stands still while the screen fades.
        EXPECT_EQ(log.updates, updatesBefore) << c.what;
        for (int i = 0; i < 20; ++i)
            comix.Update();
        EXPECT_EQ(services.mSwitches.size(), 1u) << c.what;
    }
}

TEST_F(ComixScreen, ClicksGoToTheStoryAndOtherButtonsDoNothing)
{
    ComixWidget comix(FakePagers(log, 3));
    comix.Activate();
    comix.MouseDownCount(300, 300, 1);
    comix.MouseDownCount(300, 300, 1);
    EXPECT_EQ(log.skips, 2);
    comix.ButtonDepress(2);
    EXPECT_EQ(comix.Phase(), 0);
    // Left and shown again: a fresh story from the start.
    comix.OnElementDone(4);
    comix.Deactivate();
    EXPECT_EQ(comix.Pager(), nullptr);
    comix.Activate();
    EXPECT_EQ(comix.Phase(), 0);
    EXPECT_EQ(log.loaded.size(), 2u);
}

} // namespace

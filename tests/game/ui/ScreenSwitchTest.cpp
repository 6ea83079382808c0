// Switching screens: the whole code table with fake screens (which screen
// goes, which comes, the entry parameters written), the timing of the
// overlay, code 13 at once, code 30 back, a switch asked for during another,
// codes whose screens do not exist, and the screens the switch owns.
#include "game/ui/ScreenSwitch.h"

#include "framework/widgets/WidgetManager.h"
#include "game/ui/BaseDialogWidget.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace KorvoTest;

// Records what the switch does to it, with the update it happened in.
class FakeScreen : public BaseDialogWidget {
public:
    // Keeps pointers to the fixture's counter and log, so both must outlive the screen.
    FakeScreen(std::string name, const int* tick, std::vector<std::string>* log)
        : BaseDialogWidget(1, false), mName(std::move(name)), mTick(tick), mLog(log)
    {
    }
    void OnTransition(int value) override { Note("transition" + std::to_string(value)); }
    void Activate() override { Note("activate"); }
    void Deactivate() override { Note("deactivate"); }

    // Reads the counter at the moment of the call, which gives entries such as "menu activate@85"
    // for something done in the 85th overlay update.
    void Note(const std::string& what) { mLog->push_back(mName + " " + what + "@" + std::to_string(*mTick)); }

    std::string mName;
    const int* mTick;
    std::vector<std::string>* mLog;
};

// The position in this list is the role's number, so the names must stand in the order of
// ScreenRole. The assertion below it checks their number, not their order.
const char* const kNames[] = {"logos", "title", "menu",    "scores", "gameover", "board",
                              "map",   "list",  "history", "comix",  "clothes"};
static_assert(std::size(kNames) == static_cast<size_t>(ScreenRole::Count));

struct SwitchFixture : ::testing::Test, uitest::RunningApp {
    SwitchFixture()
    {
        manager = app.mWidgetManager;
        screenSwitch = std::make_unique<ScreenSwitch>(*manager, 1024, 768);
        // Fills the vector in role order, which is what lets Screen() use a role as an index. The
        // switch gets plain pointers here; the fixture keeps the ownership.
        for (int role = 0; role < int(ScreenRole::Count); ++role) {
            screens.push_back(std::make_unique<FakeScreen>(kNames[role], &tick, &log));
            screenSwitch->SetScreen(ScreenRole(role), screens.back().get());
        }
    }
    ~SwitchFixture() override
    {
        // The switch goes first, while the screens it points to still exist. Screens still in a
        // tree are then taken out of it before the vector deletes them, so that no parent is left
        // holding a deleted child. The application is a base class and therefore outlives both.
        screenSwitch.reset();
        for (auto& screen : screens)
            if (screen->mParent != nullptr)
                screen->mParent->RemoveWidget(screen.get());
    }

    FakeScreen& Screen(ScreenRole role) { return *screens[int(role)]; }
    bool InTree(Widget* widget) const { return manager->HasWidget(widget); }
    // Shows the screen as the current one, as a finished switch leaves it.
    void MakeCurrent(ScreenRole role)
    {
        manager->AddWidget(&Screen(role));
        manager->SetFocus(&Screen(role));
    }
    // Runs the overlay's updates until the switch has ended.
    void RunOverlay()
    {
        // Counts before updating, so the first update is number 1. The limit of 1000 turns a
        // switch that never ends into a failed expectation instead of a hang.
        while (screenSwitch->IsSwitching() && tick < 1000) {
            ++tick;
            screenSwitch->Overlay().Update();
        }
    }

    WidgetManager* manager = nullptr;
    int tick = 0;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<FakeScreen>> screens;
    std::unique_ptr<ScreenSwitch> screenSwitch;
};

using ScreenSwitching = SwitchFixture;

TEST_F(ScreenSwitching, EveryCodeOfTheTableLeavesItsScreenAndShowsItsOwn)
{
    using R = ScreenRole;
    struct Row {
        int code;
        R left, shown;
        int firstParam, secondParam; // on the shown screen afterwards (set to 7 before)
    };
    // The same screen can be entered with different parameters: code 14 opens the map from the
    // board with 1, code 17 opens it from the menu with 0. A 7 in the last two columns means that
    // the switch leaves that parameter alone.
    const Row rows[] = {
        {2, R::MainMenu, R::HighScores, 0, 0},   {3, R::HighScores, R::MainMenu, 7, 7},
        {4, R::GameOver, R::HighScores, 7, 7},   {7, R::MainMenu, R::Board, 7, 7},
        {8, R::Board, R::MainMenu, 7, 7},        {13, R::Title, R::MainMenu, 7, 7},
        {14, R::Board, R::Map, 1, 7},            {15, R::Map, R::Board, 7, 7},
        {16, R::Map, R::MainMenu, 7, 7},         {17, R::MainMenu, R::Map, 0, 7},
        {18, R::MainMenu, R::SimpleList, 7, 7},  {19, R::SimpleList, R::MainMenu, 7, 7},
        {20, R::SimpleList, R::Board, 7, 7},     {21, R::Board, R::SimpleList, 7, 7},
        {22, R::MainMenu, R::History, 7, 7},     {23, R::Board, R::History, 7, 7},
        {24, R::History, R::Map, 7, 7},          {25, R::Board, R::GameOver, 7, 7},
        {26, R::GameOver, R::MainMenu, 7, 7},    {27, R::MainMenu, R::Comix, 7, 7},
        {28, R::Comix, R::Map, 7, 7},            {29, R::Board, R::Clothes, 1, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code));
        FakeScreen& left = Screen(row.left);
        FakeScreen& shown = Screen(row.shown);
        MakeCurrent(row.left);
        // The 7 marks both parameters, so that a written 0 or 1 can be told from an untouched
        // value.
        shown.mParams[0] = shown.mParams[1] = 7;
        // A wrong place and size on purpose, so that the full 1024 by 768 found later must come
        // from the switch.
        shown.Resize(5, 5, 10, 10);
        log.clear();
        // All rows share one fixture. Without this reset the count would run on by 170 a row and
        // reach the limit of RunOverlay in the row of code 14, since 6 times 170 is 1020.
        tick = 0;

        ASSERT_TRUE(screenSwitch->Switch(row.code));
        EXPECT_EQ(shown.mParams[0], row.firstParam);
        EXPECT_EQ(shown.mParams[1], row.secondParam);
        EXPECT_EQ(Rect(shown.mX, shown.mY, shown.mWidth, shown.mHeight), Rect(0, 0, 1024, 768));
        // Checked before any overlay update: the old screen has to be gone when Switch returns.
        EXPECT_FALSE(InTree(&left));
        EXPECT_FALSE(left.mVisible);
        RunOverlay();
        EXPECT_TRUE(InTree(&shown));
        EXPECT_TRUE(shown.mVisible);
        EXPECT_EQ(manager->mFocusWidget, &shown);
        EXPECT_FALSE(InTree(&screenSwitch->Overlay()));
        EXPECT_EQ(screenSwitch->NewScreen(), &shown);
        EXPECT_EQ(screenSwitch->OldScreen(), &left);
        EXPECT_EQ(screenSwitch->LastCode(), row.code);
        // The new screen is told at once and activated at the midpoint;
        // the old one leaves at the call. Code 13 swaps at once.
        if (row.code == 13)
            EXPECT_EQ(log, (std::vector<std::string>{shown.mName + " transition0@0", shown.mName + " activate@0",
                                                     left.mName + " deactivate@0"}));
        else
            EXPECT_EQ(log, (std::vector<std::string>{shown.mName + " transition0@0", left.mName + " deactivate@0",
                                                     shown.mName + " activate@85"}));
        // The overlay takes 170 updates, 85 to the midpoint and 85 after it. Code 13 must need
        // none.
        EXPECT_EQ(tick, row.code == 13 ? 0 : 170);
        // Leaves the tree without a current screen, so that the next row can put in its own.
        manager->RemoveWidget(&shown);
    }
}

TEST_F(ScreenSwitching, TheNewScreenJoinsUnderTheOverlayAtTheMidpointAndHasTheFocusAtTheEnd)
{
    MakeCurrent(ScreenRole::MainMenu);
    ASSERT_TRUE(screenSwitch->Switch(17));
    FakeScreen& map = Screen(ScreenRole::Map);
    // Steps by hand to one update short of the midpoint, to pin the change to the 85th update
    // exactly.
    while (tick < 84) {
        ++tick;
        screenSwitch->Overlay().Update();
    }
    EXPECT_FALSE(InTree(&map));
    EXPECT_TRUE(InTree(&screenSwitch->Overlay()));
    ++tick;
    screenSwitch->Overlay().Update();
    ASSERT_TRUE(InTree(&map));
    EXPECT_TRUE(manager->IsBelow(&map, &screenSwitch->Overlay()));
    // Being in the tree is not yet being in use: the focus is held back until the overlay has
    // finished.
    EXPECT_NE(manager->mFocusWidget, &map);
    while (tick < 169) {
        ++tick;
        screenSwitch->Overlay().Update();
    }
    EXPECT_NE(manager->mFocusWidget, &map);
    // The 170th update ends the switch and hands over the focus.
    ++tick;
    screenSwitch->Overlay().Update();
    EXPECT_EQ(manager->mFocusWidget, &map);
    EXPECT_FALSE(screenSwitch->IsSwitching());
}

TEST_F(ScreenSwitching, Code30GoesBackToTheScreenLeftLastTime)
{
    MakeCurrent(ScreenRole::MainMenu);
    ASSERT_TRUE(screenSwitch->Switch(27));
    RunOverlay();
    // Drops the entries of the way there, so that the log holds the way back alone, timed from 0.
    log.clear();
    tick = 0;
    ASSERT_TRUE(screenSwitch->Switch(30));
    RunOverlay();
    EXPECT_EQ(log, (std::vector<std::string>{"menu transition0@0", "comix deactivate@0", "menu activate@85"}));
    EXPECT_EQ(manager->mFocusWidget, &Screen(ScreenRole::MainMenu));
    EXPECT_FALSE(InTree(&Screen(ScreenRole::Comix)));
    // The code remembered is 30 itself, not the code that belongs to the way from the comix to the
    // menu.
    EXPECT_EQ(screenSwitch->LastCode(), 30);
}

TEST_F(ScreenSwitching, ASwitchAskedForDuringAnotherWaitsForItsEnd)
{
    MakeCurrent(ScreenRole::MainMenu);
    ASSERT_TRUE(screenSwitch->Switch(7)); // menu -> board
    // Counts after updating, but still ends with 40 updates and a count of 40, so RunOverlay goes
    // on with number 41.
    for (; tick < 40; ++tick)
        screenSwitch->Overlay().Update();
    ASSERT_TRUE(screenSwitch->Switch(14)); // board -> map, asked for while dark
    // IsSwitching has to stay true from the first switch into the waiting one; otherwise this loop
    // would stop at 170 and the map would never be reached.
    RunOverlay();
    // Exactly one screen is current, the map, and the board came and went.
    int current = 0;
    for (auto& screen : screens)
        current += InTree(screen.get()) ? 1 : 0;
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(InTree(&Screen(ScreenRole::Map)));
    EXPECT_EQ(manager->mFocusWidget, &Screen(ScreenRole::Map));
    EXPECT_EQ(std::count(log.begin(), log.end(), "board activate@85"), 1);
    // The first switch ends at 170 and the second has its midpoint 85 updates later, at 255.
    EXPECT_EQ(std::count(log.begin(), log.end(), "map activate@255"), 1);
}

TEST_F(ScreenSwitching, CodesNoScreenUsesAndScreensNotThereLeaveTheCurrentScreen)
{
    MakeCurrent(ScreenRole::Title);
    for (int code : {0, 1, 5, 6, 9, 12, 31, -3})
        EXPECT_FALSE(screenSwitch->Switch(code)) << code;
    EXPECT_FALSE(screenSwitch->Switch(30)); // nothing to go back to
    // Code 13 leaves the title for the menu, so without a menu it must be refused even though the
    // title is the current screen.
    screenSwitch->SetScreen(ScreenRole::MainMenu, nullptr);
    EXPECT_FALSE(screenSwitch->Switch(13));
    EXPECT_FALSE(screenSwitch->IsSwitching());
    EXPECT_TRUE(InTree(&Screen(ScreenRole::Title)));
    // A refused code sends nothing at all, not even a deactivation to the current screen.
    EXPECT_TRUE(log.empty());
}

// Leaves a line in the log when it goes, and whether it was in a tree then.
class OwnedScreen : public BaseDialogWidget {
public:
    OwnedScreen(std::string name, std::vector<std::string>* log)
        : BaseDialogWidget(1, false), mName(std::move(name)), mLog(log)
    {
    }
    // The base part is still whole while this body runs, so mParent tells whether the screen was
    // taken out of the tree before its deletion.
    ~OwnedScreen() override { mLog->push_back(mName + (mParent != nullptr ? " deleted in the tree" : " deleted")); }

    std::string mName;
    std::vector<std::string>* mLog;
};

TEST(ScreenSwitchOwning, TheScreensItOwnsLeaveTheTreeAndGoWithItTheLastRoleFirst)
{
    uitest::RunningApp running;
    WidgetManager* manager = running.app.mWidgetManager;
    std::vector<std::string> log;
    // Declared after the log and outside the inner block: it outlives the switch, and writes its
    // own line only after the last check.
    OwnedScreen kept("kept", &log);
    {
        ScreenSwitch screens(*manager, 1024, 768);
        // Own takes the screen over and hands back a plain pointer, good for as long as the switch
        // keeps that screen.
        OwnedScreen* menu = screens.Own(ScreenRole::MainMenu, std::make_unique<OwnedScreen>("menu", &log));
        screens.Own(ScreenRole::Board, std::make_unique<OwnedScreen>("board", &log));
        screens.Own(ScreenRole::Logos, std::make_unique<OwnedScreen>("logos", &log));
        screens.SetScreen(ScreenRole::Map, &kept);
        EXPECT_EQ(screens.GetScreen(ScreenRole::MainMenu), menu);
        // Puts one owned screen into the tree, so that the switch has something to take out before
        // deleting it.
        manager->AddWidget(menu);
        manager->SetFocus(menu);
        // A second screen in a role takes the place of the first, which goes.
        screens.Own(ScreenRole::Board, std::make_unique<OwnedScreen>("second board", &log));
        EXPECT_EQ(log, std::vector<std::string>{"board deleted"});
        log.clear();
    }
    // The order is that of the roles backwards, board, menu, logos, and not that of the Own calls.
    // The screen given through SetScreen is missing because it was only lent.
    EXPECT_EQ(log, (std::vector<std::string>{"second board deleted", "menu deleted", "logos deleted"}));
    EXPECT_FALSE(manager->HasWidget(&kept));
}

} // namespace

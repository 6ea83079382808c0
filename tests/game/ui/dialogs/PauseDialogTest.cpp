// The pause box leaves with 1 on the space bar, any click on it (also
// beside its buttons) and any of its buttons; other keys keep it.
#include "game/ui/dialogs/PauseDialog.h"

#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Button 1 is the pause box's own; 7 is there to show that a button with another ID leaves with
// the same result.
struct PauseFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    PauseFixture()
    {
        Write("UI/pauseDialog.txt", "[Main]\nID=310\nModal=1\nPosition=400,300,300,200\n"
                                    "[Continue]\nType=DialogButton\nID=1\n[Other]\nType=DialogButton\nID=7\n");
    }
};

using Pause = PauseFixture;

TEST_F(Pause, LeavesWithOneOnSpaceEscapeEnterAClickOrAnyButton)
{
    struct Case {
        const char* what;
        std::function<void(PauseDialog&)> act;
        bool leaves;
    };
    const Case cases[] = {
        {"space", [](PauseDialog& p) { p.KeyUp(32); }, true},
        {"enter, its one button's key", [](PauseDialog& p) { p.KeyUp(13); }, true},
        {"escape", [](PauseDialog& p) { p.KeyUp(27); }, true},
        {"click beside the buttons", [](PauseDialog& p) { p.MouseUpCount(5, 5, 1); }, true},
        {"its button", [](PauseDialog& p) { p.ButtonDepress(1); }, true},
        {"another button", [](PauseDialog& p) { p.ButtonDepress(7); }, true},
    };
    for (const Case& c : cases) {
        // A new box for each case, since leaving can't be taken back: the next case has to start
        // with no button pressed and not flying out.
        PauseDialog pause("UI/pauseDialog.txt");
        EXPECT_EQ(pause.mId, 310);
        c.act(pause);
        EXPECT_EQ(pause.mState == FlyWidget_t::kFlyingOut, c.leaves) << c.what;
        // The result is 1 whatever was used to leave. Button 7 doesn't pass on its own ID, so a
        // caller waiting for the pause to end has one value to expect.
        EXPECT_EQ(pause.mPressedId, c.leaves ? 1 : 0) << c.what;
    }
}

} // namespace

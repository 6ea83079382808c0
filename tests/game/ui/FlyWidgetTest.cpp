// Pop-ups that fly: the [Main] keys with their defaults, the flight
// arithmetic, a press during the fly-in, the report to the listener, and the
// message that leaves by itself.
#include "game/ui/FlyWidget.h"

#include "core/IniFile.h"
#include "framework/widgets/ButtonWidget.h"
#include "platform/window/WindowMessages.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace KorvoTest;

struct FlyFixture : ::testing::Test, uitest::RunningApp {};

using FlyWidget = FlyFixture;

std::pair<int, int> Centre(const Widget& w) { return {w.mX + w.mWidth / 2, w.mY + w.mHeight / 2}; }

TEST_F(FlyWidget, MainKeysAndTheirDefaults)
{
    struct Case {
        const char* main;
        int id;
        bool modal;
        Rect rect; // the shown rectangle: centre x, y and size
        int speed;
    };
    const Case cases[] = {
        {"ID=12\nModal=1\nPosition=500,400,100,60\nSpeed=7\n", 12, true, Rect(500, 400, 100, 60), 7},
        {"Position=500,400,0,60\n", 0, false, Rect(200, 200, 200, 300), 100}, // width 0: the default
        {"Caption=Hi\n", 0, false, Rect(200, 200, 200, 300), 100},             // no ID: 0, not the given one
    };
    for (const Case& c : cases) {
        Write("ui/pop.txt", std::string("[Main]\n") + c.main + "[Ok]\nType=Button\nID=1\n");
        FlyWidget_t pop("ui/pop.txt", 42, true);
        EXPECT_EQ(pop.mId, c.id) << c.main;
        EXPECT_EQ(pop.mIsModal, c.modal) << c.main;
        EXPECT_EQ(pop.mSpeed, c.speed) << c.main;
        EXPECT_EQ(pop.mShownX, float(c.rect.mX)) << c.main;
        EXPECT_EQ(pop.mShownY, float(c.rect.mY)) << c.main;
        EXPECT_EQ(pop.mWidth, c.rect.mWidth) << c.main;
        EXPECT_EQ(pop.mHeight, c.rect.mHeight) << c.main;
        EXPECT_NE(pop.GetUIDescription().GetWidget("Ok"), nullptr);
        // It starts with its centre on the begin point (0, 0).
        EXPECT_EQ(Centre(pop), std::make_pair(0, 0)) << c.main;
        EXPECT_EQ(pop.mState, FlyWidget_t::kFlyingIn);
    }
    FlyWidget_t missing("ui/none.txt", 42, false);
    EXPECT_EQ(missing.mId, 42);
    EXPECT_EQ(missing.mSpeed, 10);
    EXPECT_EQ(Centre(missing), std::make_pair(400, -300));
    EXPECT_EQ(missing.mShownX, 400.0f);
    EXPECT_EQ(missing.mShownY, 300.0f);
}

// The pop-up's own picture, read from a file its [Main] names, stays the
// pop-up's while it has elements of its own too, and is drawn.
TEST_F(FlyWidget, ItsPictureFromAFileOutlivesTheReadingOfItsElements)
{
    WritePicture(env.mDir / "images/box.png", 30, 20);
    Write("ui/pop.txt", "[Main]\nImage=images/box.png\nPosition=400,300,200,100\n[Ok]\nType=Button\nID=1\n"
                        "Position=10,10,40,20\n");
    FlyWidget_t pop("ui/pop.txt", 7, true);
    ASSERT_NE(pop.mComponentImage, nullptr);
    EXPECT_EQ(pop.mComponentImage->GetWidth(), 30);
    EXPECT_EQ(pop.mComponentImage->GetHeight(), 20);
    ASSERT_NE(pop.GetUIDescription().GetWidget("Ok"), nullptr);
    Korvo::DDImage* screen = app.mDDInterface != nullptr ? app.mDDInterface->GetScreenImage() : nullptr;
    ASSERT_NE(screen, nullptr);
    Korvo::Graphics g(screen);
    pop.Draw(&g);
}

TEST_F(FlyWidget, FliesBySpeedPerUpdateAndArrivesExactly)
{
    Write("ui/pop.txt", "[Main]\nBeginX=400\nBeginY=-250\nEndX=400\nEndY=1000\nPosition=400,300,200,100\n");
    FlyWidget_t pop("ui/pop.txt", 1, false);
    std::vector<int> ys;
    while (pop.mState == FlyWidget_t::kFlyingIn && ys.size() < 100) {
        pop.Update();
        ys.push_back(Centre(pop).second);
    }
    EXPECT_EQ(ys, (std::vector<int>{-150, -50, 50, 150, 250, 300}));
    EXPECT_EQ(pop.mState, FlyWidget_t::kShown);

    // A begin point on the shown point arrives in one update.
    Write("ui/near.txt", "[Main]\nBeginX=400\nBeginY=300\nPosition=400,300,200,100\n");
    FlyWidget_t near("ui/near.txt", 1, false);
    near.Update();
    EXPECT_EQ(near.mState, FlyWidget_t::kShown);
}

TEST_F(FlyWidget, APressWhileFlyingInSendsItOutFromWhereItIsAndTheListenerHearsItUntilRemoved)
{
    Write("ui/pop.txt", "[Main]\nID=3\nBeginX=0\nBeginY=300\nEndX=0\nEndY=300\nPosition=800,300,100,100\n");
    FlyWidget_t pop("ui/pop.txt", 1, false);
    uitest::RecordingListener listener;
    pop.mDialogListener = &listener;
    pop.Update();
    pop.Update();
    EXPECT_EQ(Centre(pop).first, 200);
    pop.ButtonDepress(-1); // no button
    EXPECT_EQ(pop.mState, FlyWidget_t::kFlyingIn);
    pop.ButtonDepress(9);
    EXPECT_EQ(pop.mState, FlyWidget_t::kFlyingOut);
    pop.Update();
    EXPECT_EQ(Centre(pop).first, 100);
    EXPECT_TRUE(listener.mHeard.empty());
    pop.Update(); // arrives: gone, with the result
    EXPECT_EQ(pop.mState, FlyWidget_t::kGone);
    EXPECT_EQ(pop.mResult, 9);
    pop.Update();
    pop.Update();
    EXPECT_EQ(listener.mHeard, (std::vector<std::pair<int, int>>{{3, 9}, {3, 9}}));
}

// Escape stands for the pop-up's cancelling button when it has one, while
// it flies in or shows; a pop-up without one takes no notice.
TEST_F(FlyWidget, EscapePressesItsCancellingButton)
{
    Write("ui/pop.txt", "[Main]\nID=3\nBeginX=0\nBeginY=300\nEndX=0\nEndY=300\nPosition=800,300,100,100\n");
    FlyWidget_t plain("ui/pop.txt", 1, false);
    plain.KeyUp(platform::vk::kEscape);
    EXPECT_EQ(plain.mState, FlyWidget_t::kFlyingIn);

    for (int updatesFirst : {0, 20}) {
        FlyWidget_t pop("ui/pop.txt", 1, false);
        pop.mEscapeId = 7;
        for (int i = 0; i < updatesFirst; ++i)
            pop.Update();
        EXPECT_EQ(pop.mState, updatesFirst == 0 ? FlyWidget_t::kFlyingIn : FlyWidget_t::kShown);
        pop.KeyUp('A');
        EXPECT_EQ(pop.mState, updatesFirst == 0 ? FlyWidget_t::kFlyingIn : FlyWidget_t::kShown);
        pop.KeyUp(platform::vk::kEscape);
        EXPECT_EQ(pop.mState, FlyWidget_t::kFlyingOut);
        EXPECT_EQ(pop.mPressedId, 7);
    }
}

TEST_F(FlyWidget, AMessageShowsItsTextAndLeavesAfter100UpdatesShown)
{
    Write("ui/msg.txt", "[Main]\nID=8\nModal=0\nBeginX=400\nBeginY=300\nEndX=400\nEndY=300\n"
                        "Position=400,300,100,50\n[Label]\nType=Link\n");
    FlyMessage message("ui/msg.txt", u"Well done");
    EXPECT_EQ(message.mId, 8);
    EXPECT_TRUE(message.mIsModal); // whatever the file says
    auto* label = dynamic_cast<ButtonWidget*>(message.GetUIDescription().GetWidget("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->mLabel, u"Well done");
    uitest::RecordingListener listener;
    message.mDialogListener = &listener;

    message.Update(); // arrives, and counts as the first update shown
    ASSERT_EQ(message.mState, FlyWidget_t::kShown);
    int shown = 1;
    while (message.mState == FlyWidget_t::kShown && shown < 1000) {
        message.Update();
        ++shown;
    }
    EXPECT_EQ(shown, 100);
    message.Update(); // flies to its end point, here where it is
    EXPECT_EQ(message.mState, FlyWidget_t::kGone);
    message.Update();
    ASSERT_FALSE(listener.mHeard.empty());
    EXPECT_EQ(listener.mHeard.front().first, 8);

    FlyMessage defaults("ui/none.txt", u"x");
    EXPECT_EQ(defaults.mId, 555);
}

// Escape sends a message on its way before its time, flying in or shown.
TEST_F(FlyWidget, EscapeSendsAMessageOnAtOnce)
{
    Write("ui/msg.txt", "[Main]\nID=8\nBeginX=400\nBeginY=-300\nEndX=400\nEndY=1000\n"
                        "Position=400,300,100,50\n[Label]\nType=Link\n");
    for (int updates : {0, 20}) {
        FlyMessage message("ui/msg.txt", u"No more moves");
        for (int i = 0; i < updates; ++i)
            message.Update();
        message.KeyUp('A');
        EXPECT_NE(message.mState, FlyWidget_t::kFlyingOut) << updates;
        message.KeyUp(platform::vk::kEscape);
        EXPECT_EQ(message.mState, FlyWidget_t::kFlyingOut) << updates;
    }
}

TEST_F(FlyWidget, F6WritesThePlacesBackOnlyWhileTheDebugKeysAreOn)
{
    const int kF6 = platform::vk::kF1 + 5;
    Write("ui/pop.txt", "[Main]\nPosition=400,300,200,100\n[Ok]\nType=Button\nPosition=1,2,3,4\n");
    FlyWidget_t pop("ui/pop.txt", 1, false);
    pop.GetUIDescription().GetWidget("Ok")->Resize(5, 6, 7, 8);
    auto okPosition = [] {
        IniFile_t file;
        EXPECT_TRUE(file.LoadFromFile("ui/pop.txt", true));
        std::string value;
        file.GetSection("Ok")->GetString("Position", "", value);
        return value;
    };
    app.mDebugKeysEnabled = false;
    pop.KeyUp(kF6);
    EXPECT_EQ(okPosition(), "1,2,3,4");
    app.mDebugKeysEnabled = true;
    pop.KeyUp(kF6 + 1);
    EXPECT_EQ(okPosition(), "1,2,3,4");
    pop.KeyUp(kF6);
    EXPECT_EQ(okPosition(), "5,6,7,8");
}

} // namespace

// The board's hint button, unusable while it refills and showing the refill
// from the left, and the level-name pop-up, which leaves by itself after its
// stay and tells its listener.
#include "game/ui/ButtonHint.h"
#include "game/ui/LayoutNameWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace KorvoTest;

class Heard : public ButtonListener, public DialogListener {
public:
    void ButtonDepress(int id) override { depressed.push_back(id); }
    void ButtonHoverTimeout(int id) override { refilled.push_back(id); }
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int dialogId, int buttonId) override { dialogs.emplace_back(dialogId, buttonId); }
    std::vector<int> depressed;
    std::vector<int> refilled;
    std::vector<std::pair<int, int>> dialogs;
};

struct HintFixture : ::testing::Test, uitest::RunningApp {};
using ButtonHintRefill = HintFixture;

// The hint button, 100 x 40 at (0, 0), in the application's widget manager
// with the window active: clicked as the player clicks it.
struct HintOnScreen : HintFixture {
    HintOnScreen()
    {
        manager->mHasFocus = true;
        hint.Resize(0, 0, 100, 40);
        manager->AddWidget(&hint);
    }
    ~HintOnScreen() override { manager->RemoveWidget(&hint); }
    // Pressed at (10, 10) and let go at (x, y).
    void Click(int x = 10, int y = 10)
    {
        manager->MouseMove(10, 10);
        manager->MouseDown(10, 10, 1);
        manager->MouseMove(x, y);
        manager->MouseUp(x, y, 1);
    }
    void Refill(int updates)
    {
        for (int i = 0; i < updates; ++i)
            hint.Update();
    }
    Korvo::WidgetManager* manager = app.mWidgetManager;
    Heard heard;
    ButtonHint hint{9, &heard};
};

TEST_F(HintOnScreen, AClickReachesTheListenerAndStartsTheRefill)
{
    Click();
    EXPECT_EQ(heard.depressed, std::vector<int>{9});
    EXPECT_TRUE(hint.mDisabled);
    EXPECT_TRUE(hint.mRefilling);
    EXPECT_EQ(hint.mCountdown, hint.mReload);
}

TEST_F(HintOnScreen, UnusableForExactlyItsReloadAfterAClick)
{
    EXPECT_FALSE(hint.mDisabled);
    EXPECT_EQ(hint.mReload, 6000);
    Click();
    int updates = 0;
    while (hint.mDisabled && updates < 10000) {
        hint.Update();
        ++updates;
        if (updates == 3000) {
            EXPECT_EQ(hint.RefilledWidth(), 50); // half the face refilled at half time
        }
    }
    EXPECT_EQ(updates, 6000);
    EXPECT_EQ(heard.refilled, std::vector<int>{9});
    EXPECT_EQ(hint.RefilledWidth(), 100);
    // Ready again: the next click is heard.
    Click();
    EXPECT_EQ(heard.depressed, (std::vector<int>{9, 9}));
}

TEST_F(HintOnScreen, AClickWhileRefillingIsNotDelivered)
{
    hint.mReload = 3000;
    Click();
    const int countdown = hint.mCountdown;
    Refill(1);
    Click();
    EXPECT_EQ(hint.mCountdown, countdown - 1); // the refill did not start over
    EXPECT_EQ(heard.depressed, std::vector<int>{9});
    EXPECT_TRUE(heard.refilled.empty());
}

TEST_F(HintOnScreen, APressLetGoOffTheButtonCostsNoRefill)
{
    Click(150, 150);
    EXPECT_TRUE(heard.depressed.empty());
    EXPECT_FALSE(hint.mDisabled);
    EXPECT_FALSE(hint.mRefilling);
}

TEST_F(HintOnScreen, ShowsItsRefillFromTheLeftAndTheDisabledLookWhenDisabledForAnythingElse)
{
    // One sheet of looks, 100 wide each: normal, over, down, disabled.
    gfxtest::NamedImage sheet(400, 40, "looks");
    hint.mButtonImage = &sheet;
    hint.mNormalRect = Rect(0, 0, 100, 40);
    hint.mOverRect = Rect(100, 0, 100, 40);
    hint.mDownRect = Rect(200, 0, 100, 40);
    hint.mDisabledRect = Rect(300, 0, 100, 40);
    hint.mLabel.clear();
    auto drawn = [&] {
        gfxtest::RecordingImage image(200, 100);
        {
            Graphics g(&image);
            hint.Draw(&g);
        }
        return image.mCalls;
    };
    auto blit = [](int x, const Rect& src) {
        return gfxtest::Fmt("Blit(looks %d,0 src=%s #ffffffff m0)", x, gfxtest::R(src).c_str());
    };
    hint.mReload = 100;
    Click();
    manager->MouseMove(150, 150);
    Refill(30);
    EXPECT_EQ(drawn(), (std::vector<std::string>{blit(0, Rect(0, 0, 30, 40)), blit(30, Rect(330, 0, 70, 40))}));
    Refill(70);
    ASSERT_FALSE(hint.mDisabled);
    // The board disables it while the game is paused or the level over.
    hint.SetDisabled(true);
    EXPECT_EQ(drawn(), std::vector<std::string>{blit(0, Rect(300, 0, 100, 40))});
}

TEST_F(ButtonHintRefill, TheLevelNameLeavesAfterItsStayAndTellsItsListener)
{
    Write("ui/LevelName.txt", "[Main]\nID=444\nPosition=512,360,460,200\nBeginX=512\nBeginY=360\nEndX=512\nEndY=360\n"
                              "[Stage]\nType=Link\nID=-1\nPosition=0,0,100,20\n[LevelName]\nType=Link\nID=-1\n"
                              "Position=0,30,100,20\n[GameTypeLbl]\nType=Link\nID=-1\nPosition=0,60,100,20\n"
                              "[ImagePos]\nType=Point\nX=20\nY=90\n");
    Write("termins.txt", "[Main]\nGameSwapColl=Collections\n");
    Heard heard;
    LayoutNameWidget pop("ui/LevelName.txt");
    EXPECT_EQ(pop.mId, 444);
    pop.mDialogListener = &heard;
    pop.SetStayTime(200);
    pop.SetGameType(7); // not a game type: nothing changes
    EXPECT_EQ(pop.mGameType, -1);
    pop.SetLabel("Stage", u"Stage 1-Level 2");
    auto* stage = dynamic_cast<ButtonWidget*>(pop.GetUIDescription().GetWidget("Stage"));
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->mLabel, u"Stage 1-Level 2");
    EXPECT_EQ(pop.mPicture.x, 20.0f);
    int updates = 0;
    while (heard.dialogs.empty() && updates < 1000) {
        pop.Update();
        ++updates;
    }
    ASSERT_FALSE(heard.dialogs.empty());
    EXPECT_EQ(heard.dialogs.front().first, 444);
    EXPECT_GE(updates, 200);
    EXPECT_LE(updates, 203);
}

} // namespace

// The board's hint button, unusable while it refills and showing the refill
// from the left, and the level-name pop-up, which leaves by itself after its
// stay and tells its listener.
#include "game/ui/ButtonHint.h"
#include "game/ui/LayoutNameWidget.h"

#include "framework/widgets/ButtonWidget.h"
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

TEST_F(ButtonHintRefill, UnusableForExactlyItsReloadAfterAClick)
{
    Heard heard;
    ButtonHint hint(9, &heard);
    hint.Resize(0, 0, 100, 40);
    EXPECT_FALSE(hint.mDisabled);
    EXPECT_EQ(hint.mReload, 6000);
    hint.MouseUp(10, 10, 0, 1);
    EXPECT_TRUE(hint.mDisabled);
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
}

TEST_F(ButtonHintRefill, AClickWhileRefillingIsNotDelivered)
{
    Heard heard;
    ButtonHint hint(9, &heard);
    hint.Resize(0, 0, 100, 40);
    hint.mReload = 3000;
    hint.MouseUp(10, 10, 0, 1);
    const int countdown = hint.mCountdown;
    hint.Update();
    hint.MouseUp(10, 10, 0, 1);
    EXPECT_EQ(hint.mCountdown, countdown - 1); // the refill did not start over
    EXPECT_TRUE(heard.refilled.empty());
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

// The title: "Continue" waits for the end of loading (a press before it does
// nothing), then the title hands over to the main menu, or stays ready when
// that screen is not there.
#include "game/screens/TitleScreen.h"

#include "framework/widgets/ButtonWidget.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/FakeGameServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace KorvoTest;

struct TitleFixture : ::testing::Test, uitest::RunningApp {
    TitleFixture() { Write("ui/title.txt", "[Continue]\nType=Button\nID=1\nPosition=452,625,120,48\n[Slider]\nType=Point\nX=302\nY=682\n"); }

    testsupport::FakeGameServices services;
    int freed = 0;
};

using TitleScreenTest = TitleFixture;

TEST_F(TitleScreenTest, PressesBeforeLoadingIsDoneAreIgnored)
{
    TitleScreen title([this] { ++freed; });
    ASSERT_NE(title.mContinue, nullptr);
    EXPECT_TRUE(title.mContinue->mVisible);
    EXPECT_TRUE(title.mContinue->mDisabled);
    EXPECT_EQ(title.mContinue->mLabel, u"Loading");
    ASSERT_NE(title.mBarPoint, nullptr);
    EXPECT_EQ(title.mBarPoint->mX, 302);

    title.ButtonDepress(1);
    title.MouseDownCount(500, 500, 1);
    EXPECT_TRUE(services.mSwitches.empty());
    EXPECT_EQ(freed, 0);
}

TEST_F(TitleScreenTest, LoadingDoneHandsOverToTheMainMenuAtOnce)
{
    TitleScreen title([this] { ++freed; });
    title.OnLoadingDone();
    EXPECT_EQ(services.mSwitches, std::vector<int>{13});
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(title.mHandedOver);
    title.MouseDownCount(1, 1, 1); // handed over: nothing more
    EXPECT_EQ(services.mSwitches.size(), 1u);
    EXPECT_EQ(freed, 1);
}

TEST_F(TitleScreenTest, WithoutTheMainMenuTheTitleStaysWithContinueReady)
{
    services.mSwitchAccepted = false;
    TitleScreen title([this] { ++freed; });
    title.OnLoadingDone();
    EXPECT_EQ(freed, 0); // the title still draws its pictures
    EXPECT_FALSE(title.mHandedOver);
    EXPECT_FALSE(title.mContinue->mDisabled);
    EXPECT_EQ(title.mContinue->mLabel, u"Continue");
    services.mSwitchAccepted = true;
    title.ButtonDepress(1);
    EXPECT_EQ(services.mSwitches, (std::vector<int>{13, 13}));
    EXPECT_EQ(freed, 1);
}

} // namespace

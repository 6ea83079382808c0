// The splash logos: which pictures are found, the timeline of one and of
// two logos, and a click that fades out fast and skips the rest.
#include "game/screens/LogosScreen.h"

#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace KorvoTest;

struct LogosFixture : ::testing::Test, uitest::RunningApp {
    void Splash(const std::string& name) { WritePicture(env.mDir / ("branding/" + name), 40, 30); }
    // Updates the screen until it has finished (at most limit updates); the
    // number of updates it took.
    int RunToEnd(LogosScreen& screen, int limit = 5000)
    {
        int updates = 0;
        while (finished == 0 && updates < limit) {
            screen.Update();
            ++updates;
        }
        return updates;
    }
    std::function<void()> Counter()
    {
        return [this] { ++finished; };
    }

    int finished = 0;
};

using LogosScreenTest = LogosFixture;

TEST_F(LogosScreenTest, WithoutAFirstSplashItFinishesOnItsFirstUpdate)
{
    Splash("splash2.png"); // a gap at 1 stops the search at once
    LogosScreen screen(Counter());
    EXPECT_TRUE(screen.mLogos.empty());
    EXPECT_EQ(finished, 0);
    screen.Update();
    EXPECT_EQ(finished, 1);
    screen.Update();
    EXPECT_EQ(finished, 1); // once
}

TEST_F(LogosScreenTest, FindsSplashesInOrderJpegBeforePngUpToTheFirstGap)
{
    Splash("splash1.png");
    Splash("splash2.jpg");
    Splash("splash2.png");
    Splash("splash3.png");
    Splash("splash5.png");
    LogosScreen screen(Counter());
    std::vector<std::string> names;
    for (const LogosScreen::Logo& logo : screen.mLogos) {
        names.push_back(logo.fileName);
        EXPECT_EQ(logo.shownUpdates, 200);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"branding/splash1.png", "branding/splash2.jpg", "branding/splash3.png"}));
}

TEST_F(LogosScreenTest, OneLogoFadesInStaysFadesOutAndEndsWithoutADarkPause)
{
    Splash("splash1.png");
    LogosScreen screen(Counter());
    std::vector<int> stateAt(500, -1);
    int updates = 0;
    while (finished == 0 && updates < 500) {
        screen.Update();
        stateAt[updates++] = screen.mState;
    }
    // About 100 updates in, 200 shown, 100 out, and none dark after the last.
    EXPECT_EQ(stateAt[50], LogosScreen::kFadingIn);
    EXPECT_EQ(stateAt[150], LogosScreen::kShown);
    EXPECT_EQ(stateAt[290], LogosScreen::kShown);
    EXPECT_EQ(stateAt[350], LogosScreen::kFadingOut);
    EXPECT_GE(updates, 397);
    EXPECT_LE(updates, 402);
}

TEST_F(LogosScreenTest, TwoLogosPauseInTheDarkBetweenThem)
{
    Splash("splash1.png");
    Splash("splash2.png");
    LogosScreen screen(Counter());
    const int updates = RunToEnd(screen);
    EXPECT_GE(updates, 2 * 400 + 50 - 4);
    EXPECT_LE(updates, 2 * 400 + 50 + 4);
}

TEST_F(LogosScreenTest, AClickFadesOutFastAndSkipsTheRest)
{
    Splash("splash1.png");
    Splash("splash2.png");
    int skipped = 0;
    LogosScreen screen(Counter(), [&skipped] { ++skipped; });
    for (int i = 0; i < 20; ++i)
        screen.Update();
    ASSERT_EQ(screen.mState, LogosScreen::kFadingIn);
    screen.MouseDownCount(10, 10, 1);
    EXPECT_EQ(screen.mState, LogosScreen::kFadingOut);
    EXPECT_EQ(screen.mPicture.alpha, 255.0f);
    screen.MouseDownCount(10, 10, 1); // ignored while fading out
    EXPECT_EQ(skipped, 1);
    // 50 updates of fade-out at 5.1, 50 dark, then the end; the second logo
    // never shows.
    const int updates = RunToEnd(screen);
    EXPECT_GE(updates, 98);
    EXPECT_LE(updates, 102);
    EXPECT_EQ(finished, 1);
}

TEST_F(LogosScreenTest, AClickInTheDarkPauseShowsNothingMoreAndEndsWhenThePauseRunsOut)
{
    Splash("splash1.png");
    Splash("splash2.png");
    int skipped = 0;
    LogosScreen screen(Counter(), [&skipped] { ++skipped; });
    while (screen.mState != LogosScreen::kDark && finished == 0)
        screen.Update();
    for (int i = 0; i < 10; ++i)
        screen.Update();
    screen.MouseDownCount(10, 10, 1);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(screen.mState, LogosScreen::kDark);
    EXPECT_EQ(screen.mPicture.alpha, 0.0f);
    int updates = 0;
    while (finished == 0 && updates < 1000) {
        screen.Update();
        EXPECT_EQ(screen.mPicture.alpha, 0.0f);
        ++updates;
    }
    EXPECT_EQ(updates, 50 - 11);
}

} // namespace

namespace {

// A logo that stands still costs no frames: through the widget manager's
// updates, the screen is drawn only while what it shows changes (each step
// of a fade, and there only the picture's box), never while a logo stands
// or the screen is dark.
TEST_F(LogosScreenTest, OnlyAChangeOfWhatShowsMarksTheScreenForDrawing)
{
    Splash("splash1.png");
    Splash("splash2.png");
    LogosScreen screen(Counter());
    screen.Resize(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->AddWidget(&screen);
    ASSERT_TRUE(app.mWidgetManager->KeepsScreenBetweenFrames());
    // The 40 x 30 picture centred, a pixel wider on each side.
    const Korvo::Rect box(app.mWidth / 2 - 21, app.mHeight / 2 - 16, 42, 32);
    std::vector<bool> drawnAt;
    std::vector<int> stateAt;
    // A fade step of a picture already showing draws its box alone; the
    // first step of a new picture draws the whole screen.
    int fadeBeyondTheBox = 0;
    float alphaBefore = 0.0f;
    while (finished == 0 && drawnAt.size() < 2000) {
        app.mWidgetManager->UpdateFrame();
        const bool drawn = app.mWidgetManager->DrawScreen();
        drawnAt.push_back(drawn);
        stateAt.push_back(screen.mState);
        const bool fading = screen.mState == LogosScreen::kFadingIn || screen.mState == LogosScreen::kFadingOut;
        if (drawn && fading && alphaBefore > 0.0f &&
            (app.mWidgetManager->mDrewWhole || !(app.mWidgetManager->mDrawnArea == box)))
            ++fadeBeyondTheBox;
        alphaBefore = screen.mPicture.alpha;
    }
    app.mWidgetManager->RemoveWidget(&screen);
    ASSERT_EQ(finished, 1);
    int shownDrawn = 0, darkDrawn = 0, fadeClean = 0, shown = 0;
    for (size_t i = 1; i < drawnAt.size(); ++i) {
        const bool settled = stateAt[i] == stateAt[i - 1];
        if (stateAt[i] == LogosScreen::kShown && settled) {
            ++shown;
            shownDrawn += drawnAt[i];
        } else if (stateAt[i] == LogosScreen::kDark && settled) {
            darkDrawn += drawnAt[i];
        } else if ((stateAt[i] == LogosScreen::kFadingIn || stateAt[i] == LogosScreen::kFadingOut) && settled) {
            fadeClean += !drawnAt[i];
        }
    }
    EXPECT_GT(shown, 300);
    EXPECT_EQ(shownDrawn, 0);
    EXPECT_EQ(darkDrawn, 0);
    EXPECT_EQ(fadeClean, 0);
    EXPECT_EQ(fadeBeyondTheBox, 0);
}

} // namespace

// The four global layouts get their graphics at the application's
// layout-graphics step, on the loading thread behind the logos.
#include "tests/support/GameAppTestSupport.h"

#include "game/screens/TitleScreen.h"
#include "game/base/ResourceIds.h"
#include "game/layout/Layouts.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace gametest {
namespace {

std::vector<int> InitCounts()
{
    return {gLayoutUsual.GetGraphicsInitCount(), gLayoutSwapColl.GetGraphicsInitCount(),
            gLayoutOneColl.GetGraphicsInitCount(), gLayoutMemory.GetGraphicsInitCount()};
}

TEST(LayoutStartup, TheFourLayoutsGetTheirGraphicsAtTheLayoutGraphicsStep)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    TestGameApp app(env.mDir.Path());
    const std::vector<int> before = InitCounts();
    app.Init();
    EXPECT_EQ(InitCounts(), before); // the logos come first

    app.UpdateFrames();
    app.WaitForLoadingThread();
    const std::vector<int> after = InitCounts();
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(after[k], before[k] + 1) << k;
    EXPECT_EQ(gLayoutUsual.mPositions[1][2][3].x, 51 + 72 + 6);
    EXPECT_EQ(gLayoutMemory.mPositions[1][2][3].y, 85 + 62 - 5);
    std::vector<int> faces;
    gLayoutOneColl.BuildFaceList(faces);
    EXPECT_EQ(faces.size(), 144u);
}

// Watches the layout-graphics step: what the record says and how far the
// layouts are when it runs.
class WatchingApp : public TestGameApp {
public:
    using TestGameApp::TestGameApp;
    void InitLayoutGraphics() override
    {
        if (mAtStep)
            mAtStep();
        const int before = gLayoutUsual.GetGraphicsInitCount();
        TestGameApp::InitLayoutGraphics();
        mSeen.push_back(GetStartupRecord().back());
        mInitsDuringStep.push_back(gLayoutUsual.GetGraphicsInitCount() - before);
    }
    std::function<void()> mAtStep; // runs as the step starts
    std::vector<std::string> mSeen;
    std::vector<int> mInitsDuringStep;
};

TEST(LayoutStartup, TheApplicationSetsUpTheLayoutsGraphicsRightAfterTheStepsRecord)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WatchingApp app(env.mDir.Path());
    app.Init();
    EXPECT_TRUE(app.mSeen.empty());
    app.UpdateFrames();
    app.WaitForLoadingThread();
    EXPECT_EQ(app.mSeen, (std::vector<std::string>{"layout graphics"}));
    EXPECT_EQ(app.mInitsDuringStep, (std::vector<int>{1}));
}

// The layouts' graphics, which the title does not need, are prepared on the
// loading thread: no frame of the logos or of the title waits for them.
TEST(LayoutStartup, TheLayoutGraphicsArePreparedOnTheLoadingThread)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WatchingApp app(env.mDir.Path());
    std::thread::id stepThread;
    app.mAtStep = [&] { stepThread = std::this_thread::get_id(); };
    app.Init();
    app.UpdateFrames();
    app.WaitForLoadingThread();
    EXPECT_NE(stepThread, std::thread::id());
    EXPECT_NE(stepThread, std::this_thread::get_id());
    ASSERT_NE(app.Screen<ScreenRole::Title>(), nullptr);
    EXPECT_GE(app.Screen<ScreenRole::Title>()->mLastBarWidth, 0);
}

// The hover and the selection both come from "data/over.anim"; the hover is
// given the picture IMAGE_OVER, while the selection keeps the file's own
// picture, so the two look apart. (The board sets up its layout's graphics
// once everything is loaded.)
TEST(LayoutStartup, TheSelectionKeepsTheAnimationsPictureWhileTheHoverShowsIMAGE_OVER)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir.Path() + "/images/selected.png", 64, 12);
    testsupport::WriteFile(env.mDir.Path() + "/data/over.anim",
                           "[Main]\r\nSprite=Glow\r\nFrames=0,1\r\nFrameDelay=7\r\n[Glow]\r\n"
                           "ImageFile=images/selected.png\r\nRects=0,0,32,12\r\nColCount=2\r\nRowCount=1\r\n");
    TestGameApp app(env.mDir.Path());
    app.Init();
    app.UpdateFrames();
    app.WaitForLoadingThread();
    ASSERT_NE(GetImageById(IMAGE_OVER), nullptr);

    Layout_t layout;
    layout.InitGraphics();
    ASSERT_NE(layout.mHoverAnim->sprite, nullptr);
    ASSERT_NE(layout.mSelectAnim->sprite, nullptr);
    EXPECT_EQ(layout.mHoverAnim->sprite->image, GetImageById(IMAGE_OVER));
    ASSERT_NE(layout.mSelectAnim->sprite->image, nullptr);
    EXPECT_EQ(layout.mSelectAnim->sprite->image->GetWidth(), 64);
    // Both keep the file's cells.
    EXPECT_EQ(layout.mHoverAnim->sprite->cells.size(), 2u);
    EXPECT_EQ(layout.mSelectAnim->sprite->cells.size(), 2u);

    // A second set-up does the same (and leaks nothing).
    layout.InitGraphics();
    EXPECT_EQ(layout.mHoverAnim->sprite->image, GetImageById(IMAGE_OVER));
    EXPECT_EQ(layout.mSelectAnim->sprite->image->GetWidth(), 64);
}

} // namespace
} // namespace gametest

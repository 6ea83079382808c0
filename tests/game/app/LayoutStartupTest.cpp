// The four global layouts get their graphics at the application's
// layout-graphics step, after the logos.
#include "tests/support/GameAppTestSupport.h"

#include "game/screens/LoadingScreen.h"
#include "game/board/layout/Layouts.h"

#include <gtest/gtest.h>

#include <string>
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
    InstallLayouts(app);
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

TEST(LayoutStartup, TheRegisteredStepRunsRightAfterItsRecord)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    TestGameApp app(env.mDir.Path());
    std::vector<std::string> seen;
    app.SetLayoutGraphicsInit([&app, &seen] { seen.push_back(app.GetStartupRecord().back()); });
    app.Init();
    EXPECT_TRUE(seen.empty());
    app.UpdateFrames();
    app.WaitForLoadingThread();
    EXPECT_EQ(seen, (std::vector<std::string>{"layout graphics"}));
}

// The title is drawn and on screen before the layouts' graphics, the first
// step it does not need.
TEST(LayoutStartup, TheTitleIsOnScreenBeforeTheLayoutGraphicsArePrepared)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    TestGameApp app(env.mDir.Path());
    size_t presentsAtLayouts = 0;
    bool titleDrawn = false;
    app.SetLayoutGraphicsInit([&] {
        presentsAtLayouts = env.mHost.PresentCount();
        titleDrawn = app.mTitleScreen != nullptr && app.mTitleScreen->mLastBarWidth >= 0;
    });
    app.Init();
    const size_t presentsBefore = env.mHost.PresentCount();
    app.UpdateFrames();
    app.WaitForLoadingThread();
    EXPECT_TRUE(titleDrawn);
    EXPECT_GT(presentsAtLayouts, presentsBefore);
}

} // namespace
} // namespace gametest

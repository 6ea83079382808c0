// A damaged font among the title's groups: the loading thread asks for its
// fatal error box while the main thread waits for those groups. The main
// thread shows the box from that wait, then the resource error, and the run
// ends with code 1; neither thread waits for the other for ever.
#include "tests/support/GameAppTestSupport.h"
#include "tests/support/ScreenBoxes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace gametest {
namespace {

TEST(TitleGroupsBox, ADamagedFontsBoxIsShownWhileTheMainThreadWaitsForTheTitlesGroups)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    testsupport::WriteFile(env.mDir / "fonts/DejaVuSans12", "SetDefaultPointSize 12;\nBogus Main;\n");
    testsupport::BoxHost host;
    platform::ScopedCurrentHost current(&host);
    testsupport::ScreenBoxes screen;
    TestGameApp app(env.mDir.Path());
    app.Init();
    try {
        // No logo to show: loading begins at once, and the main thread
        // waits for the title's groups.
        app.UpdateFrames();
        FAIL() << "no exit";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    const std::vector<testsupport::BoxHost::Shown> shown = host.ShownBoxes();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_NE(shown.front().request.text.find("Unknown Command"), std::string::npos) << shown.front().request.text;
    for (const testsupport::BoxHost::Shown& box : shown) {
        EXPECT_EQ(box.thread, std::this_thread::get_id()) << box.request.text;
        EXPECT_EQ(box.request.caption, "FATAL ERROR") << box.request.text;
    }
}

} // namespace
} // namespace gametest

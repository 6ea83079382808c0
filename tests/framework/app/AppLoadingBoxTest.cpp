// A box the loading thread asks for (a damaged font's fatal error) waits for
// the main thread to show it: the main thread shows it while it waits for
// the loading thread, and the two never wait for each other.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ScreenBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace KorvoTest {
namespace {

// Its loading asks for the box and touches nothing of the object, which may
// be taken apart meanwhile.
std::atomic<bool> gAskingStarted{false};
class BoxAskingApp : public TestKorvoApp {
public:
    void LoadingThreadProc() override
    {
        gAskingStarted = true;
        platform::ShowMessageBox("fonts\\Tahoma: Unknown Command", "FATAL ERROR", platform::MessageBoxIcon::Error);
    }
};

TEST(AppLoadingBox, ABoxOfTheLoadingThreadIsShownWhileTheMainThreadWaitsForIt)
{
    // Waited for at the end of the run, and when the application goes
    // before its loading thread has ended.
    for (const bool deleting : {false, true}) {
        AppEnvironment env;
        testsupport::BoxHost host;
        platform::ScopedCurrentHost current(&host);
        testsupport::ScreenBoxes screen;
        gAskingStarted = false;
        {
            BoxAskingApp app;
            app.mChangeDirTo = env.mDir.Path();
            app.Init();
            app.StartLoadingThread();
            while (!gAskingStarted)
                std::this_thread::yield();
            if (!deleting)
                app.WaitForLoadingThread();
        }
        const std::vector<testsupport::BoxHost::Shown> shown = host.ShownBoxes();
        ASSERT_EQ(shown.size(), 1u) << deleting;
        EXPECT_EQ(shown[0].thread, std::this_thread::get_id()) << deleting;
        EXPECT_EQ(shown[0].request.caption, "FATAL ERROR");
        EXPECT_EQ(shown[0].request.icon, platform::MessageBoxIcon::Error);
    }
}

} // namespace
} // namespace KorvoTest

// Whether a web address the application handed on came up in a browser,
// judged from the application's focus and from the 100 ms timer.

#include "tests/support/AppTestSupport.h"

#include "platform/net/Browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KorvoTest {
namespace {

namespace wm = platform::wm;

// "succeeded <url>" or "failed <url>".
std::string Outcome(const char* what, const std::string& url)
{
    std::string text = what;
    text += ' ';
    text += url;
    return text;
}

class UrlApp : public TestKorvoApp {
public:
    void URLOpenSucceeded(const std::string& url) override
    {
        mOutcomes.push_back(Outcome("succeeded", url));
        TestKorvoApp::URLOpenSucceeded(url);
    }
    void URLOpenFailed(const std::string& url) override
    {
        mOutcomes.push_back(Outcome("failed", url));
        TestKorvoApp::URLOpenFailed(url);
    }
    std::vector<std::string> mOutcomes;
};

// A running application, shown and active, whose browser is a fake that
// takes every address.
struct UrlFixture {
    UrlFixture()
        : opener([this](const std::string& url) {
              handed.push_back(url);
              return accept;
          })
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.mRunning = true;
        platform::ShowAppWindow(app.mHWnd, platform::sw::kShow);
        Pump();
    }
    void Pump()
    {
        platform::AppMessage message;
        while (platform::PeekAppMessage(message))
            platform::DispatchAppMessage(message);
        app.ProcessDeferredMessages(false);
    }
    // Another program takes the activation, or gives it back.
    void SetActive(bool active)
    {
        platform::DeliverScreenMessage(wm::kActivateApp, active ? 1 : 0, 0);
        Pump();
        ASSERT_EQ(app.mActive, active);
    }
    // Moves the clock on and lets one timer tick arrive.
    void Tick(uint32_t afterMs)
    {
        env.mClock.AdvanceMs(afterMs);
        platform::SendAppMessage(app.mHWnd, wm::kTimer, 100, 0);
        Pump();
    }
    // Ticks every 100 ms for the span.
    void TickFor(uint32_t spanMs)
    {
        for (uint32_t t = 0; t < spanMs; t += 100)
            Tick(100);
    }

    AppEnvironment env;
    std::vector<std::string> handed;
    bool accept = true;
    platform::ScopedUrlOpener opener;
    UrlApp app;
};

const std::string kUrl = "https://example.com/more-games";

TEST(AppOpenURLFocus, LosingTheActivationWhileOpeningIsSuccess)
{
    for (bool shutdownAfter : {false, true}) {
        UrlFixture f;
        ASSERT_TRUE(f.app.OpenURL(kUrl, shutdownAfter));
        EXPECT_EQ(f.handed, (std::vector<std::string>{kUrl}));
        f.SetActive(false);
        EXPECT_EQ(f.app.mOutcomes, (std::vector<std::string>{Outcome("succeeded", kUrl)}));
        EXPECT_FALSE(f.app.mIsOpeningURL);
        EXPECT_EQ(bool(f.app.mShutdown), shutdownAfter);
        if (!shutdownAfter) {
            // Nothing pending any more: coming back and going again tells nothing.
            f.SetActive(true);
            f.SetActive(false);
            EXPECT_EQ(f.app.mOutcomes.size(), 1u);
        }
    }
}

TEST(AppOpenURLFocus, TheTimerDecidesWhenTheActivationNeverChanges)
{
    struct Case {
        const char* what;
        bool active;      // the application's state throughout
        uint32_t gapAt;   // ms after the opening of one late tick (0: none)
        uint32_t decided; // ms after the opening of the tick that decides
        const char* outcome;
    };
    const Case cases[] = {
        // Opened in the background: success once 8 s have gone.
        {"inactive", false, 0, 8100, "succeeded"},
        // Still in front after 12 s: the browser did not come up.
        {"active", true, 0, 12100, "failed"},
        // A late tick (the machine was busy) restarts the 5 s of steady ticks.
        {"inactive, late tick", false, 7600, 12700, "succeeded"},
        {"active, late tick", true, 7600, 12700, "failed"},
    };
    for (const Case& c : cases) {
        UrlFixture f;
        if (!c.active)
            f.SetActive(false);
        f.TickFor(6000); // the timer has been steady for a while
        ASSERT_TRUE(f.app.OpenURL(kUrl, false));
        uint32_t at = 0;
        while (at + 100 < c.decided) {
            const uint32_t step = (c.gapAt != 0 && at + 600 == c.gapAt) ? 600 : 100;
            f.Tick(step);
            at += step;
            ASSERT_TRUE(f.app.mOutcomes.empty()) << c.what << " decided early at " << at;
        }
        f.Tick(100);
        EXPECT_EQ(f.app.mOutcomes, (std::vector<std::string>{Outcome(c.outcome, kUrl)})) << c.what;
        EXPECT_FALSE(f.app.mIsOpeningURL);
    }
}

TEST(AppOpenURLFocus, WithoutSteadyTicksNothingIsDecided)
{
    UrlFixture f;
    ASSERT_TRUE(f.app.OpenURL(kUrl, false));
    // Every tick comes late: the timer is never steady for 5 s.
    for (int i = 0; i < 60; ++i)
        f.Tick(501);
    EXPECT_TRUE(f.app.mOutcomes.empty());
    EXPECT_TRUE(f.app.mIsOpeningURL);
}

TEST(AppOpenURLFocus, OnlyWebAddressesAreHandedOnAndTheRestFailsAtOnce)
{
    UrlFixture f;
    const std::vector<std::string> refused = {
        "file:///home/user/.ssh/id_rsa", "javascript:alert(1)", "/usr/bin/xterm", "mailto:a@example.com",
        "http:/example.com", "http://example.com/\n--new-window", "http://example.com/a b", "",
    };
    for (const std::string& url : refused) {
        f.app.mOutcomes.clear();
        EXPECT_FALSE(f.app.OpenURL(url, true)) << url;
        EXPECT_EQ(f.app.mOutcomes, (std::vector<std::string>{Outcome("failed", url)})) << url;
        EXPECT_FALSE(f.app.mIsOpeningURL);
    }
    EXPECT_TRUE(f.handed.empty());
    EXPECT_FALSE(f.app.mShutdown);

    // A browser that refuses at once is the same failure.
    f.accept = false;
    f.app.mOutcomes.clear();
    EXPECT_FALSE(f.app.OpenURL(kUrl, true));
    EXPECT_EQ(f.app.mOutcomes, (std::vector<std::string>{Outcome("failed", kUrl)}));
    EXPECT_EQ(f.handed, (std::vector<std::string>{kUrl}));
}

} // namespace
} // namespace KorvoTest

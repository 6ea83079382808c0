// Opening a web address from the application.

#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KorvoTest {
namespace {

// Nothing here reports an outcome, so the first opening stays pending. Repeating it still returns
// true, though the host has received the address once.
TEST(AppOpenURL, TheSameAddressWhilePendingStartsOneBrowser)
{
    AppEnvironment env;
    TestKorvoApp app;
    EXPECT_TRUE(app.OpenURL("http://example.com/", false));
    EXPECT_TRUE(app.OpenURL("http://example.com/", false));
    EXPECT_EQ(env.mHost.OpenedUrls().size(), 1u);
    EXPECT_TRUE(app.mIsOpeningURL);

    // Another address is a new attempt.
    EXPECT_TRUE(app.OpenURL("http://example.org/", false));
    EXPECT_EQ(env.mHost.OpenedUrls(), (std::vector<std::string>{"http://example.com/", "http://example.org/"}));
}

TEST(AppOpenURL, ARefusedAddressLeavesNothingPending)
{
    AppEnvironment env;
    env.mHost.SetUrlsAccepted(false);
    TestKorvoApp app;
    EXPECT_FALSE(app.OpenURL("http://example.com/", true));
    // The shutdown asked for with true is dropped together with the refused attempt.
    EXPECT_FALSE(app.mIsOpeningURL);
    EXPECT_FALSE(app.mShutdown);
    // So the next call tries again.
    env.mHost.SetUrlsAccepted(true);
    EXPECT_TRUE(app.OpenURL("http://example.com/", false));
    // The host lists refused addresses too, so the count is 2: the refused attempt and the
    // accepted one.
    EXPECT_EQ(env.mHost.OpenedUrls().size(), 2u);
}

// The wish to shut down is given to OpenURL but acted on only when success is reported; a failure
// discards it. The outcomes are called directly here, each block with an application of its own
// because mShutdown would carry over.
TEST(AppOpenURL, ShutsDownOnSuccessOnlyWhenAsked)
{
    AppEnvironment env;
    {
        TestKorvoApp app;
        ASSERT_TRUE(app.OpenURL("http://example.com/", false));
        app.URLOpenSucceeded("http://example.com/");
        EXPECT_FALSE(app.mIsOpeningURL);
        EXPECT_FALSE(app.mShutdown);
    }
    {
        TestKorvoApp app;
        ASSERT_TRUE(app.OpenURL("http://example.com/", true));
        app.URLOpenFailed("http://example.com/");
        EXPECT_FALSE(app.mIsOpeningURL);
        EXPECT_FALSE(app.mShutdown);
    }
    {
        TestKorvoApp app;
        ASSERT_TRUE(app.OpenURL("http://example.com/", true));
        app.URLOpenSucceeded("http://example.com/");
        EXPECT_FALSE(app.mIsOpeningURL);
        EXPECT_TRUE(app.mShutdown);
    }
}

} // namespace
} // namespace KorvoTest

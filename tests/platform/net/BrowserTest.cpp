/*
 * Checks the path of an address from OpenURL to whatever opens it. OpenURL first filters the
 * string, then passes it to an installed ScopedUrlOpener or, without one, to the current host, and
 * its result is that receiver's answer. The desktop tests call StartDesktopOpener directly, with a
 * PATH that holds a fake xdg-open or no opener. Host, opener and environment are set through
 * scoped objects, so their order of declaration decides what is in force at each call.
 */
#include "platform/net/Browser.h"

#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using platform::HeadlessHost;
using platform::OpenURL;

TEST(OpenURL, OnlyPlainWebAddressesReachTheBrowser)
{
    HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    struct Case {
        std::string url;
        bool handedOn;
    };
    // The address with a zero byte is built with an explicit length: 19 characters, the zero and
    // the x make 21. Without the length the string would end at the zero and look like a good
    // address.
    const std::vector<Case> cases = {
        {"http://www.example.com/", true},
        {"https://example.com/buy?id=7&x=%20", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"www.example.com", false},
        {"http:", false},
        {"http:example.com", false},
        {"https:/example.com", false},
        {"https://", false},
        {"HtTp://x", true},
        {"ftp://example.com/", false},
        {" http://example.com/", false},
        {"", false},
        {"http://example.com/a b", false},
        {"http://example.com/\n--flag", false},
        {std::string("http://example.com/\0x", 21), false},
        {"http://example.com/\x7f", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(OpenURL(c.url), c.handedOn) << c.url;
        if (c.handedOn)
            expected.push_back(c.url);
    }
    // Addresses arrive unchanged and in order; the upper-case scheme is not rewritten.
    EXPECT_EQ(host.OpenedUrls(), expected);
}

TEST(OpenURL, ARefusingSystemOrNoHostGivesFalse)
{
    EXPECT_FALSE(OpenURL("http://example.com/")); // no host at all
    HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    host.SetUrlsAccepted(false);
    EXPECT_FALSE(OpenURL("http://example.com/"));
    // The host records what it was handed, even when it refuses. The count is 1 because the first
    // call had no host.
    EXPECT_EQ(host.OpenedUrls().size(), 1u);
}

namespace {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(OpenURL, AnInstalledOpenerTakesTheAddressesInsteadOfTheHost)
{
    HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    std::vector<std::string> handed;
    bool accept = true;
    {
        // The lambda holds references, so handed and accept must outlive the opener. Changing
        // accept shows that its answer becomes OpenURL's result.
        platform::ScopedUrlOpener opener([&](const std::string& url) {
            handed.push_back(url);
            return accept;
        });
        EXPECT_TRUE(OpenURL("https://example.com/a"));
        accept = false;
        EXPECT_FALSE(OpenURL("https://example.com/b"));
        EXPECT_FALSE(OpenURL("mailto:someone@example.com")); // never reaches it
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
    EXPECT_TRUE(host.OpenedUrls().empty());
    // Removed again: the host has them.
    EXPECT_TRUE(OpenURL("https://example.com/c"));
    EXPECT_EQ(host.OpenedUrls(), (std::vector<std::string>{"https://example.com/c"}));
}

// Waits for a file the fake opener writes when it has run.
std::string WaitForFile(const std::string& path)
{
    // Waits at most 400 times 25 ms, ten seconds. The script renames its finished .tmp file, so a
    // file found here is complete.
    for (int i = 0; i < 400 && !testsupport::FileExists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return ReadFile(path);
}

TEST(DesktopOpener, TheAddressIsOneArgumentOfTheOpenerAndNoShellReadsIt)
{
    TempDir dir;
    // Stands in for the desktop's opener: writes how many arguments it got
    // and each one, bracketed.
    testsupport::WriteFile(dir / "bin/xdg-open",
                           "#!/bin/sh\n"
                           "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$KORVO_OPENER_OUT.tmp\"\n"
                           "mv \"$KORVO_OPENER_OUT.tmp\" \"$KORVO_OPENER_OUT\"\n");
    ASSERT_EQ(chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
    std::string searchPath = dir / "bin";
    // The fake comes first in the search; the system directories stay because the script needs mv.
    searchPath += ":/usr/bin:/bin";
    ScopedEnv path("PATH", searchPath);

    // Text a shell would run if one ever read the address.
    std::string hostile = "http://example.com/a?b=1&c=$(touch${IFS}";
    hostile += dir / "ran";
    hostile += ")';`touch${IFS}";
    hostile += dir / "ran";
    hostile += "`|x>y\"";
    const std::vector<std::string> urls = {"https://example.com/", hostile};
    // A separate output name per address keeps the second wait from finding the first result.
    for (std::size_t i = 0; i < urls.size(); ++i) {
        std::string name = "out";
        name += std::to_string(i);
        const std::string out = dir / name;
        ScopedEnv target("KORVO_OPENER_OUT", out);
        ASSERT_TRUE(platform::StartDesktopOpener(urls[i]));
        std::string expected = "1\n[";
        expected += urls[i];
        expected += "]\n";
        EXPECT_EQ(WaitForFile(out), expected);
    }
    EXPECT_FALSE(testsupport::FileExists(dir / "ran"));
}

TEST(DesktopOpener, NoOpenerOnThePathIsARefusal)
{
    TempDir dir;
    // The temporary directory is empty, so the search finds no opener.
    ScopedEnv path("PATH", dir.Path());
    EXPECT_FALSE(platform::StartDesktopOpener("https://example.com/"));
}

} // namespace

/*
 * Checks which strings OpenURL passes to the current host and what it returns, using a
 * HeadlessHost that records the addresses it is handed.
 */
#include "platform/Browser.h"

#include "platform/HeadlessHost.h"
#include "platform/Host.h"

#include <gtest/gtest.h>

#include <string>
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
    // The NUL case needs its explicit length of 21: 19 characters of address, the NUL and the x.
    // Built from a plain literal, the string would end at the slash.
    const std::vector<Case> cases = {
        {"http://www.example.com/", true},
        {"https://example.com/buy?id=7&x=%20", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"www.example.com", false},
        {"http:", false},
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
    EXPECT_EQ(host.OpenedUrls(), expected);
}

TEST(OpenURL, ARefusingSystemOrNoHostGivesFalse)
{
    EXPECT_FALSE(OpenURL("http://example.com/")); // no host at all
    HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    host.SetUrlsAccepted(false);
    EXPECT_FALSE(OpenURL("http://example.com/"));
    // The refused address is still recorded, so false came from the host's answer; the first call,
    // made without a host, left no entry.
    EXPECT_EQ(host.OpenedUrls().size(), 1u);
}

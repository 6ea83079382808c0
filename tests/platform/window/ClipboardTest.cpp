#include "platform/window/Clipboard.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

namespace {

TEST(Clipboard, TextComesInTheEightBitCodePage)
{
    struct Case {
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"caf\xC3\xA9", "caf\xE9"},          // U+00E9 is its own byte
        {"\xC2\xA0|\xC3\xBF", "\xA0|\xFF"},   // the top of the page
        {"5 \xE2\x82\xAC", "5 ?"},            // the euro sign has no byte
        {"\xF0\x9F\x98\x80", "??"},           // two UTF-16 units
        {"a\xC3", "a?"},                      // cut short
        {"\xFF" "b", "?b"},                   // no such lead byte
        {"\xE2\x28\xA1", "?(?"},              // a broken sequence
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(Clipboard, ReadsTheHostsClipboard)
{
    EXPECT_EQ(platform::ClipboardText(), "");
    platform::HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    host.SetClipboardTextUtf8("na\xC3\xAFve");
    EXPECT_EQ(platform::ClipboardText(), "na\xEFve");
    EXPECT_EQ(host.ClipboardReads(), 1);
}

} // namespace

namespace {

TEST(Clipboard, EveryEightBitTextIsWrittenAsItsLatin1Characters)
{
    EXPECT_EQ(platform::Latin1ToUtf8("caf\xE9 \xA0\xFF!"), "caf\xC3\xA9 \xC2\xA0\xC3\xBF!");
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(platform::Utf8ToLatin1(platform::Latin1ToUtf8(all)), all);
}

TEST(Clipboard, WritingGoesToTheHostsClipboardUnlessItIsRefused)
{
    EXPECT_FALSE(platform::SetClipboardText("no host"));
    platform::HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    ASSERT_TRUE(platform::SetClipboardText("\xC0 la carte"));
    EXPECT_EQ(host.ClipboardTextUtf8(), "\xC3\x80 la carte");
    EXPECT_EQ(platform::ClipboardText(), "\xC0 la carte");

    // The text ends at its first zero, as a C string does.
    ASSERT_TRUE(platform::SetClipboardText(std::string("first\0second", 12)));
    EXPECT_EQ(platform::ClipboardText(), "first");

    host.SetClipboardRefused(true);
    EXPECT_FALSE(platform::SetClipboardText("lost"));
    EXPECT_EQ(platform::ClipboardText(), "first");
    EXPECT_EQ(host.ClipboardWrites(), 2);
}

} // namespace

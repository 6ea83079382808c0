#include "platform/Clipboard.h"
#include "platform/HeadlessHost.h"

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

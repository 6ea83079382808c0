// Texts of the text table used as formats: the placeholders the caller
// fills, and everything else printed as it stands.
#include "game/base/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(FormatText, FillsTheDeclaredPlaceholdersAndPrintsEverythingElseAsItStands)
{
    struct Case {
        const char16_t* format;
        std::vector<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        // Filled in order, each by the argument of its type.
        {u"Level %d-%d", {3, 12}, "Level 3-12"},
        {u"Best score: %s", {u"12,500"}, "Best score: 12,500"},
        {u"Best time: %d:%02d", {4, 5}, "Best time: 4:05"},
        {u"%3d|%-1d", {7, 8}, "  7|%-1d"},
        {u"%02d", {-5}, "-5"},
        {u"%03d", {-5}, "-05"},
        {u"Hello, %s!", {u"Ann"}, "Hello, Ann!"},
        {u"100%% sure", {}, "100% sure"},
        // Wrong types are refused: the placeholder stays, its argument is used up.
        {u"Level %d-%d", {u"three", 12}, "Level %d-12"},
        {u"%s and %s", {1, u"b"}, "%s and b"},
        {u"%02s", {u"x"}, "%02s"},
        // A stray '%' or an unknown placeholder is printed literally.
        {u"50% off", {}, "50% off"},
        {u"100%", {1}, "100%"},
        {u"%x %n %p %f", {1, 2}, "%x %n %p %f"},
        {u"%d%", {1}, "1%"},
        {u"%999999999999d", {1}, "%999999999999d"},
        // Nothing is read past the arguments.
        {u"%d %d %d %s", {1}, "1 %d %d %s"},
        {u"%s", {}, "%s"},
        // Arguments no placeholder asks for are left over, never printed.
        {u"No placeholders", {1, u"x"}, "No placeholders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.format));
        EXPECT_EQ(Narrow(FormatText(c.format, c.args)), c.expected);
    }
}

TEST(FormatText, ListsThePlaceholdersATextHolds)
{
    EXPECT_EQ(FormatPlaceholders(u"Level %d-%d"), "dd");
    EXPECT_EQ(FormatPlaceholders(u"Best time: %d:%02d, by %s"), "dds");
    EXPECT_EQ(FormatPlaceholders(u"100%% of 50% %x"), "");
    EXPECT_EQ(FormatPlaceholders(u""), "");
}

} // namespace

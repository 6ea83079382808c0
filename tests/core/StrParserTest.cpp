#include "core/StrParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using com_string::StrParser_t;

namespace {

std::vector<std::string> AllLines(const std::string& text)
{
    StrParser_t p(text.data(), text.size());
    std::vector<std::string> lines;
    while (const char* line = p.NextLine())
        lines.emplace_back(line);
    EXPECT_EQ(p.NextLine(), nullptr); // stays at the end
    return lines;
}

} // namespace

TEST(StrParser, SkipsCommentsAndBlankLinesKeepsIndent)
{
    EXPECT_EQ(AllLines("; c\r\n   \r\n  x"), (std::vector<std::string>{"  x"}));
}

TEST(StrParser, LineRules)
{
    struct Case { std::string text; std::vector<std::string> lines; };
    const Case cases[] = {
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "d"}},      // CR and LF each end a line
        {"\tname\t= 1\n", {" name = 1"}},                 // tabs become blanks
        {"\t\t\n;x\n  ;y\n", {"  ;y"}},                   // only a first ';' comments out
        {"a ; b\n", {"a ; b"}},
        {"", {}},
        {"\n\r\n", {}},
        {std::string("a\0b\nc", 5), {"a", "b", "c"}},     // a NUL also ends a line
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllLines(c.text), c.lines) << c.text;
}

TEST(StrParser, WorksOnItsOwnCopy)
{
    std::string text = "first\nsecond";
    StrParser_t p(text.data(), text.size());
    text.assign(text.size(), '#');
    char* line = p.NextLine();
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "first");
    line[0] = 'F'; // lines may be cut up in place by the caller
    EXPECT_STREQ(p.NextLine(), "second");
    EXPECT_EQ(p.NextLine(), nullptr);

    StrParser_t empty(nullptr, 0);
    EXPECT_EQ(empty.NextLine(), nullptr);
}

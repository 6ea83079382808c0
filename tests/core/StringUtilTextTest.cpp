/*
 * Pins down the edge behaviour of the Korvo string helpers: copying, trimming, cutting into
 * fields, splitting, searching, case conversion and conversion between byte and 16-bit strings.
 * TrimBlanks and CutAtChar work inside the caller's buffer and return pointers into it, so their
 * tests use writable arrays and compare addresses as well as text. The table-driven tests run
 * their rows through one loop and stream the input into the message, which is how a failing row is
 * identified.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Korvo;

TEST(StrDup, CopiesIntoNewArrayAndNullStaysNull)
{
    const char* src = "abc";
    char* copy = StrDup(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, src);
    EXPECT_STREQ(copy, "abc");
    // The copy belongs to the caller and is an array, so it needs delete[].
    delete[] copy;
    EXPECT_EQ(StrDup(nullptr), nullptr);
}

TEST(TrimBlanks, TrimsSpacesInPlaceButNotTabs)
{
    char a[] = "  ab c  ";
    char* r = TrimBlanks(a);
    EXPECT_STREQ(r, "ab c");
    // Leading blanks are skipped by moving the returned pointer, not the text, so the caller must
    // keep the original pointer to the buffer.
    EXPECT_EQ(r, a + 2);
    // "ab c" fills indices 2 to 5, so the terminator overwrites the first trailing blank.
    EXPECT_EQ(a[6], '\0');

    char b[] = "\tx\t";
    EXPECT_STREQ(TrimBlanks(b), "\tx\t");

    char c[] = "   ";
    EXPECT_STREQ(TrimBlanks(c), "");
    EXPECT_EQ(TrimBlanks(nullptr), nullptr);
}

TEST(CutAtChar, WalksFieldsUntilNull)
{
    char text[] = "a,bc,,d";
    std::vector<std::string> fields;
    char* p = text;
    char* start = nullptr;
    // The return value is where the next call resumes, while start receives the field just cut.
    // Field "d" still returns non-null, the terminator at text + 7; only the call that begins
    // there gives null. A delimiter at the very end therefore adds no empty last field.
    while ((p = CutAtChar(p, &start, ',')) != nullptr)
        fields.emplace_back(start);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "bc", "", "d"}));
    EXPECT_EQ(start, text + 7); // the empty end, handed back as the start

    char one[] = "xyz";
    char* rest = CutAtChar(one, &start, ';');
    EXPECT_EQ(start, one);
    EXPECT_EQ(rest, one + 3); // no delimiter: the end of the string

    char empty[] = "";
    EXPECT_EQ(CutAtChar(empty, &start, ','), nullptr);
    EXPECT_EQ(start, empty);
}

TEST(SplitString, TrimsPiecesAndDropsEmptyOnes)
{
    struct Case { const char* text; char delimiter; std::vector<std::string> pieces; };
    const Case cases[] = {
        {"a, b,,c", ',', {"a", "b", "c"}},
        {";a ; b;;", ';', {"a", "b"}},
        {"  lone  ", ',', {"lone"}},
        {"   ", ',', {}},
        {"", ',', {}},
        {"\ta ,b\t", ',', {"\ta", "b\t"}}, // only blanks are trimmed
        {"x", 'x', {}},
    };
    for (const Case& c : cases) {
        // The stale entry shows that the output is replaced, not appended to.
        std::vector<std::string> out{"stale"};
        int n = SplitString(c.text, c.delimiter, out);
        EXPECT_EQ(out, c.pieces) << c.text;
        EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << c.text;
    }
    std::vector<std::string> out{"stale"};
    EXPECT_EQ(SplitString(nullptr, ',', out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(StrFindNoCase, FindsFirstMatchIgnoringCase)
{
    struct Case { const char* haystack; const char* needle; int index; };
    // An empty haystack gives -1 even for an empty needle, which otherwise matches at 0. In "aaab"
    // the try at 0 fails on its third character, and the search must resume at 1 to find "aab".
    const Case cases[] = {
        {"Hello World", "WORLD", 6},
        {"abcabc", "CA", 2},
        {"abc", "", 0},
        {"", "", -1},
        {"", "a", -1},
        {"abc", "abcd", -1}, // the needle runs past the haystack's end
        {"aaab", "AAB", 1},
        {"x_y", "_Y", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrFindNoCase(c.haystack, c.needle), c.index) << c.haystack << " / " << c.needle;
}

TEST(CaseConversion, OnlyAsciiLettersChange)
{
    // 0xE9 and 0xC9 are one letter in two cases in Latin-1, so a locale-aware conversion could
    // change them.
    std::string s = "aZ09_\xe9\xc9";
    EXPECT_EQ(StringToUpper(s), "AZ09_\xe9\xc9");
    EXPECT_EQ(StringToLower(s), "az09_\xe9\xc9");
    std::u16string w = u"aZ\u00e9\u00c9\u0430";
    EXPECT_EQ(WStringToUpper(w), u"AZ\u00e9\u00c9\u0430");
    EXPECT_EQ(WStringToLower(w), u"az\u00e9\u00c9\u0430");
}

TEST(Trim, RemovesCLocaleWhiteSpaceOnly)
{
    EXPECT_EQ(Trim(" \t\r\n\v\fab c \r\n"), "ab c");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0"); // byte 160 is not white space
    EXPECT_EQ(WTrim(u"\t x y\r\n"), u"x y");
    // U+00A0 and U+3000 are Unicode spaces, yet they stay.
    EXPECT_EQ(WTrim(u"\u00a0x\u3000"), u"\u00a0x\u3000");
    EXPECT_EQ(WTrim(u"  "), u"");
}

TEST(WideningAliases, ForwardToTheConversions)
{
    EXPECT_EQ(WidenString("a\xe9"), std::u16string(u"a\u00e9"));
    EXPECT_EQ(NarrowString(u"a\u00e9"), "a\xe9");
    // U+0101 does not fit in a byte, and the whole result becomes empty, not just that character.
    EXPECT_EQ(NarrowString(u"a\u0101"), "");
    // The explicit length puts the null inside the input; the conversion stops there.
    EXPECT_EQ(WStringToString(std::u16string(u"ab\0cd", 5)), "ab");
}

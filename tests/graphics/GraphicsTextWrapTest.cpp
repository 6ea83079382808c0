// Word-wrapped text: where lines break, where they are written, what the
// length limit and the clip leave out, and the heights returned.
#include "graphics/Graphics.h"

#include "GraphicsTextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvo;
using texttest::FixedFont;

namespace {

using Calls = std::vector<std::string>;

// With FixedFont a block of n lines is 8 + (n - 1) * 16 + 4 high.
int Lines(int n)
{
    // Ascent less padding, 10 - 2 = 8, puts the first baseline below the top; each further line
    // adds 14 + 2 = 16, and the descent 14 - 10 = 4 closes the block. Three lines give 8 + 32 + 4
    // = 44.
    return 8 + (n - 1) * 16 + 4;
}

class WrapTest : public ::testing::Test {
protected:
    WrapTest() : mDest(400, 400), mGraphics(&mDest) { mGraphics.SetFont(&mFont); }

    // Wrapped into (5, 100, width, 0): baselines 108, 124, 140, ...
    int Wrap(const std::u16string& text, int width, int justification = -1, int length = -1)
    {
        // The rectangle's height of 0 does not limit the text, which runs on for as many lines as
        // it needs. The -1 after the text picks the font's own line spacing.
        return mGraphics.WriteWordWrapped(Rect(5, 100, width, 0), text, -1, justification, nullptr, length);
    }

    gfxtest::RecordingImage mDest;
    FixedFont mFont;
    Graphics mGraphics;
};

struct WrapCase {
    const char* name;
    std::u16string text;
    int width;
    Calls calls;
    int lines;
};

} // namespace

TEST_F(WrapTest, BreaksAtSpacesBetweenCharactersAndAtLineFeeds)
{
    // A line breaks when the next character would pass the width, back at the last space if it has
    // one: at 65, 'aaa bbb' would be 70, so the line goes back to 'aaa'. With four spaces at width
    // 45 the second space is the one that overflows, so the first is still written and the rest
    // are skipped. Where not even one character fits, a line takes one anyway, which keeps the
    // walk moving at zero and negative widths.
    const WrapCase cases[] = {
        {"fits", u"aaa bbb", 100, {"5,108 #ff000000 'aaa bbb'"}, 1},
        {"the breaking space is dropped",
         u"aaa bbb ccc",
         75,
         {"5,108 #ff000000 'aaa bbb'", "5,124 #ff000000 'ccc'"},
         2},
        {"breaks at the last space before the overflow",
         u"aaa bbb ccc",
         65,
         {"5,108 #ff000000 'aaa'", "5,124 #ff000000 'bbb'", "5,140 #ff000000 'ccc'"},
         3},
        {"spaces after the break are skipped",
         u"aaa    bbb",
         45,
         {"5,108 #ff000000 'aaa '", "5,124 #ff000000 'bbb'"},
         2},
        {"width exactly filled does not break", u"abc", 30, {"5,108 #ff000000 'abc'"}, 1},
        {"a long word is cut between characters",
         u"abcdefghij",
         35,
         {"5,108 #ff000000 'abc'", "5,124 #ff000000 'def'", "5,140 #ff000000 'ghi'", "5,156 #ff000000 'j'"},
         4},
        {"a long word after a short one",
         u"ab cdefghij",
         35,
         {"5,108 #ff000000 'ab'", "5,124 #ff000000 'cde'", "5,140 #ff000000 'fgh'", "5,156 #ff000000 'ij'"},
         4},
        {"narrower than a character: one per line",
         u"abc",
         5,
         {"5,108 #ff000000 'a'", "5,124 #ff000000 'b'", "5,140 #ff000000 'c'"},
         3},
        {"zero width", u"ab", 0, {"5,108 #ff000000 'a'", "5,124 #ff000000 'b'"}, 2},
        {"negative width", u"ab", -20, {"5,108 #ff000000 'a'", "5,124 #ff000000 'b'"}, 2},
        {"line feed breaks", u"ab\ncd", 100, {"5,108 #ff000000 'ab'", "5,124 #ff000000 'cd'"}, 2},
        {"spaces after a line feed are kept",
         u"ab\n  cd",
         100,
         {"5,108 #ff000000 'ab'", "5,124 #ff000000 '  cd'"},
         2},
        {"an empty line is counted, not drawn",
         u"ab\n\ncd",
         100,
         {"5,108 #ff000000 'ab'", "5,140 #ff000000 'cd'"},
         3},
        {"trailing line feed adds an empty line", u"ab\n", 100, {"5,108 #ff000000 'ab'"}, 2},
        {"only a line feed", u"\n", 100, {}, 2},
        {"trailing spaces of the last line are written", u"ab   ", 100, {"5,108 #ff000000 'ab   '"}, 1},
        {"spaces after a break at the end are all dropped",
         u"abc   ",
         25,
         {"5,108 #ff000000 'ab'", "5,124 #ff000000 'c '"},
         2},
        {"empty text", u"", 100, {}, 0},
        {"tags take no room",
         u"^FF0000^aaa bbb",
         35,
         {"5,108 #ffff0000 'aaa'", "5,124 #ffff0000 'bbb'"},
         2},
        {"double caret is one character wide", u"a^^b", 30, {"5,108 #ff000000 'a^b'"}, 1},
        {"double caret cut like a character",
         u"a^^b",
         25,
         {"5,108 #ff000000 'a^'", "5,124 #ff000000 'b'"},
         2},
        {"double caret that does not fit is not split",
         u"ab^^cd",
         25,
         {"5,108 #ff000000 'ab'", "5,124 #ff000000 '^c'", "5,140 #ff000000 'd'"},
         3},
        {"double caret alone on a narrow line",
         u"^^xy",
         5,
         {"5,108 #ff000000 '^'", "5,124 #ff000000 'x'", "5,140 #ff000000 'y'"},
         3},
        {"unfinished tag at the end is measured away and not drawn",
         u"ab ^12",
         100,
         {"5,108 #ff000000 'ab '"},
         1},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        mFont.Take();
        const int height = Wrap(c.text, c.width);
        EXPECT_EQ(mFont.Take(), c.calls);
        // Empty text has no line, and the height formula with n = 0 gives 8 - 16 + 4 = -4, so a
        // caller gets a negative height, not 0.
        EXPECT_EQ(height, c.lines == 0 ? 8 - 16 + 4 : Lines(c.lines));
    }
}

TEST_F(WrapTest, TextEndingWithLineFeedIsOneLineTaller)
{
    EXPECT_EQ(Wrap(u"one two\n", 40) - Wrap(u"one two", 40), 16);
    EXPECT_EQ(Wrap(u"", 40), 8 - 16 + 4);
}

TEST_F(WrapTest, HeightUsesTheGivenLineSpacingAndTheFontMetrics)
{
    mFont.mAscent = 12;
    mFont.mAscentPadding = 3;
    mFont.mHeight = 20; // descent 8
    EXPECT_EQ(mGraphics.WriteWordWrapped(Rect(0, 50, 25, 0), u"aa bb cc", 30), 9 + 2 * 30 + 8);
    EXPECT_EQ(mFont.Take(), (Calls{"0,59 #ff000000 'aa'", "0,89 #ff000000 'bb'", "0,119 #ff000000 'cc'"}));
    // -1 is the font's own line spacing: 20 + 2.
    EXPECT_EQ(mGraphics.WriteWordWrapped(Rect(0, 50, 25, 0), u"aa bb cc", -1), 9 + 2 * 22 + 8);
    // Other negative spacings are taken as given.
    EXPECT_EQ(mGraphics.WriteWordWrapped(Rect(0, 50, 25, 0), u"aa bb", -5), 9 - 5 + 8);
    // The log was not emptied after the -1 call, so its three lines are entries 0 to 2; 'aa' is
    // entry 3 and 'bb' entry 4, at 59 - 5 = 54.
    EXPECT_EQ(mFont.Take()[4], "0,54 #ff000000 'bb'");
}

TEST_F(WrapTest, JustifiesEachLineInTheWrapWidth)
{
    // Each line is placed by its own width, without the space it broke at: 5 + (45 - 20) / 2 = 17
    // for 'aa' and 5 + (45 - 40) / 2 = 7 for 'bbbb'.
    Wrap(u"aa bbbb", 45, 0);
    EXPECT_EQ(mFont.Take(), (Calls{"17,108 #ff000000 'aa'", "7,124 #ff000000 'bbbb'"}));
    Wrap(u"aa bbbb", 45, 1);
    EXPECT_EQ(mFont.Take(), (Calls{"30,108 #ff000000 'aa'", "10,124 #ff000000 'bbbb'"}));
    Wrap(u"aa bbbb", 45, 5);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #ff000000 'aa'", "5,124 #ff000000 'bbbb'"}));
}

TEST_F(WrapTest, ColourCarriesAcrossLinesAndIsRestoredAfterwards)
{
    mGraphics.SetColor(Color(0, 128, 0, 255));
    Wrap(u"^FF0000^aa ^oldclr^bb ^0000FF^cc", 25);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #ffff0000 'aa'", "5,124 #ff008000 'bb'", "5,140 #ff0000ff 'cc'"}));
    EXPECT_EQ(mGraphics.mColor, Color(0, 128, 0, 255));

    // Opaque white is the old colour too, not "the current colour".
    mGraphics.SetColor(Color(255, 255, 255, 255));
    // Opaque white as an int is 0xffffffff, that is -1, the value that tells WriteString to use
    // the colour its call began with. On the second line the current colour is already red, so
    // mixing the two up would write 'bb' in red.
    Wrap(u"^FF0000^aa ^oldclr^bb", 25);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #ffff0000 'aa'", "5,124 #ffffffff 'bb'"}));

    // A translucent colour keeps its alpha throughout.
    mGraphics.SetColor(Color(10, 20, 30, 90));
    Wrap(u"^FF0000^aa ^oldclr^bb", 25);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #5aff0000 'aa'", "5,124 #5a0a141e 'bb'"}));
    EXPECT_EQ(mGraphics.mColor, Color(10, 20, 30, 90));
}

TEST_F(WrapTest, WithoutTagSwitchCaretsAreMeasuredAndWritten)
{
    mGraphics.mWriteColoredString = false;
    // With tags off, ^FF0000^c is an ordinary word of nine characters, 90 wide, and is cut after
    // every four characters that fit into 45.
    Wrap(u"a^^b ^FF0000^c", 45);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #ff000000 'a^^b'", "5,124 #ff000000 '^FF0'", "5,140 #ff000000 '000^'",
                                   "5,156 #ff000000 'c'"}));
}

TEST_F(WrapTest, PreviousCharacterForKerningResetsAtEachLine)
{
    texttest::KernLogFont font;
    mGraphics.SetFont(&font);
    // A pair is the measured character followed by the one before it, with '|' for a line feed.
    // The tag leaves no trace, so 'c' follows the space, and the double caret is measured as one
    // caret. The line feed is still measured after 'd', and 'f' starts afresh.
    mGraphics.WriteWordWrapped(Rect(0, 0, 100, 0), u"ab ^FF0000^c^^d\nfgh", -1, -1);
    EXPECT_EQ(font.mPairs, (std::vector<std::string>{"a<none>", "ba", " b", "c ", "^c", "d^", "|d", "f<none>",
                                                     "gf", "hg"}));
    font.mPairs.clear();
    // A cut at a space measures the next line's word again from its start.
    mGraphics.WriteWordWrapped(Rect(0, 0, 35, 0), u"ab cd", -1, -1);
    // 'c' brings the line to 40, past 35, so it is measured once after the space and once more as
    // the start of the next line.
    EXPECT_EQ(font.mPairs, (std::vector<std::string>{"a<none>", "ba", " b", "c ", "c<none>", "dc"}));
}

TEST_F(WrapTest, LengthLimitCutsTheWrittenText)
{
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        int length;
        Calls calls;
        int lines;
    };
    // Breaks are found in the whole text and the limit then cuts what is written, counting raw
    // characters. With limit 2 in 'aaa bbb ccc' the first line is still cut at the space after
    // 'aaa' but shows 'aa'; the second is empty yet counted, and the third is not reached, which
    // makes two lines.
    const Case cases[] = {
        {"limit inside a later line", u"aaa bbb ccc", 35, 5, {"5,108 #ff000000 'aaa'", "5,124 #ff000000 'b'"}, 2},
        // A line cut at a space that the limit empties is still counted.
        {"limit leaves a space-cut line empty", u"aaa bbb ccc", 35, 2, {"5,108 #ff000000 'aa'"}, 2},
        {"limit inside a cut word", u"abcdefgh", 35, 4, {"5,108 #ff000000 'abc'", "5,124 #ff000000 'd'"}, 2},
        // A word-cut line that the limit empties ends the walk.
        {"limit at a word cut ends the walk", u"abcdefgh", 35, 3, {"5,108 #ff000000 'abc'"}, 1},
        {"limit 0", u"abc", 100, 0, {}, 0},
        {"limit beyond the text", u"abc def", 35, 50, {"5,108 #ff000000 'abc'", "5,124 #ff000000 'def'"}, 2},
        {"limit inside a tag hides it", u"ab^FF0000^cd", 100, 5, {"5,108 #ff000000 'ab'"}, 1},
        {"limit before a closing line feed", u"ab\n", 100, 2, {"5,108 #ff000000 'ab'"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFont.Take();
        const int height = Wrap(c.text, c.width, -1, c.length);
        EXPECT_EQ(mFont.Take(), c.calls);
        EXPECT_EQ(height, c.lines == 0 ? 8 - 16 + 4 : Lines(c.lines));
    }
}

TEST_F(WrapTest, LinesCutAtSpacesOutsideTheClipAreCountedButNotWritten)
{
    // Baselines 108, 124, 140, 156; written when top <= baseline < top +
    // height + line spacing. Lines cut inside a word and the last line are
    // written wherever they lie.
    mGraphics.mClip = Rect(0, 110, 400, 20); // 110 <= baseline < 146
    EXPECT_EQ(Wrap(u"aa bb cc dd", 25), Lines(4));
    EXPECT_EQ(mFont.Take(), (Calls{"5,124 #ff000000 'bb'", "5,140 #ff000000 'cc'", "5,156 #ff000000 'dd'"}));

    Wrap(u"aaaa bb", 25);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #ff000000 'aa'", "5,124 #ff000000 'aa'", "5,140 #ff000000 'bb'"}));

    // The test adds the translation, truncated toward zero: 107.5 -> 107.
    mGraphics.mClip = Rect(0, 108, 400, 100);
    // The translation decides the clip test but is not part of the logged y: baseline 124 is
    // tested as 123 and still logged as 124.
    mGraphics.TranslateF(0.0f, -0.5f);
    Wrap(u"aa bb", 25);
    EXPECT_EQ(mFont.Take(), Calls{"5,124 #ff000000 'bb'"});
    mGraphics.TranslateF(0.0f, 1.75f); // 109.25 -> 109
    Wrap(u"aa bb", 25);
    EXPECT_EQ(mFont.Take(), (Calls{"5,108 #ff000000 'aa'", "5,124 #ff000000 'bb'"}));
}

TEST_F(WrapTest, WidestLineAndLastWidth)
{
    int widest = -1;
    // The widest line is the one written: "bbbbb" (50), not the running
    // width of 70 that included the word that did not fit.
    mGraphics.WriteWordWrapped(Rect(0, 0, 60, 0), u"aaa bbbbb cc", -1, -1, &widest);
    EXPECT_EQ(widest, 50);
    // A line feed's forced break does not count as width.
    mGraphics.WriteWordWrapped(Rect(0, 0, 60, 0), u"ab\ncd", -1, -1, &widest);
    EXPECT_EQ(widest, 20);
    // Lines cut inside a word count as written.
    mGraphics.WriteWordWrapped(Rect(0, 0, 35, 0), u"abcdefg", -1, -1, &widest);
    EXPECT_EQ(widest, 30);
    // Lines outside the clip count as if they were written.
    mGraphics.mClip = Rect(0, 0, 0, 0);
    mGraphics.WriteWordWrapped(Rect(0, 100, 60, 0), u"bbbbb aaa ccc", -1, -1, &widest);
    EXPECT_EQ(widest, 50);
    // Needed before the later calls: the empty clip would keep space-cut lines such as 'aa' out of
    // the log.
    mGraphics.ClearClipRect();
    mGraphics.WriteWordWrapped(Rect(0, 0, 60, 0), u"", -1, -1, &widest);
    EXPECT_EQ(widest, 0);
    mFont.Take();

    // A last width indents the first line and comes back as how far the
    // last line reaches.
    int last = 20;
    // The indent of 20 moves the first line to 5 + 20 = 25 and counts in its width, so widest is
    // 20 + 20 = 40. The second line starts at the rectangle's edge, and last becomes the 20 that
    // 'bb' reaches.
    EXPECT_EQ(mGraphics.WriteWordWrapped(Rect(5, 100, 45, 0), u"aa bb", -1, -1, &widest, -1, &last), Lines(2));
    EXPECT_EQ(mFont.Take(), (Calls{"25,108 #ff000000 'aa'", "5,124 #ff000000 'bb'"}));
    EXPECT_EQ(widest, 40);
    EXPECT_EQ(last, 20);
    last = 10;
    mGraphics.WriteWordWrapped(Rect(5, 100, 45, 0), u"ab", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(mFont.Take(), Calls{"15,108 #ff000000 'ab'"});
    EXPECT_EQ(last, 30); // chained calls continue where the last one stopped
    // last is still 30 here, so 'b' does not fit on the first line and drops to the second; the
    // line feed then opens an empty line, which reaches 0.
    mGraphics.WriteWordWrapped(Rect(5, 100, 45, 0), u"ab\n", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(last, 0);
    last = 17;
    mGraphics.WriteWordWrapped(Rect(5, 100, 45, 0), u"", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(last, 17);
    mFont.Take();
    // The indent counts toward the first line's width.
    last = 30;
    mGraphics.WriteWordWrapped(Rect(5, 100, 45, 0), u"ab", -1, -1, nullptr, -1, &last);
    EXPECT_EQ(mFont.Take(), (Calls{"35,108 #ff000000 'a'", "5,124 #ff000000 'b'"}));
}

TEST_F(WrapTest, DrawStringWordWrappedPutsTheFirstBaselineAtY)
{
    // y is the first baseline itself, not the top of the block, but the returned height is worked
    // out as for WriteWordWrapped and still holds the 8 above that baseline.
    EXPECT_EQ(mGraphics.DrawStringWordWrapped(u"aa bb", 5, 50, 25), Lines(2));
    EXPECT_EQ(mFont.Take(), (Calls{"5,50 #ff000000 'aa'", "5,66 #ff000000 'bb'"}));
    int widest = 0;
    EXPECT_EQ(mGraphics.DrawStringWordWrapped(u"aa bbb", 5, 50, 100, 30, 1, &widest), Lines(1));
    EXPECT_EQ(mFont.Take(), Calls{"45,50 #ff000000 'aa bbb'"});
    EXPECT_EQ(widest, 60);
}

TEST_F(WrapTest, WordWrappedHeightMeasuresWithoutDrawingOrChangingTheContext)
{
    const std::u16string text = u"^FF0000^aaa bbb ccc\ndd";
    const int drawn = Wrap(text, 65);
    mFont.Take();

    mGraphics.SetColor(Color(1, 2, 3, 4));
    // With the switch taken over, the tag would be measured as eight more characters and the text
    // would break differently from the drawn one.
    mGraphics.mWriteColoredString = false; // not taken over by the measuring context
    int widest = 0;
    EXPECT_EQ(mGraphics.GetWordWrappedHeight(65, text, -1, &widest), drawn);
    EXPECT_EQ(drawn, Lines(4));
    EXPECT_EQ(widest, 30);
    EXPECT_EQ(mGraphics.GetWordWrappedHeight(65, text, 40), 8 + 3 * 40 + 4);
    EXPECT_EQ(mGraphics.mColor, Color(1, 2, 3, 4));
    for (Graphics* g : mFont.mGraphics)
        EXPECT_NE(g, &mGraphics); // whatever reached the font went to a context of its own
}

TEST(WrapNoFont, WritesNothingAndReturnsZero)
{
    gfxtest::RecordingImage dest(50, 50);
    Graphics g(&dest);
    int widest = 7;
    int last = 9;
    // Without a font widest is set to 0 but last is left alone, and the height is 0, not the -4 of
    // empty text with a font.
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 40, 0), u"aa bb", -1, -1, &widest, -1, &last), 0);
    EXPECT_EQ(widest, 0);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(g.DrawStringWordWrapped(u"aa bb", 0, 10, 40), 0);
    EXPECT_EQ(g.GetWordWrappedHeight(40, u"aa bb"), 0);
    EXPECT_TRUE(dest.Take().empty());
}

// One line of text: colour tags, ranges, justification and the measuring
// mode, pinned by the calls the font receives.
#include "graphics/Graphics.h"

#include "GraphicsTextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvo;
using texttest::FixedFont;

namespace {

using Calls = std::vector<std::string>;

// mGraphics is given pointers to mDest and mFont, so it is declared after them. Members are
// destroyed in reverse order, so the context goes first and its pointers stay valid for its whole
// life.
class WriteStringTest : public ::testing::Test {
protected:
    WriteStringTest() : mDest(200, 100), mGraphics(&mDest)
    {
        mGraphics.SetFont(&mFont);
        mGraphics.SetColor(Color(0, 0, 255, 200));
    }

    gfxtest::RecordingImage mDest;
    FixedFont mFont;
    Graphics mGraphics;
};

// calls is the font's log in drawing order, width the value WriteString returns and after the
// context's colour once the call is over. The width counts written characters alone: in 'tag then
// old colour' it is 30 + 40 = 70, although the text also holds two tags.
struct TagCase {
    const char* name;
    std::u16string text;
    Calls calls;
    int width;
    Color after;
};

} // namespace

// A tag takes eight characters: a caret, six for the colour and one closer, which is skipped
// whatever it is, so the X in a^102030Xb disappears. With fewer than eight left the line stops
// there: in ab^123456 the caret has index 2 of 9, which leaves seven. Bad digits become 0 one at a
// time, so zz12G4 reads as 00, 12, 04 and OLDCLR as 00, DC, 00.
TEST_F(WriteStringTest, ColourTagsSplitTheTextIntoSegments)
{
    // The context starts in blue with alpha 200 (0xc8); tags change only
    // red, green and blue.
    const TagCase cases[] = {
        {"plain", u"Hello", {"5,20 #c80000ff 'Hello'"}, 50, Color(0, 0, 255, 200)},
        {"tag then old colour",
         u"^FF0000^red^oldclr^rest",
         {"5,20 #c8ff0000 'red'", "35,20 #c80000ff 'rest'"},
         70,
         Color(0, 0, 255, 200)},
        {"colour stays after the call", u"ab^00ff80^cd", {"5,20 #c80000ff 'ab'", "25,20 #c800ff80 'cd'"}, 40,
         Color(0, 255, 128, 200)},
        {"tag at the very end", u"ab^123456^", {"5,20 #c80000ff 'ab'"}, 20, Color(0x12, 0x34, 0x56, 200)},
        {"closing character is not checked", u"a^102030Xb", {"5,20 #c80000ff 'a'", "15,20 #c8102030 'b'"}, 20,
         Color(0x10, 0x20, 0x30, 200)},
        {"non-hex digits count as 0", u"^zz12G4^x", {"5,20 #c8001204 'x'"}, 10, Color(0x00, 0x12, 0x04, 200)},
        {"six characters starting with o but not oldclr are black", u"^oldclx?y", {"5,20 #c8000000 'y'"}, 10,
         Color(0, 0, 0, 200)},
        {"oldclr is case-sensitive: read as hex", u"^OLDCLR^z", {"5,20 #c800dc00 'z'"}, 10,
         Color(0x00, 0xdc, 0x00, 200)},
        {"double caret writes one caret", u"a^^b", {"5,20 #c80000ff 'a^b'"}, 30, Color(0, 0, 255, 200)},
        {"double caret at the end", u"x^^", {"5,20 #c80000ff 'x^'"}, 20, Color(0, 0, 255, 200)},
        {"caret seven characters before the end ends the line", u"ab^123456", {"5,20 #c80000ff 'ab'"}, 20,
         Color(0, 0, 255, 200)},
        {"short caret after a full tag", u"^FF0000^ab^12", {"5,20 #c8ff0000 'ab'"}, 20, Color(255, 0, 0, 200)},
        {"lone caret at the end", u"abc^", {"5,20 #c80000ff 'abc'"}, 30, Color(0, 0, 255, 200)},
        {"only a lone caret", u"^", {}, 0, Color(0, 0, 255, 200)},
        {"empty text", u"", {}, 0, Color(0, 0, 255, 200)},
        {"back-to-back tags", u"^FF0000^^00FF00^g", {"5,20 #c800ff00 'g'"}, 10, Color(0, 255, 0, 200)},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteString leaves the last tag's colour in the context, so without this reset a row
        // such as 'tag at the very end' would change the colour the following row starts with.
        mGraphics.SetColor(Color(0, 0, 255, 200));
        EXPECT_EQ(mGraphics.WriteString(c.text, 5, 20), c.width);
        EXPECT_EQ(mFont.Take(), c.calls);
        EXPECT_EQ(mGraphics.mColor, c.after);
    }
}

TEST_F(WriteStringTest, SegmentsAreDrawnWithTheContextAndItsClip)
{
    mGraphics.SetClipRect(10, 5, 50, 40);
    mGraphics.Translate(3, 4); // the font adds the translation itself
    mGraphics.WriteString(u"a^FF0000^b", 1, 2);
    // Stops the test before the loop indexes the logs if a segment is missing. The loop must also
    // run before the Take() below, which empties mGraphics and mClips along with the calls.
    ASSERT_EQ(mFont.mGraphics.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(mFont.mGraphics[i], &mGraphics);
        EXPECT_EQ(mFont.mClips[i], Rect(10, 5, 50, 40));
    }
    EXPECT_EQ(mFont.Take(), (Calls{"1,2 #c80000ff 'a'", "11,2 #c8ff0000 'b'"}));
}

TEST_F(WriteStringTest, WithoutTagSwitchCaretsAreOrdinaryCharacters)
{
    mGraphics.mWriteColoredString = false;
    EXPECT_EQ(mGraphics.WriteString(u"a^FF0000^b^^c^", 0, 0), 140);
    EXPECT_EQ(mFont.Take(), Calls{"0,0 #c80000ff 'a^FF0000^b^^c^'"});
    EXPECT_EQ(mGraphics.mColor, Color(0, 0, 255, 200));
}

TEST_F(WriteStringTest, RestoreColourGivesOldclrItsColourAndKeepsAlpha)
{
    EXPECT_EQ(mGraphics.WriteString(u"^FF0000^a^oldclr^b", 0, 0, -1, -1, true, 0, -1, 0x00336699), 20);
    EXPECT_EQ(mFont.Take(), (Calls{"0,0 #c8ff0000 'a'", "10,0 #c8336699 'b'"}));
    // Alpha bits of the restore colour are not used either.
    mGraphics.SetColor(Color(1, 2, 3, 40));
    // The cast makes this a negative int, and it is still read as a colour: -1 is the special
    // value, not every negative one. Alpha 0x28 in the result is the context's 40, not the 0x80
    // passed in.
    mGraphics.WriteString(u"^oldclr^c", 0, 0, -1, -1, true, 0, -1, int(0x80445566u));
    EXPECT_EQ(mFont.Take(), Calls{"0,0 #28445566 'c'"});
    // -1 is the colour the call began with, even after other tags.
    mGraphics.SetColor(Color(9, 8, 7, 255));
    mGraphics.WriteString(u"^FF0000^^oldclr^d", 0, 0, -1, -1, true, 0, -1, -1);
    EXPECT_EQ(mFont.Take(), Calls{"0,0 #ff090807 'd'"});
}

TEST_F(WriteStringTest, RangeSelectsTheCharactersWritten)
{
    struct Case {
        const char* name;
        std::u16string text;
        int start;
        int length;
        Calls calls;
        int width;
    };
    // start and length count raw characters, tags included: length 9 from index 2 covers the eight
    // of ^FF0000^ and the 'c'. A caret is judged against the end of the range, not of the text, so
    // a^^b cut to two characters has a lone caret and writes just 'a'. 3 + 0x7fffffff would pass
    // the largest int, so the end cannot come from that plain int sum.
    const Case cases[] = {
        {"middle", u"Hello World", 6, 3, {"0,0 #c80000ff 'Wor'"}, 30},
        {"negative length runs to the end", u"Hello World", 6, -1, {"0,0 #c80000ff 'World'"}, 50},
        {"length past the end stops at the end", u"Hello", 3, 100, {"0,0 #c80000ff 'lo'"}, 20},
        {"huge length does not overflow", u"Hello", 3, 0x7fffffff, {"0,0 #c80000ff 'lo'"}, 20},
        {"zero length", u"Hello", 1, 0, {}, 0},
        {"start at the end", u"Hello", 5, 2, {}, 0},
        {"start past the end reads nothing", u"Hello", 50, -1, {}, 0},
        {"negative start is held at the text's start", u"Hello", -3, 2, {"0,0 #c80000ff 'He'"}, 20},
        {"caret too close to the end of the range", u"ab^FF0000^cd", 0, 5, {"0,0 #c80000ff 'ab'"}, 20},
        {"double caret cut by the range", u"a^^b", 0, 2, {"0,0 #c80000ff 'a'"}, 10},
        {"tag inside the range", u"xx^FF0000^cd", 2, 9, {"0,0 #c8ff0000 'c'"}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mGraphics.SetColor(Color(0, 0, 255, 200));
        EXPECT_EQ(mGraphics.WriteString(c.text, 0, 0, -1, -1, true, c.start, c.length), c.width);
        EXPECT_EQ(mFont.Take(), c.calls);
    }
}

TEST_F(WriteStringTest, JustificationShiftsTheLineInItsWidth)
{
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        int justification;
        int firstX;
    };
    // firstX is the x passed in, 10, plus the shift. Seven characters are 70 wide, so in a width
    // of 57 centring gives (57 - 70) / 2 = -6 and right alignment -13: text that is too wide
    // sticks out to the left instead of being held at x.
    const Case cases[] = {
        {"centred: (101 - 50) / 2", u"abcde", 101, 0, 10 + 25},
        {"centred, odd remainder", u"abcde", 100, 0, 10 + 25},
        {"centred wider than the width truncates toward zero", u"abcdefg", 57, 0, 10 - 6},
        {"right", u"abcde", 101, 1, 10 + 51},
        {"right, wider than the width", u"abcdefg", 57, 1, 10 - 13},
        {"left", u"abcde", 101, -1, 10},
        {"other values are left", u"abcde", 101, 2, 10},
        {"negative other values are left", u"abcde", 101, -7, 10},
        {"tags take no room", u"^FF0000^abc", 100, 0, 10 + 35},
        {"double caret counts once", u"a^^b", 100, 1, 10 + 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop reads mCalls without taking it, so the log has to be emptied here or mCalls[0]
        // would still be the first row's call.
        mFont.Take();
        mGraphics.WriteString(c.text, 10, 7, c.width, c.justification);
        ASSERT_FALSE(mFont.mCalls.empty());
        EXPECT_EQ(mFont.mCalls[0].substr(0, mFont.mCalls[0].find(',')), std::to_string(c.firstX));
    }
    // The returned width is the text's, not the shift.
    EXPECT_EQ(mGraphics.WriteString(u"abcde", 0, 0, 101, 0), 50);
}

TEST_F(WriteStringTest, CentredSegmentsFollowOneAnother)
{
    // The line is measured as a whole before it is placed: 40 wide without the tag gives (100 -
    // 40) / 2 = 30, and the second segment starts 20 further on, at 50.
    EXPECT_EQ(mGraphics.WriteString(u"ab^FF0000^cd", 0, 9, 100, 0), 40);
    EXPECT_EQ(mFont.Take(), (Calls{"30,9 #c80000ff 'ab'", "50,9 #c8ff0000 'cd'"}));
}

TEST_F(WriteStringTest, MeasuringDrawsNothingAndKeepsTheColour)
{
    mFont.mWidths[u'i'] = 3;
    // The false argument asks for the width without drawing. Tags count nothing and the double
    // caret counts as one character: m 10, i 3, i 3 and caret 10 make 26.
    EXPECT_EQ(mGraphics.WriteString(u"^FF0000^mi^oldclr^i^^", 0, 0, 100, 0, false), 26);
    EXPECT_TRUE(mFont.Take().empty());
    EXPECT_EQ(mGraphics.mColor, Color(0, 0, 255, 200));
    EXPECT_TRUE(mDest.Take().empty());
}

TEST(WriteStringNoFont, WritesAndMeasuresNothing)
{
    gfxtest::RecordingImage dest(50, 50);
    Graphics g(&dest);
    EXPECT_EQ(g.WriteString(u"^FF0000^abc", 0, 10), 0);
    EXPECT_EQ(g.mColor, Color(0, 0, 0, 255));
    EXPECT_TRUE(dest.Take().empty());
}

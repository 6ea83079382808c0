// The one reader of numbers in data files: walking a text number by number
// as the first readers did, and whole texts and lists that must hold exactly
// their numbers, with errors that name the file and the key.
#include "core/NumberReader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

namespace {

using numbers::NumberScanner;
using numbers::NumberSource;
using numbers::NumberStatus;

// Table-driven cases feed short literals to the reader and compare three outcomes: the status or
// success flag, the value left in the output, and either the scanner's position or the exact error
// text. NumberScanner keeps a position, so its calls build on one another: a read leaves it behind
// the number, and a separator has to be skipped before the next read. The free functions take a
// whole text in one call instead. Many outputs start from a value that shows whether a failed read
// left them alone.
TEST(NumberScanner, ReadsIntegersAsScanfDoesAndClampsIntoTheRange)
{
    struct Case {
        const char* text;
        bool hex;
        int lo, hi;
        NumberStatus status;
        int value;          // when read
        std::size_t after;  // where the scanner stands afterwards
    };
    // Position counts from the start of the text, leading blanks included: in "  -7,3" the two
    // blanks, the sign and the digit put the scanner at 4, on the comma. An out-of-range number is
    // still consumed to its last digit, so "12" limited to 0..9 gives 9 and position 2. When there
    // is no number, the position goes back to 0, even past the blanks and the sign of "  -".
    const Case cases[] = {
        {"42", false, INT_MIN, INT_MAX, NumberStatus::Ok, 42, 2},
        {"  -7,3", false, INT_MIN, INT_MAX, NumberStatus::Ok, -7, 4},
        {"+5x", false, INT_MIN, INT_MAX, NumberStatus::Ok, 5, 2},
        {"0x1F", false, INT_MIN, INT_MAX, NumberStatus::Ok, 0, 1}, // "%d" stops at the x
        {"0x1F", true, INT_MIN, INT_MAX, NumberStatus::Ok, 31, 4},
        {"-0XfF;", true, INT_MIN, INT_MAX, NumberStatus::Ok, -255, 5},
        {"0x", true, INT_MIN, INT_MAX, NumberStatus::Ok, 0, 1}, // no hex digit: the 0 alone
        {"99999999999999999999999", false, INT_MIN, INT_MAX, NumberStatus::OutOfRange, INT_MAX, 23},
        {"-99999999999999999999999", false, INT_MIN, INT_MAX, NumberStatus::OutOfRange, INT_MIN, 24},
        {"2147483648", false, INT_MIN, INT_MAX, NumberStatus::OutOfRange, INT_MAX, 10},
        {"-2147483648", false, INT_MIN, INT_MAX, NumberStatus::Ok, INT_MIN, 11},
        {"12", false, 0, 9, NumberStatus::OutOfRange, 9, 2},
        {"-1", false, 0, 9, NumberStatus::OutOfRange, 0, 2},
        {"", false, INT_MIN, INT_MAX, NumberStatus::NoNumber, 77, 0},
        {"  -", false, INT_MIN, INT_MAX, NumberStatus::NoNumber, 77, 0},
        {"abc", true, INT_MIN, INT_MAX, NumberStatus::NoNumber, 77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NumberScanner scanner(c.text);
        // 77 is what the NoNumber rows expect back, so those rows prove that a read without a
        // number does not write to its output.
        int value = 77;
        EXPECT_EQ(scanner.ReadInt(value, c.lo, c.hi, c.hex), c.status);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(scanner.Position(), c.after);
    }
}

TEST(NumberScanner, ReadsFloatsAndKeepsThemFiniteAndInRange)
{
    struct Case {
        const char* text;
        float lo, hi;
        NumberStatus status;
        float value;
    };
    // Values beyond the limits become the nearer limit, infinities included. A nan has no nearer
    // limit: it gives 0 where the range holds 0, and the low limit 1 in the range 1 to 2.
    const Case cases[] = {
        {"1.5", -FLT_MAX, FLT_MAX, NumberStatus::Ok, 1.5f},
        {" -2.25e1 ", -FLT_MAX, FLT_MAX, NumberStatus::Ok, -22.5f},
        {"7", -FLT_MAX, FLT_MAX, NumberStatus::Ok, 7.0f},
        {"1e99", -FLT_MAX, FLT_MAX, NumberStatus::OutOfRange, FLT_MAX},
        {"-inf", -FLT_MAX, FLT_MAX, NumberStatus::OutOfRange, -FLT_MAX},
        {"nan", -FLT_MAX, FLT_MAX, NumberStatus::OutOfRange, 0.0f},
        {"nan", 1.0f, 2.0f, NumberStatus::OutOfRange, 1.0f},
        {"3.5", 0.0f, 1.0f, NumberStatus::OutOfRange, 1.0f},
        {"x1", -FLT_MAX, FLT_MAX, NumberStatus::NoNumber, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NumberScanner scanner(c.text);
        // Only the "x1" row expects this start value back; the out-of-range rows expect the
        // clamped number to be written over it.
        float value = -1.0f;
        EXPECT_EQ(scanner.ReadFloat(value, c.lo, c.hi), c.status);
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberScanner, WalksAListItemByItem)
{
    NumberScanner scanner(" 1, 2 ;-3 ,x");
    std::vector<int> read;
    int value = 0;
    while (scanner.ReadInt(value) == NumberStatus::Ok) {
        read.push_back(value);
        // The separator may have blanks on both sides. After -3 the " ," is skipped as well, so
        // the loop ends at the next ReadInt, which finds no number at the x. That x is still
        // unread, hence AtEnd is false below.
        if (!scanner.SkipSeparator())
            break;
    }
    EXPECT_EQ(read, (std::vector<int>{1, 2, -3}));
    EXPECT_FALSE(scanner.AtEnd());

    // A literal character matches only right where the number ended.
    NumberScanner pair("4,5 ,6");
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(pair.ReadInt(a), NumberStatus::Ok);
    EXPECT_TRUE(pair.SkipChar(','));
    EXPECT_EQ(pair.ReadInt(b), NumberStatus::Ok);
    // After the 5 the scanner stands on a blank, so SkipChar fails and must not move.
    // SkipSeparator then passes the blank and the comma, which lets the third read find the 6.
    EXPECT_FALSE(pair.SkipChar(','));
    EXPECT_TRUE(pair.SkipSeparator(","));
    EXPECT_EQ(pair.ReadInt(c), NumberStatus::Ok);
    EXPECT_EQ(a + b + c, 15);
    EXPECT_TRUE(pair.AtEnd());
}

TEST(NumberScanner, ReadsCommaTuplesAsAScanfFormatDoes)
{
    struct Case {
        const char* text;
        std::size_t count;
        bool read;
        std::vector<int> values; // as far as they were read
        bool atEnd;
    };
    // Blanks are accepted before a number and, as " -3, 4 " shows, at the end of the text when
    // AtEnd is asked. A failed tuple keeps the numbers it had already stored, and "7," counts as
    // at the end because its comma was consumed before the second number turned out to be missing.
    const Case cases[] = {
        {"10,20", 2, true, {10, 20}, true},
        {" -3, 4 ", 2, true, {-3, 4}, true},
        {"1,2,3,4,5,6;next", 6, true, {1, 2, 3, 4, 5, 6}, false},
        // The comma must stand right behind the number before it.
        {"7 ,8", 2, false, {7, 0}, false},
        {"7,", 2, false, {7, 0}, true},
        {"x,1", 2, false, {0, 0}, false},
        {"", 1, false, {0}, true},
    };
    for (const Case& c : cases) {
        NumberScanner scanner(c.text);
        // The zeros stand for slots that were not reached: "7 ,8" fails after one number and
        // leaves {7, 0}.
        std::vector<int> values(c.count, 0);
        EXPECT_EQ(scanner.ReadIntTuple(values.data(), c.count), c.read) << c.text;
        EXPECT_EQ(values, c.values) << c.text;
        EXPECT_EQ(scanner.AtEnd(), c.atEnd) << c.text;
    }
}

TEST(NumberScanner, NeverReadsPastTheTextItIsGiven)
{
    // A view into a longer buffer: the digits after its end are not its own.
    const std::string buffer = "12345";
    NumberScanner scanner(std::string_view(buffer).substr(0, 2));
    int i = 0;
    EXPECT_EQ(scanner.ReadInt(i), NumberStatus::Ok);
    EXPECT_EQ(i, 12);
    // This view starts at the second character and covers "23". A parser that relied on a
    // terminating zero would run on and give 2345.
    NumberScanner floats(std::string_view(buffer).substr(1, 2));
    float f = 0;
    EXPECT_EQ(floats.ReadFloat(f), NumberStatus::Ok);
    EXPECT_EQ(f, 23.0f);
}

TEST(WholeNumbers, ReadExactlyOneNumberOrSayWhatIsWrongAndWhere)
{
    const NumberSource source{"data/stage1.txt", "Time"};
    struct Case {
        const char* text;
        int lo, hi;
        bool ok;
        int value;
        const char* error;
    };
    // The whole-text functions take blanks around the number and, unless told otherwise, a 0x
    // prefix, also behind a minus sign. Unlike the scanner they do not clamp: "101" against 0 to
    // 100 fails and the output keeps its -1.
    const Case cases[] = {
        {" 20 ", 0, 100, true, 20, ""},
        {"0x10", 0, 100, true, 16, ""},
        {"-0x10", -100, 100, true, -16, ""},
        {"", 0, 100, false, -1, "data/stage1.txt: \"Time\": \"\" is not a number"},
        {"twenty", 0, 100, false, -1, "data/stage1.txt: \"Time\": \"twenty\" is not a number"},
        {"20 min", 0, 100, false, -1, "data/stage1.txt: \"Time\": \"20 min\" has more than a number"},
        {"101", 0, 100, false, -1, "data/stage1.txt: \"Time\": \"101\" is out of range (0 to 100)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -1;
        std::string error;
        EXPECT_EQ(numbers::ReadInt(c.text, value, source, &error, c.lo, c.hi), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
    }

    // Where the game reads decimal only, so does the check.
    int decimal = -1;
    std::string error;
    // In decimal the number ends after the 0 and "x10" is left over, so the message speaks of more
    // than a number and not of a missing one.
    EXPECT_FALSE(numbers::ReadInt("0x10", decimal, source, &error, 0, 100, numbers::IntBase::Decimal));
    EXPECT_EQ(error, "data/stage1.txt: \"Time\": \"0x10\" has more than a number");
    EXPECT_TRUE(numbers::ReadInt("-12", decimal, source, &error, -100, 100, numbers::IntBase::Decimal));
    EXPECT_EQ(decimal, -12);

    float f = -1.0f;
    EXPECT_TRUE(numbers::ReadFloat("0.75", f, {"a.anim", "Scale"}, &error, 0.0f, 1.0f));
    EXPECT_EQ(f, 0.75f);
    EXPECT_FALSE(numbers::ReadFloat("1.5", f, {"a.anim", "Scale"}, &error, 0.0f, 1.0f));
    // The rejected 1.5 leaves the 0.75 of the call before in place.
    EXPECT_EQ(f, 0.75f);
    // rfind with start 0 can match only at the very beginning, so this is a prefix test. It leaves
    // open how the float limits are printed behind it.
    EXPECT_EQ(error.rfind("a.anim: \"Scale\": \"1.5\" is out of range", 0), 0u) << error;
    // Without a file or key the error is the fault alone.
    int unused = 0;
    EXPECT_FALSE(numbers::ReadInt("x", unused, {}, &error));
    EXPECT_EQ(error, "\"x\" is not a number");
}

TEST(WholeNumbers, ReadWordsBeyondTheIntRangeIn64Bits)
{
    // A colour 0xAARRGGBB with its alpha byte set is past INT_MAX.
    const NumberSource source{"ui/interf.txt", "Color"};
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
        const char* error;
    };
    // 0xFF102030 must arrive as 4279246896 and not as the negative number that the same 32 bits
    // give in an int. "-1" also stays -1, so the two notations are not folded into one value.
    const Case cases[] = {
        {"0xFF102030", true, 0xFF102030, ""},
        {"0xffffffff", true, 0xFFFFFFFF, ""},
        {"-1", true, -1, ""},
        {"0x100000000", false, 7, "ui/interf.txt: \"Color\": \"0x100000000\" is out of range (-2147483648 to 4294967295)"},
        {"0xGG", false, 7, "ui/interf.txt: \"Color\": \"0xGG\" has more than a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = 7;
        std::string error;
        // The limits span the signed and the unsigned 32-bit range together, from -2147483648 to
        // 4294967295. "0x100000000" is 4294967296, one past the top.
        EXPECT_EQ(numbers::ReadInt(c.text, value, source, &error, INT_MIN, UINT32_MAX), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(NumberLists, TakeCommasAndSemicolonsAndNameTheFaultyItem)
{
    const NumberSource source{"data/sprites.spr", "TextureRect0"};
    // The old element shows that a successful read replaces the list and does not append to it.
    std::vector<int> ints = {9};
    std::string error;
    EXPECT_TRUE(numbers::ReadIntList("1, 2;3 ; 0x4", ints, source, &error));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3, 4}));
    // A text of blanks is a valid list without items, so it succeeds and empties the vector. An
    // item missing next to a separator is a fault, as the cases below show.
    EXPECT_TRUE(numbers::ReadIntList("  ", ints, source, &error));
    EXPECT_TRUE(ints.empty());

    struct Case {
        const char* text;
        const char* error;
    };
    // Items are counted from 1. A separator promises another item, so "1,2," fails at item 3. In
    // "1 2" the fault is put on item 1, because what follows it is no separator. The range message
    // also quotes the offending item, since the text holds several.
    const Case faults[] = {
        {"1,,2", "data/sprites.spr: \"TextureRect0\": item 2 of \"1,,2\" is not a number"},
        {"1,2,", "data/sprites.spr: \"TextureRect0\": item 3 of \"1,2,\" is not a number"},
        {"1 2", "data/sprites.spr: \"TextureRect0\": item 1 of \"1 2\" is followed by neither ',' nor ';'"},
        {"1,300", "data/sprites.spr: \"TextureRect0\": item 2 of \"1,300\" (300) is out of range (0 to 255)"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.text);
        // The list is filled again for each case, so finding {9} afterwards proves that nothing
        // was stored, not even the good items before the faulty one.
        ints = {9};
        EXPECT_FALSE(numbers::ReadIntList(c.text, ints, source, &error, 0, 255));
        EXPECT_EQ(ints, (std::vector<int>{9}));
        EXPECT_EQ(error, c.error);
    }

    std::vector<float> floats;
    EXPECT_TRUE(numbers::ReadFloatList("0.5;1,-2.5", floats, source, &error));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 1.0f, -2.5f}));
    EXPECT_FALSE(numbers::ReadFloatList("0.5;nan", floats, source, &error));
    // The 0.5 before the nan was readable, yet the three floats of the earlier call remain.
    EXPECT_EQ(floats.size(), 3u);
}

TEST(LeadingNumbers, ReadAsAtoiAndAtofWithoutTheirUndefinedOverflow)
{
    EXPECT_EQ(numbers::LeadingInt(" 12abc"), 12);
    // The second argument is the result when the text does not start with a number. It is not used
    // for overflow, where the nearest limit is returned instead.
    EXPECT_EQ(numbers::LeadingInt("abc", 5), 5);
    // Only decimal digits count here, so the read ends at the x, unlike the whole-text functions
    // in their default base.
    EXPECT_EQ(numbers::LeadingInt("0x10"), 0);
    EXPECT_EQ(numbers::LeadingInt("-99999999999999"), INT_MIN);
    EXPECT_EQ(numbers::LeadingFloat("2.5s"), 2.5f);
    EXPECT_EQ(numbers::LeadingFloat("", 1.0f), 1.0f);
    // 1e400 is too large even for a double, so the clamp cannot rely on converting to double first
    // and comparing afterwards.
    EXPECT_EQ(numbers::LeadingFloat("1e400"), FLT_MAX);
}

} // namespace

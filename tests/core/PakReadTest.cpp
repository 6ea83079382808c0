// Reading pack entries: where the layer promises stdio behaviour it is checked
// against the same operations on a disk file; where it differs on purpose the
// difference is pinned on its own.
#include "core/PakInterface.h"

#include "tests/support/PakTestPack.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The same bytes are stored in a pack and as a plain file, and Trace runs one list of steps on a
// handle of each kind, turning the results into texts that must be equal. Other tests spell out
// the expected numbers, mainly for pack handles. A handle carries a position that reads, seeks and
// ungets move, so the order of calls within a test matters. SetUp writes the files before
// mounting, and names are relative, so the temporary folder has to be current by then.
const std::string kText = "0123456789abcdefghijk"; // 21 bytes: odd, for partial elements

class PakRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteFile(mDir / "main.pak", paktest::Pack({
            {"text.txt", kText},
            {"crlf.txt", "a\r\nb"},
            {"letters.txt", "abcdef"},
            {"empty.txt", ""},
            {"lines.txt", "one\r\ntwo\n\nthree"},
        }));
        testsupport::WriteFile(mDir / "disk.txt", kText);
        ASSERT_TRUE(mPak.AddPakFile("main.pak"));
    }

    // Opens an entry and checks that it did not come from disk, which would make a comparison with
    // stdio meaningless. These are EXPECT checks because ASSERT cannot be used in a function that
    // returns a value; the second one therefore has to cope with a null handle.
    PakFileHandle* OpenPack(const char* name)
    {
        PakFileHandle* h = mPak.FOpen(name, "rb");
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h ? h->mEntry : nullptr, nullptr) << name << " should come from the pack";
        return h;
    }

    testsupport::TempDir mDir;
    testsupport::ScopedChdir mCd{mDir.Path()};
    PakInterface mPak;
};

enum class Op { Seek, Read, GetC, UnGetLast, Tell, Eof };
// The meaning of a and b depends on the operation: offset and origin for Seek, element size and
// element count for Read. The others ignore them.
struct Step {
    Op op;
    long a = 0;
    long b = 0;
};

// Runs the steps and writes down every result, so that two handles that
// behave alike give the same text.
std::string Trace(PakInterface& pak, PakFileHandle* h, const std::vector<Step>& steps)
{
    std::string out;
    // UnGetLast gives back the result of the latest GetC, so a list of steps needs a GetC before
    // it; until then this is EOF.
    int last = EOF;
    for (const Step& s : steps) {
        switch (s.op) {
        case Op::Seek:
            out += "S" + std::to_string(pak.FSeek(h, s.a, static_cast<int>(s.b)));
            break;
        case Op::Read: {
            // The extra byte keeps the buffer non-empty for the zero-sized reads, where the
            // product is 0.
            std::vector<char> buf(static_cast<std::size_t>(s.a * s.b) + 1, '#');
            std::size_t n = pak.FRead(buf.data(), static_cast<std::size_t>(s.a), static_cast<std::size_t>(s.b), h);
            // Only whole elements are written down. Bytes of a partial element at the end show up
            // in the position, not in this text.
            out += "R" + std::to_string(n) + ":" + std::string(buf.data(), n * static_cast<std::size_t>(s.a));
            break;
        }
        case Op::GetC:
            last = pak.FGetC(h);
            out += "G" + std::to_string(last);
            break;
        case Op::UnGetLast:
            out += "U" + std::to_string(pak.UnGetC(last, h));
            break;
        case Op::Tell:
            out += "T" + std::to_string(pak.FTell(h));
            break;
        case Op::Eof:
            // The end flag may be any non-zero value, so it is reduced to 1 or 0 before the two
            // kinds of handle are compared.
            out += std::string("E") + (pak.FEof(h) ? "1" : "0");
            break;
        }
        out += ' ';
    }
    return out;
}

TEST_F(PakRead, MatchesStdioWhereTheLayerPromisesIt)
{
    const long size = static_cast<long>(kText.size());
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Elements of 4 in 21 bytes give 5 whole ones and a last byte that is consumed too, so both
    // handles stand at 21. Cases that seek to the end read before they ask for the end flag: stdio
    // raises it only when a read fails to get more, while a pack entry has it as soon as the
    // position is there.
    const std::vector<Case> cases = {
        {"read across the end", {{Op::Eof}, {Op::Read, 1, 100}, {Op::Tell}, {Op::Eof}}},
        {"elements with a partial one at the end", {{Op::Read, 4, 10}, {Op::Tell}, {Op::Eof}}},
        {"a second read runs into the end", {{Op::Read, 1, 18}, {Op::Read, 2, 3}, {Op::Tell}, {Op::Eof}}},
        {"seek from the start", {{Op::Seek, 5, 0}, {Op::Read, 1, 3}, {Op::Tell}}},
        {"seek from the current position both ways",
         {{Op::Read, 1, 4}, {Op::Seek, 3, 1}, {Op::Tell}, {Op::Seek, -5, 1}, {Op::Tell}, {Op::Read, 1, 2}}},
        {"origin 2 with offset 0 is the end",
         {{Op::Seek, 0, 2}, {Op::Tell}, {Op::Read, 1, 5}, {Op::Eof}}},
        {"seek to the exact end from the start", {{Op::Seek, size, 0}, {Op::GetC}, {Op::Eof}}},
        {"seek back from the end and read",
         {{Op::Read, 1, 100}, {Op::Seek, 2, 0}, {Op::Read, 2, 2}, {Op::Tell}}},
        {"get and unget the same character",
         {{Op::GetC}, {Op::GetC}, {Op::UnGetLast}, {Op::GetC}, {Op::Tell}, {Op::GetC}}},
        {"characters through the end",
         {{Op::Seek, size - 2, 0}, {Op::GetC}, {Op::GetC}, {Op::GetC}, {Op::Eof}, {Op::GetC}}},
        {"zero-sized reads", {{Op::Read, 0, 5}, {Op::Read, 5, 0}, {Op::Tell}, {Op::Eof}}},
    };
    for (const Case& c : cases) {
        PakFileHandle* pack = OpenPack("text.txt");
        PakFileHandle* disk = mPak.FOpen("disk.txt", "rb");
        ASSERT_NE(disk, nullptr);
        ASSERT_NE(disk->mFile, nullptr);
        // Each case opens both handles anew, so position and end flag from one case cannot leak
        // into the next.
        EXPECT_EQ(Trace(mPak, pack, c.steps), Trace(mPak, disk, c.steps)) << c.what;
        EXPECT_EQ(mPak.FClose(pack), 0);
        EXPECT_EQ(mPak.FClose(disk), 0);
    }
}

TEST_F(PakRead, GetCSkipsCarriageReturnsButReadKeepsThem)
{
    PakFileHandle* h = OpenPack("crlf.txt");
    char buf[8] = {};
    // Reading exactly 4 bytes succeeds only if the carriage return is delivered and counted.
    EXPECT_EQ(mPak.FRead(buf, 1, 4, h), 4u);
    EXPECT_EQ(std::string(buf, 4), "a\r\nb");

    mPak.FSeek(h, 0, 0);
    EXPECT_EQ(mPak.FGetC(h), 'a');
    EXPECT_EQ(mPak.FGetC(h), '\n');
    EXPECT_EQ(mPak.FGetC(h), 'b');
    EXPECT_EQ(mPak.FGetC(h), EOF);
    mPak.FClose(h);
}

TEST_F(PakRead, GetSSplitsLinesAndDropsCarriageReturns)
{
    PakFileHandle* h = OpenPack("crlf.txt");
    char buf[64];
    ASSERT_NE(mPak.FGetS(buf, sizeof buf, h), nullptr);
    EXPECT_STREQ(buf, "a\n");
    ASSERT_EQ(mPak.FGetS(buf, sizeof buf, h), buf);
    EXPECT_STREQ(buf, "b");
    // The last line has no line feed and is still returned; only the call after it, with nothing
    // left, gives null.
    EXPECT_EQ(mPak.FGetS(buf, sizeof buf, h), nullptr);
    mPak.FClose(h);

    h = OpenPack("lines.txt");
    std::vector<std::string> lines;
    while (mPak.FGetS(buf, sizeof buf, h))
        lines.push_back(buf);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "\n", "three"}));
    mPak.FClose(h);
}

TEST_F(PakRead, GetSStopsOneShortOfTheBuffer)
{
    PakFileHandle* h = OpenPack("letters.txt");
    char buf[8];
    std::fill(std::begin(buf), std::end(buf), 'X');
    // A length of 4 means three characters and the terminating zero at index 3. The position
    // therefore moves by 3, and the next read would start at the d.
    ASSERT_EQ(mPak.FGetS(buf, 4, h), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'X'); // nothing written past the given length
    EXPECT_EQ(mPak.FTell(h), 3);
    // No room at all: nothing is written.
    EXPECT_EQ(mPak.FGetS(buf, 0, h), nullptr);
    EXPECT_EQ(buf[0], 'a');
    mPak.FClose(h);
}

TEST_F(PakRead, SeekFromTheEndCountsBackwardsAndEveryPositionIsClamped)
{
    const long size = static_cast<long>(kText.size());
    PakFileHandle* h = OpenPack("text.txt");
    struct Case {
        long pos, offset;
        int origin;
        long expected;
    };
    // Results are held between 0 and 21. From the end, an offset of 3 gives 18. With the smallest
    // long, size minus offset is larger than a long can hold and must still end at 21; the largest
    // one gives a negative result and ends at 0.
    const Case cases[] = {
        {0, 3, 2, size - 3},          // origin 2 means size - offset
        {0, -3, 2, size},             // ... so a negative offset is past the end: clamped
        {0, -5, 0, 0},
        {0, size + 10, 0, size},
        {4, -100, 1, 0},
        {4, 100, 1, size},
        {4, 1, 7, 4},                 // an unknown origin leaves the position
        {4, std::numeric_limits<long>::min(), 1, 0}, // no overflow at the extremes
        {4, std::numeric_limits<long>::max(), 1, size},
        {4, std::numeric_limits<long>::min(), 2, size},
        {4, std::numeric_limits<long>::max(), 2, 0},
    };
    for (const Case& c : cases) {
        // Every case first sets its own start position from origin 0, so the rows do not depend on
        // their order.
        mPak.FSeek(h, c.pos, 0);
        EXPECT_EQ(mPak.FSeek(h, c.offset, c.origin), 0);
        EXPECT_EQ(mPak.FTell(h), c.expected) << c.offset << " from " << c.origin;
    }
    mPak.FClose(h);
}

TEST_F(PakRead, UnGetCStepsBackOverTheEntrysOwnByte)
{
    PakFileHandle* h = OpenPack("letters.txt");
    // At the very start there is no byte to step back over: the call returns its character all the
    // same and the position stays 0.
    EXPECT_EQ(mPak.UnGetC('z', h), 'z');
    EXPECT_EQ(mPak.FTell(h), 0);
    EXPECT_EQ(mPak.FGetC(h), 'a');
    EXPECT_EQ(mPak.UnGetC('z', h), 'z');
    EXPECT_EQ(mPak.FGetC(h), 'a'); // the character given is not kept
    mPak.FClose(h);
}

TEST_F(PakRead, EndFlagFollowsThePositionNotTheLastRead)
{
    PakFileHandle* h = OpenPack("letters.txt");
    EXPECT_EQ(mPak.FEof(h), 0);
    mPak.FSeek(h, 0, 2);
    EXPECT_NE(mPak.FEof(h), 0);
    // An offset of 1 from the end is position 5 of 6, so the flag falls again without any read.
    mPak.FSeek(h, 1, 2);
    EXPECT_EQ(mPak.FEof(h), 0);
    char buf[6];
    mPak.FSeek(h, 0, 0);
    // The read asks for exactly the six bytes there are. A stdio stream would not report its end
    // yet, since no read has come up short.
    EXPECT_EQ(mPak.FRead(buf, 1, 6, h), 6u);
    EXPECT_NE(mPak.FEof(h), 0);
    mPak.FClose(h);
}

TEST_F(PakRead, EmptyEntryStaysAtZero)
{
    PakFileHandle* h = OpenPack("empty.txt");
    char buf[4];
    // With a size of 0 the start is also the end, so the seek is clamped to 0 and the end flag is
    // up before anything is read.
    EXPECT_EQ(mPak.FSeek(h, 5, 0), 0);
    EXPECT_EQ(mPak.FTell(h), 0);
    EXPECT_EQ(mPak.FRead(buf, 1, 4, h), 0u);
    EXPECT_EQ(mPak.FGetC(h), EOF);
    EXPECT_EQ(mPak.FGetS(buf, sizeof buf, h), nullptr);
    EXPECT_NE(mPak.FEof(h), 0);
    mPak.FClose(h);
}

TEST_F(PakRead, HugeElementCountsAreCutToWhatIsLeft)
{
    PakFileHandle* h = OpenPack("letters.txt");
    char buf[16];
    // Four times this count wraps around to 0 in a size_t, so the request has to be limited by
    // what is left before it is multiplied. The return value counts one whole element, although
    // six bytes are copied and the position moves past them.
    EXPECT_EQ(mPak.FRead(buf, 4, SIZE_MAX / 2 + 1, h), 1u); // 4 bytes + 2 of a partial element
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(mPak.FTell(h), 6);
    mPak.FClose(h);
}

TEST_F(PakRead, HandlesOfBothKindsCloseWithZero)
{
    PakFileHandle* disk = mPak.FOpen("disk.txt", "rb");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(mPak.FClose(disk), 0);
    // The entry handle is closed without a read, so closing does not depend on what was done with
    // it before.
    EXPECT_EQ(mPak.FClose(OpenPack("text.txt")), 0);
}

} // namespace

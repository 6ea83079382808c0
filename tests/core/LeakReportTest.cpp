/*
 * Checks the exact text of the leak report made from the blocks recorded in the tracker. The
 * fixture supplies a scratch working folder, a fixed clock and a buffer whose addresses stand in
 * for allocations, so nothing in the report varies between runs. The tracker belongs to the
 * process and not to the fixture, so each test has to leave it running and empty for the next.
 */
#include "core/LeakReport.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvo;

namespace {

// Reports are written into a scratch folder at a fixed local time.
class LeakReportTest : public testing::Test {
protected:
    LeakReportTest() : mChdir(mDir.Path())
    {
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0, so month 2 is March; weekday 2 is Tuesday.
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_wday = 2;
        t.tm_hour = 7;
        t.tm_min = 8;
        t.tm_sec = 9;
        mClock.SetLocalTime(t);
    }
    ~LeakReportTest() override
    {
        // Any address in the buffer may have been recorded, so all are removed; a block left
        // behind would show up in the next test's report.
        for (const char& c : mBlocks)
            LeakTrackerRemove(&c);
    }

    std::string Report() const { return testsupport::ReadFile(mDir / "mem_leaks.txt"); }

    // mDir must stay declared before mChdir, whose constructor uses its path; destruction then
    // runs the other way round.
    testsupport::TempDir mDir;
    testsupport::ScopedChdir mChdir;
    platform::VirtualClock mClock;
    char mBlocks[4096] = {};
};

const char kHeader[] = "Memory Leak Report for Tue Mar  5 07:08:09 2024\n";
const char kRule[] = "-----------------------------------------------------------\n";

} // namespace

TEST_F(LeakReportTest, ListsBlocksInAddressOrderWithByteAndBytes)
{
    // The higher address is added first, so a report in order of insertion would fail.
    LeakTrackerAdd(&mBlocks[8], 1, "b.cpp", 7);
    LeakTrackerAdd(&mBlocks[0], 10, "a.cpp", 12);
    platform::DebugOutputCapture debug;
    WriteLeakReport();

    std::string body = std::string("a.cpp(12) : Leak 10 bytes\n") + "b.cpp(7) : Leak 1 byte\n" + kRule +
                       "Total Unfreed: 11 bytes (0KB)\n\n";
    EXPECT_EQ(Report(), kHeader + body);
    EXPECT_EQ(debug.Text(), std::string("\n") + kHeader + body);
}

TEST_F(LeakReportTest, ForgottenBlocksAreNotReportedAndKilobytesRoundDown)
{
    LeakTrackerAdd(&mBlocks[0], 2048, "x.cpp", 1);
    LeakTrackerAdd(&mBlocks[1], 5, "gone.cpp", 2);
    LeakTrackerAdd(&mBlocks[2], 999, "y.cpp", 3);
    // The total is 2048 + 1023 = 3071 bytes, one short of 3 KB, and must print as 2KB.
    LeakTrackerAdd(&mBlocks[2], 1023, "y.cpp", 4); // the same address again replaces
    LeakTrackerRemove(&mBlocks[1]);
    WriteLeakReport();
    EXPECT_EQ(Report(), std::string(kHeader) + "x.cpp(1) : Leak 2048 bytes\n" + "y.cpp(4) : Leak 1023 bytes\n" +
                            kRule + "Total Unfreed: 3071 bytes (2KB)\n\n");
}

TEST_F(LeakReportTest, EmptyReport)
{
    WriteLeakReport();
    EXPECT_EQ(Report(), std::string(kHeader) + kRule + "Total Unfreed: 0 bytes (0KB)\n\n");
}

TEST_F(LeakReportTest, ShutdownWritesTheReportOnlyWhenSwitchedOn)
{
    LeakTrackerAdd(&mBlocks[0], 3, "z.cpp", 9);
    LeakTrackerShutdown();
    EXPECT_FALSE(testsupport::FileExists(mDir / "mem_leaks.txt"));
    // Tracking has ended: nothing is recorded or written.
    LeakTrackerAdd(&mBlocks[0], 3, "z.cpp", 9);
    WriteLeakReport();
    EXPECT_FALSE(testsupport::FileExists(mDir / "mem_leaks.txt"));

    LeakTrackerInit();
    LeakTrackerAdd(&mBlocks[0], 3, "z.cpp", 9);
    LeakTrackerSetReport(true);
    LeakTrackerShutdown();
    // The switch and the tracker outlive this test, so both are put back.
    LeakTrackerSetReport(false);
    LeakTrackerInit();
    EXPECT_EQ(Report(), std::string(kHeader) + "z.cpp(9) : Leak 3 bytes\n" + kRule +
                            "Total Unfreed: 3 bytes (0KB)\n\n");
}

// datalint's check of the memory boards' catalog: a clean board passes, and
// each spoiled copy of it (one fault) gives one finding at the right line.
#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"
#include "tools/datalint/MemoryLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Writes a 4 x 4 picture of one opaque colour, making the folders on the way to it.
void Png(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Korvo::ImageLib::Image picture;
    picture.mWidth = 4;
    picture.mHeight = 4;
    picture.mBits = static_cast<uint32_t*>(std::calloc(16, sizeof(uint32_t)));
    for (int i = 0; i < 16; ++i)
        picture.mBits[i] = 0xFF336699u;
    EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(path, picture)) << path;
}

// The cases below edit this text and expect findings by its line numbers, so a line added here
// shifts them. The 2 x 2 grid needs the four Points it has.
const char* const kClean = "; boards\r\n"             // 1
                           "[pond]\r\n"               // 2
                           "Items=koi, lotus\r\n"     // 3
                           "Back=back\r\n"            // 4
                           "Closed=closed\r\n"        // 5
                           "Rows=2\r\n"               // 6
                           "Cols=2\r\n"               // 7
                           "Points=0,0;90,0;0,110;90,110\r\n"; // 8

// One edit of kClean: from becomes to, and the finding is expected at line, with message somewhere
// in its text. The name goes into the test's name, where gtest takes only letters, digits and
// underscores.
struct Case {
    const char* name;
    const char* from;
    const char* to;
    int line;
    const char* message;
};

// One fixture serves both kinds of test. GetParam() has a value only in TEST_P; a TEST_F must not
// call it.
class MemoryLint : public ::testing::TestWithParam<Case> {
protected:
    // gtest builds a new fixture for each test and each case, so an edit does not reach the next
    // one. The pictures are those that kClean names.
    MemoryLint()
    {
        for (const char* picture : {"koi", "lotus", "back", "closed"})
            Png(mDir / (std::string("images/minigames/memory/") + picture + ".png"));
        Write(kClean);
    }
    void Write(const std::string& text) { testsupport::WriteFile(mDir / "data/memories.txt", text); }
    std::string Dump() const
    {
        std::ostringstream out;
        mReport.Print(out, "");
        return out.str();
    }

    testsupport::TempDir mDir;
    datalint::Report mReport;
};

TEST_F(MemoryLint, ACleanBoardPasses)
{
    datalint::CheckMemories(mDir.Path(), mReport);
    EXPECT_TRUE(mReport.Clean()) << Dump();
}

TEST_F(MemoryLint, AMissingCatalogIsReported)
{
    std::filesystem::remove(mDir / "data/memories.txt");
    datalint::CheckMemories(mDir.Path(), mReport);
    ASSERT_EQ(mReport.Findings().size(), 1u) << Dump();
    EXPECT_EQ(mReport.Findings()[0].message, "not found");
}

TEST_P(MemoryLint, OneFaultGivesOneFinding)
{
    const Case& c = GetParam();
    std::string text = kClean;
    const auto at = text.find(c.from);
    // Guards the replace below, which would throw on npos if kClean did not hold the text. Only
    // the first match is replaced.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    Write(text);
    datalint::CheckMemories(mDir.Path(), mReport);
    ASSERT_EQ(mReport.Findings().size(), 1u) << Dump();
    const datalint::Finding& finding = mReport.Findings()[0];
    EXPECT_EQ(finding.file, "data/memories.txt");
    EXPECT_EQ(finding.line, c.line) << finding.message;
    EXPECT_NE(finding.message.find(c.message), std::string::npos) << finding.message;
}

INSTANTIATE_TEST_SUITE_P(
    Spoilt, MemoryLint,
    ::testing::Values(
        Case{"no_items", "Items=koi, lotus\r\n", "", 2, "[pond] has no Items"},
        Case{"face_missing", "koi, lotus", "koi, carp", 3, "picture 'images/minigames/memory/carp' not found"},
        Case{"back_unnamed", "Back=back\r\n", "", 2, "Back picture 'images/minigames/memory/' is not named"},
        Case{"closed_missing", "Closed=closed", "Closed=shut", 5, "'images/minigames/memory/shut' not found"},
        Case{"no_rows", "Rows=2", "Rows=0", 6, "Rows '0' is not a number above 0"},
        Case{"cols_not_a_number", "Cols=2", "Cols=two", 7, "Cols 'two' is not a number above 0"},
        Case{"point_not_xy", "90,110", "90 110", 8, "Points part '90 110' is not x,y: the game reads it as 90,0"},
        Case{"points_short", ";90,110", "", 8, "has 3 Points for a grid of 2 x 2 cards"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

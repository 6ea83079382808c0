// datalint over the picture puzzles' data: a small folder with a picture
// list and the puzzle screen's UI file passes, and each fault spoiled into
// it is found at its file and line.
#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/PuzzleLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using linttest::Dump;

// Order matters less than the section names and types here: the last test swaps in a file without
// [Preview] and with [Puzzle] as a Button, and expects an error for each.
const std::string kUi = "[Main]\r\nID=6\r\n[Done]\r\nType=Button\r\nID=1\r\n[Preview]\r\nType=Point\r\n"
                        "[Puzzle]\r\nType=Point\r\n[Skip]\r\nType=Button\r\nID=2\r\n";

class PuzzleFolder : public ::testing::Test {
protected:
    PuzzleFolder()
    {
        Picture("images/puzzles/pond.png", 12, 8);
        Picture("images/puzzles/pond_prev.png", 4, 3);
        testsupport::WriteFile(mDir / "ui/puzzle.txt", kUi);
    }
    void Picture(const std::string& rel, int width, int height)
    {
        Korvo::ImageLib::Image picture;
        picture.mWidth = width;
        picture.mHeight = height;
        // Zeroed pixels are enough, since the expected findings turn on a picture's presence and
        // size, not its content.
        picture.mBits = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width * height), sizeof(uint32_t)));
        std::filesystem::create_directories(std::filesystem::path(mDir / rel).parent_path());
        EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(mDir / rel, picture));
    }
    // A list of eight entries on the one picture, with extra text in the
    // last section.
    void List(const std::string& last)
    {
        std::string text = "; pictures\r\n";
        for (int i = 1; i <= 8; ++i)
            text += "[P" + std::to_string(i) + "]\r\nPostCard=images/puzzles/pond\r\nRows=2\r\nCols=3\r\n";
        testsupport::WriteFile(mDir / "data/puzzles.txt", text + last);
    }
    datalint::Report Check() const
    {
        datalint::Report report;
        datalint::CheckPuzzles(mDir.Path(), report);
        return report;
    }
    testsupport::TempDir mDir;
};

TEST_F(PuzzleFolder, AGoodListAndUiFilePass)
{
    List("");
    const datalint::Report report = Check();
    EXPECT_TRUE(report.Clean()) << Dump(report);
    // Clean() stays true when there are only warnings, as the short-list test shows, so they are
    // checked separately.
    EXPECT_TRUE(report.Warnings().empty()) << Dump(report);
}

TEST_F(PuzzleFolder, FindsEachSpoiledEntryAtItsSection)
{
    struct Case {
        const char* last;
        const char* expected;
    };
    const Case cases[] = {
        {"[P9]\r\nPostCard=images/puzzles/pond\r\nRows=0\r\n", "data/puzzles.txt:34: [P9]: Rows and Cols must be 1 or more"},
        {"[P9]\r\nPostCard=images/puzzles/pond\r\nRows=1\r\nCols=1\r\n", "data/puzzles.txt:34: [P9]: a grid of one piece"},
        {"[P9]\r\nPostCard=images/puzzles/lake\r\n", "data/puzzles.txt:34: [P9]: picture 'images/puzzles/lake' not found"},
        {"[P9]\r\nRows=3\r\n", "data/puzzles.txt:34: [P9]: no PostCard"},
        {"[P9]\r\nPostCard=images/puzzles/pond\r\nRows=9\r\n", "data/puzzles.txt:34: [P9]: the picture is smaller than its grid"},
    };
    for (const Case& c : cases) {
        List(c.last);
        const std::string dump = Dump(Check());
        // A substring search lets a case pass even if its entry causes other findings too.
        EXPECT_NE(dump.find(c.expected), std::string::npos) << c.last << "\n" << dump;
    }
}

TEST_F(PuzzleFolder, WarnsOfARemainderAndOfAShortList)
{
    // Five columns into 12 and three rows into 8 each leave 2 pixels over, yet the test expects
    // two warnings in all, the short list's included.
    testsupport::WriteFile(mDir / "data/puzzles.txt", "[P1]\r\nPostCard=images/puzzles/pond\r\nRows=3\r\nCols=5\r\n");
    const datalint::Report report = Check();
    EXPECT_TRUE(report.Clean()) << Dump(report);
    EXPECT_EQ(report.Warnings().size(), 2u) << Dump(report);
}

TEST_F(PuzzleFolder, AMissingPreviewOrUiElementIsAnError)
{
    List("");
    std::filesystem::remove(mDir / "images/puzzles/pond_prev.png");
    testsupport::WriteFile(mDir / "ui/puzzle.txt", "[Main]\r\nID=6\r\n[Puzzle]\r\nType=Button\r\n");
    const std::string dump = Dump(Check());
    EXPECT_NE(dump.find("picture 'images/puzzles/pond_prev' not found"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ui/puzzle.txt:0: no [Preview]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ui/puzzle.txt:3: [Puzzle]: Type should be Point"), std::string::npos) << dump;
}

} // namespace

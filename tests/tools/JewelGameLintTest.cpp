// datalint's check of the jewel placing game's data: each fault in a small
// program folder is told once, at the file it lies in.
#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/JewelGameLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Builds a complete small jewel game in a temporary folder, spoils at most one part of it, and
// runs the lint over the result. JewelFolder's constructor lays down the UI file, the board and
// the pictures; a test then overwrites or removes one of them before calling Check, which fills a
// new report from the folder as it stands. Findings and warnings are separate lists, so a sound
// game has to leave both empty.
const char* const kStone = R"(<Stone X="0" Y="0" Image="stone"><Place X="5" Y="5"/></Stone>)";

class JewelFolder {
public:
    // This baseline must raise no finding by itself, since each case below counts on its single
    // change giving exactly one. The stone's place 5,5 matches the jewel's only place.
    JewelFolder()
    {
        testsupport::WriteFile(mDir / "ui/jewels.txt", "[Puzzle]\r\nType=Point\r\nX=1\r\nY=2\r\n");
        Board(std::string(R"(<Jewel X="1" Y="2" Image="frame"><Place X="5" Y="5"/>)") + kStone + "</Jewel>");
        std::filesystem::create_directories(mDir / "images/minigames/tree");
        for (const char* name : {"frame", "stone", "amulet", "strokes"})
            Picture(name);
    }
    void Board(const std::string& xml) { testsupport::WriteFile(mDir / "data/jewels.xml", xml); }
    void Picture(const std::string& name)
    {
        Korvo::ImageLib::Image picture;
        picture.mWidth = 2;
        picture.mHeight = 2;
        picture.mBits = static_cast<uint32_t*>(std::malloc(4 * sizeof(uint32_t)));
        // malloc leaves the four pixels of the 2 x 2 picture unset, so each is filled before the
        // picture is written.
        for (int i = 0; i < 4; ++i)
            picture.mBits[i] = 0xFFD9A93Bu;
        EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(mDir / ("images/minigames/tree/" + name + ".png"), picture));
    }
    datalint::Report Check() const
    {
        datalint::Report report;
        datalint::CheckJewelGame(mDir.Path(), report);
        return report;
    }
    // Public so that a case can remove or rewrite files directly.
    testsupport::TempDir mDir;
};

using linttest::Dump;

} // namespace

TEST(JewelGameLint, AWholeGameIsClean)
{
    JewelFolder folder;
    const datalint::Report report = folder.Check();
    EXPECT_TRUE(report.Clean()) << Dump(report);
    EXPECT_TRUE(report.Warnings().empty()) << Dump(report);
}

TEST(JewelGameLint, EachFaultIsToldAtItsFile)
{
    struct Case {
        const char* what;
        std::function<void(JewelFolder&)> spoil;
        const char* file;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"no board", [](JewelFolder& f) { std::filesystem::remove(f.mDir / "data/jewels.xml"); }, "data/jewels.xml", 0,
         "has no board"},
        {"a broken board",
         [](JewelFolder& f) { f.Board("<Jewel X=\"1\" Image=\"frame\">\r\n<Place/>\r\n" + std::string(kStone) + "</Jewel>"); },
         "data/jewels.xml", 0, "can never be placed"},
        {"a stone outside its jewel", [](JewelFolder& f) { f.Board("<Root>\r\n\r\n" + std::string(kStone) + "</Root>"); },
         "data/jewels.xml", 3, "a Stone outside a Jewel"},
        {"a missing stone picture",
         [](JewelFolder& f) { std::filesystem::remove(f.mDir / "images/minigames/tree/stone.png"); }, "data/jewels.xml",
         0, "'images/minigames/tree/stone' not found"},
        {"no amulet", [](JewelFolder& f) { std::filesystem::remove(f.mDir / "images/minigames/tree/amulet.png"); },
         "data/jewels.xml", 0, "amulet"},
        {"two stones Skip puts on one place",
         [](JewelFolder& f) {
             // The jewel has both places, and a solution exists: first stone at 5,5, second at
             // 9,9. But both stones list 5,5 first, which is where they collide.
             f.Board(std::string(R"(<Jewel X="1" Y="2" Image="frame"><Place X="5" Y="5"/><Place X="9" Y="9"/>)") +
                     kStone + R"(<Stone X="0" Y="0" Image="stone"><Place X="5" Y="5"/><Place X="9" Y="9"/></Stone>)" +
                     "</Jewel>");
         },
         "data/jewels.xml", 0, "Skip would put both on one place"},
        {"no UI file", [](JewelFolder& f) { std::filesystem::remove(f.mDir / "ui/jewels.txt"); }, "ui/jewels.txt", 0,
         "UI file"},
        {"no Puzzle point", [](JewelFolder& f) { testsupport::WriteFile(f.mDir / "ui/jewels.txt", "[Puzzle]\r\nX=1\r\n"); },
         "ui/jewels.txt", 0, "needs the point 'Puzzle'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one fault from adding to the next.
        JewelFolder folder;
        c.spoil(folder);
        const datalint::Report report = folder.Check();
        // Stops the test before Findings()[0] is read from an empty list.
        ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
        EXPECT_EQ(report.Findings()[0].file, c.file);
        EXPECT_EQ(report.Findings()[0].line, c.line);
        EXPECT_NE(report.Findings()[0].message.find(c.says), std::string::npos) << Dump(report);
    }
}

TEST(JewelGameLint, APlaceTheJewelLacksIsAWarning)
{
    JewelFolder folder;
    // The stone can still go to 5,5; only 7,7 has no match on the jewel, so the report stays
    // clean.
    folder.Board(std::string(R"(<Jewel X="1" Y="2" Image="frame"><Place X="5" Y="5"/>)") +
                 R"(<Stone X="0" Y="0" Image="stone"><Place X="5" Y="5"/><Place X="7" Y="7"/></Stone></Jewel>)");
    const datalint::Report report = folder.Check();
    EXPECT_TRUE(report.Clean()) << Dump(report);
    ASSERT_EQ(report.Warnings().size(), 1u);
    EXPECT_NE(report.Warnings()[0].message.find("never used"), std::string::npos);
}

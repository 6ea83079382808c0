// datalint over the pop-ups' data: a small folder with help pages, a stage
// dialog and the tips' texts passes, and each fault spoiled into it is
// found at its file and line.
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/PopupLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using linttest::Dump;

std::string Texts()
{
    // Odd holds a %d, which is no fault until a page uses it: the clean folder passes with it.
    // Long has 35 characters; the clean dialog gives it 175 updates, while the case with 100 is
    // told that they type only 21.
    std::string texts = "[Texts]\r\nHelpHello=Welcome, %s!\r\nHelpBody=Click two free tiles that match.\r\n"
                        "Odd=Take %d tiles\r\nDlgA=Hello there.\r\nLong=This line has far too many letters.\r\n";
    // Walks the game's own tip ids, so a tip added there gets its text here too. Ids with an empty
    // key are skipped, as they would give a line with no name before the '='.
    for (int id = 0; id < kTipIdCount; ++id)
        if (*GetTipKey(id) != '\0')
            texts += std::string(GetTipKey(id)) + "=A tip.\r\n";
    return texts;
}

class PopupFolder : public ::testing::Test {
protected:
    PopupFolder()
    {
        Korvo::ImageLib::Image picture;
        picture.mWidth = 2;
        picture.mHeight = 2;
        // 2 x 2 pixels, left at zero: the clean folder passes with such a blank picture.
        picture.mBits = static_cast<uint32_t*>(std::calloc(4, sizeof(uint32_t)));
        std::filesystem::create_directories(mDir / "images");
        EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(mDir / "images/pic.png", picture));
        testsupport::WriteFile(mDir / "termins.txt", Texts());
        Help("Text0=1,2,300,40,HelpHello,0,0,FONT_DEFAULT16\r\nText1=1,50,300,40,HelpBody,0,-1\r\n"
             "Image0=5,5,images/pic\r\nImage1=5,5,IMAGE_TIP,0;0;8;8\r\n");
        Story("Text0=1,2,200,40,DlgA,0,0\r\nText1=1,2,200,40,Long,0,0,175,50\r\nImage0=0,0,images/pic\r\n");
    }
    void Help(const std::string& page)
    {
        testsupport::WriteFile(mDir / "data/help.txt", "[Main]\r\nPagesCount=1\r\n[Page0]\r\n" + page);
    }
    void Story(const std::string& page)
    {
        testsupport::WriteFile(mDir / "data/dialogs/pond.txt", "[Main]\r\nPagesCount=1\r\n[Page0]\r\n" + page);
    }
    // Starts from an empty report, so findings do not add up over the calls in the loop below.
    datalint::Report Check() const
    {
        datalint::Report report;
        datalint::CheckPopupFiles(mDir.Path(), report);
        return report;
    }

    testsupport::TempDir mDir;
};

TEST_F(PopupFolder, ACleanFolderPasses)
{
    const datalint::Report report = Check();
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

TEST_F(PopupFolder, EachFaultIsFoundAtItsFileAndLine)
{
    struct Case {
        const char* help;  // the help page, or null for the clean one
        const char* story; // the story page, or null for the clean one
        const char* file;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"Text0=1,2,300,40,Nowhere,0,0\r\n", nullptr, "data/help.txt", 4, "'Nowhere' is not in termins.txt"},
        {"Text0=1,2,300,40,HelpBody,0\r\n", nullptr, "data/help.txt", 4, "Text0 skipped: 6 fields"},
        {"Text0=1,2,300,40,Odd,0,0\r\n", nullptr, "data/help.txt", 4, "may hold only the player's name"},
        {"Text0=1,2,300,40,HelpBody,0,0,FONT_NOWHERE\r\n", nullptr, "data/help.txt", 4, "not a font resource"},
        {"Text0=1,2,300,40,HelpBody,0,4\r\n", nullptr, "data/help.txt", 4, "justification"},
        {"Image0=1,2,images/none\r\n", nullptr, "data/help.txt", 4, "'images/none' not found"},
        {"Image0=1,2,FONT_DEFAULT\r\n", nullptr, "data/help.txt", 4, "another kind than an image"},
        {nullptr, "Text0=1,2,200,40,DlgA,0,0\r\nText1=1,2,200,40,DlgA,0\r\n", "data/dialogs/pond.txt", 5,
         "Text1 skipped: 6 fields"},
        {nullptr, "Text0=1,2,200,40,Nowhere,0,0\r\n", "data/dialogs/pond.txt", 4, "'Nowhere' is not in"},
        {nullptr, "Text0=1,2,200,40,Long,0,0,100,50\r\n", "data/dialogs/pond.txt", 4, "100 updates type only 21"},
        {nullptr, "Text0=1,2,0,40,DlgA,0,0\r\n", "data/dialogs/pond.txt", 4, "width"},
        {nullptr, "Image0=1,2,images/pic\r\n", "data/dialogs/pond.txt", 3, "a page without text"},
        {nullptr, "Text0=1,2,200,40,DlgA,0,0,100,1,0,IMAGE_TIP\r\n", "data/dialogs/pond.txt", 4, "not a font"},
    };
    for (const Case& c : cases) {
        if (c.help != nullptr)
            Help(c.help);
        if (c.story != nullptr)
            Story(c.story);
        const datalint::Report report = Check();
        // One of help and story is null in each case, so the message streams the one that is set.
        ASSERT_EQ(report.Findings().size(), 1u) << (c.help ? c.help : c.story) << Dump(report);
        const datalint::Finding& f = report.Findings()[0];
        EXPECT_EQ(f.file, c.file) << Dump(report);
        EXPECT_EQ(f.line, c.line) << Dump(report);
        EXPECT_NE(f.message.find(c.message), std::string::npos) << Dump(report);
        // Back to the clean folder.
        Help("Text0=1,2,300,40,HelpBody,0,0\r\n");
        // These pages are shorter than the fixture's but pass too. A fault left in either file
        // would add a second finding to the next case.
        Story("Text0=1,2,200,40,DlgA,0,0\r\n");
    }
}

TEST_F(PopupFolder, MissingHelpAndTipTextsAreFaults)
{
    std::filesystem::remove(mDir / "data/help.txt");
    // DlgA and Long stay because the dialog still uses them; the texts of the help and the tips
    // are gone.
    testsupport::WriteFile(mDir / "termins.txt", "[Texts]\r\nDlgA=Hello.\r\nLong=x\r\n");
    const datalint::Report report = Check();
    bool help = false, tip = false;
    // The number of findings is left open, since other tips lack their texts as well; one match
    // for each of the two faults is enough.
    for (const datalint::Finding& f : report.Findings()) {
        help = help || (f.file == "data/help.txt" && f.message == "not found");
        tip = tip || f.message.find("'TipHint' is missing") != std::string::npos;
    }
    EXPECT_TRUE(help && tip) << Dump(report);
}

} // namespace

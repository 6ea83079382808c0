// datalint's campaign checks: a stage's dialogs must be there for the
// levels that tell them, and its clothes within reach of the clothes jewels
// its levels place. The catalog fixture's stages are the clean start; each
// case spoils one thing and expects one finding at its file and line.
#include "tests/support/TestSupport.h"
#include "tests/tools/CatalogFixture.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/CampaignLint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using linttest::Dump;

// The catalog fixture, with a dialog told before the first stage's only
// level. The second stage offers "hat" (5 jewels) on a level that places 5.
class Folder {
public:
    Folder()
    {
        catalogfixture::WriteCatalogs(mDir.Path());
        Write("stages/s1.txt", kStageOne);
        Write("data/dialogs/meet.txt", "[Main]\r\nPagesCount=1\r\n[Page0]\r\nText0=0,0,10,10,Hello,0,0\r\n");
        // A board of the memory game, which no level may play.
        Write("Layouts/mem001.lay", "[info]\r\nLAYOUTNAME=M\r\nITEMSCOUNT=2\r\nLAYERCOUNT=1\r\nROWCOUNT=2\r\n"
                                    "COLCOUNT=6\r\n0=0;0;0;1;0\r\n1=0;0;3;1;0\r\n");
    }
    const std::string& Path() const { return mDir.Path(); }
    void Write(const std::string& rel, const std::string& text) const { testsupport::WriteFile(mDir / rel, text); }

    // Lines: 1 [Main], 2 Name, 3 Levels, 4 Dialogs, 5 [Level01] ...
    static constexpr const char* kStageOne = "[Main]\r\nName=Stage\r\nLevels=1\r\nDialogs=meet\r\n"
                                             "[Level01]\r\nName=Level\r\nLayout=A.lay\r\n";

private:
    testsupport::TempDir mDir;
};

TEST(DatalintCampaign, TheFixtureStagesAreClean)
{
    Folder folder;
    datalint::Report report;
    datalint::CheckCampaign(folder.Path(), report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

struct SpoiltStage {
    const char* name;
    const char* file;
    const char* text; // the stage file's new text
    int line;
    const char* message; // a part of the message
};

class SpoiltStageTest : public ::testing::TestWithParam<SpoiltStage> {};

TEST_P(SpoiltStageTest, ReportsOneFaultWithFileAndLine)
{
    const SpoiltStage& c = GetParam();
    Folder folder;
    folder.Write(c.file, c.text);
    datalint::Report report;
    datalint::CheckCampaign(folder.Path(), report);
    EXPECT_TRUE(linttest::OneFinding(report, c.file, c.line, c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SpoiltStageTest,
    ::testing::Values(
        SpoiltStage{"dialog_file_missing", "stages/s1.txt",
                    "[Main]\r\nName=Stage\r\nLevels=1\r\nDialogs=gone\r\n[Level01]\r\nLayout=A.lay\r\n", 4,
                    "dialog 'gone' file 'data/dialogs/gone.txt' not found"},
        SpoiltStage{"dialog_past_the_last_level", "stages/s1.txt",
                    "[Main]\r\nName=Stage\r\nLevels=2\r\nDialogs=meet\r\n[Level01]\r\nLayout=A.lay\r\n", 3,
                    "Levels names level 2, but the stage has levels 1 to 1"},
        SpoiltStage{"dialog_place_without_a_name", "stages/s1.txt",
                    "[Main]\r\nName=Stage\r\nLevels=1\r\n[Level01]\r\nLayout=A.lay\r\n", 3,
                    "Levels names 1 dialog places but Dialogs only 0 dialogs"},
        SpoiltStage{"level_on_a_memory_board", "stages/s1.txt",
                    "[Main]\r\nName=Stage\r\nLevels=1\r\nDialogs=meet\r\n[Level01]\r\nLayout=mem001.lay\r\n", 6,
                    "level [Level01] plays 'mem001.lay', a board of the memory game"},
        // The fixture's hat costs 5: one jewel short.
        SpoiltStage{"clothes_beyond_the_jewels", "stages/s2.txt",
                    "[Main]\r\nName=Stage\r\nBack=p\r\nJewels=gem,ring\r\nClothes=hat\r\n"
                    "[Level01]\r\nLayout=A.lay\r\nClothesCount=2\r\n[Level02]\r\nLayout=A.lay\r\nClothesCount=2\r\n",
                    5, "the clothes on offer cost 5 clothes jewels, but the stage's levels place only 4"},
        // A level that does not say places 3; the girl's Count is not
        // written, so she costs 20.
        SpoiltStage{"clothes_costs_by_default", "stages/s2.txt",
                    "[Main]\r\nName=Stage\r\nBack=p\r\nJewels=gem\r\nClothes=girl\r\n"
                    "[Level01]\r\nLayout=A.lay\r\n[Level02]\r\nLayout=A.lay\r\n",
                    5, "cost 20 clothes jewels, but the stage's levels place only 6"}),
    [](const ::testing::TestParamInfo<SpoiltStage>& info) { return std::string(info.param.name); });

} // namespace

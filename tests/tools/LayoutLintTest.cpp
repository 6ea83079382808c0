// The layout checks of datalint over small layout and stage files written
// here (each broken one shows one fault, named by file and line), and over the
// layouts the program folder ships.
#include "tests/support/TestSupport.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/LayoutLint.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace layoutlinttest {

namespace {

using linttest::Dump;

// A small sound layout, one line per entry (line 1 is "[info]", tile i is on
// line 7 + i): a 3 x 2 block with two tiles on top and a plain-acting special
// tile (kind 4) beside it, which the cases below move or spoil without
// changing the number of plain tiles.
std::vector<std::string> BaseLines()
{
    return {"[info]",        "LAYOUTNAME=Test", "ITEMSCOUNT=9",  "LAYERCOUNT=2",  "ROWCOUNT=4",
            "COLCOUNT=8",    "0=0;0;0;1;0",     "1=0;0;2;1;0",   "2=0;0;4;1;0",   "3=0;2;0;1;0",
            "4=0;2;2;1;0",   "5=0;2;4;1;0",     "6=1;1;1;1;0",   "7=1;1;3;1;0",   "8=0;0;6;4;0"};
}

std::string Text(const std::vector<std::string>& lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// The lines with the entry that starts with the key's "key=" replaced.
std::vector<std::string> With(std::vector<std::string> lines, const std::string& entry)
{
    const std::string key = entry.substr(0, entry.find('=') + 1);
    for (std::string& line : lines)
        if (line.rfind(key, 0) == 0) {
            line = entry;
            return lines;
        }
    lines.push_back(entry);
    return lines;
}

datalint::Report CheckOne(const std::string& text)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Layouts/Test.lay", text);
    datalint::Report report;
    datalint::CheckLayoutFile(dir.Path(), "Layouts/Test.lay", report);
    return report;
}

TEST(LayoutLint, SoundLayoutsPass)
{
    const std::vector<std::vector<std::string>> good = {
        BaseLines(),
        // Blanks before the numbers, as the loader's scan reads them; a
        // second deal group with its own even count.
        With(With(BaseLines(), "6=1; 1; 1; 1; 1"), "7=1;1;3;1;1"),
        // A tile over the edge of the layer below (three quarters resting),
        // and a goal pair.
        With(With(BaseLines(), "6=1;1;5;7;0"), "7=1;1;3;7;0"),
        // Kinds far above the chain kinds are tiles of no role.
        With(BaseLines(), "8=0;0;6;2147483647;0"),
    };
    for (const auto& lines : good) {
        const datalint::Report report = CheckOne(Text(lines));
        EXPECT_TRUE(report.Clean()) << Text(lines) << Dump(report);
    }
}

struct BrokenCase {
    const char* name;
    std::function<std::vector<std::string>()> lines;
    int line;
    const char* message; // a part of the message
};

class BrokenLayoutTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLayoutTest, ReportsOneFaultAtItsLine)
{
    const BrokenCase& c = GetParam();
    const datalint::Report report = CheckOne(Text(c.lines()));
    ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
    const datalint::Finding& f = report.Findings()[0];
    EXPECT_EQ(f.file, "Layouts/Test.lay");
    EXPECT_EQ(f.line, c.line) << Dump(report);
    EXPECT_NE(f.message.find(c.message), std::string::npos) << Dump(report);
}

std::function<std::vector<std::string>()> Base(std::vector<std::string> entries)
{
    return [entries] {
        std::vector<std::string> lines = BaseLines();
        for (const std::string& e : entries)
            lines = With(lines, e);
        return lines;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLayoutTest,
    ::testing::Values(
        BrokenCase{"no_info", [] { return std::vector<std::string>{"[layout]", "ITEMSCOUNT=1", "0=0;0;0;1;0"}; },
                   1, "no section [info]"},
        // The counts: a saved board keeps tile numbers in a byte; the grid
        // has 10 layers, 24 rows and 38 columns.
        BrokenCase{"too_many_items", Base({"ITEMSCOUNT=257"}), 3, "ITEMSCOUNT is 257"},
        BrokenCase{"no_items", Base({"ITEMSCOUNT=0"}), 3, "ITEMSCOUNT is 0"},
        BrokenCase{"too_many_layers", Base({"LAYERCOUNT=11"}), 4, "LAYERCOUNT is 11"},
        BrokenCase{"no_layers", Base({"LAYERCOUNT=0"}), 4, "LAYERCOUNT is 0"},
        BrokenCase{"too_many_rows", Base({"ROWCOUNT=25"}), 5, "ROWCOUNT is 25"},
        BrokenCase{"too_many_cols", Base({"COLCOUNT=39"}), 6, "COLCOUNT is 39"},
        BrokenCase{"missing_count",
                   [] {
                       std::vector<std::string> lines = BaseLines();
                       lines.erase(lines.begin() + 5); // COLCOUNT
                       return lines;
                   },
                   1, "COLCOUNT is missing"},
        BrokenCase{"missing_tile_key", Base({"ITEMSCOUNT=10"}), 3, "tile key '9' is missing"},
        // The tile lines.
        BrokenCase{"four_numbers", Base({"8=0;0;6;4"}), 15, "not five integers"},
        BrokenCase{"trailing_text", Base({"8=0;0;6;4;0x"}), 15, "not five integers"},
        BrokenCase{"number_too_big", Base({"8=0;0;6;4;99999999999"}), 15, "not five integers"},
        BrokenCase{"kind_zero", Base({"8=0;0;6;0;0"}), 15, "kind 0"},
        BrokenCase{"layer_past_count", Base({"8=2;0;6;4;0"}), 15, "layer 2; LAYERCOUNT is 2"},
        BrokenCase{"negative_layer", Base({"8=-1;0;6;4;0"}), 15, "layer -1"},
        BrokenCase{"row_off_board", Base({"ROWCOUNT=24", "8=0;22;6;4;0"}), 15, "off the board"},
        BrokenCase{"col_off_board", Base({"COLCOUNT=38", "8=0;0;36;4;0"}), 15, "off the board"},
        // A chain end far off the board is reported once, as off the board.
        BrokenCase{"huge_row",
                   Base({"ITEMSCOUNT=11", "COLCOUNT=10", "8=0;2147483647;6;8;0", "9=0;0;8;8;0", "10=0;2;8;9;0"}), 15,
                   "off the board"},
        BrokenCase{"negative_col", Base({"8=0;0;-2;4;0"}), 15, "off the board"},
        BrokenCase{"outside_counts", Base({"8=0;2;8;4;0"}), 15, "outside ROWCOUNT x COLCOUNT"},
        BrokenCase{"never_drawn", Base({"ROWCOUNT=22", "8=0;12;0;4;0"}), 15, "never drawn"},
        // The board draws every tile between its frames.
        BrokenCase{"under_the_top_frame", Base({"8=1;0;5;4;0"}), 15,
                   "tile '8' on layer 1 rises under the top frame: the board draws it at x 177 to 235, y 80 to 149"},
        BrokenCase{"under_the_bottom_frame", Base({"ROWCOUNT=20", "COLCOUNT=20", "8=0;18;6;4;0"}), 15,
                   "tile '8' on layer 0 sinks under the bottom frame: the board draws it at x 195 to 253, y 643 to 712"},
        BrokenCase{"group_past_layers", Base({"8=0;0;6;4;2"}), 15, "deal group 2"},
        BrokenCase{"negative_group", Base({"8=0;0;6;4;-1"}), 15, "deal group -1"},
        // Cells and support.
        BrokenCase{"shared_cell", Base({"8=0;1;5;4;0"}), 15, "shares a cell of layer 0 with tile '2'"},
        BrokenCase{"same_place", Base({"8=1;1;1;4;0"}), 15, "with tile '6'"},
        BrokenCase{"floating", Base({"8=1;2;6;4;0"}), 15, "stands on nothing"},
        // Counts of the deal and of the goal tiles.
        BrokenCase{"odd_plain_group", Base({"8=0;0;6;1;0"}), 15, "deal group 0 holds 9 plain tiles"},
        BrokenCase{"odd_plain_second_group", Base({"8=0;0;6;1;1"}), 15, "deal group 1 holds 1 plain tiles"},
        BrokenCase{"odd_goals", Base({"8=0;0;6;7;0"}), 15, "1 goal tiles"},
        // Chains: ends of kind 8, bridge tiles of kind 9. A horizontal chain
        // takes its bridge from the file order between its ends.
        BrokenCase{"chain_not_listed_between",
                   Base({"ROWCOUNT=6", "ITEMSCOUNT=13", "8=0;4;0;8;0", "9=0;4;2;9;0", "10=0;0;6;4;0",
                         "11=0;4;4;9;0", "12=0;4;6;8;0"}),
                   19, "tile '10' lies between its ends"},
        BrokenCase{"vertical_chain_gap",
                   Base({"ROWCOUNT=8", "COLCOUNT=10", "ITEMSCOUNT=11", "8=0;0;8;8;0", "9=0;2;8;9;0",
                         "10=0;6;8;8;0"}),
                   17, "no bridge tile at layer 0, row 4, column 8"},
        BrokenCase{"three_chain_ends",
                   Base({"ROWCOUNT=6", "ITEMSCOUNT=12", "8=0;4;0;8;0", "9=0;4;2;9;0", "10=0;4;4;8;0",
                         "11=0;0;6;8;0"}),
                   18, "has 3 end tiles"},
        // What the other game types demand.
        BrokenCase{"unknown_game_type", Base({"GAMETYPE=5"}), 16, "GAMETYPE is 5"},
        BrokenCase{"layer_by_layer_special", Base({"GAMETYPE=2"}), 15,
                   "has kind 4; a layer-by-layer layout holds plain tiles only"},
        BrokenCase{"layer_of_one_tile", Base({"GAMETYPE=2", "8=0;0;6;1;0", "7=0;2;6;1;0"}), 13,
                   "layer 1 holds 1 tiles"},
        BrokenCase{"collection_swap_special", Base({"GAMETYPE=1"}), 15,
                   "a collection-swap layout takes only plain tiles away"},
        BrokenCase{"collection_swap_odd", Base({"GAMETYPE=1", "8=0;0;6;1;0"}), 3, "9 plain tiles"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(LayoutLint, WholeChainsPass)
{
    // Horizontal: listed end, bridge, bridge, end; vertical: a bridge tile on
    // every half row between the ends, in any file order.
    const std::vector<std::vector<std::string>> good = {
        With(With(With(With(With(With(BaseLines(), "ROWCOUNT=6"), "ITEMSCOUNT=12"), "8=0;4;6;8;0"), "9=0;4;4;9;0"),
                  "10=0;4;2;9;0"),
             "11=0;4;0;8;0"),
        With(With(With(With(With(With(With(BaseLines(), "ROWCOUNT=8"), "COLCOUNT=10"), "ITEMSCOUNT=12"),
                            "8=0;4;8;9;0"),
                       "9=0;6;8;8;0"),
                  "10=0;2;8;9;0"),
             "11=0;0;8;8;0"),
    };
    for (const auto& lines : good) {
        const datalint::Report report = CheckOne(Text(lines));
        EXPECT_TRUE(report.Clean()) << Text(lines) << Dump(report);
    }
}

TEST(LayoutLint, SpecialTilesBesideRemoverTilesAreWarnedOf)
{
    // Tile 8 is a special tile (kind 4); tile 9, on line 16, a remover.
    const std::string both = Text(With(With(BaseLines(), "ITEMSCOUNT=10"), "9=0;2;6;5;0"));
    const datalint::Report report = CheckOne(both);
    EXPECT_TRUE(report.Clean()) << Dump(report);
    ASSERT_EQ(report.Warnings().size(), 1u) << Dump(report);
    EXPECT_EQ(report.Warnings()[0].line, 16);
    EXPECT_EQ(Dump(report), "Layouts/Test.lay:16: warning: remover tile '9' shares the board with special tile '8' "
                            "(kind 4): the last pair of special tiles takes every remover tile with it\n");

    // A remover without special tiles, or special tiles alone, are no concern.
    for (const std::string& text : {Text(With(BaseLines(), "8=0;0;6;5;0")), Text(BaseLines())}) {
        const datalint::Report alone = CheckOne(text);
        EXPECT_TRUE(alone.Clean() && alone.Warnings().empty()) << Dump(alone);
    }
}

TEST(LayoutLint, MoreThan144PlainTilesIsAFault)
{
    // 146 plain tiles side by side on one layer: an even group, but more
    // than the deal's face table holds.
    std::vector<std::string> lines = {"[info]", "ITEMSCOUNT=146", "LAYERCOUNT=1", "ROWCOUNT=24", "COLCOUNT=38"};
    for (int i = 0; i < 146; ++i)
        lines.push_back(std::to_string(i) + "=0;" + std::to_string(i / 18 * 2) + ";" + std::to_string(i % 18 * 2) +
                        ";1;0");
    const datalint::Report report = CheckOne(Text(lines));
    ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
    EXPECT_EQ(report.Findings()[0].line, 2);
    EXPECT_NE(report.Findings()[0].message.find("146 plain tiles"), std::string::npos);
}

TEST(LayoutLint, LoneLineFeedsAreReported)
{
    const datalint::Report report = CheckOne(Text(BaseLines(), "\n"));
    bool lineEnd = false;
    for (const datalint::Finding& f : report.Findings())
        lineEnd = lineEnd || (f.line == 1 && f.message.find("lone LF") != std::string::npos);
    EXPECT_TRUE(lineEnd) << Dump(report);
}

TEST(LayoutLint, EveryFileOfTheLayoutFolderIsChecked)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "layouts/Good.lay", Text(BaseLines()));
    testsupport::WriteFile(dir / "layouts/mem001.lay", Text(With(BaseLines(), "8=0;0;6;1;0")));
    datalint::Report report;
    datalint::CheckLayouts(dir.Path(), report);
    ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
    EXPECT_EQ(report.Findings()[0].file, "layouts/mem001.lay");
}

TEST(LayoutLint, StageLevelsNameExistingLayouts)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Layouts/Good.lay", Text(BaseLines()));
    testsupport::WriteFile(dir / "stages/stages.txt",
                           "[Stages]\r\n1=stages/one.txt\r\n2=stages\\gone.txt\r\n3=Stages/TWO.txt\r\n");
    // Level names hold "Level" (case matters); the layout name resolves in
    // any letter case.
    testsupport::WriteFile(dir / "stages/one.txt", "[Main]\r\nName=One\r\n"
                                                   "[Level1]\r\nLayout=Good.lay\r\n"
                                                   "[Level2]\r\nTime=5\r\nLayout=Gone.lay\r\n"
                                                   "[Level3]\r\nTime=5\r\n"
                                                   "[level4]\r\nLayout=Gone.lay\r\n");
    testsupport::WriteFile(dir / "stages/two.txt", "[FinalLevel]\r\nLayout=good.LAY\r\n");
    testsupport::WriteFile(dir / "stages/stagessimple.txt", "[Stages]\r\n1=stages/simple.txt\r\n");
    testsupport::WriteFile(dir / "stages/simple.txt", "[Level1]\r\nLayout=Pagoda.lay\r\n");
    datalint::Report report;
    datalint::CheckStageLayouts(dir.Path(), report);

    struct Expected {
        const char* file;
        int line;
        const char* message;
    };
    const Expected expected[] = {
        {"stages/one.txt", 7, "level [Level2] names layout 'Gone.lay', not found in Layouts"},
        {"stages/one.txt", 8, "level [Level3] names no Layout"},
        {"stages/simple.txt", 2, "names layout 'Pagoda.lay'"},
        {"stages/stages.txt", 3, "stage file 'stages\\gone.txt' not found"},
    };
    std::ostringstream got;
    report.Print(got, "");
    ASSERT_EQ(report.Findings().size(), std::size(expected)) << got.str();
    for (const Expected& e : expected) {
        bool found = false;
        for (const datalint::Finding& f : report.Findings())
            found = found || (f.file == e.file && f.line == e.line && f.message.find(e.message) != std::string::npos);
        EXPECT_TRUE(found) << e.file << ":" << e.line << ": " << e.message << "\n" << got.str();
    }
}

TEST(LayoutLint, ALevelPlaysItsLayoutAsTheGameTypeItIsMadeFor)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Layouts/Usual.lay", Text(BaseLines()));
    testsupport::WriteFile(dir / "Layouts/Swap.lay", Text(With(With(BaseLines(), "GAMETYPE=1"), "8=0;0;6;2;0")));
    testsupport::WriteFile(dir / "stages/stages.txt", "[Stages]\r\n1=stages/one.txt\r\n");
    testsupport::WriteFile(dir / "stages/one.txt", "[Level1]\r\nLayout=Usual.lay\r\n"
                                                   "[Level2]\r\nLayout=Swap.lay\r\nType=1\r\n"
                                                   "[Level3]\r\nLayout=Swap.lay\r\nType=0\r\n"
                                                   "[Level4]\r\nLayout=Usual.lay\r\nType=2\r\n");
    datalint::Report report;
    datalint::CheckLayouts(dir.Path(), report);
    ASSERT_EQ(report.Findings().size(), 2u) << Dump(report);
    EXPECT_EQ(Dump(report), "stages/one.txt:8: level [Level3] plays layout 'Swap.lay' as game type 0; the layout "
                            "is made for game type 1 (its GAMETYPE)\n"
                            "stages/one.txt:11: level [Level4] plays layout 'Usual.lay' as game type 2; the layout "
                            "is made for game type 0 (its GAMETYPE)\n");
}

TEST(LayoutLint, NoStageListsAndNoLayoutsIsClean)
{
    testsupport::TempDir dir;
    datalint::Report report;
    datalint::CheckLayouts(dir.Path(), report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

// The layouts the game ships, in the program folder the build assembles.
TEST(LayoutLint, ShippedLayoutsArePresentAndSound)
{
    const std::string program = KORVO_PROGRAM_DIR;
    for (const char* name : {"Lotus.lay", "Bridge.lay", "Pagoda.lay", "Fortress.lay", "Pavilion.lay"})
        EXPECT_TRUE(testsupport::FileExists(program + "/Layouts/" + name)) << name;
    datalint::Report report;
    datalint::CheckLayouts(program, report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

} // namespace

} // namespace layoutlinttest

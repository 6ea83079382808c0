// The score table: the default rows, where a new score goes, the file
// written as soon as the table changes, and damaged files.
#include "tests/game/profile/ProfileTestSupport.h"

#include "core/StringUtil.h"
#include "game/base/TextTable.h"
#include "game/profile/ScoreTable.h"

namespace profiletest {
namespace {

// Checks the table in memory against the file it writes. Scores turns a table into a plain list,
// best first, so that whole tables compare in one line. The default table runs from 10000 down to
// 1000 in steps of 1000, and the expected rows follow from that. Load has to come before Insert or
// Reset, since those save to the path it was given. A second table loaded from the same path shows
// what was saved.
std::vector<int> Scores(const ScoreTable& table)
{
    std::vector<int> scores;
    for (int i = 0; i < table.GetRowCount(); ++i)
        scores.push_back(table.GetRow(i)->score);
    return scores;
}

TEST(ScoreTable, AMissingFileGivesTheDefaultTable)
{
    SavesFolder saves;
    ScoreTable table;
    // A missing file counts as a good load, not as damage.
    EXPECT_TRUE(table.Load(saves / "scoretable.dat"));
    EXPECT_EQ(Scores(table), (std::vector<int>{10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}));
    EXPECT_EQ(table.GetRow(0)->name, GetText("User0"));
    EXPECT_EQ(table.GetRow(9)->name, GetText("User9"));
    EXPECT_EQ(table.GetRow(9)->stageIndex, 0);
    EXPECT_EQ(table.GetRow(10), nullptr);
    EXPECT_EQ(table.GetRow(-1), nullptr);
    // Only a change writes the file.
    savefiles::Flush();
    EXPECT_FALSE(testsupport::FileExists(saves / "scoretable.dat"));
}

TEST(ScoreTable, ANewScoreTakesTheFirstLowerRowAndIsSavedAtOnce)
{
    struct Case {
        int score;
        int row;
    };
    // An equal score stays below the one already there: 9000 ties with row 1 and takes row 2, and
    // 1000 ties with the last row and gets none, which is -1. 9500 lies between rows 0 and 1, so
    // it takes row 1.
    const std::vector<Case> cases = {{1000, -1}, {999, -1}, {1001, 9}, {9500, 1}, {9000, 2}, {10001, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SavesFolder saves;
        ScoreTable table;
        table.Load(saves / "scoretable.dat");
        EXPECT_EQ(table.Insert(u"Mia", c.score, 2, 4), c.row);
        EXPECT_EQ(table.GetRowCount(), ScoreTable::kRows);
        if (c.row < 0) {
            EXPECT_EQ(table.GetRow(9)->score, 1000);
            continue;
        }
        // ScoreEntry puts the stage before the score, unlike Insert, which takes name, score,
        // stage and position.
        EXPECT_EQ(*table.GetRow(c.row), (ScoreEntry{2, c.score, 4, u"Mia"}));
        // Rows below moved down one; the old last row is gone.
        if (c.row < 9) {
            EXPECT_EQ(table.GetRow(c.row + 1)->score, 10000 - 1000 * c.row);
        }
        // The table keeps ten rows, so an insertion higher up pushes out 1000 and leaves the
        // former row 8, 2000, at the end.
        EXPECT_EQ(table.GetRow(9)->score, c.row == 9 ? c.score : 2000);

        // Loaded without a flush or a call to Save: Insert itself hands over the save, and Load
        // must see it.
        ScoreTable read;
        read.Load(saves / "scoretable.dat");
        EXPECT_EQ(Scores(read), Scores(table));
        EXPECT_EQ(read.GetRow(c.row)->name, u"Mia");
    }
}

TEST(ScoreTable, TheFileHoldsTenRowsAndAResetIsSaved)
{
    SavesFolder saves;
    ScoreTable table;
    table.Load(saves / "scoretable.dat");
    table.Insert(u"\u4e2d", 5555, 1, 2); // no 8-bit form: an empty name
    savefiles::Flush();
    FileWriter expected;
    for (int i = 0; i < 10; ++i) {
        // The file has no header or row count, and stores score, stage, position and name for each
        // row.
        const ScoreEntry& row = *table.GetRow(i);
        expected.Long(row.score).Long(row.stageIndex).Long(row.levelPosition);
        // 5555 falls between 6000 and 5000, so the new row is number 5.
        expected.String(i == 5 ? std::string() : Korvo::WStringToString(row.name));
    }
    EXPECT_EQ(FileBytes(saves / "scoretable.dat"), expected.Bytes());

    table.Reset();
    ScoreTable read;
    read.Load(saves / "scoretable.dat");
    // Back to the default 5000, where 5555 stood before the reset.
    EXPECT_EQ(read.GetRow(5)->score, 5000);
}

TEST(ScoreTable, ADamagedFileReadsWhatItHoldsAndIsKeptAside)
{
    SavesFolder saves;
    FileWriter w;
    w.Long(4200).Long(1).Long(2).String("Ann");
    w.Long(4100).Long(1).Long(1).Byte(0xFF).Byte(0x7F); // a name longer than the file
    testsupport::WriteFile(saves / "scoretable.dat", w.Bytes());
    ScoreTable table;
    table.Load(saves / "scoretable.dat");
    // The rows the file did not supply are filled up, so the table has its full length even after
    // damage.
    ASSERT_EQ(table.GetRowCount(), ScoreTable::kRows);
    EXPECT_EQ(*table.GetRow(0), (ScoreEntry{1, 4200, 2, u"Ann"}));
    // The numbers of the second row come before its broken name and are kept; from row 2 on there
    // is nothing, so the score is 0.
    EXPECT_EQ(table.GetRow(1)->score, 4100);
    EXPECT_EQ(table.GetRow(2)->score, 0);

    // 10 beats the 0 in row 2, so the table changes and its save replaces the damaged file. The
    // copy must still hold the first bytes.
    table.Insert(u"Mia", 10, 0, 0);
    savefiles::Flush();
    std::string kept = testsupport::ReadFile(saves / "scoretable.dat.damaged-1");
    EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), w.Bytes());
}

} // namespace
} // namespace profiletest

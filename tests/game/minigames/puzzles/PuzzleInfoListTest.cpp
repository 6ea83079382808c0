// The picture list: entries read with their defaults, numbered by section
// name, refused when their grid cannot make a puzzle, and taken modulo the
// list's length by the factory, which makes no puzzle from an empty list.
#include "core/IniFile.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/puzzles/P15Widjet.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "game/minigames/puzzles/PuzzleWidjet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Reads the entries from text in memory, so the tests need no file on disk. The path is only an
// argument to Read.
PuzzleInfoList Parse(const std::string& text)
{
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    PuzzleInfoList list;
    list.Read(file, "data/puzzles.txt");
    return list;
}

TEST(PuzzleInfoList, ReadsEachKeyWithItsDefault)
{
    // The section names are already in alphabetical order, so Bare, Full and Two become entries 0,
    // 1 and 2.
    const PuzzleInfoList list = Parse("[Bare]\r\n"
                                      "[Full]\r\nPostCard=images/puzzles/pond\r\nRows=3\r\nCols=4\r\nRotate=1\r\nRand=0\r\n"
                                      "[Two]\r\nRotate=2\r\nRand=2\r\n");
    ASSERT_EQ(list.Count(), 3);
    const PuzzleInfo& bare = *list.GetAt(0);
    EXPECT_EQ(bare.name, "Bare");
    EXPECT_EQ(bare.postCard, "");
    EXPECT_EQ(bare.rows, 2);
    EXPECT_EQ(bare.cols, 2);
    EXPECT_FALSE(bare.rotate);
    EXPECT_TRUE(bare.rand);
    const PuzzleInfo& full = *list.GetAt(1);
    EXPECT_EQ(full.postCard, "images/puzzles/pond");
    EXPECT_EQ(full.PreviewName(), "images/puzzles/pond_prev");
    EXPECT_EQ(full.rows, 3);
    EXPECT_EQ(full.cols, 4);
    EXPECT_TRUE(full.rotate);
    EXPECT_FALSE(full.rand);
    // Only 1 counts as set.
    EXPECT_FALSE(list.GetAt(2)->rotate);
    // Rand is on when the key is absent, so this shows that a 2 is read as off and does not fall
    // back to the default.
    EXPECT_FALSE(list.GetAt(2)->rand);
}

TEST(PuzzleInfoList, NumbersEntriesBySectionNameIgnoringCase)
{
    // In the order of the text, b would come first; the numbers follow the sorted names instead.
    const PuzzleInfoList list = Parse("[b]\r\n[A]\r\n[c]\r\n");
    EXPECT_EQ(list.GetAt(0)->name, "A");
    EXPECT_EQ(list.GetAt(1)->name, "b");
    EXPECT_EQ(list.GetAt(2)->name, "c");
}

TEST(PuzzleInfoList, RefusesGridsThatCannotBeCutOrScrambled)
{
    struct Case {
        const char* keys;
        bool kept;
    };
    // A key left out takes its default of 2, so "Rows=1" alone is a 1 x 2 grid and is kept, while
    // "Cols=65" means 2 x 65. The 8 x 8 grid, 64 pieces, is still accepted.
    const Case cases[] = {
        {"Rows=0", false}, {"Cols=0", false},         {"Rows=-2", false}, {"Rows=1\r\nCols=1", false},
        {"Rows=1", true},  {"Rows=1\r\nCols=2", true}, {"Cols=65", false}, {"Rows=8\r\nCols=8", true},
    };
    for (const Case& c : cases) {
        const PuzzleInfoList list = Parse(std::string("[Entry]\r\n") + c.keys + "\r\n");
        EXPECT_EQ(list.Count(), c.kept ? 1 : 0) << c.keys;
        // A refused entry leaves exactly one problem behind, and a kept one leaves none.
        EXPECT_EQ(list.Problems().size(), c.kept ? 0u : 1u) << c.keys;
    }
}

TEST(PuzzleInfoList, TakesTheIndexModuloTheCount)
{
    const PuzzleInfoList list = Parse("[a]\r\n[b]\r\n[c]\r\n");
    // With three entries, 7 leaves 1 and 6 leaves 0. For -1 the C++ remainder is -1, so it has to
    // be wrapped to 2, the last entry. An empty list has no length to divide by and gives null.
    EXPECT_EQ(list.GetAt(7)->name, "b");
    EXPECT_EQ(list.GetAt(6)->name, "a");
    EXPECT_EQ(list.GetAt(-1)->name, "c");
    EXPECT_EQ(PuzzleInfoList().GetAt(0), nullptr);
}

TEST(PuzzleInfoList, AMissingFileAddsNothing)
{
    PuzzleInfoList list;
    // A file that cannot be read counts as zero entries, and the list stays usable as an empty
    // one.
    EXPECT_EQ(list.LoadFromFile("no/such/puzzles.txt"), 0);
    EXPECT_EQ(list.GetAt(3), nullptr);
}

// Fills the global list that the factory draws from, for the length of one test. It clears the
// list before reading, so older entries cannot shift the numbers, and again at the end, so later
// tests do not see these.
struct ListScope {
    explicit ListScope(const std::string& text)
    {
        gPuzzleInfoList.Clear();
        IniFile_t file;
        file.Parse(text.data(), text.size(), true);
        gPuzzleInfoList.Read(file, "data/puzzles.txt");
    }
    ~ListScope() { gPuzzleInfoList.Clear(); }
};

// Lets a unique_ptr end a game through its own Destroy() instead of delete, also when an assertion
// leaves the test early.
struct Destroy {
    void operator()(MiniGame* game) const { game->Destroy(); }
};
using GamePtr = std::unique_ptr<MiniGame, Destroy>;

TEST(PuzzleFactory, MakesNoPuzzleFromAnEmptyList)
{
    ListScope empty("");
    // These are the ids that stand for picture puzzles; 4 is not one of them.
    for (int id : {0, 1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(MiniGameFactory::Create(id), nullptr) << id;
}

TEST(PuzzleFactory, GivesEachIdItsWidgetAndEntry)
{
    // Only b has a 3 x 3 grid; a and c keep 2 x 2. The piece count checked below is therefore 9
    // for b and 4 for the others, which shows that the board was built from the entry it names.
    ListScope three("[a]\r\n[b]\r\nRows=3\r\nCols=3\r\n[c]\r\n");
    struct Case {
        int id;
        const char* entry;
        const char* kind;
    };
    // Entry numbers 0, 7, 1, 2, 4, 6, 3, 5 modulo three.
    const Case cases[] = {{0, "a", "swap"}, {1, "b", "swap"}, {2, "b", "slide"}, {3, "c", "slide"},
                          {5, "b", "any"},  {6, "a", "any"},  {7, "a", "any"},   {8, "c", "any"}};
    for (const Case& c : cases) {
        GamePtr game(MiniGameFactory::Create(c.id));
        auto* puzzle = dynamic_cast<PuzzleGameWidget*>(game.get());
        ASSERT_NE(puzzle, nullptr) << c.id;
        EXPECT_EQ(puzzle->Info().name, c.entry) << c.id;
        // "any" is what remains: a puzzle widget that is neither the swap nor the slide class.
        const std::string kind = dynamic_cast<PuzzleWidjet_t*>(puzzle) != nullptr  ? "swap"
                                 : dynamic_cast<P15Widjet_t*>(puzzle) != nullptr ? "slide"
                                                                                 : "any";
        EXPECT_EQ(kind, c.kind) << c.id;
        EXPECT_EQ(puzzle->Board().Count(), puzzle->Info().rows * puzzle->Info().cols) << c.id;
        EXPECT_EQ(puzzle->mId, PuzzleGameWidget::kDialogId);
        EXPECT_EQ(puzzle->GetState(), PuzzleGameWidget::kPlaying);
        // Started: the board fades in from nothing.
        EXPECT_EQ(puzzle->Board().alpha, 0.0f) << c.id;
    }
}

} // namespace

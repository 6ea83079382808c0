// The board's arithmetic: the clock a level starts with and its label, the
// warning of the last thirty seconds, the value of pairs and collections
// with the default bonuses, and the music's choice of playlist and song.
#include "game/board/BoardRules.h"

#include "core/IniFile.h"
#include "game/base/Bonuses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace boardrules;

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The defaults, whatever an earlier test loaded.
struct DefaultBonuses : ::testing::Test {
    DefaultBonuses()
    {
        IniFile_t none;
        LoadBonuses(none);
    }
};

TEST(BoardClock, StartsFromTheLevelTimeOrFromOne)
{
    EXPECT_EQ(StartClock(true, 20), 120050);
    EXPECT_EQ(StartClock(true, 8), 48050);
    EXPECT_EQ(StartClock(false, 20), 1);
    EXPECT_EQ(Narrow(ClockText(StartClock(true, 20))), "20 : 00");
}

TEST(BoardClock, LabelWritesMinutesAndTwoDigitSeconds)
{
    const std::pair<int, const char*> cases[] = {
        {0, "0 : 00"},    {99, "0 : 00"},    {100, "0 : 01"},  {999, "0 : 09"},     {1000, "0 : 10"},
        {2999, "0 : 29"}, {5999, "0 : 59"}, {6000, "1 : 00"}, {120050, "20 : 00"}, {61234, "10 : 12"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Narrow(ClockText(value)), text) << value;
}

TEST(BoardClock, RedAndTheWarningSoundInTheLastThirtySeconds)
{
    struct Case {
        bool adventure, completed;
        int value;
        bool red;
    };
    // Red while value mod 200 is below 100.
    const Case cases[] = {
        {true, false, 2999, false}, // 199: the dark half of the blink
        {true, false, 2900, false}, // 100
        {true, false, 2899, true},  {true, false, 2850, true}, {true, false, 2800, true},
        {true, false, 3000, false}, // not yet the last thirty seconds
        {true, false, 0, false},    // time is up
        {true, true, 2850, false},  // a completed level never blinks
        {false, false, 2850, false}, // nor does the simple mode's clock
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockRed(c.adventure, c.completed, c.value), c.red) << c.value << " " << c.adventure << c.completed;

    EXPECT_TRUE(ClockWarningSoundDue(true, 2999, 500));
    EXPECT_TRUE(ClockWarningSoundDue(true, 2999, 0));
    EXPECT_FALSE(ClockWarningSoundDue(true, 2999, 499));
    EXPECT_FALSE(ClockWarningSoundDue(true, 3000, 500));
    EXPECT_FALSE(ClockWarningSoundDue(false, 2999, 500));
}

using PairScoring = DefaultBonuses;

TEST_F(PairScoring, ValueByGameTypeKindAndFaceGroup)
{
    struct Case {
        int gameType, kind, group, value;
    };
    const Case cases[] = {
        {0, 0, 0, 150}, {0, 0, 1, 350}, {0, 0, 2, 400}, {0, 0, 3, 500}, // plain tiles by group
        {0, 2, 0, 500}, {0, 5, 1, 500},                                  // a special tile is gold
        {1, 0, 1, 150}, {2, 0, 2, 150}, {2, 3, 0, 150},                  // collection games: simple
    };
    for (const Case& c : cases)
        EXPECT_EQ(PairValue(c.gameType, c.kind, c.group), c.value) << c.gameType << "/" << c.kind << "/" << c.group;
    // A group-1 pair scores 700 in all, shown as two numbers of 350.
    EXPECT_EQ(2 * PairValue(0, 0, 1), 700);
}

TEST_F(PairScoring, CollectionsScoreByTheirSize)
{
    const std::tuple<int, int, int> cases[] = {{5, 1500, 300}, {4, 1200, 300}, {2, 300, 150}, {3, 450, 150}, {0, 0, 0}};
    for (const auto& [tiles, points, share] : cases) {
        EXPECT_EQ(CollectionPoints(tiles), points) << tiles;
        EXPECT_EQ(CollectionShare(tiles), share) << tiles;
        EXPECT_EQ(CollectionShare(tiles) * tiles, CollectionPoints(tiles));
    }
}

TEST(BoardMusic, PlaylistsInTurnAndAnEmptyOneSkipped)
{
    EXPECT_EQ(PlaylistFor(0, 2), 0);
    EXPECT_EQ(PlaylistFor(3, 2), 1);
    EXPECT_EQ(PlaylistFor(5, 0), -1);
    EXPECT_EQ(NextSong(-1, 3), 0);
    EXPECT_EQ(NextSong(2, 3), 0);
    EXPECT_EQ(NextSong(0, 3), 1);
    EXPECT_EQ(NextSong(-1, 0), -1); // nothing to play, and nothing divided by 0
}

} // namespace

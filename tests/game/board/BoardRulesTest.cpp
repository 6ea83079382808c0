// The board's arithmetic: the clock a level starts with and its label, the
// warning of the last thirty seconds, the value of pairs and collections
// with the default bonuses, and the music's choice of playlist and song.
#include "game/board/BoardRules.h"

#include "core/IniFile.h"
#include "game/base/Bonuses.h"
#include "game/profile/ProgressRecord.h"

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

namespace {

TEST(BoardTimeBonus, FollowsTheClockInEachMode)
{
    struct Case {
        bool adventure;
        int clock;
        int minutes;
        int perMinute;
        int bonus;
    };
    const Case cases[] = {
        {true, 3000, 20, 1000, 500},     // thirty seconds left
        {true, 0, 20, 1000, 0},          // (0 + 1) ticks is no whole point
        {true, 5999, 20, 1000, 999},     // a minute left: the factor falls a hair short of a sixth
        {true, 6000, 20, 1000, 1000},
        {false, 30001, 20, 1000, 15000}, // a 20-minute level finished after 5 minutes
        {false, 126000, 20, 1000, 0},    // finished after 21 minutes
        {false, 120001, 20, 1000, 0},    // exactly at the limit: 0 ticks under it
        {false, 1, 20, 1000, 20000},
        {false, 1, 3000000, 1000, 2147483647}, // no int overflow on a huge limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeBonus(c.adventure, c.clock, c.minutes, c.perMinute), c.bonus)
            << c.adventure << " " << c.clock;
}

TEST(BoardBestResult, KeepsTheFasterTimeAndHigherScoreAndTurnsFastOnce)
{
    LevelRecord record;
    // 20 minutes: fast below 0.66 of 120000 = 79200 ticks.
    EXPECT_FALSE(TakeBestResult(record, 90000, 5000, 20));
    EXPECT_EQ(record.bestTime, 90000);
    EXPECT_EQ(record.bestScore, 5000);
    EXPECT_FALSE(record.fast);
    // Slower and lower: nothing of it is kept.
    EXPECT_FALSE(TakeBestResult(record, 95000, 4000, 20));
    EXPECT_EQ(record.bestTime, 90000);
    EXPECT_EQ(record.bestScore, 5000);
    // Fast: once.
    EXPECT_TRUE(TakeBestResult(record, 79199, 6000, 20));
    EXPECT_EQ(record.bestTime, 79199);
    EXPECT_EQ(record.bestScore, 6000);
    EXPECT_TRUE(record.fast);
    EXPECT_FALSE(TakeBestResult(record, 1000, 7000, 20));
    EXPECT_EQ(record.bestTime, 1000);
    // Exactly at 0.66 is not fast.
    LevelRecord edge;
    EXPECT_FALSE(TakeBestResult(edge, 79200, 1, 20));
}

} // namespace

namespace {

TEST_F(DefaultBonuses, UndoTakesBackTheValueOfTheTilesOfTheStep)
{
    EXPECT_EQ(UndoPenalty(0, 2, {1, 1}), 700);          // a flower pair
    EXPECT_EQ(UndoPenalty(0, 2, {0, 0}), 300);
    EXPECT_EQ(UndoPenalty(0, 2, {2, 2}), 800);
    EXPECT_EQ(UndoPenalty(0, 2, {3, 3}), 0);            // gold is not taken back
    EXPECT_EQ(UndoPenalty(0, 2, {}), 0);                // tiles without a face
    EXPECT_EQ(UndoPenalty(1, 2, {3, 3}), 300);          // collections: simple each
    EXPECT_EQ(UndoPenalty(1, 4, {0, 0, 0, 0}), 1200);   // 4 entries or more: twice
    EXPECT_EQ(UndoPenalty(1, 5, {0, 0, 0}), 900);       // only the entries with a face
    EXPECT_EQ(UndoPenalty(2, 2, {1, 1}), 700);
}

} // namespace

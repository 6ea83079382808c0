// The board's arithmetic, apart from its screen so that it can be checked
// on its own: the level clock and its label, the value of a pair and of a
// collection, and which playlist a level plays.
#pragma once

#include <string>
#include <vector>

struct LevelRecord;

namespace boardrules {

// Ticks of 10 ms in a minute, and the extra half second an adventure clock
// starts with so that the label first shows whole minutes.
inline constexpr int kTicksPerMinute = 6000;
inline constexpr int kClockHeadStart = 50;
// Below this many ticks an adventure clock warns: red blinks, a sound.
inline constexpr int kClockWarning = 3000;
inline constexpr int kWarningBlinkPeriod = 200;
inline constexpr int kWarningSoundPeriod = 500;

// The clock a level starts with: the level's minutes in adventure mode (it
// counts down), 1 in simple mode (it counts up).
int StartClock(bool adventure, int minutes);
// The label text of a clock value: "m : ss" ("%d : %d", or "%d : 0%d" for
// seconds below 10).
std::u16string ClockText(int value);
// The label turns red: adventure mode, level not completed, a clock in the
// last thirty seconds, during the first half of each blink period.
bool ClockRed(bool adventure, bool completed, int value);
// The "timeending" sound is due on this tick.
bool ClockWarningSoundDue(bool adventure, int value, int stateTicks);

// The score values a pair is worth (each tile of the pair earns it once).
// Usual game: a plain tile by its face's group (0 simple, 1 flower, 2
// season, else gold), any special tile gold; the collection games: simple.
int PairValue(int gameType, int kind, int faceGroup);
// The points of a collection of n tiles, and the number each tile shows.
int CollectionPoints(int tiles);
int CollectionShare(int tiles);

// The playlist of a level position, or -1 with no playlist.
int PlaylistFor(int levelPosition, int playlistCount);
// The next song of a playlist after song `counter` (counter -1: the
// first), or -1 for an empty playlist.
int NextSong(int counter, int songCount);

// The time bonus of a finished level, for perMinute points a minute
// ("TimeBonus"). Adventure: the minutes left on the clock (clock + 1 ticks),
// in floating point, truncated. Simple mode: the minutes the player stayed
// under the level's limit, in integers truncated toward zero; 0 past it.
int TimeBonus(bool adventure, int clock, int levelMinutes, int perMinute);

// The points an undo takes back: for each entry of the step whose tile has
// a face (faceGroups, one group each), in the collection-swap game the
// simple value (twice it in a step of 4 entries or more), otherwise the
// value of the face's group (simple, flower, season; other groups none).
int UndoPenalty(int gameType, int stepEntries, const std::vector<int>& faceGroups);

// A simple-mode level finished in `clock` ticks with `score` (time bonus in
// it): the record keeps the faster time and the higher score. True when
// this finish makes the record fast for the first time (less than 0.66 of
// the level's limit): the player then earns two more levels.
bool TakeBestResult(LevelRecord& record, int clock, int score, int levelMinutes);

} // namespace boardrules

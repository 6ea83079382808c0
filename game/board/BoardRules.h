// The board's arithmetic, apart from its screen so that it can be checked
// on its own: the level clock and its label, the value of a pair and of a
// collection, and which playlist a level plays.
#pragma once

#include <string>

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

} // namespace boardrules

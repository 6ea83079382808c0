/*
 * Works out the board's clock, scores, music choice and best results from plain arguments and the
 * shared bonus values. No state is kept here; only TakeBestResult changes something, the record it
 * is given. The clock runs down in the adventure and up elsewhere, which is why the time rules
 * split on that flag.
 */
#include "game/board/BoardRules.h"

#include "game/base/Bonuses.h"
#include "game/profile/ProgressRecord.h"

#include <algorithm>
#include <climits>

#include <string>

namespace boardrules {

int StartClock(bool adventure, int minutes) { return adventure ? minutes * kTicksPerMinute + kClockHeadStart : 1; }

std::u16string ClockText(int value)
{
    const int minutes = value / kTicksPerMinute;
    // A remainder of 905 ticks gives 9 seconds, shown as 09.
    const int seconds = (value % kTicksPerMinute) / 100;
    std::string text = std::to_string(minutes) + " : " + (seconds > 9 ? "" : "0") + std::to_string(seconds);
    return std::u16string(text.begin(), text.end());
}

bool ClockRed(bool adventure, bool completed, int value)
{
    // Red for the first half of each blink period, counted on the clock itself, while the warning
    // sound counts the state's ticks.
    return adventure && !completed && value > 0 && value < kClockWarning && value % kWarningBlinkPeriod < kWarningBlinkPeriod / 2;
}

bool ClockWarningSoundDue(bool adventure, int value, int stateTicks)
{
    return adventure && value > 0 && value < kClockWarning && stateTicks % kWarningSoundPeriod == 0;
}

int PairValue(int gameType, int kind, int faceGroup)
{
    if (gameType != 0)
        return gBonusSimple;
    if (kind != 0)
        return gBonusGold;
    switch (faceGroup) {
    case 0:
        return gBonusSimple;
    case 1:
        return gBonusFlower;
    case 2:
        return gBonusSeason;
    default:
        return gBonusGold;
    }
}

// Each tile's share grows with the whole pairs: at a gBonusSimple of 10, four tiles earn 20 each,
// 80 in all, and three earn 10 each.
int CollectionShare(int tiles) { return tiles > 0 ? gBonusSimple * (tiles / 2) : 0; }
int CollectionPoints(int tiles) { return CollectionShare(tiles) * (tiles > 0 ? tiles : 0); }

int PlaylistFor(int levelPosition, int playlistCount)
{
    if (playlistCount <= 0)
        return -1;
    const int index = levelPosition % playlistCount;
    // The remainder of a negative position is negative: -1 with 3 playlists becomes 2.
    return index < 0 ? index + playlistCount : index;
}

int NextSong(int counter, int songCount)
{
    if (songCount <= 0)
        return -1;
    const int next = (counter + 1) % songCount;
    return next < 0 ? 0 : next;
}

int TimeBonus(bool adventure, int clock, int levelMinutes, int perMinute)
{
    if (adventure) {
        // A clock of 999 at 100 per minute gives 16.67, cut to 16.
        const double bonus = (static_cast<double>(clock) + 1.0) * 0.00016666666 * perMinute;
        if (bonus <= 0.0)
            return 0;
        return bonus >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(bonus);
    }
    // In 64 bits: a long limit times the bonus would not fit in an int.
    const long long under = static_cast<long long>(levelMinutes) * kTicksPerMinute - clock + 1;
    const long long bonus = under * perMinute / kTicksPerMinute;
    if (bonus <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(bonus, INT_MAX));
}

int UndoPenalty(int gameType, int stepEntries, const std::vector<int>& faceGroups)
{
    int sum = 0;
    for (int group : faceGroups) {
        if (gameType == 1) {
            // Mirrors CollectionPoints for four tiles: four entries at twice gBonusSimple take
            // back all eight.
            sum += stepEntries >= 4 ? 2 * gBonusSimple : gBonusSimple;
            continue;
        }
        switch (group) {
        case 0:
            sum += gBonusSimple;
            break;
        case 1:
            sum += gBonusFlower;
            break;
        case 2:
            sum += gBonusSeason;
            break;
        default:
            break;
        }
    }
    return sum;
}

bool TakeBestResult(LevelRecord& record, int clock, int score, int levelMinutes)
{
    // A 0 stands for no result yet, so the first one is taken whatever it is.
    if (record.bestTime == 0 || record.bestTime > clock)
        record.bestTime = clock;
    if (record.bestScore == 0 || record.bestScore < score)
        record.bestScore = score;
    // True only once per record, when the best time first drops under 66 percent of the limit:
    // below 3.3 minutes for a 5 minute level.
    if (record.fast || record.bestTime >= static_cast<double>(levelMinutes) * kTicksPerMinute * 0.66)
        return false;
    record.fast = true;
    return true;
}

} // namespace boardrules

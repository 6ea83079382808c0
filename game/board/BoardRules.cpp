#include "game/board/BoardRules.h"

#include "game/base/Bonuses.h"

#include <string>

namespace boardrules {

int StartClock(bool adventure, int minutes) { return adventure ? minutes * kTicksPerMinute + kClockHeadStart : 1; }

std::u16string ClockText(int value)
{
    const int minutes = value / kTicksPerMinute;
    const int seconds = (value % kTicksPerMinute) / 100;
    std::string text = std::to_string(minutes) + " : " + (seconds > 9 ? "" : "0") + std::to_string(seconds);
    return std::u16string(text.begin(), text.end());
}

bool ClockRed(bool adventure, bool completed, int value)
{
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

int CollectionShare(int tiles) { return tiles > 0 ? gBonusSimple * (tiles / 2) : 0; }
int CollectionPoints(int tiles) { return CollectionShare(tiles) * (tiles > 0 ? tiles : 0); }

int PlaylistFor(int levelPosition, int playlistCount)
{
    if (playlistCount <= 0)
        return -1;
    const int index = levelPosition % playlistCount;
    return index < 0 ? index + playlistCount : index;
}

int NextSong(int counter, int songCount)
{
    if (songCount <= 0)
        return -1;
    const int next = (counter + 1) % songCount;
    return next < 0 ? 0 : next;
}

} // namespace boardrules

/*
 * Holds the bonus values and replaces them from the settings, each through Bounded. The starting
 * values here and the fallbacks in LoadBonuses are the same numbers written twice, so change both
 * together.
 */
#include "game/base/Bonuses.h"

#include "core/IniFile.h"

#include <algorithm>

int gTimeBonus = 1000;
int gBonusSimple = 150;
int gBonusSeason = 400;
int gBonusFlower = 350;
int gBonusGold = 500;
int gBonusMinigame = 2000;

namespace {

int Bounded(IniSection& section, const char* key, int fallback)
{
    // For example, 250000 becomes 100000 and -5 becomes 0.
    return std::clamp(section.GetInt(key, fallback), 0, kMaxBonus);
}

} // namespace

void LoadBonuses(IniFile_t& settings)
{
    IniSection& section = *settings.GetSection("Bonuses");
    gTimeBonus = Bounded(section, "TimeBonus", 1000);
    gBonusSimple = Bounded(section, "BonusSimple", 150);
    gBonusSeason = Bounded(section, "BonusSeason", 400);
    gBonusFlower = Bounded(section, "BonusFlower", 350);
    gBonusGold = Bounded(section, "BonusGold", 500);
    gBonusMinigame = Bounded(section, "BonusMinigame", 2000);
}

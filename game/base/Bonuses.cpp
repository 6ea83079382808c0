#include "game/base/Bonuses.h"

#include "core/IniFile.h"

int gTimeBonus = 1000;
int gBonusSimple = 150;
int gBonusSeason = 400;
int gBonusFlower = 350;
int gBonusGold = 500;
int gBonusMinigame = 2000;

void LoadBonuses(IniFile_t& settings)
{
    IniSection* section = settings.GetSection("Bonuses");
    gTimeBonus = section->GetInt("TimeBonus", 1000);
    gBonusSimple = section->GetInt("BonusSimple", 150);
    gBonusSeason = section->GetInt("BonusSeason", 400);
    gBonusFlower = section->GetInt("BonusFlower", 350);
    gBonusGold = section->GetInt("BonusGold", 500);
    gBonusMinigame = section->GetInt("BonusMinigame", 2000);
}

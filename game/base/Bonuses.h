// The score values of the board, read from "data/settings.txt", section
// "Bonuses"; each keeps its default when the file or the key is missing.
#pragma once

class IniFile_t;

extern int gTimeBonus;     // "TimeBonus": per minute left at the end of a level
extern int gBonusSimple;   // "BonusSimple"
extern int gBonusSeason;   // "BonusSeason"
extern int gBonusFlower;   // "BonusFlower"
extern int gBonusGold;     // "BonusGold"
extern int gBonusMinigame; // "BonusMinigame"

// Sets all six from the section "Bonuses" of the settings file, the default
// of each where its key is missing.
void LoadBonuses(IniFile_t& settings);

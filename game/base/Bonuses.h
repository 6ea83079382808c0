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

// The largest value a bonus takes. The board multiplies the values (a
// collection of n tiles scores the simple value times n / 2 times n, a
// level's time bonus a value per minute), so a value from the file is held
// within 0 and this: the largest products stay far inside an int.
constexpr int kMaxBonus = 100000;

// Sets all six from the section "Bonuses" of the settings file, the default
// of each where its key is missing, each held within 0 and kMaxBonus.
void LoadBonuses(IniFile_t& settings);

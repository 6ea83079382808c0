// "data/settings.txt" on arbitrary bytes: the section "Bonuses" gives the
// board's six score values, each within 0 and kMaxBonus whatever the file
// says, and the board's sums over them (a pair, the largest collection, an
// undo of the longest step, a level's time bonus) stay inside an int, which
// the sanitizers check. Nothing is read from the file system.
#include "core/IniFile.h"
#include "game/base/Bonuses.h"
#include "game/base/ScoreSum.h"
#include "game/board/BoardRules.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    IniFile_t settings;
    settings.Parse(reinterpret_cast<const char*>(data), size, true);
    LoadBonuses(settings);
    for (int value : {gTimeBonus, gBonusSimple, gBonusSeason, gBonusFlower, gBonusGold, gBonusMinigame})
        Check(value >= 0 && value <= kMaxBonus);

    // The largest layouts hold 144 tiles; an undo step at most 255 entries.
    for (int tiles : {0, 2, 3, 144})
        Check(boardrules::CollectionPoints(tiles) >= 0);
    for (int type : {0, 1, 2})
        for (int kind : {0, 1})
            for (int group : {0, 1, 2, 3})
                Check(boardrules::PairValue(type, kind, group) >= 0);
    const std::vector<int> groups(255, 2);
    Check(boardrules::UndoPenalty(0, 255, groups) >= 0 && boardrules::UndoPenalty(1, 255, groups) >= 0);
    for (int clock : {0, 1, 6000, 120050, INT_MAX - 1})
        for (int minutes : {0, 1, 20, 600}) {
            Check(boardrules::TimeBonus(true, clock, minutes, gTimeBonus) >= 0);
            Check(boardrules::TimeBonus(false, clock, minutes, gTimeBonus) >= 0);
        }
    // A level's score with its bonuses, added to a total near the top.
    int total = INT_MAX - 10;
    total = AddScores(total, boardrules::CollectionPoints(144));
    total = AddScores(total, gBonusMinigame);
    Check(total >= INT_MAX - 10);
    Check(total == INT_MAX || (boardrules::CollectionPoints(144) + gBonusMinigame) <= 10);
    return 0;
}

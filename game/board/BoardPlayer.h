// What the board's parts ask of the player and the mode: the current
// player's progress record (a blank one while no player is chosen, so that
// a board shown without a player reads and writes harmlessly), whether the
// adventure is played, and the pointer put back to the plain arrow when a
// bonus mode's cursor ends.
#pragma once

#include "game/profile/ProgressRecord.h"

namespace board {

ProgressRecord& Progress();
bool InAdventure();
void RestorePointer();

} // namespace board

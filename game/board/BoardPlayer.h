// What the board's parts ask of the player and the mode: the current
// player's progress record (a blank one while no player is chosen, so that
// a board shown without a player reads and writes harmlessly), whether the
// adventure is played, the pointer put back to the plain arrow when a
// bonus mode's cursor ends, the profile saved, the switch to another screen
// and the player's final score entered in the high scores.
#pragma once

#include "game/profile/ProgressRecord.h"

namespace board {

ProgressRecord& Progress();
bool InAdventure();
void RestorePointer();
// The current player's profile (its progress with it) saved, through the
// profiles' own writer: every save the board makes goes through here.
void SaveProfile();
// Asks the application to switch screens by the code (nothing without one).
void SwitchScreenTo(int code);
// The final score as the table takes it: the player's name, total score,
// stage and level reached. The row taken, or -1.
int EnterFinalScore();

} // namespace board

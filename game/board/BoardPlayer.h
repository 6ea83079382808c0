// What the board's parts ask of the player and the mode: the current
// player's progress record (a blank one while no player is chosen, so that
// a board shown without a player reads and writes harmlessly), whether the
// adventure is played, the pointer put back to the plain arrow when a
// bonus mode's cursor ends, the profile saved, the switch to another screen
// and the player's final score entered in the high scores.
// The board's files reach the player's profile only through here, so that
// what the board reads and changes of it, and when it saves, shows in one
// place. Each call below does what the profiles' call of that name does
// (with no player, the answer they give for that case).
#pragma once

#include "game/profile/ProgressRecord.h"

#include <string>

class Layout_t;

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

// --- The score ---------------------------------------------------------------
// Points to the level's score and the total (neither goes below 0), or to
// the total alone. Not saved: the caller saves when the change is done.
void AddScore(int points);
void AddTotalScore(int points);

// --- What the player has seen and played -------------------------------------
// A player is chosen (the records below are theirs).
bool HasPlayer();
// The tips shown once in a player's life.
bool TipSeen(int id);
void MarkTipSeen(int id);
// The story told before a level, by its dialog's name.
bool StorySeen(const std::string& dialogName);
void MarkStorySeen(const std::string& dialogName);
// The mini-games before the levels, by id.
bool MiniGameStarted(int id);
bool MiniGameCompleted(int id);
void MarkMiniGameStarted(int id);
void MarkMiniGameCompleted(int id);

// --- The game in progress ----------------------------------------------------
// Play has begun on the level: on a level of the usual type its board is
// saved from now on.
void MarkGameInProgress();
// The level's board is no longer kept to be resumed, and the profile is
// saved.
void ClearInProgressAndSave();
// No game under way (the game finished).
void ClearSavedGame();
// The saved board of a resumed level put into the layout; false when there
// is none (the layout is then unchanged).
bool RestoreSavedBoard(Layout_t* layout);

// --- The levels --------------------------------------------------------------
// The level's number in the stage: the level order's entry at its position.
int CurrentLevelNumber();
// Exactly one level of the stage's order is left.
bool IsLastLevelLeft();
// The level marked done and the record advanced: 1 to the next level of the
// stage, 0 to the next stage, 2 when the last stage is finished.
int CompleteCurrentLevel();
// The level played goes to the end of the stage's order.
void PostponeCurrentLevel();
// The first level of the next stage (the developer's key).
void SkipToNextStage();
// The record's level order made anew for its stage.
void RebuildLevelOrder(ProgressRecord& record);
// The list's best results: a level's record (null when none), and the first
// level of the list's count without one opened with an empty record.
LevelRecord* FindLevelRecord(int levelIndex);
void OpenFirstLevelWithoutRecord(int levelCount);

} // namespace board

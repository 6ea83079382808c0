// The board screen's numbers: its dialog id and files, the ids of its
// buttons and of the dialogs it hears, its banners' tags and the updates
// its steps take. The board, its parts and the tests that speak to it name
// them from here.
#pragma once

namespace BoardConstants {

inline constexpr int kDialogId = 1;
inline constexpr const char* kUIFile = "ui/board.txt";
inline constexpr const char* kLevelNameFile = "ui/LevelName.txt";
// What a tile flying across the board shows (each flight with its own
// tile's picture): the exchanged tiles of a swap and the tiles a
// collection moves.
inline constexpr const char* kFlightAnimation = "data/coll.anim";

// Buttons and boxes of "ui/board.txt".
inline constexpr int kShuffle = 1;
inline constexpr int kHint = 2;
inline constexpr int kUndo = 3;
inline constexpr int kMenu = 4;
inline constexpr int kSkipGame = 5;
inline constexpr int kSkipDialog = 6;
inline constexpr int kFreeTiles = 7;
// Escape opens the in-game menu as this button would.
inline constexpr int kMenuCommand = 777;

// Dialog ids the board hears.
inline constexpr int kNoMovesMessage = 10;   // fly message "NoMoreMoves"
inline constexpr int kTryMoreAsk = 11;       // answered by "TryMore"
inline constexpr int kQuietDialog = 14;      // nothing to do
inline constexpr int kLevelCompleteDialog = 15;
inline constexpr int kTryMoreMessage = 16;   // fly message "TryMore"
inline constexpr int kMenuDialog = 55;       // the in-game menu
inline constexpr int kNoMovesOffer = 102;    // "ui/OneParaLeft.txt"
inline constexpr int kNoMovesOk = 1;         // its one button
inline constexpr int kPauseDialog = 103;
inline constexpr int kLeaveToMenu = 111;     // also the high scores' Back
inline constexpr int kLoseDialog = 305;      // "ui/LoseGameUI.txt"
inline constexpr int kHelpDialog = 333;
inline constexpr int kHelpTipFirst = 15;  // the help page of game type 0; types 1 and 2 follow
inline constexpr int kHelpTipSpecial = 18; // the bonus tiles' page
inline constexpr int kLevelNameDialog = 444;
inline constexpr int kHighScoresRequest = 999;
inline constexpr int kLoadFailedDialog = 320;
// The lost-level pop-up's answers.
inline constexpr int kLoseReplay = 1;
inline constexpr int kLoseNewBoard = 2;
inline constexpr int kLoseToMenu = 3;
// The in-game menu's replay button.
inline constexpr int kMenuReplay = 5;

// The pop-ups' files.
inline constexpr const char* kFlyMessageFile = "ui/flywindowUI.txt";
// The in-game menu and the pause box.
inline constexpr const char* kMenuFile = "ui/GameMenuUI.txt";
inline constexpr const char* kPauseFile = "ui/pauseDialog.txt";
inline constexpr const char* kNoMovesFile = "ui/OneParaLeft.txt";
inline constexpr const char* kLoseFile = "ui/LoseGameUI.txt";
inline constexpr const char* kLevelCompleteFile = "ui/LevelComplete.txt";

// Tags of the board's own banners.
inline constexpr int kCompleteBannerTag = 1;
inline constexpr int kTimeUpBannerTag = 2;
// The mini-game's bonus banner; its end brings the level's name.
inline constexpr int kMiniGameBannerTag = 100;
inline constexpr int kMiniGameBannerTicks = 150;
// The labels and frames leave over this many updates as a game comes in.
inline constexpr int kMiniGameFadeTicks = 50;

// The hint button refills over this many updates on the board.
inline constexpr int kHintReload = 3000;
inline constexpr int kLevelNameTicks = 200;
inline constexpr int kShowMatchesTicks = 3000;
inline constexpr int kStartDelayTicks = 150;
inline constexpr int kBackToMapTicks = 100;
// The shadow and the cover are drawn at this overlay priority: under
// every dialog, whose priority is 1.
inline constexpr int kOverlayPriority = 0;
// How dark the shadow grows behind the pause, the in-game menu and the
// fly messages, and behind the tally.
inline constexpr int kDialogShadowAlpha = 140;
inline constexpr int kTallyShadowAlpha = 160;

} // namespace BoardConstants

// What happens to the board when the game's window loses the focus: a level
// in play, or a story pop-up on the board, is paused, so that nothing runs
// on while the player is elsewhere. The board implements the interface and
// registers itself while it exists; the application asks here.
#pragma once

class FocusPausableBoard {
public:
    // The board's states in which it shows a story pop-up (starting, shown).
    static constexpr int kStoryStarting = 13;
    static constexpr int kStoryShown = 14;

    virtual ~FocusPausableBoard() = default;
    // The board is the screen in the widget tree and visible.
    virtual bool IsShownOnScreen() const = 0;
    virtual int GetBoardState() const = 0;
    virtual bool IsLevelCompleteShowing() const = 0;
    // Opens the pause box; fromFocusLoss tells why.
    virtual void ShowPauseDialog(bool fromFocusLoss) = 0;
};

// Null when there is no board.
void SetFocusPausableBoard(FocusPausableBoard* board);
FocusPausableBoard* GetFocusPausableBoard();

// The dialogs over the board that make a pause pointless: help, the high
// scores and the lost-level pop-up.
inline constexpr int kHelpDialogId = 333;
inline constexpr int kHighScoresDialogId = 111;
inline constexpr int kLostLevelDialogId = 305;

struct FocusLossFacts {
    bool boardShown = false;
    int boardState = 0;
    bool levelCompleteShowing = false;
    bool blockingDialogOpen = false; // help, high scores or lost level
    bool hasPlayer = false;
    bool gameInProgress = false; // the player's record holds a level in play
};

// Whether losing the focus pauses the board: only a shown board, then
// either a story pop-up on it, or a game in progress with nothing over it.
bool FocusLossPauses(const FocusLossFacts& facts);

// Gathers the facts (the board, the application's dialogs, the current
// player) and opens the board's pause box when due. True when it did.
bool PauseBoardOnFocusLost(FocusPausableBoard* board);

// The pop-ups the board opens over play and the board's hold on them: the
// pause box, the in-game menu, the messages that fly in, the offer to
// shuffle when no pair is left, the lost level, the help page a player
// meets the first time, and the high scores at the end of the game; the
// shadow that darkens the board behind them, and the count of the open
// pop-ups that hold the board paused (while above 0 the board neither plays
// nor steps its effects). The board stays the pop-ups' listener: their
// answers come back through its DialogButtonDepress, which hands the menu's,
// the lost level's and the high scores' to this part.
#pragma once

#include <memory>
#include <string>

class BoardWidjet_t;
class Shadow;

namespace Korvo {
class Dialog;
class Graphics;
} // namespace Korvo

class BoardDialogs {
public:
    explicit BoardDialogs(BoardWidjet_t& board);
    ~BoardDialogs();
    BoardDialogs(const BoardDialogs&) = delete;
    BoardDialogs& operator=(const BoardDialogs&) = delete;

    // --- The hold on the board ----------------------------------------------------------
    // Pop-ups that hold the board paused (the pause, the menu, the help...).
    int PauseCount() const { return mPauseCount; }
    bool Paused() const { return mPauseCount > 0; }
    // A pop-up that holds the board opens, or closes (never below 0).
    void Hold() { ++mPauseCount; }
    void Release()
    {
        if (mPauseCount > 0)
            --mPauseCount;
    }
    // A new level starts with nothing holding the board and no shadow.
    void Clear();

    // --- The shadow behind a dialog -----------------------------------------------------
    // A new shadow darkening toward alpha; its fading out (it then goes).
    void Darken(int alpha);
    void FadeShadowOut();
    // The darkening behind a dialog (null when none).
    const Shadow* DialogShadow() const { return mShadow.get(); }
    // The shadow darkens or lightens at the next update (the board under it
    // is drawn again); one at its darkness leaves the board as it was drawn.
    bool ShadowFading() const;
    // Every update, paused or not: the shadow goes once it has faded out.
    void Update();
    // Over the board's buttons and labels, below any dialog.
    void DrawShadow(Korvo::Graphics* g);

    // --- The pop-ups ---------------------------------------------------------------------
    // A dialog of the board added to the application (deleted without one),
    // with the keys when focus is set.
    static void Add(Korvo::Dialog* dialog, bool focus);
    // The pause box (dialog 103) over a faded board, or its end; a second
    // request while anything holds the board paused does nothing.
    void ShowPause(bool show);
    // The in-game menu (dialog 55) over a faded board.
    void OpenMenu();
    // A dark shadow and a message that flies in, shows the text of the key
    // and leaves by itself, reporting as dialogId.
    void ShowFlyMessage(const std::string& textKey, int dialogId);
    // The offer to shuffle (dialog 102), unless open or ticked away.
    void ShowNoMoves();
    // The lost level: replay, a new board or the main menu (dialog 305).
    void ShowLose();
    // The first time a player of the adventure meets a game type (or bonus
    // tiles), the help opens on the page that explains it.
    void OfferHelpPage();

    // --- The answers ---------------------------------------------------------------------
    // The menu closed: play on, the level again, or away to the main menu
    // or where the level was chosen.
    void OnMenuClosed(int result);
    // The lost level's answer: the level again, a new board or the menu.
    void OnLoseAnswer(int result);
    // The game is over: the final score in the high scores, then the menu.
    void OnHighScoresRequest();

private:
    // Play is left for the main menu (the level stays saved).
    void LeaveToMainMenu();

    BoardWidjet_t& mBoard;
    std::unique_ptr<Shadow> mShadow;
    int mPauseCount = 0;
};

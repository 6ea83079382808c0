// The mini-game a stage puts in front of a level, hosted on the board: the
// game comes in (a hidden-object room behind a full-screen black cover),
// runs with the board's updates, drawing and pointer, answers the board's
// Hint and Skip, and once it reports its end the board pays the bonus for a
// solved game, shows the level's name and goes on with the level.
//
// The developer's output (KORVO_DEBUG_OUTPUT) follows each step:
// "MiniGame <id> started" (with the game's opening, as the developer's
// mini-game switch writes it), "MiniGame <id> board <order>" whenever a
// picture puzzle's pieces come to rest in a new order, "MiniGame <id> won"
// when the game says it was solved, "MiniGame <id> finished" (" skipped"
// after it when the player skipped it), "MiniGame <id> bonus <points> score
// <level score>", "MiniGame <id> none" when no game can be made of the id,
// the board then going on as for a level without one.
#pragma once

#include "game/effects/BackShadow.h"
#include "game/effects/EffectGo.h"
#include "game/minigames/MiniGame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BoardWidjet_t;
class Stage;

namespace Korvo {
class Graphics;
}

class BoardHostedGame : public MiniGameListener, public EffectGoListener {
public:
    explicit BoardHostedGame(BoardWidjet_t& board) : mBoard(board) {}
    ~BoardHostedGame() override;
    BoardHostedGame(const BoardHostedGame&) = delete;
    BoardHostedGame& operator=(const BoardHostedGame&) = delete;

    // The game before this level: none in simple mode, none once the player
    // has finished it. What it reads when it is made is read here, behind
    // the level's start (the game may begin on a click that ends the story).
    void ChooseForLevel(const Stage* stage, int levelPosition);
    // The id of the game before the level, or of the developer's (-1 none).
    int Id() const { return mMiniGameId; }
    void SetId(int id) { mMiniGameId = id; }
    // The developer's game waiting for the next activation (-1 none); taken
    // once.
    void HostOnActivate(int id) { mMiniGameOnActivate = id; }
    bool WaitsForActivation() const { return mMiniGameOnActivate >= 0; }
    int TakeOnActivate();
    // Makes the game of an id (the factory's Create unless a test sets it);
    // null when there is none to be had.
    void SetMaker(std::function<MiniGame*(int)> maker) { mMiniGameMaker = std::move(maker); }

    // The game comes in: a hidden-object room once the cover has turned the
    // screen black, any other at once; with no game to host, the level's
    // name.
    void Start();
    // States 15 to 18: the cover comes and goes, the game runs.
    void Tick();
    void UpdateF(float step);
    // The game while it runs or closes (states 15 and 17), and the cover.
    void Draw(Korvo::Graphics* g);
    void DrawCover(Korvo::Graphics& g);
    // A game that fills the screen hides the board while it runs.
    bool FillsScreen() const;
    // The cover fades, or the game's picture changes at the next update (as
    // the game tells) and the game did not tell where at its last update:
    // the board is drawn again. A game at rest and a cover at either end
    // leave it as it was drawn.
    bool Moving() const;
    // The areas where the game told its picture changed at its last update
    // are marked on the board (once: a second call marks nothing).
    void MarkToldAreas();
    // The game ran at the board's last tick and told where it changed.
    bool Told() const { return mTold; }
    // The board's Hint while a game runs.
    void Hint();
    // The player's Skip: the game's buttons go and it reports its end.
    void Skip();
    // The pointer reaches the game only while it runs (state 15) and
    // nothing pauses the board.
    bool TakesInput() const;
    // A level starts: a game still hosted goes with the level it came
    // before; a level started again over it begins with the wait before the
    // level's name, on the board the game took (its buttons, and the frames
    // and labels it faded away).
    void LeaveWithLevel();
    // The player may skip the game.
    bool CanSkip() const { return mMiniGame != nullptr && !mMiniGameFinished; }
    // The game takes hints while the board's Hint shows.
    bool TakesHints() const { return mMiniGame != nullptr && !mMiniGame->closing; }

    // The game's tips go with it: closed when the game ends, when the board
    // lets it go and when the board is left.
    void CloseTips();
    // The board lets the game go (its tips too).
    void Drop();
    // A level starts: no game, no cover, nothing heard.
    void Reset();
    // The board goes: the game with it.
    void Release() { mMiniGame.reset(); }

    MiniGame* Game() const { return mMiniGame.get(); }
    // The full-screen black a hidden-object room comes and goes behind.
    BackShadow* Cover() const { return mMiniGameCover.get(); }

    // --- MiniGameListener -----------------------------------------------------------
    void OnMiniGameFinished() override;
    // Only said on the developer's output; the end brings the bonus.
    void OnMiniGameWon() override;
    // --- EffectGoListener: the bonus banner's end brings the level's name ---------------
    void OnEffectGoDone(EffectGo* effect) override;
    void OnEffectGoCount(EffectGo*) override {}

private:
    MiniGame* Make(int id);
    void Begin();
    void Bonus();
    void Tell(const std::string& what) const;
    void Watch();
    void StartCover();
    // The board's bands, their labels and the game type's medallion go
    // while the game is hosted.
    void FadeBoardFrameOut();

    BoardWidjet_t& mBoard;
    // The game ran at the board's last tick and told where its picture
    // changed: those areas, until marked.
    bool mTold = false;
    std::vector<Korvo::Rect> mToldAreas;
    int mMiniGameId = -1;
    // The hosted game: running, or closing behind the bonus banner until
    // the next game replaces it or the board goes.
    struct MiniGameEnd {
        void operator()(MiniGame* game) const
        {
            if (game != nullptr)
                game->Destroy();
        }
    };
    std::unique_ptr<MiniGame, MiniGameEnd> mMiniGame;
    std::unique_ptr<BackShadow> mMiniGameCover;
    std::function<MiniGame*(int)> mMiniGameMaker;
    // The finish was heard; later reports of the same game are ignored.
    bool mMiniGameFinished = false;
    int mMiniGameOnActivate = -1;
    std::string mMiniGameBoardOrder;
};

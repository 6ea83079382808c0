// The screen a level is played on. It owns its widgets (read from
// "ui/board.txt") and the tiles' appearing, and drives the tile layout of the
// level's game type: clicks go to the layout. The rest it holds as parts,
// each with its own state, step, drawing and listener role:
//   BoardLevel        the level played: its stage, records and game type;
//   BoardButtons      its buttons and their places in a hidden-object room;
//   BoardClock        the level's clock and its label;
//   BoardFrames       the top and bottom bands: frames and labels;
//   BoardPictures     the game type's medallion, the heroine, the veil over
//                     the blocked tiles;
//   BoardJewels       the jewels on the background and the clothes bar;
//   BoardStory        the story told before a level (states 13 and 14);
//   BoardHostedGame   the mini-game hosted before a level (states 15 to 18);
//   BoardLevelEnd     the end of play, state 8, the tally, the lost level;
//   BoardDialogs      the pop-ups over play, the shadow behind them and the
//                     pause they hold the board in;
//   BoardPlay         the answers to the layout (LayoutListener): scoring,
//                     sounds and the effects of pairs and bonuses;
//   BoardEffects      the effect managers, the mode cursor, the hints' glow;
//   BoardTileEffects  the ends of the tile effects;
//   BoardMusic        the level's playlist;
//   BoardDeveloper    the developer's keys.
// Each part but BoardDialogs and BoardHostedGame, which use nearly all of the
// board, holds only an interface of what it asks of it (Board<Part>Host.h),
// which the board implements privately: such a part is built and tested with
// a small stand-in.
//
// Everything is paced by the state number (BoardStates), advanced once per
// update:
//   0 level-name pop-up, 1 tiles fading in, 2 idle (hidden or left),
//   3 play, 4 waiting to start, 8 level complete (the clock counts down,
//   then the tally), 9 next level starting, 10 the game finished (game-over
//   pages shown), 11 back to the map, 12 the level could not be built (a
//   message names its layout, then back to the map or the list),
//   13 the story before the level starting, 14 the story told,
//   15 a mini-game hosted before the level, 16 the black cover coming over
//   the board before a hidden-object room, 17 the cover coming over the
//   finished room, 18 the cover lifting from the board.
// The board's answers to its dialogs live in BoardDialogAnswers.cpp, its
// input in BoardInput.cpp.
#pragma once

#include "game/board/BoardButtons.h"
#include "game/board/BoardClock.h"
#include "game/board/BoardConstants.h"
#include "game/board/BoardDeveloper.h"
#include "game/board/BoardDeveloperHost.h"
#include "game/board/BoardDialogs.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardFrames.h"
#include "game/board/BoardHostedGame.h"
#include "game/board/BoardJewels.h"
#include "game/board/BoardJewelsHost.h"
#include "game/board/BoardLevel.h"
#include "game/board/BoardLevelEnd.h"
#include "game/board/BoardLevelEndHost.h"
#include "game/board/BoardMusic.h"
#include "game/board/BoardPictures.h"
#include "game/board/BoardPlay.h"
#include "game/board/BoardPlayHost.h"
#include "game/board/BoardPlayAreas.h"
#include "game/board/BoardStates.h"
#include "game/board/BoardStory.h"
#include "game/board/BoardStoryHost.h"
#include "game/board/BoardTileEffects.h"
#include "game/board/BoardTileEffectsHost.h"
#include "game/layout/BoardAppearEffect2.h"
#include "game/layout/EffectBonusChange.h"
#include "game/layout/LayoutListener.h"
#include "game/board/JewelsOnBoard.h"
#include "game/effects/AlphaStaticImage.h"
#include "game/effects/BackShadow.h"
#include "game/effects/EffectGo.h"
#include "game/effects/EffectRazlet3Listener.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/LineMoveObj.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Picture.h"
#include "game/effects/SwapListener.h"
#include "game/minigames/MiniGame.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/FocusPause.h"
#include "game/ui/dialogs/LevelEndPacing.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "game/ui/dialogs/TallyReveal.h"
#include "game/ui/dialogs/StuffValueBar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ButtonHint;
class ClothesItem;
class EffectMode;
class Layout_t;
class Shadow;
class Stage;
class StageLevel;
class PersRecord;

namespace Korvo {
class ButtonWidget;
class Checkbox;
class Dialog;
class HyperlinkWidget;
} // namespace Korvo

class BoardWidjet_t : public BaseDialogWidget,
                      public BoardAppearEffect2Listener,
                      public FocusPausableBoard,
                      public BoardStates,
                      private BoardLevelEndHost,
                      private BoardStoryHost,
                      private BoardTileEffectsHost,
                      private BoardDeveloperHost,
                      private BoardJewelsHost,
                      private BoardPlayHost {
public:
    // The story's two states are named by the focus pause too (with the
    // same numbers): the board's names are the ones meant.
    using BoardStates::kStoryShown;
    using BoardStates::kStoryStarting;

    BoardWidjet_t();
    ~BoardWidjet_t() override;
    BoardWidjet_t(const BoardWidjet_t&) = delete;
    BoardWidjet_t& operator=(const BoardWidjet_t&) = delete;

    // --- The screen ----------------------------------------------------------------
    void Update() override;
    void UpdateF(float step) override;
    // Something on the board moves at the next update: the board is drawn.
    bool Moving();
    void Draw(Korvo::Graphics* g) override;
    void DrawOverlayPriority(Korvo::Graphics* g) override;
    void Activate() override;
    void Deactivate() override;

    void MouseMove(int x, int y) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyUp(int key) override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void ButtonHoverTimeout(int id) override;
    void CheckboxChecked(int id, bool checked) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // --- The level -------------------------------------------------------------------
    // Builds the level of the progress record; fresh is false when a saved
    // game in progress is resumed: the saved board and its clock come back.
    // False when the level's layout cannot be read: a message names it and
    // the board leaves to the map or the list.
    bool StartLevel(bool fresh) override;
    void ShowLevelName();
    void UpdateTimerText(int value) override;
    void PlayLevelMusic();
    // After a mini-game that played its own music, the level's playlist
    // goes on: the game's tune fades out as the next song fades in.
    void ResumeLevelMusic();
    Layout_t* CurrentLayout() const override;
    void UpdateButtonStates() override;
    void ShowTip(int tipId, int x, int y, bool force, bool withArrow) override;
    // Cleared layout: the level-complete handler; no pair left: the
    // "nomoremoves" sound and the shuffle offer, or, when no shuffle can
    // give a move and no bonus tile is left to pick, the lost level.
    void CheckEndOfPlay() override;
    // The pop-ups of play (BoardDialogs): a message that flies in over a
    // dark shadow, reporting as dialogId; the offer to shuffle (dialog 102);
    // the lost level (dialog 305).
    void ShowFlyMessage(const std::string& textKey, int dialogId) override;
    void ShowNoMovesDialog() override;
    void ShowLoseDialog() override;
    // Back to the map or the list at once (state 2).
    void LeaveToMapOrList();
    // The level dealt again, coming in as any level does (its story, its
    // game or its name first).
    void ReplayLevel() override;
    // The pause box (dialog 103) over a faded board, or its end; a second
    // request while anything holds the board paused does nothing. The
    // application asks for it (show) when the window loses the focus.
    void ShowPauseDialog(bool show) override;
    // --- FocusPausableBoard ---------------------------------------------------------
    bool IsShownOnScreen() const override;
    int GetBoardState() const override { return mState; }
    // Ticks spent in the state (held while the board is paused), and a
    // new state, counted from nothing: the one way the state changes, so
    // that no new state keeps the old one's count.
    int StateTicks() const { return mStateTicks; }
    void EnterState(int state) override;
    bool IsLevelCompleteShowing() const override;

    // --- The board's parts ----------------------------------------------------------
    // The level's clock and its label.
    BoardClock& LevelClock() override { return mLevelClock; }
    // The jewels on the background and the clothes bar they fill.
    BoardJewels& Jewels() { return mJewelsPart; }
    // The level played: its stage, records, position and game type.
    BoardLevel& Level() { return mLevel; }
    // The way to the clothes once the bar has bought a piece (the level is
    // kept for the return).
    void LeaveForClothes() override;

    // --- The story before a level (BoardStory) ------------------------------------------
    BoardStory& Story() { return mStory; }

    // --- The hosted mini-game (BoardHostedGame) ----------------------------------------
    // Where the story before a level ends: the level's mini-game comes in
    // (a hidden-object room behind the black cover), or, with none, the
    // level's name. Also reached from the level start when the game was
    // started before and from the developer's keys.
    void StartMiniGame() override;
    // The developer's way in: the game of that id in place of the level's
    // own, before the level's name, in play or over a running game; an id
    // that is no mini-game (outside 0 to 15) does nothing.
    void HostMiniGame(int id) override;
    // The game running (HostedGame().Game()), the developer's game at the
    // next activation (HostedGame().HostOnActivate), the board's Hint and
    // Skip while a game runs.
    BoardHostedGame& HostedGame() { return mHosted; }
    // The level's end: its checks, the count-down and the tally.
    BoardLevelEnd& LevelEnd() { return mLevelEnd; }
    // States 15 to 18: a game comes in, runs or goes.
    bool HostingMiniGame() const override { return mState >= kMiniGame && mState <= kMiniGameUncovering; }

    // --- Other listeners --------------------------------------------------------------
    void OnAllShown() override;

    // Every sound of the board goes through here; tests record them. The
    // sound's handle, 0 when none plays (or the sink heard it).
    uint32_t PlaySound(const std::string& name) override;
    void SetSoundSink(std::function<void(const std::string&)> sink) { mSoundSink = std::move(sink); }

    // --- What the board shows -----------------------------------------------------------
    // The widgets of "ui/board.txt" by name, as their kind (null when the
    // name is not one of that kind), and the points it gives.
    const UIDescription& UI() const { return mUI; }
    template <class W>
    W* UIWidget(const char* name) const
    {
        return dynamic_cast<W*>(mUI.GetWidget(name));
    }
    // The board's buttons, the refilling hint button among them.
    BoardButtons& Buttons() { return mButtons; }
    // The top and bottom bands: their frames and labels.
    BoardFrames& Frames() override { return mFrames; }
    // The game type's medallion, the heroine beside the board, the veil
    // over the blocked tiles.
    BoardPictures& Pictures() { return mPictures; }
    // The effects on the tiles and over the board, the hints' glow and the
    // mode cursor.
    BoardEffects& Effects() override { return mEffects; }
    // Where the layout's moves are scored, sounded and shown.
    BoardPlay& Play() { return mPlay; }
    // Where the ends of the tile effects are heard.
    BoardTileEffects& EffectEnds() override { return mEffectEnds; }
    // The pop-ups over play, the shadow behind them and the pause they hold.
    BoardDialogs& Dialogs() { return mDialogs; }
    // The developer's keys, on and off with key 192.
    BoardDeveloper& Developer() { return mDeveloper; }

private:
    // --- BoardLevelEndHost: the rest of what the level's end asks ----------------------
    int LevelMinutes() const override;
    int LevelGlobalIndex() const override;
    int JewelsTotal() const override;
    int JewelsFound() const override;
    int JewelPoints() const override;
    int BoardWidth() const override { return mWidth; }
    int BoardHeight() const override { return mHeight; }
    void ShowBanner(EffectGo* banner) override;
    void DropModeCursor() override;
    void FadeTile(LayoutItem* tile, int delay, int ticks) override;
    void FadeGameTypeOut() override;
    void HoldPause() override;
    void FadeShadowOut() override;
    void Darken(int alpha) override;
    Korvo::DialogListener* TallyListener() override { return this; }
    void FlyNoMoreMoves() override;
    bool StoryShowing() const override;

    // --- BoardStoryHost ----------------------------------------------------------------
    bool PauseHeld() const override { return mDialogs.Paused(); }
    void TakeDeveloperGame() override;

    // --- BoardTileEffectsHost ------------------------------------------------------------
    void FinishBonusChange() override { mPlay.OnChangeDone(); }

    // --- BoardDeveloperHost ----------------------------------------------------------------
    void KeepLevelForReturn() override { mLevel.KeepForReturn(); }
    void CompleteLevel() override { mLevelEnd.Complete(); }

    // --- BoardJewelsHost -------------------------------------------------------------------
    Stage* LevelStage() const override { return mLevel.CurrentStage(); }
    int LevelStageIndex() const override { return mLevel.StageIndex(); }
    Korvo::DialogListener* TipListener() override { return this; }

    // --- BoardPlayHost ------------------------------------------------------------------------
    int LevelGameType() const override { return mLevel.GameType(); }
    int LevelPosition() const override { return mLevel.LevelPosition(); }
    void TellFirstPair() override { mDeveloper.TellFirstPair(); }

    std::function<void(const std::string&)> mSoundSink;
    UIDescription mUI;
    BoardFrames mFrames;
    BoardButtons mButtons;

    BoardPictures mPictures;

    std::unique_ptr<BoardAppearEffect2> mAppearEffect;

    int mState = kIdle;
    // Updates the board has stood still (but for a hosted game that tells
    // where it changes), up to kStillBeforeAreas.
    static constexpr int kStillBeforeAreas = 100;
    int mStillTicks = 0;
    // Where the tiles and the effects changed in play, from update to
    // update, and the road the board was last drawn on.
    BoardPlayAreas mPlayAreas;
    bool mDrawnOn3D = false;
    int mStateTicks = 0;
    BoardLevel mLevel;
    BoardDialogs mDialogs{*this};
    BoardDeveloper mDeveloper{*this};

    BoardClock mLevelClock;
    BoardJewels mJewelsPart{*this};
    BoardStory mStory{*this};
    BoardHostedGame mHosted{*this};
    BoardLevelEnd mLevelEnd{*this};
    BoardTileEffects mEffectEnds{*this};
    BoardEffects mEffects{&mEffectEnds};
    BoardPlay mPlay{*this};
    BoardMusic mMusic;

    void PlayTick();
    void StepBoard();
    // In play, with nothing but the tiles and the effects moving: marks the
    // areas that changed since the last update (or step) and says so; false
    // when the board must be drawn whole. stateKept: the state did not
    // change meanwhile.
    bool MarkPlayAreas(bool stateKept);
    bool PlayAreasCanTell();
    void StepState();
    // The steps of the level's start: the old level's effects go, the
    // layout is dealt (or the saved board comes back; false when the layout
    // cannot be read), the labels name the level.
    void DropLastLevelEffects();
    bool PrepareLayout(bool fresh, bool& restored);
    void WriteLevelLabels();
    void StartLevelFailed(const std::string& layoutName);
    // The story's own step in states 13 and 14.
    void StoryTick();
};

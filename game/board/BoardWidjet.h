// The screen a level is played on. It owns the level's clock, its labels and
// buttons, the frame pictures, the clothes bar, the jewels and four effect
// managers, and drives the tile layout of the level's game type: clicks go
// to the layout, and everything the layout does comes back through
// LayoutListener, where the board scores, sounds and shows it.
//
// Everything is paced by the state number, advanced once per update:
//   0 level-name pop-up, 1 tiles fading in, 2 idle (hidden or left),
//   3 play, 4 waiting to start, 8 level complete (the clock counts down,
//   then the tally), 9 next level starting, 10 the game finished (game-over
//   pages shown), 11 back to the map, 12 the level could not be built (a
//   message names its layout, then back to the map or the list),
//   13 the story before the level starting, 14 the story told,
//   15 a mini-game hosted before the level, 16 the black cover coming over
//   the board before a hidden-object room, 17 the cover coming over the
//   finished room, 18 the cover lifting from the board.
// The end of a level lives in BoardEndOfLevel.cpp, the hosted mini-games
// in BoardMiniGame.cpp, the story before a level in BoardStory.cpp.
#pragma once

#include "game/layout/BoardAppearEffect2.h"
#include "game/layout/EffectBonusChange.h"
#include "game/layout/LayoutListener.h"
#include "game/catalogs/JewelsOnBoard.h"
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
                      public LayoutListener,
                      public BoardAppearEffect2Listener,
                      public SwapListener,
                      public EffectRazlet3Listener,
                      public BonusChangeListener,
                      public EffectRemoverListener,
                      public LineMoveObjListener,
                      public ObjectsManagerListener,
                      public EffectGoListener,
                      public JewelInGameListener,
                      public StuffValueListener,
                      public MiniGameListener,
                      public HistoryListener,
                      public FocusPausableBoard {
public:
    static constexpr int kDialogId = 1;
    static constexpr const char* kUIFile = "ui/board.txt";
    static constexpr const char* kLevelNameFile = "ui/LevelName.txt";
    // What a tile flying across the board shows (each flight with its own
    // tile's picture): the exchanged tiles of a swap and the tiles a
    // collection moves.
    static constexpr const char* kFlightAnimation = "data/coll.anim";

    enum State {
        kLevelName = 0,
        kAppearing = 1,
        kIdle = 2,
        kPlay = 3,
        kWaitingToStart = 4,
        kLevelComplete = 8,
        kNextLevel = 9,
        kGameFinished = 10,
        kBackToMap = 11,
        kLoadFailed = 12,
        kStoryStarting = 13,
        kStoryShown = 14,
        kMiniGame = 15,
        kMiniGameCovering = 16,
        kMiniGameClosing = 17,
        kMiniGameUncovering = 18,
    };

    // Buttons and boxes of "ui/board.txt".
    static constexpr int kShuffle = 1;
    static constexpr int kHint = 2;
    static constexpr int kUndo = 3;
    static constexpr int kMenu = 4;
    static constexpr int kSkipGame = 5;
    static constexpr int kSkipDialog = 6;
    static constexpr int kFreeTiles = 7;
    // Escape opens the in-game menu as this button would.
    static constexpr int kMenuCommand = 777;

    // Dialog ids the board hears.
    static constexpr int kNoMovesMessage = 10;   // fly message "NoMoreMoves"
    static constexpr int kTryMoreAsk = 11;       // answered by "TryMore"
    static constexpr int kQuietDialog = 14;      // nothing to do
    static constexpr int kLevelCompleteDialog = 15;
    static constexpr int kTryMoreMessage = 16;   // fly message "TryMore"
    static constexpr int kMenuDialog = 55;       // the in-game menu
    static constexpr int kNoMovesOffer = 102;    // "ui/OneParaLeft.txt"
    static constexpr int kNoMovesOk = 1;         // its one button
    static constexpr int kPauseDialog = 103;
    static constexpr int kLeaveToMenu = 111;     // also the high scores' Back
    static constexpr int kLoseDialog = 305;      // "ui/LoseGameUI.txt"
    static constexpr int kHelpDialog = 333;
    static constexpr int kHelpTipFirst = 15;  // the help page of game type 0; types 1 and 2 follow
    static constexpr int kHelpTipSpecial = 18; // the bonus tiles' page
    static constexpr int kLevelNameDialog = 444;
    static constexpr int kHighScoresRequest = 999;
    static constexpr int kLoadFailedDialog = 320;
    // The lost-level pop-up's answers.
    static constexpr int kLoseReplay = 1;
    static constexpr int kLoseNewBoard = 2;
    static constexpr int kLoseToMenu = 3;
    // The in-game menu's replay button.
    static constexpr int kMenuReplay = 5;

    // The pop-ups' files.
    static constexpr const char* kFlyMessageFile = "ui/flywindowUI.txt";
    // The in-game menu and the pause box.
    static constexpr const char* kMenuFile = "ui/GameMenuUI.txt";
    static constexpr const char* kPauseFile = "ui/pauseDialog.txt";
    static constexpr const char* kNoMovesFile = "ui/OneParaLeft.txt";
    static constexpr const char* kLoseFile = "ui/LoseGameUI.txt";
    // The wings' burst at the clothes bar when a jewel reaches it.
    static constexpr const char* kClothesBarBurstFile = "particles/girlwings.ini";
    static constexpr const char* kLevelCompleteFile = "ui/LevelComplete.txt";

    // Switch codes: to the main menu, back to the map, back to the level
    // list, to the game-over pages, to the clothes.
    static constexpr int kToMainMenu = 8;
    static constexpr int kToMap = 14;
    static constexpr int kToList = 21;
    static constexpr int kToGameOver = 25;
    static constexpr int kToClothes = 29;

    // Tags of the board's own banners.
    static constexpr int kCompleteBannerTag = 1;
    static constexpr int kTimeUpBannerTag = 2;
    // The mini-game's bonus banner; its end brings the level's name.
    static constexpr int kMiniGameBannerTag = 100;
    static constexpr int kMiniGameBannerTicks = 150;
    // The labels and frames leave over this many updates as a game comes in.
    static constexpr int kMiniGameFadeTicks = 50;

    // The hint button refills over this many updates on the board.
    static constexpr int kHintReload = 3000;
    static constexpr int kLevelNameTicks = 200;
    static constexpr int kShowMatchesTicks = 3000;
    static constexpr int kStartDelayTicks = 150;
    static constexpr int kBackToMapTicks = 100;
    // The shadow and the cover are drawn at this overlay priority: under
    // every dialog, whose priority is 1.
    static constexpr int kOverlayPriority = 0;
    // How dark the shadow grows behind the pause, the in-game menu and the
    // fly messages, and behind the tally.
    static constexpr int kDialogShadowAlpha = 140;
    static constexpr int kTallyShadowAlpha = 160;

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
    bool StartLevel(bool fresh);
    void ShowLevelName();
    void UpdateTimerText(int value);
    void PlayLevelMusic();
    // After a mini-game that played its own music, the level's playlist
    // goes on: the game's tune fades out as the next song fades in.
    void ResumeLevelMusic();
    Layout_t* CurrentLayout() const;
    void FadeLabelsIn(bool all, float ticks, float startAlpha);
    void FadeLabelsOut(float ticks, float startAlpha);
    void ShowBoardButtons(bool shown);
    // A hidden-object room lists its names across the whole bottom of the
    // screen: while it shows, Hint, Skip and Menu stand below the names, at
    // the points RoomHint, RoomSkip and RoomMenu of "ui/board.txt", and go
    // back to their own places after it (and at every level's start).
    void PlaceButtonsForRoom(bool inRoom);
    void UpdateButtonStates();
    void ShowTip(int tipId, int x, int y, bool force, bool withArrow);
    // Cleared layout: the level-complete handler; no pair left: the
    // "nomoremoves" sound and the shuffle offer, or, when no shuffle can
    // give a move and no bonus tile is left to pick, the lost level.
    void CheckEndOfPlay();
    // A dark shadow and a message that flies in, shows the text of the key
    // and leaves by itself, reporting as dialogId.
    void ShowFlyMessage(const std::string& textKey, int dialogId);
    // The offer to shuffle (dialog 102), unless open or ticked away.
    void ShowNoMovesDialog();
    // The lost level: replay, a new board or the main menu (dialog 305).
    void ShowLoseDialog();
    // A dead end no shuffle can mend: the message "NoMoreMoves" (dialog
    // 10), whose end brings the lost level.
    void ShowDeadEnd();
    // The first time a player of the adventure meets a game type (or bonus
    // tiles), the help opens on the page that explains it.
    void OfferHelpPage();
    // Back to the map or the list at once (state 2).
    void LeaveToMapOrList();
    // The pause box (dialog 103) over a faded board, or its end; a second
    // request while anything holds the board paused does nothing. The
    // application asks for it (show) when the window loses the focus.
    void ShowPauseDialog(bool show) override;
    // --- FocusPausableBoard ---------------------------------------------------------
    bool IsShownOnScreen() const override;
    int GetBoardState() const override { return mState; }
    bool IsLevelCompleteShowing() const override;
    // The in-game menu (dialog 55) over a faded board.
    void OpenMenu();
    // The developer's keys (after key 192): levels, stages, the end of a
    // level. Ids the stage list does not hold do nothing.
    void DeveloperKey(int key);
    // The figures of the tally as they stand.
    LevelTally Tally() const;
    // The first jewel, in list order, that the player sees and can click:
    // not found, showing more than the click limit's alpha, its middle on
    // the screen at least 50 pixels in from the top and left edges, and no
    // tile over its box or its middle. With a kind (0 score, 1 clothes) a
    // jewel of that kind only. Null when none. The jewel tip points at it.
    JewelOnBoard* JewelInSight(int kind = -1);
    // The middle of the jewel's picture on the screen.
    static Korvo::Point JewelCentre(const JewelOnBoard& jewel);
    // What finding it brings: 1 a clothes jewel (adventure only), else 0
    // (points).
    int JewelKind(const JewelOnBoard& jewel) const;
    // The price of the clothes item the next jewels buy: the stage's first
    // item the player does not own whose price is above the clothes value
    // gathered; 0 when none is left.
    int NextClothesCost() const;

    // --- The story before a level (BoardStory.cpp) -------------------------------------
    // The stage's story dialog at this level position, the first time the
    // player comes to it, in the adventure only: true when it was started
    // (state 13).
    bool BeginStory();
    // States 13 and 14: the story is on the board.
    bool ShowingStory() const { return mState == kStoryStarting || mState == kStoryShown; }
    // The player's click on the story: the whole text, or the next item.
    void StoryClick();
    // --- HistoryListener: a line of the story shows (heard as "tipwindow"); its last
    // item is over (or skipped) ---------------------------------------------------------
    void OnElementStarted(int item) override;
    void OnAllElementsShown() override;

    // --- The hosted mini-game (BoardMiniGame.cpp) -------------------------------------
    // Where the story before a level ends: the level's mini-game comes in
    // (a hidden-object room behind the black cover), or, with none, the
    // level's name. Also reached from the level start when the game was
    // started before and from the developer's keys.
    void StartMiniGame();
    // The developer's way in: the game of that id in place of the level's
    // own, before the level's name, in play or over a running game; an id
    // that is no mini-game (outside 0 to 15) does nothing.
    void HostMiniGame(int id);
    // The game of that id comes in at the next activation, after the level
    // has been set up, or where the level's story ends (the developer's
    // start switch).
    void HostMiniGameOnActivate(int id) { mMiniGameOnActivate = id; }
    // The board's Hint and Skip while a game runs.
    void MiniGameHint();
    void SkipMiniGame();
    MiniGame* CurrentMiniGame() const { return mMiniGame.get(); }
    // States 15 to 18: a game comes in, runs or goes.
    bool HostingMiniGame() const { return mState >= kMiniGame && mState <= kMiniGameUncovering; }
    // --- MiniGameListener -----------------------------------------------------------
    void OnMiniGameFinished() override;
    // Only said on the developer's output; the end brings the bonus.
    void OnMiniGameWon() override;

    // --- LayoutListener --------------------------------------------------------------
    void OnPairRemoved(LayoutItem* tile) override;
    void OnSelectionChanged(LayoutItem* tile) override;
    void OnNoMoreMoves() override;
    void OnBlockedTileClicked() override;
    void OnBoardChanged() override;
    void OnLevelComplete() override;
    void OnSwapBonus(LayoutItem* a, LayoutItem* b, LayoutItem* bonus) override;
    void OnRemoverBonus(ItemList* tiles, LayoutItem* bonus) override;
    void OnChangeBonus(ItemList* tiles, LayoutItem* bonus) override;
    void OnSwapApplied() override;
    void OnChangeApplied() override;
    void OnRemoverFinished() override;
    void OnShuffleFinished() override;
    void OnBonusActivated(int action, LayoutItem* bonus) override;
    void OnBonusModeEnded(int mode, LayoutItem* tile) override;
    void OnDrawLayer(int layer, Korvo::Graphics* g) override;
    void OnComboMode(LayoutItem* tile) override;
    void OnCollectionsRemoved(ItemList* tiles, LayoutItem* bonus) override;
    void OnCollectionsChanged(ItemList* tiles) override;
    void OnLayerCleared(ItemList* layerTiles, ItemList* pairTiles) override;
    void OnSwapMoveStarted(std::vector<LayoutSwapMove>* moves) override;

    // --- Other listeners --------------------------------------------------------------
    void OnAllShown() override;
    void OnSwapDone() override;
    void OnChangeDone();
    void OnBonusChangeDone() override;
    void OnRemoverDone(EffectRemover* effect) override;
    void OnRemoverReached(EffectRemover* effect, int target) override;
    void OnArrived(LineMoveObj* mover) override;
    // A scattered tile's points: valued by its kind as a pair's first tile
    // is, added to the level's score and shown where it landed.
    void OnRazlet(int kind, int x, int y) override;
    // A tile effect has ended: the appear sound, unless it still plays from
    // an earlier end.
    void OnObjectFinished(DrawObject* object) override;
    void OnAllFinished() override;
    void OnEffectGoDone(EffectGo* effect) override;
    void OnEffectGoCount(EffectGo*) override {}
    void OnJewelFound(JewelOnBoard* jewel) override;
    void OnJewelsDone() override;
    void OnStuffValueReached(StuffValueBar* bar) override;

    // Every sound of the board goes through here; tests record them. The
    // sound's handle, 0 when none plays (or the sink heard it).
    std::function<void(const std::string&)> mSoundSink;
    uint32_t PlaySound(const std::string& name);

    // --- State (public for the tests and the later end-of-level code) ------------------
    UIDescription mUI;
    Korvo::HyperlinkWidget* mLevelNameLbl = nullptr;
    Korvo::HyperlinkWidget* mGameTypeLbl = nullptr;
    Korvo::HyperlinkWidget* mTimeLbl = nullptr;
    Korvo::HyperlinkWidget* mMatchesLbl = nullptr;
    Korvo::HyperlinkWidget* mTilesRemainingLbl = nullptr;
    std::vector<Korvo::HyperlinkWidget*> mFadeGroup; // in fade order
    Korvo::ButtonWidget* mShuffle = nullptr;
    Korvo::ButtonWidget* mUndo = nullptr;
    Korvo::ButtonWidget* mSkipGame = nullptr;
    Korvo::ButtonWidget* mSkipDialog = nullptr;
    Korvo::ButtonWidget* mMenu = nullptr;
    // Where Hint, Skip and Menu stand outside a hidden-object room, while
    // they stand in it.
    std::vector<std::pair<Korvo::Widget*, Korvo::Point>> mButtonHomes;
    Korvo::Checkbox* mFreeTiles = nullptr;
    ButtonHint* mHint = nullptr; // a child widget the board deletes
    Korvo::Color mTimeColour{255, 255, 255, 255};

    AlphaStaticImage mTopFrame;
    AlphaStaticImage mBottomFrame;
    AlphaStaticImage mGameTypePicture;
    AlphaStaticImage mPersPicture;
    std::string mPersImageName;
    StuffValueBar mClothesBar;
    Picture mClothesContour;
    // The veil the layouts draw over blocked tiles (a resource picture).
    Korvo::MemoryImage* mBlockedShade = nullptr;
    JewelsOnBoard mJewels;

    ObjectsManager mTileEffects;
    ObjectsManager mOverlayEffects;
    ObjectsManager mClothesEffects;
    ObjectsManager mHintEffects;
    std::unique_ptr<EffectMode> mModeCursor;
    std::unique_ptr<BoardAppearEffect2> mAppearEffect;
    std::unique_ptr<Shadow> mShadow;

    int mState = kIdle;
    int mStateTicks = 0;
    int mClock = 180000;
    int mClockStep = -1;
    bool mClockStopped = false;
    int mShownClock = 0;
    int mPauseCount = 0;
    bool mKeepLevel = false;
    int mGameType = 0;
    Stage* mStage = nullptr;
    int mStageIndex = 0;
    int mLevelPosition = 0;
    int mGlobalLevelIndex = 0;
    StageLevel* mLevelRecord = nullptr;
    StageLevel* mPositionRecord = nullptr;
    int mMiniGameId = -1;
    bool mLevelCompleted = false;
    // What completing the level led to: 0 the stage is finished, 1 the next
    // level of the stage, 2 the whole game is finished.
    int mCompleteResult = 1;
    // The wait of state 8 before the tally, and what the tally was given.
    std::optional<TallyGate> mTallyGate;
    bool mCompletionShown = false;
    int mScoreAtCompletion = 0;
    int mTimeBonus = 0;
    // The clock ran out in this level: the banner, then the lost level.
    bool mTimeIsUp = false;
    // No shuffle could give a move in this level: the lost level follows.
    bool mDeadEnd = false;
    // Key 192 turns the developer's keys on and off.
    bool mDeveloperMode = false;
    bool mHintOnce = false;
    int mShowMatchesTicks = 0;
    int mLastPairValue = 0;
    int mJewelsFound = 0;
    int mJewelsTotal = 0;
    int mJewelScore = 0;
    bool mJewelTipArmed = false;
    int mJewelTipTicks = 0;
    std::vector<const ClothesItem*> mClothesItems;
    int mNextClothesCost = 0;
    bool mStoryActive = false;
    // The story told before the level, its file and the heroine's picture
    // beside it (when the story shows her).
    std::unique_ptr<PagedPopup> mStoryPopup;
    std::string mStoryFile;
    AlphaStaticImage mStoryPicture;
    bool mStoryHasPicture = false;
    // The appear sound of the last tile effect that ended.
    uint32_t mCollAppearSound = 0;
    int mSongCounter = -1;
    int mPlaylist = -1;
    uint32_t mSongHandle = 0; // the sound of the song started last
    // The layout that failed to load, for the message.
    std::string mFailedLayout;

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
    // The full-screen black a hidden-object room comes and goes behind.
    std::unique_ptr<BackShadow> mMiniGameCover;
    // Makes the game of an id (the factory's Create unless a test sets it);
    // null when there is none to be had.
    std::function<MiniGame*(int)> mMiniGameMaker;
    // The finish was heard; later reports of the same game are ignored.
    bool mMiniGameFinished = false;
    int mMiniGameOnActivate = -1;

private:
    void PlayTick();
    void StepBoard();
    void StepState();
    // End of a level (BoardEndOfLevel.cpp).
    void TimeUp();
    void LevelCompleteTick();
    void OpenTally();
    void OnTallyClosed();
    void OnMenuClosed(int result);
    void OnLoseAnswer(int result);
    void OnHighScoresRequest();
    void ReplayLevel();
    void FadeShadowOut();
    void DarkenBehindDialog(int alpha);
    void AddDialog(Korvo::Dialog* dialog, bool focus);
    void ClearLevelEffects();
    void TileFade(LayoutItem* tile, int delay = 0, int ticks = 20);
    void ShowPairEffects(LayoutItem* first, LayoutItem* second, int value);
    void StartNextSong(uint32_t fadeInMs = 0);
    void SetLabelText(Korvo::HyperlinkWidget* label, const std::u16string& text);
    void StartLevelFailed(const std::string& layoutName);
    void PlacePers(bool fresh);
    void SaveProfile();
    // For the developer's output (KORVO_DEBUG_OUTPUT): the screen centres
    // of the first free pair, and the level's score.
    void TellFirstPair();
    // The story's own step in states 13 and 14 (BoardStory.cpp).
    void StoryTick();
    // Where the story ends (or is passed by): its picture fades, and the
    // developer's output says so when it was on show.
    void EndStory();
    // The hosted game (BoardMiniGame.cpp).
    void MiniGameTick();
    MiniGame* MakeMiniGame(int id);
    void BeginMiniGame();
    void MiniGameBonus();
    void EndMiniGameWithoutBonus();
    // The hosted game's tips go with it: closed when the game ends, when the
    // board lets it go and when the board is left.
    void CloseMiniGameTips();
    void DropMiniGame();
    bool MiniGameTakesInput() const;
    void TellMiniGame(const std::string& what) const;
    void WatchMiniGame();
    std::string mMiniGameBoardOrder;
};

// The time of a tile's picture centre on the screen.
Korvo::Point TileCentre(const LayoutItem* tile);

// The screen a level is played on. It owns the level's clock, its labels and
// buttons, the frame pictures, the clothes bar, the jewels and four effect
// managers, and drives the tile layout of the level's game type: clicks go
// to the layout, and everything the layout does comes back through
// LayoutListener, where the board scores, sounds and shows it.
//
// Everything is paced by the state number, advanced once per update:
//   0 level-name pop-up, 1 tiles fading in, 2 idle (hidden or left),
//   3 play, 4 waiting to start, 8 level complete, 9 next level starting,
//   11 back to the map, 12 the level could not be built (a message names
//   its layout, then back to the map or the list).
// The end of a level (tally, lost level, game over) and the hosted
// mini-games join through the seams marked below.
#pragma once

#include "game/board/layout/BoardAppearEffect2.h"
#include "game/board/layout/EffectBonusChange.h"
#include "game/board/layout/LayoutListener.h"
#include "game/catalogs/JewelsOnBoard.h"
#include "game/effects/AlphaStaticImage.h"
#include "game/effects/EffectGo.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/LineMoveObj.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Picture.h"
#include "game/effects/SwapListener.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/StuffValueBar.h"

#include <functional>
#include <memory>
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
class HyperlinkWidget;
} // namespace Korvo

class BoardWidjet_t : public BaseDialogWidget,
                      public LayoutListener,
                      public BoardAppearEffect2Listener,
                      public SwapListener,
                      public BonusChangeListener,
                      public EffectRemoverListener,
                      public LineMoveObjListener,
                      public ObjectsManagerListener,
                      public EffectGoListener,
                      public JewelInGameListener,
                      public StuffValueListener {
public:
    static constexpr int kDialogId = 1;
    static constexpr const char* kUIFile = "ui/board.txt";
    static constexpr const char* kLevelNameFile = "ui/LevelName.txt";

    enum State {
        kLevelName = 0,
        kAppearing = 1,
        kIdle = 2,
        kPlay = 3,
        kWaitingToStart = 4,
        kLevelComplete = 8,
        kNextLevel = 9,
        kBackToMap = 11,
        kLoadFailed = 12,
    };

    // Buttons and boxes of "ui/board.txt".
    static constexpr int kShuffle = 1;
    static constexpr int kHint = 2;
    static constexpr int kUndo = 3;
    static constexpr int kMenu = 4;
    static constexpr int kSkipGame = 5;
    static constexpr int kSkipDialog = 6;
    static constexpr int kFreeTiles = 7;

    // Dialog ids the board hears.
    static constexpr int kLevelNameDialog = 444;
    static constexpr int kLoadFailedDialog = 320;

    // Switch codes: back to the map, back to the level list, to the clothes.
    static constexpr int kToMap = 14;
    static constexpr int kToList = 21;
    static constexpr int kToClothes = 29;

    // The hint button refills over this many updates on the board.
    static constexpr int kHintReload = 3000;
    static constexpr int kLevelNameTicks = 200;
    static constexpr int kShowMatchesTicks = 3000;
    static constexpr int kStartDelayTicks = 150;
    static constexpr int kBackToMapTicks = 100;

    BoardWidjet_t();
    ~BoardWidjet_t() override;
    BoardWidjet_t(const BoardWidjet_t&) = delete;
    BoardWidjet_t& operator=(const BoardWidjet_t&) = delete;

    // --- The screen ----------------------------------------------------------------
    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void DrawOverlayPriority(Korvo::Graphics* g) override;
    void Activate() override;
    void Deactivate() override;

    void MouseMove(int x, int y) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void ButtonDepress(int id) override;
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
    Layout_t* CurrentLayout() const;
    void FadeLabelsIn(bool all, float ticks, float startAlpha);
    void FadeLabelsOut(float ticks, float startAlpha);
    void ShowBoardButtons(bool shown);
    void UpdateButtonStates();
    void ShowTip(int tipId, int x, int y, bool force, bool withArrow);
    // Cleared layout: the level-complete handler; no pair left: a shuffle.
    void CheckEndOfPlay();
    // Where the board goes once a level has ended: the next level of the
    // stage, or back to the map (adventure) or the list (simple mode). The
    // tally, game over and the mini-games take their turns here later.
    void LeaveAfterLevel();
    // Back to the map or the list at once (state 2).
    void LeaveToMapOrList();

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
    void OnObjectFinished(DrawObject* object) override;
    void OnAllFinished() override;
    void OnEffectGoDone(EffectGo* effect) override;
    void OnEffectGoCount(EffectGo*) override {}
    void OnJewelFound(JewelOnBoard* jewel) override;
    void OnJewelsDone() override;
    void OnStuffValueReached(StuffValueBar* bar) override;

    // Every sound of the board goes through here; tests record them.
    std::function<void(const std::string&)> mSoundSink;
    void PlaySound(const std::string& name);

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
    int mCompleteResult = 1;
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
    int mSongCounter = -1;
    int mPlaylist = -1;
    // The layout that failed to load, for the message.
    std::string mFailedLayout;

private:
    void PlayTick();
    void StepState();
    void ClearLevelEffects();
    void TileFade(LayoutItem* tile, int delay = 0, int ticks = 20);
    void ShowPairEffects(LayoutItem* first, LayoutItem* second, int value);
    void StartNextSong();
    void SetLabelText(Korvo::HyperlinkWidget* label, const std::u16string& text);
    void StartLevelFailed(const std::string& layoutName);
    void PlacePers(bool fresh);
    void SaveProfile();
    // For the developer's output (KORVO_DEBUG_OUTPUT): the screen centres
    // of the first free pair, and the level's score.
    void TellFirstPair();
};

// The time of a tile's picture centre on the screen.
Korvo::Point TileCentre(const LayoutItem* tile);

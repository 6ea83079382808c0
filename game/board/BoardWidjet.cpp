#include "game/board/BoardScreen.h"
#include "game/board/BoardWidjet.h"

#include "core/CRandom.h"
#include "core/IniFile.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardRules.h"
#include "game/layout/EffectBonusChange.h"
#include "game/layout/Layouts.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectWings.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/Shadow.h"
#include "game/effects/SimpleEffect2.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/LayoutNameWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <array>
#include <cstdio>

using namespace Korvo;
using namespace BoardConstants;
using board::InAdventure;
using board::Progress;

namespace {

const char* const kGameTypeKeys[] = {"GameUsual", "GameSwapColl", "GameOneColl"};

} // namespace

BoardWidjet_t::BoardWidjet_t() : BaseDialogWidget(kDialogId, false)
{
    // Drawn when its picture changes (Update), not at every update: a board
    // that stands still costs no frames.
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    mUI.Load(kUIFile, this);
    auto label = [this](const char* name) { return dynamic_cast<HyperlinkWidget*>(mUI.GetWidget(name)); };
    mFrames.Attach(mUI);
    mLevelClock.Attach(label("TimeLbl"));
    mButtons.Attach(mUI, this);
    AddWidget(mButtons.Hint());

    mPictures.Attach(mUI);
    mJewelsPart.PlaceBar(mUI);

    // The application pauses the board when the window loses the focus.
    SetFocusPausableBoard(this);
}

BoardWidjet_t::~BoardWidjet_t()
{
    mHosted.Release();
    if (GetFocusPausableBoard() == this)
        SetFocusPausableBoard(nullptr);
    mEffects.Release();
    for (Layout_t* layout : std::initializer_list<Layout_t*>{&gLayoutUsual, &gLayoutSwapColl, &gLayoutOneColl})
        if (layout->mListener == &mPlay)
            layout->mListener = nullptr;
    if (mAppearEffect != nullptr)
        mAppearEffect->DetachListener();
    // The hint button is the board's own: a container does not delete the
    // children it holds.
    mButtons.DeleteHint();
}

// ------------------------------------------------------------------- helpers

uint32_t BoardWidjet_t::PlaySound(const std::string& name)
{
    if (!mSoundSink)
        return gamesound::PlayByName(name);
    mSoundSink(name);
    return 0;
}

bool BoardWidjet_t::Moving()
{
    // The shadow behind a dialog is drawn over the board: while it darkens
    // or lightens, the board is drawn again; once it stands at its darkness
    // the board under it is left as it was drawn until something on it
    // changes (a widget on it or a dialog with soft edges over it marks it
    // itself).
    if (mDialogs.ShadowFading())
        return true;
    // A paused board steps only its tiles' fade, the glow of a chosen or
    // lit tile (shown with the tiles' alpha: nothing once they faded out)
    // and the story's picture.
    if (mDialogs.Paused()) {
        const Layout_t* layout = CurrentLayout();
        return mStory.PictureMoving() || layout->Fading() || (layout->mFadeAlpha > 0.0f && !layout->IsStill());
    }
    // Every other state but play, a hosted game and the level's end is a
    // passage (the level appearing, a story...): drawn at every update.
    // At the level's end the board under the tally stands still once its
    // last tiles, the banner's shadow and the game type have faded (the
    // clock's count-down marks its label itself), while the tally over it
    // marks what it animates.
    const bool hosting = mState == kMiniGame;
    if (mState != kPlay && mState != kLevelComplete && !hosting)
        return true;
    if (mEffects.Moving() || mAppearEffect != nullptr || mHosted.Moving())
        return true;
    if (mJewelsPart.Moving() || mStory.PictureMoving())
        return true;
    if (mPictures.Moving() || mFrames.Fading())
        return true;
    // A hosted game draws in place of the tiles: it tells when it changes.
    return !hosting && !CurrentLayout()->IsStill();
}

Layout_t* BoardWidjet_t::CurrentLayout() const
{
    switch (mLevel.GameType()) {
    case 1:
        return &gLayoutSwapColl;
    case 2:
        return &gLayoutOneColl;
    default:
        return &gLayoutUsual;
    }
}

// ------------------------------------------------------------------ the screen

void BoardWidjet_t::Activate()
{
    mJewelsPart.RestartTipCount();
    // The board comes on in a loading update: the level's tracks (and the
    // puzzles' tune its mini-games play) are kept now if the thread behind
    // the menu has not kept them yet, so that no song that starts later in
    // play reads its file.
    if (gGameServices != nullptr)
        gGameServices->KeepLateMusicNow();
    mMusic.Rewind();
    PlayLevelMusic();
    if (!mLevel.TakeKept()) {
        // A new level starts with nothing holding the board: the pause
        // taken while the game-over pages showed ends with that game.
        mDialogs.Clear();
        mLevel.ForgetPlayed();
        CurrentLayout()->SetFadeMode(2);
        UpdateTimerText(0);
        EnterState(kWaitingToStart);
        mLevelClock.Set(0);
        mButtons.ShowPlayButtons(true);
        mButtons.ShowSkipGame(false);
        const bool resumed = Progress().gameStarted && Progress().levelSaved;
        // A game resumed straight into its mini-game keeps the labels away.
        if (StartLevel(!resumed) && mState != kMiniGame && mState != kMiniGameCovering)
            mFrames.FadeIn(false, 200.0f, 1.0f);
    }
    // The developer's game comes in place of the level's own; after the
    // story when the level starts with one.
    if (mHosted.WaitsForActivation() && !mStory.Showing()) {
        const int id = mHosted.TakeOnActivate();
        if (mState == kWaitingToStart)
            HostMiniGame(id);
    }
}

void BoardWidjet_t::Deactivate()
{
    // No tip of the board stays on the next screen, where nothing answers
    // its OK and the new screen may be drawn over it or under it: a game
    // left running (the level left through the menu) waits for the level's
    // return without its tip, and the board's own tip goes with the board,
    // read as any tip closed.
    mHosted.CloseTips();
    if (gKorvoAppBase != nullptr)
        CloseTipOf(*gKorvoAppBase, this);
    if (gGameServices != nullptr)
        gamesound::FadeOutEffectSounds();
}

void BoardWidjet_t::Update()
{
    // What moves is drawn: where it was before this update's steps (they
    // move it) and where they leave it. The widgets on the board (buttons,
    // labels, the hint's refill) mark it themselves.
    const bool movedBefore = Moving();
    const int state = mState;
    StepBoard();
    // In play, only the areas where the tiles and what moves over them
    // changed.
    if (MarkPlayAreas(mState == state)) {
        mStillTicks = 0;
        return;
    }
    if (movedBefore)
        MarkDirty();
    // A new state draws something else (a game begins, the level's name).
    // A hosted game that told where its picture changed has only those
    // areas drawn again, once the board around it has stood still for a
    // while (its frames and labels fade out as the game comes).
    if (Moving() || mState != state) {
        MarkDirty();
        mStillTicks = 0;
    } else if (!mHosted.Told()) {
        return;
    } else if (mStillTicks < kStillBeforeAreas) {
        ++mStillTicks;
        MarkDirty();
    } else {
        mHosted.MarkToldAreas();
    }
}

bool BoardWidjet_t::PlayAreasCanTell()
{
    if (mState != kPlay && mState != kNextLevel)
        return false;
    // A pop-up's shadow or a cover over the board, and whatever moves on
    // the board but the tiles, the effects, the jewels and the clothes bar,
    // draw it whole.
    if (mDialogs.Paused() || mDialogs.ShadowFading() || mDialogs.DialogShadow() != nullptr ||
        mHosted.Cover() != nullptr || mHosted.FillsScreen())
        return false;
    if (mAppearEffect != nullptr || mHosted.Moving() || mStory.PictureMoving())
        return false;
    if (mPictures.Moving() || mFrames.Fading() || mEffects.HasModeCursor())
        return false;
    const Layout_t* layout = CurrentLayout();
    return !layout->Fading() && layout->mShuffleState == 0;
}

bool BoardWidjet_t::MarkPlayAreas(bool stateKept)
{
    if (!PlayAreasCanTell()) {
        mPlayAreas.Forget();
        return false;
    }
    mPlayAreas.MeasureTiles(*CurrentLayout(), Rect(0, 0, mWidth, mHeight), mDrawnOn3D);
    auto measure = [this](const void* key, bool moving, auto&& draw) { mPlayAreas.MeasureMover(key, moving, draw); };
    mEffects.ForEachShown(measure);
    mJewelsPart.ForEachShown(static_cast<int>(mFrames.Top().alpha), measure);
    // The state, the road and the frames' alpha key what else the board
    // shows; while they stay, the rest stands still or marks itself.
    const uint64_t boardLook = (static_cast<uint64_t>(mState) << 1 | (mDrawnOn3D ? 1u : 0u)) << 16 |
                               static_cast<uint64_t>(static_cast<int>(mFrames.Top().alpha) & 0xFFFF);
    std::vector<Rect> areas;
    bool stirred = false;
    if (!mPlayAreas.Tell(boardLook, areas, stirred) || !stateKept)
        return false;
    for (const Rect& area : areas)
        MarkDirtyArea(area);
    // What moved but drew no pixel (a picture not loaded) still draws the
    // board, as an area without a pixel.
    if (areas.empty() && stirred)
        MarkDirtyArea(Rect());
    return true;
}

void BoardWidjet_t::StepBoard()
{
    BaseDialogWidget::Update();
    mMusic.Update(mState != kIdle);
    mDialogs.Update();
    mStory.UpdatePicture();
    Layout_t* layout = CurrentLayout();
    layout->Update();
    // The hint's glow fades with the tiles (out under a pause, back after).
    mEffects.FadeHints(static_cast<int>(layout->mFadeAlpha));
    if (mDialogs.Paused()) {
        // Told once: a button with a disabled look is drawn again whenever
        // it is told, and the board with it.
        if (ButtonHint* hint = mButtons.Hint(); hint != nullptr && !hint->mDisabled)
            hint->SetDisabled(true);
        // The tiles fade out and the shadow darkens behind the dialog: drawn
        // while they move (Moving), not again once they stand.
        return;
    }
    if (mState != kIdle)
        ++mStateTicks;
    StepState();
    mPictures.Update();
    mFrames.Update();
    mEffects.Update();
    mJewelsPart.Update();
    UpdateButtonStates();
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
}

void BoardWidjet_t::StepState()
{
    switch (mState) {
    case kAppearing:
        if (const int shown = mLevelClock.CountUpShown(InAdventure()); shown >= 0)
            UpdateTimerText(shown);
        if (mAppearEffect != nullptr)
            mAppearEffect->Update();
        break;
    case kPlay:
    case kNextLevel:
        if (mAppearEffect != nullptr && mAppearEffect->IsAllShown())
            mAppearEffect.reset();
        PlayTick();
        break;
    case kWaitingToStart:
        if (mStateTicks == kStartDelayTicks) {
            mDialogs.FadeShadowOut();
            // The level's mini-game first, when it has one.
            StartMiniGame();
        }
        break;
    case kStoryStarting:
    case kStoryShown:
        StoryTick();
        break;
    case kMiniGame:
    case kMiniGameCovering:
    case kMiniGameClosing:
    case kMiniGameUncovering:
        mHosted.Tick();
        break;
    case kLevelComplete:
        mLevelEnd.Tick();
        break;
    case kBackToMap:
        if (mStateTicks >= kBackToMapTicks)
            LeaveToMapOrList();
        break;
    default:
        break;
    }
}

void BoardWidjet_t::PlayTick()
{
    Layout_t* layout = CurrentLayout();
    mJewelsPart.PlayTick();
    UpdateTimerText(mLevelClock.Ticks());
    if (mStateTicks % 100 == 0)
        Progress().boardClock = mLevelClock.Ticks();
    if (mAppearEffect == nullptr)
        mFrames.WriteCounts(layout->GetPairCount(), layout->CountActive());
    mLevelClock.Tick();
    mEffects.PlayTick();
    if (mLevelClock.Ticks() <= 0 && InAdventure() && !mLevelEnd.Lost() && !mLevelEnd.Completed() && mState == kPlay)
        mLevelEnd.TimeUp();
}

void BoardWidjet_t::UpdateF(float step)
{
    if (mDialogs.Paused())
        return;
    mEffects.UpdateF(step);
    mHosted.UpdateF(step);
    mJewelsPart.UpdateF(step);
    // Steps the framework gives between updates move the effects again:
    // drawn where they were and where they are, or whole.
    if (AppDrivesFractionalUpdates() && !MarkPlayAreas(true) && Moving())
        MarkDirty();
}

void BoardWidjet_t::Draw(Graphics* g)
{
    mDrawnOn3D = g->mIs3D;
    g->SetColor(Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    // A game that fills the screen hides the board while it runs.
    const bool gameFillsScreen = mHosted.FillsScreen();
    if (!gameFillsScreen) {
        gBacksTable.Current().Draw(*g, 255.0f);
        mPictures.DrawPers(*g);
        mJewelsPart.DrawJewels(*g);
    }
    Layout_t* layout = CurrentLayout();
    if (mState == kAppearing) {
        if (mAppearEffect != nullptr)
            mAppearEffect->Draw(g);
        else
            layout->Draw(g);
    } else if (mState == kPlay || mState == kNextLevel || mState == kLevelComplete) {
        layout->Draw(g);
    } else if (mState == kStoryShown) {
        mStory.Draw(g);
    } else {
        mHosted.Draw(g);
    }
    mEffects.Draw(g);
    // The shadow behind a dialog and the black cover of a hidden-object
    // room lie over the board's buttons and labels too: they are drawn once
    // the children are, before any dialog above the board.
    if (mDialogs.DialogShadow() != nullptr || mHosted.Cover() != nullptr)
        DeferOverlay(kOverlayPriority);
    if (gameFillsScreen) {
        mJewelsPart.DrawFlights(g);
        return;
    }
    mPictures.DrawGameType(*g);
    mFrames.Draw(*g);
    const int alpha = static_cast<int>(mFrames.Top().alpha);
    mJewelsPart.DrawBar(*g, alpha);
    mJewelsPart.DrawFlights(g);
}

void BoardWidjet_t::DrawOverlayPriority(Graphics* g)
{
    mDialogs.DrawShadow(g);
    mHosted.DrawCover(*g);
}

// ------------------------------------------------------- the story before a level

void BoardWidjet_t::StoryTick()
{
    if (mState == kStoryStarting) {
        // The story waits twice as fast for the character to finish coming
        // in, then opens.
        ++mStateTicks;
        if (mPictures.PersArriving())
            return;
        EnterState(kStoryShown);
        mButtons.ShowSkipDialog(true);
        mStory.Opened();
        return;
    }
    if (mState == kStoryShown)
        mStory.Tick();
}

// ------------------------------------------------------------ play opens

void BoardWidjet_t::OnAllShown()
{
    // The appear effect is deleted by the state step once its update that
    // called here has returned.
    if (mAppearEffect != nullptr)
        mAppearEffect->DetachListener();
    board::MarkGameInProgress();
    EnterState(kPlay);
    CurrentLayout()->ResetSelection();
    CheckEndOfPlay();
    mButtons.ShowPlayButtons(true);
    mFrames.ShowNames();
    mPictures.FadeGameTypeIn();
    mDialogs.OfferHelpPage();
    board::SaveProfile();
    mDeveloper.TellFirstPair();
}

void BoardWidjet_t::LeaveForClothes()
{
    mLevel.KeepForReturn();
    gamesound::FadeOutMusic();
    PlaySound("clothesready");
    if (gGameServices != nullptr)
        gGameServices->SwitchScreen(ScreenCode::kBoardToClothes);
}

// -------------------------------------------------------------- the hosted game

void BoardWidjet_t::EnterState(int state)
{
    mState = state;
    mStateTicks = 0;
}

void BoardWidjet_t::TakeDeveloperGame()
{
    if (mHosted.WaitsForActivation())
        mHosted.SetId(mHosted.TakeOnActivate());
}

void BoardWidjet_t::StartMiniGame()
{
    mStory.End(mState == kStoryShown);
    // The story told before this level counts as seen.
    if (mLevel.CurrentStage() != nullptr) {
        const std::string dialog = mLevel.CurrentStage()->GetDialogName(mLevel.LevelPosition());
        if (!dialog.empty()) {
            board::MarkStorySeen(dialog);
            board::SaveProfile();
        }
    }
    mButtons.ShowSkipDialog(false);
    mHosted.Start();
}

void BoardWidjet_t::HostMiniGame(int id)
{
    if (!Stage::IsMiniGameId(id))
        return;
    // Only before the level's name, in play or over a running game: the
    // level's name and the tiles' appearance would take the board back
    // from under a game, and a game coming in or going out ends first.
    if (mState != kWaitingToStart && mState != kPlay && mState != kMiniGame && !mStory.Showing())
        return;
    mHosted.SetId(id);
    StartMiniGame();
}

// ------------------------------------------------------------------- the level


bool BoardWidjet_t::StartLevel(bool fresh)
{
    ProgressRecord& progress = Progress();
    mHosted.LeaveWithLevel();
    mStory.Forget();
    mLevelEnd.Reset();
    mLevelClock.SetStopped(false);
    mLevelClock.SetShown(0);
    mLevel.Find();
    BoardLevel::KeepFiles();
    DropLastLevelEffects();
    bool restored = false;
    if (!PrepareLayout(fresh, restored))
        return false;

    // Jewels: the level's clothes and score jewels, less those of each kind
    // already found in this level.
    mJewelsPart.PlaceForLevel(mLevel.CurrentStage(), mLevel.PositionRecord());
    if (mLevel.CurrentStage() != nullptr)
        gBacksTable.SetCurrent(mLevel.CurrentStage()->mBack);

    mButtons.ShowSkipDialog(false);

    const int minutes = mLevel.Minutes();
    mLevelClock.Start(InAdventure(), minutes, restored ? progress.boardClock : 0);
    mFrames.HideNames();
    mPictures.ShowGameType(mLevel.GameType());
    if (!restored)
        progress.levelScore = 0;
    mPictures.PlacePers(mLevel.CurrentStage(), mLevel.LevelPosition(), fresh);
    // The story before the level, the first time the player comes to it.
    if (mStory.Begin(mLevel.CurrentStage(), mLevel.LevelPosition()))
        EnterState(kStoryStarting);

    // The mini-game before this level: none in simple mode, none once the
    // player has finished it. One started and left unfinished (a saved
    // game) comes back at once, without the story before it.
    mHosted.ChooseForLevel(mLevel.CurrentStage(), mLevel.LevelPosition());
    if (mHosted.Id() >= 0 && board::MiniGameStarted(mHosted.Id())) {
        StartMiniGame();
        if (HostingMiniGame())
            mFrames.FadeOut(1.0f, 255.0f);
    }

    progress.boardClock = mLevelClock.Ticks();
    WriteLevelLabels();
    // The clothes bar: toward the first item not yet owned.
    mJewelsPart.FillBar();
    board::SaveProfile();
    return true;
}

void BoardWidjet_t::DropLastLevelEffects()
{
    // Listeners of the old level's effects are dropped before anything new.
    mEffects.ClearLevel();
    mJewelsPart.DropLastLevel();
    if (mAppearEffect != nullptr) {
        mAppearEffect->DetachListener();
        mAppearEffect.reset();
    }
}

bool BoardWidjet_t::PrepareLayout(bool fresh, bool& restored)
{
    ProgressRecord& progress = Progress();
    mLevel.TakeGameType();
    Layout_t* layout = CurrentLayout();
    layout->mListener = &mPlay;
    layout->mShowBlocked = progress.showFree;
    mButtons.SetFreeTilesTicked(progress.showFree);

    // The board: the saved one of a resumed level of the usual type, else a
    // fresh deal. A layout that cannot be read ends the level here.
    const std::string layoutName = mLevel.PlayedLevel() != nullptr ? mLevel.PlayedLevel()->mLayout : std::string();
    restored = false;
    if (!fresh && mLevel.GameType() == 0)
        restored = board::RestoreSavedBoard(layout);
    if (!restored) {
        if (mLevel.PlayedLevel() == nullptr || !layout->LoadLayout(layoutName) || layout->GetItemCount() == 0) {
            StartLevelFailed(layoutName);
            return false;
        }
        layout->Deal(true);
    }
    if (gTilesetManager != nullptr && gTilesetManager->GetCurrent() != nullptr)
        layout->ApplyTilesetFaces(*gTilesetManager->GetCurrent());
    layout->BuildDrawLists();
    layout->UpdateVisibleFlags();
    layout->RebuildPairs();
    layout->mBonusMode = 0;
    return true;
}

void BoardWidjet_t::WriteLevelLabels()
{
    const StageLevel* played = mLevel.PlayedLevel();
    const std::u16string name = played != nullptr ? GetText(played->mName) : std::u16string();
    mFrames.WriteLevel(name.empty() ? u"Layout name" : name, GetText(kGameTypeKeys[mLevel.GameType()]));
}

void BoardWidjet_t::StartLevelFailed(const std::string& layoutName)
{
    // The board never runs on an empty layout: the player hears which
    // layout is missing and goes back where the level was chosen.
    mLevel.SetFailedLayout(layoutName);
    EnterState(kLoadFailed);
    mButtons.ShowPlayButtons(false);
    board::ClearInProgressAndSave();
    std::u16string message = GetText("LayoutLoadFailed");
    const std::u16string named(layoutName.begin(), layoutName.end());
    const size_t at = message.find(u"%s");
    if (at != std::u16string::npos)
        message.replace(at, 2, named);
    else
        message += u" " + named;
    auto* box = new MessageDialog("ui/messagebox.txt", GetText("LayoutLoadFailedCaption"), message);
    box->mDialogListener = this;
    box->mId = kLoadFailedDialog;
    // With the keys: Enter or Escape takes its OK.
    BoardDialogs::Add(box, true);
}

void BoardWidjet_t::ShowLevelName()
{
    mLevelClock.SetShown(0);
    auto* pop = new LayoutNameWidget(kLevelNameFile);
    pop->SetStayTime(kLevelNameTicks);
    std::string stage = std::to_string(mLevel.StageIndex() + 1);
    std::string level = std::to_string(mLevel.LevelPosition() + 1);
    pop->SetLabel("Stage", GetText("Stage") + u" " + std::u16string(stage.begin(), stage.end()) + u"-" +
                               GetText("Level") + u" " + std::u16string(level.begin(), level.end()));
    const StageLevel* played = mLevel.PlayedLevel();
    pop->SetLabel("LevelName", played != nullptr ? GetText(played->mName) : std::u16string());
    pop->SetGameType(mLevel.GameType());
    pop->mDialogListener = this;
    pop->mId = kLevelNameDialog;
    EnterState(kLevelName);
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->AddDialogWidget(pop);
    else
        delete pop;
}

void BoardWidjet_t::UpdateTimerText(int value)
{
    if (mLevelClock.Show(value, InAdventure(), mLevelEnd.Completed(), mStateTicks) && mState == kPlay)
        PlaySound("timeending");
}

void BoardWidjet_t::UpdateButtonStates()
{
    Layout_t* layout = CurrentLayout();
    const bool play = mState == kPlay;
    mButtons.UpdateStates(play && layout->mBonusMode == 0 && layout->mShuffleState != 1 && layout->CountNonGoal() > 0,
                          play && layout->mBonusMode == 0, play && !mLevelEnd.Completed() && !mDialogs.Paused(),
                          mState == kMiniGame && mHosted.TakesHints());
}

void BoardWidjet_t::ShowTip(int tipId, int x, int y, bool force, bool withArrow)
{
    if (!InAdventure())
        return;
    if (!force && board::TipSeen(tipId))
        return;
    if (gKorvoAppBase != nullptr)
        ::ShowTip(this, tipId, x, y, force, withArrow);
}

void BoardWidjet_t::PlayLevelMusic() { mMusic.Play(Progress().levelPosition); }

void BoardWidjet_t::ResumeLevelMusic() { mMusic.Resume(); }

// ---------------------------------------------------------------- end of play

void BoardWidjet_t::LeaveToMapOrList()
{
    EnterState(kIdle);
    gamesound::FadeOutEffectSounds();
    gamesound::FadeOutMusic();
    if (gGameServices != nullptr)
        gGameServices->SwitchScreen(InAdventure() ? ScreenCode::kBoardToMap : ScreenCode::kBoardToSimpleList);
}

BaseDialogWidget* CreateBoardScreen() { return new BoardWidjet_t(); }

void HostMiniGameOnBoard(BaseDialogWidget* board, int id)
{
    if (auto* host = dynamic_cast<BoardWidjet_t*>(board); host != nullptr && Stage::IsMiniGameId(id))
        host->HostedGame().HostOnActivate(id);
}

#include "game/board/BoardScreen.h"
#include "game/board/BoardWidjet.h"

#include "audio/SoundLib.h"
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
#include "game/catalogs/MusicList.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectWings.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/HintEffect.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/Shadow.h"
#include "game/effects/SimpleEffect2.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/LayoutNameWidget.h"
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
#include <atomic>
#include <cstdio>

using namespace Korvo;
using board::InAdventure;
using board::Progress;

namespace {

// The music's end comes on the sound manager's worker; the board starts the
// next song on its own thread at its next update.
std::atomic<bool> gSongEnded{false};
void OnSongEnded(uint32_t, uint32_t) { gSongEnded = true; }

const char* const kGameTypeKeys[] = {"GameUsual", "GameSwapColl", "GameOneColl"};

// The three layouts a level is played on, one a game type.
std::array<Layout_t*, 3> PlayLayouts()
{
    return {&gLayoutUsual, &gLayoutSwapColl, &gLayoutOneColl};
}

} // namespace

Point TileCentre(const LayoutItem* tile)
{
    if (tile == nullptr)
        return Point(0, 0);
    return Point(static_cast<int>(tile->First().x), static_cast<int>(tile->First().y));
}

BoardWidjet_t::BoardWidjet_t() : BaseDialogWidget(kDialogId, false)
{
    // Drawn when its picture changes (Update), not at every update: a board
    // that stands still costs no frames.
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    mUI.Load(kUIFile, this);
    auto label = [this](const char* name) { return dynamic_cast<HyperlinkWidget*>(mUI.GetWidget(name)); };
    auto button = [this](const char* name) { return dynamic_cast<ButtonWidget*>(mUI.GetWidget(name)); };
    mLevelNameLbl = label("LevelNameLbl");
    mGameTypeLbl = label("GameTypeLbl");
    mTimeLbl = label("TimeLbl");
    mMatchesLbl = label("MatchesLbl");
    mTilesRemainingLbl = label("TilesRemainingLbl");
    for (const char* name : {"GameTypeLbl", "LevelNameLbl", "TimeLbl", "MatchesLbl", "TimeLblCap", "ShowFree1Lbl",
                             "ShowFree2Lbl", "TilesRemainingLbl"})
        mFadeGroup.push_back(label(name));
    if (mTimeLbl != nullptr)
        mTimeColour = mTimeLbl->mColor;
    mShuffle = button("Shuffle");
    mUndo = button("Undo");
    mSkipGame = button("SkipGame");
    mSkipDialog = button("SkipDialog");
    mMenu = button("Menu");
    mFreeTiles = dynamic_cast<Checkbox*>(mUI.GetWidget("FreeTiles"));

    // The hint button refills: it takes the place and the looks of the
    // file's plain button, which leaves the tree.
    mHint = new ButtonHint(kHint, this);
    if (ButtonWidget* plain = button("Hint")) {
        mHint->CopyFrom(*plain);
        plain->SetVisible(false);
        plain->SetDisabled(true);
    }
    mHint->mReload = kHintReload;
    mHint->mCountdown = kHintReload;
    AddWidget(mHint);

    mTopFrame.SetImage(GetImageById(IMAGE_MAIN_TOP));
    mBottomFrame.SetImage(GetImageById(IMAGE_MAIN_BOTTOM));
    mBottomFrame.x = 0;
    if (MemoryImage* bottom = mBottomFrame.image.Get())
        mBottomFrame.y = static_cast<float>(768 - bottom->GetHeight());
    mTopFrame.alpha = mBottomFrame.alpha = 255.0f;
    if (const Point* at = mUI.GetPoint("ImageType")) {
        mGameTypePicture.x = static_cast<float>(at->mX);
        mGameTypePicture.y = static_cast<float>(at->mY);
    }
    mGameTypePicture.SetImage(GetImageById(IMAGE_GAMETYPE));
    if (const Point* at = mUI.GetPoint("ClothesValue")) {
        mClothesBar.x = static_cast<float>(at->mX);
        mClothesBar.y = static_cast<float>(at->mY);
        mClothesContour.x = mClothesBar.x;
        mClothesContour.y = mClothesBar.y;
    }
    // The bar fills upward, from the bottom of its picture.
    mClothesBar.vertical = true;
    mClothesBar.maximum = 1.0f;
    mClothesBar.SetImage(GetImageById(IMAGE_PROGRESSCLOTHES), Rect());
    mClothesBar.listener = this;
    mClothesContour.SetImage(GetImageById(IMAGE_PROGRESSCLOTHESCONTUR));

    // The veil over the tiles that cannot be taken yet, drawn by the layouts
    // while the "FreeTiles" box is ticked.
    mBlockedShade = GetImageById(IMAGE_COLLGRAY);
    for (Layout_t* layout : PlayLayouts())
        layout->mBlockedShade->SetImage(mBlockedShade);

    for (ObjectsManager* manager : {&mTileEffects, &mOverlayEffects, &mClothesEffects, &mHintEffects})
        manager->mOwning = true;
    mTileEffects.mListener = this;
    mJewels.listener = this;
    // The application pauses the board when the window loses the focus.
    SetFocusPausableBoard(this);
}

BoardWidjet_t::~BoardWidjet_t()
{
    mMiniGame.reset();
    if (GetFocusPausableBoard() == this)
        SetFocusPausableBoard(nullptr);
    for (ObjectsManager* manager : {&mTileEffects, &mOverlayEffects, &mClothesEffects, &mHintEffects}) {
        manager->DetachListeners();
        manager->Clear();
    }
    for (Layout_t* layout : PlayLayouts()) {
        if (layout->mListener == this)
            layout->mListener = nullptr;
        // The picture belongs to the resources, which may go before the
        // layouts do.
        if (mBlockedShade != nullptr && layout->mBlockedShade->GetImage() == mBlockedShade)
            layout->mBlockedShade->SetImage(nullptr);
    }
    if (mAppearEffect != nullptr)
        mAppearEffect->DetachListener();
    // The hint button is the board's own: a container does not delete the
    // children it holds.
    if (mHint != nullptr) {
        if (mHint->mParent != nullptr)
            mHint->mParent->RemoveWidget(mHint);
        delete mHint;
        mHint = nullptr;
    }
}

// ------------------------------------------------------------------- helpers

uint32_t BoardWidjet_t::PlaySound(const std::string& name)
{
    if (!mSoundSink)
        return gamesound::PlayByName(name);
    mSoundSink(name);
    return 0;
}

void BoardWidjet_t::SaveProfile() { ProfileManager::Instance().SaveCurrentUser(); }

void BoardWidjet_t::SetLabelText(HyperlinkWidget* label, const std::u16string& text)
{
    if (label == nullptr || label->mLabel == text)
        return;
    label->mLabel = text;
    label->MarkDirty();
}

namespace {

// The image shows and its alpha moves at the next update (a step of 0
// leaves it where it is).
bool Fading(const AlphaStaticImage& image)
{
    return image.image.Get() != nullptr && image.alpha != image.target && image.delay <= 0 && image.step != 0.0f;
}

} // namespace

bool BoardWidjet_t::Moving()
{
    // Every state but play is a passage (the level appearing, a story, a
    // mini-game, the tally...): drawn at every update.
    if (mState != kPlay)
        return true;
    if (mShadow != nullptr || mModeCursor != nullptr || mAppearEffect != nullptr || mMiniGame != nullptr ||
        mMiniGameCover != nullptr)
        return true;
    for (const ObjectsManager* effects : {&mTileEffects, &mOverlayEffects, &mClothesEffects, &mHintEffects})
        if (!effects->IsEmpty())
            return true;
    for (const AlphaStaticImage* image : {&mTopFrame, &mBottomFrame, &mGameTypePicture, &mPersPicture, &mStoryPicture})
        if (Fading(*image))
            return true;
    for (const JewelOnBoard& jewel : mJewels.jewels)
        if (Fading(jewel.image))
            return true;
    if (mClothesBar.value != mClothesBar.target)
        return true;
    // The labels fade with the frames; the board draws them.
    for (const HyperlinkWidget* label : mFadeGroup)
        if (label != nullptr && label->mAlphaStep != 0 && label->mAlpha != label->mTargetAlpha)
            return true;
    return !CurrentLayout()->IsStill();
}

Layout_t* BoardWidjet_t::CurrentLayout() const
{
    switch (mGameType) {
    case 1:
        return &gLayoutSwapColl;
    case 2:
        return &gLayoutOneColl;
    default:
        return &gLayoutUsual;
    }
}

void BoardWidjet_t::TileFade(LayoutItem* tile, int delay, int ticks)
{
    if (tile == nullptr || tile->First().picture == nullptr)
        return;
    const Point centre = TileCentre(tile);
    mTileEffects.Add(new SimpleEffect2(static_cast<float>(centre.mX), static_cast<float>(centre.mY),
                                       tile->First().picture->GetImage(), nullptr, delay, ticks));
}

void BoardWidjet_t::ClearLevelEffects()
{
    mModeCursor.reset();
    for (ObjectsManager* manager : {&mOverlayEffects, &mTileEffects, &mHintEffects}) {
        ObjectsManagerListener* keep = manager->mListener;
        manager->DetachListeners();
        manager->Clear();
        manager->mListener = keep;
    }
}

// ------------------------------------------------------------------ the screen

void BoardWidjet_t::Activate()
{
    mJewelTipTicks = 0;
    mSongCounter = -1;
    PlayLevelMusic();
    if (!mKeepLevel) {
        // A new level starts with nothing holding the board: the pause
        // taken while the game-over pages showed ends with that game.
        mPauseCount = 0;
        mLevelRecord = nullptr;
        CurrentLayout()->SetFadeMode(2);
        mShadow.reset();
        UpdateTimerText(0);
        mState = kWaitingToStart;
        mStateTicks = 0;
        mClock = 0;
        ShowBoardButtons(true);
        if (mSkipGame != nullptr)
            mSkipGame->SetVisible(false);
        const bool resumed = Progress().gameStarted && Progress().levelSaved;
        // A game resumed straight into its mini-game keeps the labels away.
        if (StartLevel(!resumed) && mState != kMiniGame && mState != kMiniGameCovering)
            FadeLabelsIn(false, 200.0f, 1.0f);
    }
    mKeepLevel = false;
    // The developer's game comes in place of the level's own; after the
    // story when the level starts with one.
    if (mMiniGameOnActivate >= 0 && !ShowingStory()) {
        const int id = mMiniGameOnActivate;
        mMiniGameOnActivate = -1;
        if (mState == kWaitingToStart)
            HostMiniGame(id);
    }
}

void BoardWidjet_t::Deactivate()
{
    // A game left running (the level left through the menu) waits for the
    // level's return; the tip it showed does not stay on the next screen.
    CloseMiniGameTips();
    if (gGameServices != nullptr)
        gamesound::FadeOutEffectSounds();
}

void BoardWidjet_t::Update()
{
    // What moves is drawn: before this update's steps (they move it) and
    // after them (the next draw shows where they left it). The widgets on
    // the board (buttons, labels, the hint's refill) mark it themselves.
    if (Moving())
        MarkDirty();
    StepBoard();
    if (Moving())
        MarkDirty();
}

void BoardWidjet_t::StepBoard()
{
    BaseDialogWidget::Update();
    if (gSongEnded.exchange(false) && mState != kIdle)
        StartNextSong();
    if (mShadow != nullptr && mShadow->Update())
        mShadow.reset();
    mStoryPicture.Update();
    Layout_t* layout = CurrentLayout();
    layout->Update();
    // The hint's glow fades with the tiles (out under a pause, back after).
    for (auto& entry : mHintEffects.mEntries)
        if (auto* hint = dynamic_cast<HintEffect*>(entry->object))
            hint->mAlpha = static_cast<int>(layout->mFadeAlpha);
    if (mPauseCount > 0) {
        if (mHint != nullptr)
            mHint->SetDisabled(true);
        // The tiles fade out and the shadow darkens behind the dialog.
        MarkDirty();
        return;
    }
    if (mState != kIdle)
        ++mStateTicks;
    StepState();
    mGameTypePicture.Update();
    mTopFrame.Update();
    mBottomFrame.Update();
    mPersPicture.Update();
    mOverlayEffects.Update();
    mTileEffects.Update();
    mClothesEffects.Update();
    mClothesBar.Update();
    mHintEffects.Update();
    UpdateButtonStates();
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
}

void BoardWidjet_t::StepState()
{
    switch (mState) {
    case kAppearing:
        if (InAdventure() && mShownClock < mClock) {
            mShownClock = std::min(mShownClock + 2000, mClock);
            UpdateTimerText(mShownClock);
        }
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
            if (mShadow != nullptr)
                mShadow->FadeOut();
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
        MiniGameTick();
        break;
    case kLevelComplete:
        LevelCompleteTick();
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
    // The jewel tip: every 100th tick, the first jewel in sight.
    if (mJewelTipArmed && ++mJewelTipTicks % 100 == 0) {
        if (const JewelOnBoard* jewel = JewelInSight()) {
            const Point centre = JewelCentre(*jewel);
            mJewelTipArmed = false;
            ShowTip(19, centre.mX, centre.mY + 15, false, true);
        }
    }
    mJewels.Update();
    UpdateTimerText(mClock);
    if (mStateTicks % 100 == 0)
        Progress().boardClock = mClock;
    if (mShowMatchesTicks > 0)
        --mShowMatchesTicks;
    if (mAppearEffect == nullptr) {
        const std::string pairs = std::to_string(layout->GetPairCount());
        SetLabelText(mMatchesLbl, GetText("Matches") + u" " + std::u16string(pairs.begin(), pairs.end()));
        std::string left = std::to_string(layout->CountActive());
        SetLabelText(mTilesRemainingLbl, GetText("TilesRemaining") + u" " + std::u16string(left.begin(), left.end()));
    }
    if (mClock > 0 && !mClockStopped)
        mClock += mClockStep;
    if (mModeCursor != nullptr) {
        mModeCursor->Update();
        if (mModeCursor->IsFinished())
            mModeCursor.reset();
    }
    if (mClock <= 0 && InAdventure() && !mTimeIsUp && !mDeadEnd && !mLevelCompleted && mState == kPlay)
        TimeUp();
}

int BoardWidjet_t::NextClothesCost() const
{
    // A piece is bought by the jewel that brings the clothes value to its
    // price exactly. Value carried over from a stage whose pieces were not
    // all bought may already stand above the first piece's price: the bar
    // then counts toward the first piece that can still be bought, so that
    // it is full only when a piece is.
    const ProgressRecord& progress = Progress();
    for (const ClothesItem* item : mClothesItems)
        if (std::find(progress.ownedClothes.begin(), progress.ownedClothes.end(), item->mId) ==
                progress.ownedClothes.end() &&
            item->mCost > progress.clothesValue)
            return item->mCost;
    return 0;
}

JewelOnBoard* BoardWidjet_t::JewelInSight(int kind)
{
    Layout_t* layout = CurrentLayout();
    for (JewelOnBoard& jewel : mJewels.jewels) {
        MemoryImage* image = jewel.image.image.Get();
        if (jewel.found || image == nullptr || static_cast<int>(jewel.image.alpha) <= JewelsOnBoard::kClickableAlpha)
            continue;
        if (kind >= 0 && JewelKind(jewel) != kind)
            continue;
        const Point centre = JewelCentre(jewel);
        if (centre.mX < 50 || centre.mX >= mWidth || centre.mY < 50 || centre.mY >= mHeight)
            continue;
        // A tile over its box, or over the middle a click aims at, hides it.
        if (!layout->IsBoxClearOfTiles(jewel.x, jewel.y, image->GetWidth(), image->GetHeight(), false) ||
            layout->ItemAtPoint(centre.mX, centre.mY) >= 0)
            continue;
        return &jewel;
    }
    return nullptr;
}

Point BoardWidjet_t::JewelCentre(const JewelOnBoard& jewel)
{
    const MemoryImage* image = jewel.image.image.Get();
    if (image == nullptr)
        return Point(jewel.x, jewel.y);
    return Point(jewel.x + image->GetWidth() / 2, jewel.y + image->GetHeight() / 2);
}

int BoardWidjet_t::JewelKind(const JewelOnBoard& jewel) const { return InAdventure() ? jewel.counted : 0; }

void BoardWidjet_t::UpdateF(float step)
{
    if (mPauseCount > 0)
        return;
    if (mModeCursor != nullptr)
        mModeCursor->UpdateF(step);
    // A game steps itself once a tick unless the framework delivers frame
    // steps; only those are passed on, so a game never moves twice a tick.
    if (mState == kMiniGame && mMiniGame != nullptr && AppDrivesFractionalUpdates())
        mMiniGame->UpdateF(step);
    mOverlayEffects.UpdateF(step);
    mTileEffects.UpdateF(step);
    mClothesEffects.UpdateF(step);
}

void BoardWidjet_t::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    // A game that fills the screen hides the board while it runs.
    const bool gameFillsScreen = mMiniGame != nullptr && mMiniGame->drawsFullScreen && !mMiniGame->closing;
    if (!gameFillsScreen) {
        gBacksTable.Current().Draw(*g, 255.0f);
        if (mPersPicture.image.Get() != nullptr)
            mPersPicture.Draw(*g, 255.0f);
        mJewels.Draw(*g);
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
        if (mStoryPopup != nullptr)
            mStoryPopup->Draw(g);
        if (mStoryHasPicture)
            mStoryPicture.Draw(*g, 255.0f);
    } else if ((mState == kMiniGame || mState == kMiniGameClosing) && mMiniGame != nullptr) {
        mMiniGame->Draw(g);
    }
    mHintEffects.Draw(g);
    mOverlayEffects.Draw(g);
    mTileEffects.Draw(g);
    // The shadow behind a dialog and the black cover of a hidden-object
    // room lie over the board's buttons and labels too: they are drawn once
    // the children are, before any dialog above the board.
    if (mShadow != nullptr || mMiniGameCover != nullptr)
        DeferOverlay(kOverlayPriority);
    if (gameFillsScreen) {
        mClothesEffects.Draw(g);
        return;
    }
    mGameTypePicture.Draw(*g, 255.0f);
    mTopFrame.Draw(*g, 255.0f);
    mBottomFrame.Draw(*g, 255.0f);
    const int alpha = static_cast<int>(mTopFrame.alpha);
    mClothesBar.picture.SetWhiteAlpha(alpha);
    mClothesBar.Draw(*g);
    mClothesContour.SetWhiteAlpha(alpha);
    if (mClothesContour.GetImage() != nullptr)
        mClothesContour.Draw(*g, 255.0f);
    mClothesEffects.Draw(g);
}

void BoardWidjet_t::DrawOverlayPriority(Graphics* g)
{
    if (mShadow != nullptr)
        mShadow->Draw(g);
    if (mMiniGameCover != nullptr)
        mMiniGameCover->Draw(*g);
}

// ------------------------------------------------------------------- the level

void BoardWidjet_t::PlacePers(bool fresh)
{
    const PersRecord* pers = mStage != nullptr ? gPersCatalog.FindByName(mStage->mPers) : nullptr;
    const bool shown = InAdventure() && pers != nullptr && mLevelPosition >= mStage->mPersAppear;
    if (!shown) {
        mPersPicture.ReleaseImage();
        mPersImageName.clear();
        return;
    }
    if (mPersImageName != pers->mPortrait || mPersPicture.image.Get() == nullptr) {
        mPersPicture.Load(pers->mPortrait);
        mPersImageName = pers->mPortrait;
    }
    mPersPicture.x = static_cast<float>(pers->mX);
    mPersPicture.y = static_cast<float>(pers->mY);
    if (fresh && mLevelPosition == mStage->mPersAppear) {
        mPersPicture.alpha = 0.0f;
        mPersPicture.target = 255.0f;
        mPersPicture.step = 255.0f / 350.0f;
    } else {
        mPersPicture.alpha = mPersPicture.target = 255.0f;
    }
}

bool BoardWidjet_t::StartLevel(bool fresh)
{
    ProgressRecord& progress = Progress();
    ProfileManager& profiles = ProfileManager::Instance();
    // A game still hosted goes with the level it came before; a level
    // started again over it begins with the wait before the level's name,
    // on the board the game took: its buttons, and the frames and labels it
    // faded away.
    DropMiniGame();
    PlaceButtonsForRoom(false);
    mMiniGameCover.reset();
    mMiniGameFinished = false;
    if (HostingMiniGame()) {
        mState = kWaitingToStart;
        mStateTicks = 0;
        ShowBoardButtons(true);
        if (mSkipGame != nullptr)
            mSkipGame->SetVisible(false);
        FadeLabelsIn(false, 200.0f, 1.0f);
    }
    mStoryActive = mLevelCompleted = mClockStopped = mTimeIsUp = mDeadEnd = false;
    mCompletionShown = false;
    mTallyGate.reset();
    mTimeBonus = 0;
    mShownClock = 0;
    mJewelsFound = mJewelScore = 0;
    mCompleteResult = 1;
    mStageIndex = progress.stageIndex;
    mLevelPosition = progress.levelPosition;
    StageList* stages = CurrentStageList();
    mStage = stages != nullptr ? stages->GetStage(mStageIndex) : nullptr;
    mPositionRecord = mStage != nullptr ? mStage->GetLevel(mLevelPosition, progress.gameType) : nullptr;
    mGlobalLevelIndex = stages != nullptr ? stages->GetGlobalLevelIndex(mStageIndex, mLevelPosition) : 0;
    mLevelRecord = mStage != nullptr ? mStage->GetLevel(profiles.CurrentLevelNumber(), progress.gameType) : nullptr;
    if (mLevelRecord == nullptr)
        mLevelRecord = mPositionRecord;

    // The tally's layout and pictures are read and made ready to draw here,
    // behind the level's name, not in the frame that opens it at the level's
    // end; so are the pop-ups that may open in the middle of play.
    for (const char* file : {kLevelCompleteFile, LevelCompleteWidget_t::kEffectFile, kNoMovesFile, kLoseFile})
        effects::KeepParticleFile(file);
    // So are the tips' frames and the banners that cross the board in play
    // and at its end.
    for (int image : {IMAGE_TIP, IMAGE_TIP_ARROW, IMAGE_TIME_BONUS, IMAGE_LEVEL_COMPLETE, IMAGE_TIME_IS_OVER,
                      IMAGE_MINIGAME_BONUS})
        effects::PrepareForDrawing(GetImageById(image));
    // The tally dresses the heroine as the player has dressed her, in the
    // piece this level may bring too: every piece's picture is made ready.
    for (const std::unique_ptr<ClothesItem>& piece : gClothesCatalog.mItems)
        effects::PrepareForDrawing(piece->GetImage());
    // Her wings beat there, with their bursts.
    effects::PrepareForDrawing(GetImageById(IMAGE_WINGS));
    effects::KeepParticleFile(EffectWings::kBurstFile);
    // The level's jewels show in play.
    for (const JewelType& kind : gJewelCatalog.mTypes)
        effects::PrepareForDrawing(kind.GetImage());
    // The other layouts, and the bursts of removed pairs and bonus changes,
    // are kept read as well: opening them in play reads no file.
    for (const char* file : {kFlyMessageFile, kLevelNameFile, TipWidget::kUiFile})
        IniFile_t::KeepFile(file);
    // So are the pause box and the in-game menu, with the menu's quit
    // question and options, which the player opens in the middle of play.
    for (const char* file : {kPauseFile, kMenuFile, GameMenuWidjet_t::kQuitFile, GameMenuWidjet_t::kQuitSimpleFile,
                             GameMenuWidjet_t::kOptionsFile})
        IniFile_t::KeepFile(file);
    for (int kind = 0; kind < 4; ++kind)
        IniFile_t::KeepFile(EffectMultiply::SceneOfKind(kind));
    for (const char* scene : EffectBonusChange::kScenes)
        IniFile_t::KeepFile(scene);
    IniFile_t::KeepFile("data/Shuffle.anim"); // a shuffle's tiles
    // The pictures of the shared widget looks (buttons, check boxes) that
    // every pop-up's widgets take.
    effects::KeepImagesNamedIn("ui/interf.txt");
    // The help the board offers at the start of play, or the in-game menu
    // opens.
    HelpWidget_t::KeepFiles();
    // A jewel won flies to the clothes bar (as a remover bonus's lightning
    // flies to its tiles), whose wings then beat. The flight's animation
    // is read once here, which puts its sprite in the sprite cache.
    IniFile_t::KeepFile(EffectRemover::kAnimationFile);
    AnimObject2().LoadFromFile(EffectRemover::kAnimationFile);
    // Swapped and moving tiles fly with their own pictures on the flight
    // animation, read once here; so are the mark a bonus tile's mode shows
    // until its target is picked and the glow that Hint (or a bonus showing
    // the matches) lights on tiles.
    for (const char* animation : {kFlightAnimation, EffectMode::kAnimFile, HintEffect::kAnimFile}) {
        IniFile_t::KeepFile(animation);
        AnimObject2().LoadFromFile(animation);
    }
    effects::KeepParticleFile(kClothesBarBurstFile);

    // Listeners of the old level's effects are dropped before anything new.
    ClearLevelEffects();
    mClothesEffects.DetachListeners();
    mClothesEffects.Clear();
    if (mAppearEffect != nullptr) {
        mAppearEffect->DetachListener();
        mAppearEffect.reset();
    }

    mGameType = mLevelRecord != nullptr ? mLevelRecord->mType : 0;
    if (mGameType < 0 || mGameType > 2)
        mGameType = 0;
    Layout_t* layout = CurrentLayout();
    layout->mListener = this;
    layout->mShowBlocked = progress.showFree;
    if (mFreeTiles != nullptr)
        mFreeTiles->SetChecked(progress.showFree, false);

    // The board: the saved one of a resumed level of the usual type, else a
    // fresh deal. A layout that cannot be read ends the level here.
    const std::string layoutName = mLevelRecord != nullptr ? mLevelRecord->mLayout : std::string();
    bool restored = false;
    if (!fresh && mGameType == 0) {
        profiles.SetBoardLayout(layout);
        restored = profiles.RestoreSavedBoard();
    }
    if (!restored) {
        if (mLevelRecord == nullptr || !layout->LoadLayout(layoutName) || layout->GetItemCount() == 0) {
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

    // Jewels: the level's clothes and score jewels, less those of each kind
    // already found in this level.
    const BackRecord* back = mStage != nullptr ? gBacksTable.Find(mStage->mBack) : nullptr;
    const int clothesJewels = mPositionRecord != nullptr ? mPositionRecord->mClothesCount - progress.clothesJewelsFound : 0;
    const int scoreJewels = mPositionRecord != nullptr ? mPositionRecord->mBonusCount - progress.bonusJewelsFound : 0;
    mJewels.jewels.clear();
    if (back != nullptr && mStage != nullptr)
        mJewels.Place(scoreJewels, clothesJewels, back->mPoints, mStage->mJewels, gJewelCatalog);
    mJewels.appearCountdown = RandomInRange(60, 120) * 100 + 1;
    mJewels.minDelay = 2;
    mJewels.maxDelay = 4;
    mJewels.appearedReported = false;
    if (mStage != nullptr)
        gBacksTable.SetCurrent(mStage->mBack);
    mJewelsTotal = mPositionRecord != nullptr ? mPositionRecord->mClothesCount + mPositionRecord->mBonusCount : 0;

    mClothesItems.clear();
    if (mStage != nullptr)
        for (const std::string& name : mStage->mClothes)
            if (const ClothesItem* item = gClothesCatalog.FindItem(name))
                mClothesItems.push_back(item);

    mClockStep = InAdventure() ? -1 : 1;
    if (mGameTypePicture.image.Get() != nullptr)
        mGameTypePicture.srcRect = mGameTypePicture.image.Get()->GetCelRect(mGameType, 0);
    if (mSkipDialog != nullptr)
        mSkipDialog->SetVisible(false);

    const int minutes = mLevelRecord != nullptr ? mLevelRecord->mTime : 20;
    if (restored && progress.boardClock > 0)
        mClock = progress.boardClock;
    else
        mClock = boardrules::StartClock(InAdventure(), minutes);
    if (mLevelNameLbl != nullptr)
        mLevelNameLbl->SetAlphaFade(0, 0, 0);
    if (mGameTypeLbl != nullptr)
        mGameTypeLbl->SetAlphaFade(0, 0, 0);
    mGameTypePicture.alpha = mGameTypePicture.target = 0.0f;
    if (!restored)
        progress.levelScore = 0;
    PlacePers(fresh);
    // The story before the level, the first time the player comes to it.
    BeginStory();

    // The mini-game before this level: none in simple mode, none once the
    // player has finished it. One started and left unfinished (a saved
    // game) comes back at once, without the story before it.
    mMiniGameId = mStage != nullptr && InAdventure() ? mStage->GetMiniGameForLevel(mLevelPosition) : -1;
    if (!Stage::IsMiniGameId(mMiniGameId) || profiles.IsMiniGameCompleted(mMiniGameId))
        mMiniGameId = -1;
    // The game may begin on a click that ends the story: what it reads
    // when it is made is read here, behind the level's start.
    if (mMiniGameId >= 0)
        MiniGameFactory::KeepFiles(mMiniGameId);
    if (mMiniGameId >= 0 && profiles.IsMiniGameStarted(mMiniGameId)) {
        StartMiniGame();
        if (HostingMiniGame())
            FadeLabelsOut(1.0f, 255.0f);
    }

    progress.boardClock = mClock;
    const std::u16string name = mLevelRecord != nullptr ? GetText(mLevelRecord->mName) : std::u16string();
    SetLabelText(mLevelNameLbl, name.empty() ? u"Layout name" : name);
    SetLabelText(mGameTypeLbl, GetText(kGameTypeKeys[mGameType]));
    SetLabelText(mMatchesLbl, GetText("Matches"));
    SetLabelText(mTilesRemainingLbl, GetText("TilesRemaining"));

    // The clothes bar: toward the first item not yet owned.
    mNextClothesCost = NextClothesCost();
    mClothesBar.SetValue(mNextClothesCost > 0 ? static_cast<float>(progress.clothesValue) / mNextClothesCost : 0.0f, true);

    mJewelTipArmed = false;
    mJewelTipTicks = 0;
    SaveProfile();
    return true;
}

void BoardWidjet_t::StartLevelFailed(const std::string& layoutName)
{
    // The board never runs on an empty layout: the player hears which
    // layout is missing and goes back where the level was chosen.
    mFailedLayout = layoutName;
    mState = kLoadFailed;
    mStateTicks = 0;
    ShowBoardButtons(false);
    ProfileManager::Instance().ClearInProgressAndSave();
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
    AddDialog(box, true);
}

void BoardWidjet_t::ShowLevelName()
{
    mShownClock = 0;
    auto* pop = new LayoutNameWidget(kLevelNameFile);
    pop->SetStayTime(kLevelNameTicks);
    std::string stage = std::to_string(mStageIndex + 1);
    std::string level = std::to_string(mLevelPosition + 1);
    pop->SetLabel("Stage", GetText("Stage") + u" " + std::u16string(stage.begin(), stage.end()) + u"-" +
                               GetText("Level") + u" " + std::u16string(level.begin(), level.end()));
    pop->SetLabel("LevelName", mLevelRecord != nullptr ? GetText(mLevelRecord->mName) : std::u16string());
    pop->SetGameType(mGameType);
    pop->mDialogListener = this;
    pop->mId = kLevelNameDialog;
    mState = kLevelName;
    mStateTicks = 0;
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->AddDialogWidget(pop);
    else
        delete pop;
}

void BoardWidjet_t::UpdateTimerText(int value)
{
    if (mTimeLbl == nullptr)
        return;
    const std::u16string text = boardrules::ClockText(value);
    const bool red = boardrules::ClockRed(InAdventure(), mLevelCompleted, value);
    const Color colour = red ? Color(255, 0, 0, 255) : mTimeColour;
    if (boardrules::ClockWarningSoundDue(InAdventure(), value, mStateTicks) && mState == kPlay)
        PlaySound("timeending");
    // Drawn again only when what it shows changes (once a second).
    if (text == mTimeLbl->mLabel && colour == mTimeLbl->mColor && colour == mTimeLbl->mOverColor)
        return;
    mTimeLbl->mLabel = text;
    mTimeLbl->mColor = colour;
    mTimeLbl->mOverColor = colour;
    mTimeLbl->MarkDirty();
}

void BoardWidjet_t::FadeLabelsIn(bool all, float ticks, float startAlpha)
{
    const float step = ticks > 0 ? (255.0f - startAlpha) / ticks : 255.0f;
    for (AlphaStaticImage* frame : {&mTopFrame, &mBottomFrame}) {
        frame->alpha = startAlpha;
        frame->target = 255.0f;
        frame->step = step;
    }
    for (HyperlinkWidget* label : mFadeGroup)
        if (label != nullptr && (all || (label != mLevelNameLbl && label != mGameTypeLbl)))
            label->SetAlphaFade(startAlpha, 255.0f, step);
}

void BoardWidjet_t::FadeLabelsOut(float ticks, float startAlpha)
{
    const float step = ticks > 0 ? -startAlpha / ticks : -startAlpha;
    for (AlphaStaticImage* frame : {&mTopFrame, &mBottomFrame}) {
        frame->alpha = startAlpha;
        frame->target = 1.0f;
        frame->step = step;
    }
    for (HyperlinkWidget* label : mFadeGroup)
        if (label != nullptr)
            label->SetAlphaFade(startAlpha, 1.0f, step);
}

void BoardWidjet_t::ShowBoardButtons(bool shown)
{
    for (Widget* widget : {static_cast<Widget*>(mShuffle), static_cast<Widget*>(mHint), static_cast<Widget*>(mUndo),
                           static_cast<Widget*>(mFreeTiles)})
        if (widget != nullptr)
            widget->SetVisible(shown);
}

void BoardWidjet_t::UpdateButtonStates()
{
    // A button is told only of a change: telling it marks it (and the
    // board) for drawing.
    auto disable = [](ButtonWidget* button, bool disabled) {
        if (button != nullptr && button->mDisabled != disabled)
            button->SetDisabled(disabled);
    };
    Layout_t* layout = CurrentLayout();
    const bool play = mState == kPlay;
    disable(mShuffle, !(play && layout->mBonusMode == 0 && layout->mShuffleState != 1 && layout->CountNonGoal() > 0));
    if (mHint != nullptr) {
        // A refilling button stays disabled until its refill ends. A hosted
        // game takes hints while the button shows.
        const bool usable = play && !mLevelCompleted && mPauseCount == 0;
        const bool gameHint = mState == kMiniGame && mMiniGame != nullptr && !mMiniGame->closing && mHint->mVisible;
        // A hosted game's hints do not refill: the button is ready again at
        // once, and the level after the game starts with it ready.
        if (gameHint)
            mHint->mRefilling = false;
        disable(mHint, gameHint ? false : (!usable || mHint->mRefilling));
    }
    disable(mUndo, !(play && layout->mBonusMode == 0));
}

void BoardWidjet_t::ShowTip(int tipId, int x, int y, bool force, bool withArrow)
{
    if (!InAdventure())
        return;
    if (!force && ProfileManager::Instance().IsTipSeen(tipId))
        return;
    if (gKorvoAppBase != nullptr)
        ::ShowTip(this, tipId, x, y, force, withArrow);
}

void BoardWidjet_t::PlayLevelMusic()
{
    mPlaylist = boardrules::PlaylistFor(Progress().levelPosition, static_cast<int>(gMusicPlaylists.size()));
    if (mPlaylist < 0)
        return;
    StartNextSong();
}

void BoardWidjet_t::ResumeLevelMusic()
{
    if (!Sound::IsSoundInitialized() || mPlaylist < 0)
        return;
    // The level's own song still plays (or has just ended, and the next one
    // follows at the next update).
    if (mSongHandle != 0 && Sound::GetCurrentMusicHandle() == mSongHandle)
        return;
    Sound::StopMusic(1000);
    StartNextSong(2000);
}

void BoardWidjet_t::StartNextSong(uint32_t fadeInMs)
{
    if (mPlaylist < 0 || mPlaylist >= static_cast<int>(gMusicPlaylists.size()))
        return;
    const MusicPlaylist& list = gMusicPlaylists[static_cast<size_t>(mPlaylist)];
    // An empty playlist plays nothing (and divides nothing).
    const int song = boardrules::NextSong(mSongCounter, static_cast<int>(list.size()));
    if (song < 0)
        return;
    mSongCounter = song;
    if (!Sound::IsSoundInitialized())
        return;
    Sound::PlayMusicWithCallback("background", "music/" + list[static_cast<size_t>(song)], OnSongEnded, 0, fadeInMs);
    mSongHandle = Sound::GetCurrentMusicHandle();
}

// ---------------------------------------------------------------- end of play

void BoardWidjet_t::LeaveToMapOrList()
{
    mState = kIdle;
    mStateTicks = 0;
    gamesound::FadeOutEffectSounds();
    gamesound::FadeOutMusic();
    if (gGameServices != nullptr)
        gGameServices->SwitchScreen(InAdventure() ? kToMap : kToList);
}

BaseDialogWidget* CreateBoardScreen() { return new BoardWidjet_t(); }

void HostMiniGameOnBoard(BaseDialogWidget* board, int id)
{
    if (auto* host = dynamic_cast<BoardWidjet_t*>(board); host != nullptr && Stage::IsMiniGameId(id))
        host->HostMiniGameOnActivate(id);
}

void BoardWidjet_t::TellFirstPair()
{
    Layout_t* layout = CurrentLayout();
    std::string line = "Board: score " + std::to_string(Progress().levelScore) + ", pairs " +
                       std::to_string(layout->GetPairCount());
    if (!layout->mPairs.empty()) {
        const Point a = TileCentre(layout->Item(layout->mPairs.front().first));
        const Point b = TileCentre(layout->Item(layout->mPairs.front().second));
        line += ", first " + std::to_string(a.mX) + "," + std::to_string(a.mY) + " " + std::to_string(b.mX) + "," +
                std::to_string(b.mY);
    }
    platform::OutputDebugText(line + "\n");
}

// The board's controls: the mouse on the tiles, the buttons (shuffle, hint,
// undo, the menu), the free-tiles box, the pause on the space bar and the
// menu on Escape; the developer's keys go to BoardDeveloper.
#include "game/board/BoardWidjet.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardRules.h"
#include "game/layout/Layouts.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/EffectMode.h"
#include "game/effects/HintEffect.h"
#include "game/effects/Shadow.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/PauseDialog.h"
#include "game/ui/dialogs/TipWidget.h"

using namespace Korvo;
using namespace BoardConstants;
using board::Progress;
using board::RestorePointer;

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kSpace = 32;

} // namespace

// ---------------------------------------------------------------------- mouse

void BoardWidjet_t::MouseMove(int x, int y)
{
    BaseDialogWidget::MouseMove(x, y);
    if (mHosted.TakesInput()) {
        // What the pointer does to a game shows at once (a light, a piece
        // picked up): the game is drawn again.
        mHosted.Game()->MouseMove(x, y);
        MarkDirty();
        return;
    }
    if (mState == kPlay && !mDialogs.Paused()) {
        // The highlight that moves is drawn where it was and where it is.
        CurrentLayout()->MouseMove(x, y);
        if (!MarkPlayAreas(true))
            MarkDirty();
    }
}

void BoardWidjet_t::MouseUpCount(int x, int y, int clickCount)
{
    BaseDialogWidget::MouseUpCount(x, y, clickCount);
    if (mHosted.TakesInput()) {
        mHosted.Game()->MouseUp(x, y, clickCount);
        MarkDirty();
        return;
    }
    if (mState != kPlay || mDialogs.Paused() || mLevelEnd.TimeIsUp())
        return;
    if (clickCount == 1) {
        if (!CurrentLayout()->MouseDown(x, y))
            mJewelsPart.HitTest(x, y);
    } else if (clickCount < 0) {
        CurrentLayout()->mBonusMode = 0;
        UpdateButtonStates();
        RestorePointer();
        mEffects.DropModeCursor();
    }
}

// The pointer reaches a hosted game only while it runs and nothing pauses
// the board.
void BoardWidjet_t::MouseDownCount(int x, int y, int clickCount)
{
    BaseDialogWidget::MouseDownCount(x, y, clickCount);
    if (mHosted.TakesInput()) {
        mHosted.Game()->MouseDown(x, y, clickCount);
        MarkDirty();
    } else
        mStory.Click();
}

void BoardWidjet_t::MouseDrag(int x, int y)
{
    BaseDialogWidget::MouseDrag(x, y);
    if (mHosted.TakesInput()) {
        mHosted.Game()->MouseDrag(x, y);
        MarkDirty();
    }
}

void BoardWidjet_t::MouseEnter()
{
    BaseDialogWidget::MouseEnter();
    if (mHosted.Game() != nullptr) {
        mHosted.Game()->MouseEnter();
        MarkDirty();
    }
}

void BoardWidjet_t::MouseLeave()
{
    BaseDialogWidget::MouseLeave();
    if (mHosted.Game() != nullptr) {
        mHosted.Game()->MouseLeave();
        MarkDirty();
    }
}

// -------------------------------------------------------------------- buttons

void BoardWidjet_t::ButtonDepress(int id)
{
    // A hosted game's own sounds answer its buttons.
    if (id != kShuffle && id != kHint && id != -1 && mState != kMiniGame && mHosted.Game() == nullptr)
        PlaySound("MouseDown");
    Layout_t* layout = CurrentLayout();
    switch (id) {
    case kShuffle:
        if (mState != kPlay)
            break;
        PlaySound("Shuffle");
        UpdateButtonStates();
        mEffects.Hints().Clear();
        layout->StartShuffle();
        break;
    case kHint: {
        if (HostingMiniGame()) {
            mHosted.Hint();
            break;
        }
        if (mState != kPlay || !layout->NextHintPair())
            break;
        PlaySound("Hint");
        UpdateButtonStates();
        mEffects.Hints().Clear();
        // The first press after a selection shows the selected tile's
        // partner; the next ones the hint pairs in turn.
        LayoutItem* partner = !mEffects.HintShowedPartner() ? layout->PartnerOfSelected() : nullptr;
        if (partner != nullptr) {
            mEffects.SetHintShowedPartner(true);
            mEffects.Glow(partner);
        } else {
            for (int k = 0; k < 2; ++k)
                if (LayoutItem* tile = layout->HintPairItem(k))
                    mEffects.Glow(tile);
        }
        break;
    }
    case kUndo: {
        if (mState != kPlay || layout->mUndoSteps.empty())
            break;
        PlaySound("undo");
        layout->Undo();
        std::vector<int> groups;
        for (const LayoutUndoEntry& entry : layout->mPendingStep)
            if (entry.index >= 0 && entry.index < layout->GetItemCount())
                if (const TileFace* face = layout->Item(entry.index)->First().faceRecord)
                    groups.push_back(face->mGroup);
        const int penalty =
            boardrules::UndoPenalty(mLevel.GameType(), static_cast<int>(layout->mPendingStep.size()), groups);
        // The level's score never goes below 0.
        board::AddScore(-penalty);
        board::SaveProfile();
        mEffects.Hints().Clear();
        UpdateButtonStates();
        CheckEndOfPlay();
        break;
    }
    case kMenu:
    case kMenuCommand:
        mDialogs.OpenMenu();
        break;
    case kSkipGame:
        mHosted.Skip();
        break;
    case kSkipDialog:
        // The whole story at once.
        mStory.OnAllElementsShown();
        break;
    default:
        if (gGameServices != nullptr)
            gGameServices->CloseTipWindow(false);
        break;
    }
}

void BoardWidjet_t::ButtonMouseEnter(int id)
{
    BaseDialogWidget::ButtonMouseEnter(id);
    if (id != -1)
        PlaySound("MouseEnter");
}

void BoardWidjet_t::ButtonHoverTimeout(int) { PlaySound("hint"); }

void BoardWidjet_t::CheckboxChecked(int id, bool checked)
{
    PlaySound("MouseDown");
    if (id != kFreeTiles)
        return;
    Progress().showFree = checked;
    CurrentLayout()->mShowBlocked = checked;
    board::SaveProfile();
}


void BoardWidjet_t::ShowPauseDialog(bool show) { mDialogs.ShowPause(show); }

bool BoardWidjet_t::IsShownOnScreen() const { return mParent != nullptr && mVisible; }

bool BoardWidjet_t::IsLevelCompleteShowing() const
{
    return gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kLevelCompleteDialog) != nullptr;
}

// ----------------------------------------------------------------------- keys

void BoardWidjet_t::KeyUp(int key)
{
    BaseDialogWidget::KeyUp(key);
    if (mDeveloper.KeyUp(key))
        return;
    if (key == kEscape && gGameServices != nullptr && gGameServices->GetOpenTipId() != GameServices::kNoTip) {
        // A tip over the board (or its game) leaves first, as with its OK.
        gGameServices->CloseTipWindow(false);
    } else if (key == kEnter && gKorvoAppBase != nullptr) {
        // Enter is the OK of a tip over the board (or its game).
        PressOpenTipOk(*gKorvoAppBase);
    } else if (key == kEscape) {
        ButtonDepress(kMenuCommand);
    } else if (key == kSpace) {
        // The pause box hears the space bar itself while it has the keys;
        // this is the board's answer when the board has them.
        const bool show = !mDialogs.Paused();
        if (!show && gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kPauseDialog) != nullptr)
            gKorvoAppBase->KillDialog(kPauseDialog);
        ShowPauseDialog(show);
    }
}

/*
 * Takes the title from its "Loading" button to the hand-over to the main menu. Draw asks the
 * application how far loading is; OnLoadingDone sets mLoadingDone, which opens the one way out,
 * ButtonDepress, to the button, to clicks anywhere and to its own call. mHandedOver then closes
 * that way again and stops the drawing before the pictures are freed.
 */
#include "game/screens/TitleScreen.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/effects/EffectsApp.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

using namespace Korvo;

TitleScreen::TitleScreen(std::function<void()> freeTitleResources)
    : BaseDialogWidget(1, false), mFreeTitleResources(std::move(freeTitleResources))
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE | WIDGETFLAGS_MARK_DIRTY;
    mUI.Load(kUiFile, this);
    // Null when the UI file has no such button or gives the name to another kind of widget.
    mContinue = dynamic_cast<ButtonWidget*>(mUI.GetWidget("Continue"));
    if (mContinue != nullptr) {
        mContinue->SetVisible(true);
        mContinue->mLabel = GetText("Loading");
        // Pressed before loading is done it would lead to screens that do
        // not exist yet.
        mContinue->SetDisabled(true);
    }
    mBarPoint = mUI.GetPoint("Slider");
}

void TitleScreen::PrepareToShow()
{
    effects::KeepImagesNamedIn(kUiFile);
    // Draw fetches the bar by its id and not through mUI, so it is prepared on its own.
    effects::PrepareForDrawing(GetImageById(IMAGE_TITLE_PROGRESS));
}

void TitleScreen::OnLoadingDone()
{
    mLoadingDone = true;
    if (mContinue != nullptr) {
        mContinue->mLabel = GetText("Continue");
        mContinue->SetDisabled(false);
        mContinue->MarkDirty();
    }
    // Gets through only because mLoadingDone is already set. The button was made ready first, so a
    // switch that fails leaves it there to press again.
    ButtonDepress(0);
}

void TitleScreen::Update()
{
    BaseDialogWidget::Update();
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
}

void TitleScreen::Draw(Graphics* g)
{
    // Once handed over, the pictures it drew are freed.
    if (mHandedOver)
        return;
    mUI.DrawImages(*g, 0);
    MemoryImage* bar = GetImageById(IMAGE_TITLE_PROGRESS);
    const int barWidth = bar != nullptr ? bar->GetWidth() : 0;
    const int barHeight = bar != nullptr ? bar->GetHeight() : 0;
    double progress = mLoadingDone ? 1.0 : 0.0;
    if (!mLoadingDone && gKorvoAppBase != nullptr)
        progress = gKorvoAppBase->GetLoadingThreadProgress();
    // Keeps the cut inside the picture: a bar 400 wide at 0.25 shows its left 100 columns.
    progress = progress < 0 ? 0 : (progress > 1 ? 1 : progress);
    mLastBarWidth = static_cast<int>(barWidth * progress);
    mLastBarRect = Rect(mBarPoint != nullptr ? mBarPoint->mX : 0, mBarPoint != nullptr ? mBarPoint->mY : 0, barWidth,
                        barHeight);
    if (bar != nullptr && mLastBarWidth > 0)
        g->DrawImage(bar, mLastBarRect.mX, mLastBarRect.mY, Rect(0, 0, mLastBarWidth, barHeight));
}

void TitleScreen::ButtonDepress(int)
{
    // Any press before loading is done is ignored.
    if (!mLoadingDone || mHandedOver)
        return;
    if (gGameServices == nullptr || !gGameServices->SwitchScreen(ScreenCode::kTitleToMainMenu))
        return; // the main menu is not there: the title stays, "Continue" ready
    // Set before the pictures go, so that Draw no longer touches them and a second press cannot
    // free them again.
    mHandedOver = true;
    if (mFreeTitleResources)
        mFreeTitleResources();
}

void TitleScreen::MouseDownCount(int, int, int)
{
    if (mLoadingDone)
        ButtonDepress(0);
}

void TitleScreen::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}

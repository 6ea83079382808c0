/*
 * Flies a dialog in from a begin point, holds it at its place and flies it out to an end point
 * before its result is told. UpdateF drives the flight through MoveToward and turns kFlyingIn into
 * kShown and kFlyingOut into kGone; a press only records its id and starts the way out, and Update
 * tells the listener once the dialog is gone. The message built on it also leaves by itself after
 * a number of updates or on Escape.
 */
#include "game/ui/FlyWidget.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameSound.h"
#include "game/ui/UiValues.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/WindowMessages.h"

#include <cmath>

using namespace Korvo;

FlyWidget_t::FlyWidget_t(const std::string& uiFileName, int dialogId, bool modal)
    : BaseDialogWidget(dialogId, modal), mUI(std::make_unique<UIDescription>())
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY | WIDGETFLAGS_ALLOW_FOCUS;

    IniFile_t file;
    if (file.LoadFromFile(uiFileName, true)) {
        std::vector<std::string> problems;
        const UiValues main(*file.GetSection("Main"), uiFileName, "Main", &problems);
        mBeginX = static_cast<float>(main.Int("BeginX", 0));
        mBeginY = static_cast<float>(main.Int("BeginY", 0));
        mEndX = static_cast<float>(main.Int("EndX", 0));
        mEndY = static_cast<float>(main.Int("EndY", 0));
        mSpeed = main.Int("Speed", 100);
        // The first two numbers become the point the centre flies to, not the corner: 400, 300,
        // 200, 250 comes to rest with its corner at 300, 175.
        Rect at = main.Rect("Position");
        if (at.mWidth == 0)
            at = Rect(200, 200, 200, 300);
        Resize(at.mX, at.mY, at.mWidth, at.mHeight);
        mShownX = static_cast<float>(at.mX);
        mShownY = static_cast<float>(at.mY);
        // The file decides these over the constructor's arguments; without the keys the id is 0
        // and the dialog is not modal.
        mId = main.Int("ID", 0);
        mIsModal = main.Int("Modal", 0) == 1;
        mDialogHeader = WidenString(main.String("Caption"));
        mDialogLines = WidenString(main.String("Text"));
        mUI->LoadFrom(file, uiFileName, this);
        // After the elements: reading them starts the description afresh,
        // and a picture read from a file before would be freed with it.
        mUI->ReadImage(mComponentImage, main.String("Image"), "");
        problems.insert(problems.end(), mUI->Problems().begin(), mUI->Problems().end());
        for (const std::string& problem : problems)
            platform::OutputDebugText(problem + "\n");
    } else {
        // Without the file it comes in from above and leaves the same way: a way of 600 at speed
        // 10 takes 60 steps of 1.0.
        mBeginX = 400;
        mBeginY = -300;
        mEndX = 400;
        mEndY = -300;
        mSpeed = 10;
        Resize(400, 300, 200, 250);
        mShownX = 400;
        mShownY = 300;
    }
    mState = kFlyingIn;
    Move(static_cast<int>(mBeginX - static_cast<float>(mWidth / 2)),
         static_cast<int>(mBeginY - static_cast<float>(mHeight / 2)));
}

bool FlyWidget_t::MoveToward(float targetX, float targetY, float step)
{
    const float centreX = static_cast<float>(mX + mWidth / 2);
    const float centreY = static_cast<float>(mY + mHeight / 2);
    const float wayX = targetX - centreX;
    const float wayY = targetY - centreY;
    const float distance = std::sqrt(wayX * wayX + wayY * wayY);
    const float length = static_cast<float>(mSpeed) * step;
    // Also catches a distance of 0, by which the lines below could not divide, and lands exactly
    // instead of overshooting. With 30 across and 40 down to go at speed 10, a step of 1.0 moves
    // the centre by 6 and 8.
    if (distance <= length) {
        Move(static_cast<int>(targetX - static_cast<float>(mWidth / 2)),
             static_cast<int>(targetY - static_cast<float>(mHeight / 2)));
        return true;
    }
    const float toX = centreX + wayX / distance * length;
    const float toY = centreY + wayY / distance * length;
    Move(static_cast<int>(toX - static_cast<float>(mWidth / 2)), static_cast<int>(toY - static_cast<float>(mHeight / 2)));
    return false;
}

void FlyWidget_t::UpdateF(float step)
{
    BaseDialogWidget::UpdateF(step);
    if (mState == kFlyingIn) {
        if (mFlyInSoundDue) {
            gamesound::PlayByName("flywindow", true);
            mFlyInSoundDue = false;
        }
        if (MoveToward(mShownX, mShownY, step))
            mState = kShown;
    } else if (mState == kFlyingOut) {
        if (mFlyOutSoundDue) {
            gamesound::PlayByName("flywindow", true);
            mFlyOutSoundDue = false;
        }
        if (MoveToward(mEndX, mEndY, step)) {
            // The listener is not called from here: the next Update finds kGone with a result and
            // tells it.
            mState = kGone;
            mResult = mPressedId;
        }
    }
}

void FlyWidget_t::Update()
{
    BaseDialogWidget::Update();
    if (mState == kGone && mResult != NO_RESULT) {
        mResult = mPressedId;
        if (mDialogListener != nullptr)
            mDialogListener->DialogButtonDepress(mId, mPressedId);
    }
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    // At rest the flag comes off; once a press starts the way out, the next update puts it back.
    if (mState == kShown && StillInPlace()) {
        mWidgetFlagsMod.mAddFlags &= ~WIDGETFLAGS_MARK_DIRTY;
        MarkDirtyArea(Rect());
    } else {
        mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    }
}

void FlyWidget_t::KeyUp(int key)
{
    BaseDialogWidget::KeyUp(key);
    // Keys count during the flight in as well, but not on the way out, so a late key cannot change
    // the pressed id.
    if (key == platform::vk::kEscape && mEscapeId != -1 && (mState == kFlyingIn || mState == kShown))
        ButtonDepress(mEscapeId);
    else if (key == platform::vk::kReturn && mEnterId != -1 && (mState == kFlyingIn || mState == kShown))
        ButtonDepress(mEnterId);
    else if (key == platform::vk::kF1 + 5 && gKorvoAppBase != nullptr && gKorvoAppBase->mDebugKeysEnabled)
        mUI->SavePositions();
}

void FlyWidget_t::ButtonDepress(int id)
{
    if (id == -1)
        return;
    gamesound::PlayByName("MouseDown", true);
    mPressedId = id;
    mState = kFlyingOut;
}

void FlyWidget_t::ButtonMouseEnter(int id)
{
    if (id != -1 && mState == kShown)
        gamesound::PlayByName("MouseEnter", true);
}

FlyMessage::FlyMessage(const std::string& uiFileName, const std::u16string& text)
    : FlyWidget_t(uiFileName, 555, true)
{
    if (auto* label = dynamic_cast<ButtonWidget*>(mUI->GetWidget("Label")))
        label->mLabel = text;
    // Set again because the file's Modal has replaced the argument by now.
    mIsModal = true;
}

void FlyMessage::Update()
{
    FlyWidget_t::Update();
    // Counted only while shown, so the flight in uses up none of the limit.
    if (mState == kShown && ++mShownUpdates == mLimit)
        mState = kFlyingOut;
    else if (mState == kGone)
        mResult = 1000;
}

void FlyMessage::KeyUp(int key)
{
    FlyWidget_t::KeyUp(key);
    // Matters when mEscapeId is -1; otherwise the base has already begun the way out and neither
    // state holds.
    if (key == platform::vk::kEscape && (mState == kFlyingIn || mState == kShown))
        mState = kFlyingOut;
}

/*
 * Runs a fade in two halves: Update steps the shadow, and when it reports done either turns it
 * round or ends the run.
 */
#include "game/ui/IceWidget.h"

#include "framework/widgets/WidgetContainer.h"

IceWidget::IceWidget(IceWidgetListener* listener) : mListener(listener)
{
    // Updated and redrawn on every update, whatever the widgets around it.
    mWidgetFlagsMod.mAddFlags |= Korvo::WIDGETFLAGS_UPDATE | Korvo::WIDGETFLAGS_MARK_DIRTY;
    mHasAlpha = true;
    mMouseVisible = false;
}

void IceWidget::Start()
{
    mShadow.maximum = 255.0f;
    mShadow.step = 3.0f;
    mShadow.done = false;
    mPhase = 0;
    mFinished = false;
}

void IceWidget::Update()
{
    Widget::Update();
    if (mFinished)
        return;
    mShadow.Update();
    if (!mShadow.done)
        return;
    if (mPhase == 0) {
        mPhase = 1;
        mShadow.StartFadeOut();
        mShadow.step = -3.0f;
        if (mListener != nullptr)
            mListener->OnTransitionMidpoint();
    } else {
        // Set before the call, because the listener may call Start from inside it; set afterwards,
        // this would end the new run at once.
        mFinished = true;
        if (mListener != nullptr)
            mListener->OnTransitionFinished();
    }
}

void IceWidget::Draw(Korvo::Graphics*)
{
    DeferOverlay(2);
}

void IceWidget::DrawOverlayPriority(Korvo::Graphics* g)
{
    if (!mFinished)
        mShadow.Draw(*g);
}

/*
 * Start launches the first effect, each progress report may then show the current number and
 * launch the next effect, and the reveal and Close share AddBonusOnce.
 */
#include "game/ui/dialogs/TallyReveal.h"

#include <utility>

TallyReveal::TallyReveal(RevealProgressSource& source, int timeBonus, std::function<void(int)> showValue,
                         std::function<void(int)> addTimeBonus)
    : mSource(source), mTimeBonus(timeBonus), mShowValue(std::move(showValue)),
      mAddTimeBonus(std::move(addTimeBonus))
{
}

void TallyReveal::Start()
{
    if (mStarted)
        return;
    mStarted = true;
    mStep = 0;
    mStepShown = false;
    mSource.StartRevealEffect(mStep, *this);
}

void TallyReveal::OnParticleProgress(int, float fraction)
{
    if (!mStarted)
        return;
    if (!mStepShown && fraction > 0.95f) {
        mStepShown = true;
        mShown[static_cast<size_t>(mStep)] = true;
        if (mShowValue)
            mShowValue(mStep);
        if (mStep == kTimeBonusStep)
            AddBonusOnce();
    }
    // A jump straight to 1 passes the test above first, so its number is still shown.
    if (fraction == 1.0f && mStep < kSteps - 1) {
        ++mStep;
        mStepShown = false;
        mSource.StartRevealEffect(mStep, *this);
    }
}

void TallyReveal::Close() { AddBonusOnce(); }

void TallyReveal::AddBonusOnce()
{
    if (mBonusAdded)
        return;
    // Set before the callback, so that a Close from inside it adds nothing.
    mBonusAdded = true;
    if (mAddTimeBonus)
        mAddTimeBonus(mTimeBonus);
}

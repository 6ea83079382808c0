/*
 * Counts a label's number toward its target by a fixed step per update.
 */
#include "game/ui/NumberLabelWidget.h"

#include "core/StringUtil.h"

NumberLabelWidget::NumberLabelWidget(int id, Korvo::ButtonListener* listener) : HyperlinkWidget(id, listener) {}

void NumberLabelWidget::Update()
{
    HyperlinkWidget::Update();
    if (mTarget == mValue)
        return;
    mValue += mStep;
    // The step's sign picks the test, and an overshoot lands exactly on the target: 95 with step
    // 10 toward 100 gives 105, then 100.
    if ((mStep > 0.0f && mValue >= mTarget) || (mStep < 0.0f && mValue <= mTarget)) {
        mValue = mTarget;
        if (mNumberListener != nullptr)
            mNumberListener->OnNumberReached(this);
    }
    // Truncated toward zero, kept inside the int range.
    const float clamped = mValue < -2147483648.0f ? -2147483648.0f : (mValue > 2147483520.0f ? 2147483520.0f : mValue);
    mLabel = Korvo::FormatWithCommas(static_cast<int>(clamped));
    MarkDirty();
}

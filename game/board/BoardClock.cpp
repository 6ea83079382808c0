/*
 * Keeps a tick count that each Tick moves by a signed step, and paints on the attached label
 * whatever value the caller hands to Show. Start sets step and count together. Attach has to find
 * the label in its calm colour, since that colour is put back after red.
 */
#include "game/board/BoardClock.h"

#include "framework/widgets/HyperlinkWidget.h"
#include "game/ui/WidgetAreas.h"
#include "game/board/BoardRules.h"

#include <algorithm>

using namespace Korvo;

void BoardClock::Attach(HyperlinkWidget* label)
{
    mLabel = label;
    if (mLabel != nullptr)
        mCalm = mLabel->mColor;
}

void BoardClock::Start(bool adventure, int minutes, int savedTicks)
{
    mStep = adventure ? -1 : 1;
    mTicks = savedTicks > 0 ? savedTicks : boardrules::StartClock(adventure, minutes);
}

int BoardClock::CountUpShown(bool adventure)
{
    if (!adventure || mShown >= mTicks)
        return -1;
    // The last jump is cut to the clock: from 0 with 5000 ticks it gives 2000, 4000, 5000, then
    // -1.
    mShown = std::min(mShown + 2000, mTicks);
    return mShown;
}

void BoardClock::Tick()
{
    // A count at zero stays there, even with a positive step.
    if (mTicks > 0 && !mStopped)
        mTicks += mStep;
}

bool BoardClock::Show(int value, bool adventure, bool completed, int stateTicks)
{
    if (mLabel == nullptr)
        return false;
    const std::u16string text = boardrules::ClockText(value);
    const bool red = boardrules::ClockRed(adventure, completed, value);
    const Color colour = red ? Color(255, 0, 0, 255) : mCalm;
    const bool warn = boardrules::ClockWarningSoundDue(adventure, value, stateTicks);
    if (text != mLabel->mLabel || colour != mLabel->mColor || colour != mLabel->mOverColor) {
        // Only the label's text is drawn again, not the board under it.
        ChangeMarkingDrawnBoxes(*mLabel, [&] {
            mLabel->mLabel = text;
            mLabel->mColor = colour;
            mLabel->mOverColor = colour;
        });
    }
    return warn;
}

/*
 * Moves the added widgets into place inside one rectangle, changing positions but no sizes.
 */
#include "game/ui/dialogs/ButtonColumn.h"

#include "framework/widgets/Widget.h"

void ButtonColumn::Add(Korvo::Widget* widget)
{
    if (widget != nullptr)
        mWidgets.push_back(widget);
}

void ButtonColumn::Arrange(bool vertical, bool horizontal, bool noLeadingGap, bool centreEach)
{
    // Without this, an empty column with noLeadingGap would divide by zero below.
    if (mWidgets.empty())
        return;
    const int count = static_cast<int>(mWidgets.size());
    if (vertical) {
        int sum = 0;
        for (const Korvo::Widget* widget : mWidgets)
            sum += widget->mHeight;
        const int spaces = count + (noLeadingGap ? 0 : 1);
        // Three widgets 40 high in a height of 300 give (300 - 120) / 4 = 45, so tops at 45, 130
        // and 215 from mY; with noLeadingGap the gap is 60.
        const int gap = (mHeight - sum) / spaces;
        int y = mY + (noLeadingGap ? 0 : gap);
        for (Korvo::Widget* widget : mWidgets) {
            widget->Move(widget->mX, y);
            y += widget->mHeight + gap;
        }
    }
    if (horizontal) {
        int sum = 0;
        for (const Korvo::Widget* widget : mWidgets)
            sum += widget->mWidth;
        const int startX = centreEach ? mX : mX + (mWidth - sum) / (count + 1);
        for (Korvo::Widget* widget : mWidgets)
            widget->Move(startX + (mWidth - widget->mWidth) / 2, widget->mY);
    }
}

// A widget that changes what it shows marks, for the next frame, only the
// boxes where its drawing was and is (measured from its own Draw, see
// graphics/DrawMeasure.h), not its whole screen: a label whose text changes
// on a screen drawn by areas redraws its text's box alone. Where its
// drawing cannot be told (text that told no box), it marks itself whole.
#pragma once

#include "framework/widgets/Widget.h"
#include "graphics/Rect.h"

#include <optional>

// The box (in the widget's own coordinates) of what its Draw draws, or
// nothing when that cannot be told. Children and clips aside: the box may
// be larger than what shows, never smaller.
std::optional<Korvo::Rect> DrawnBox(Korvo::Widget& widget);

// Runs change(), which changes what the widget shows, and marks the boxes
// of its drawing before and after it.
template <typename Change>
void ChangeMarkingDrawnBoxes(Korvo::Widget& widget, Change&& change)
{
    const std::optional<Korvo::Rect> before = DrawnBox(widget);
    change();
    const std::optional<Korvo::Rect> after = DrawnBox(widget);
    if (!before.has_value() || !after.has_value()) {
        widget.MarkDirty();
        return;
    }
    const bool wasShown = before->mWidth > 0 && before->mHeight > 0;
    const bool isShown = after->mWidth > 0 && after->mHeight > 0;
    if (wasShown)
        widget.MarkDirtyArea(*before);
    if (isShown)
        widget.MarkDirtyArea(*after);
    // Nothing to see either way (no font, say): it is still told it
    // changed, as an area without a pixel.
    if (!wasShown && !isShown)
        widget.MarkDirtyArea(Korvo::Rect());
}

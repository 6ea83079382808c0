// The looks in the game's palette of what the framework draws in flat
// colours: a list of the pop-ups (ink on ivory in a gold edge, the chosen
// line ivory on a dark jade bar, the line under the pointer pale gold on the
// same bar) and
// its scroll bar (a jade thumb and arrows on an ivory-shade track).
#pragma once

namespace Korvo {
class ListWidget;
struct ScrollbarLook;
} // namespace Korvo

// The list's six colours.
void DressListInPalette(Korvo::ListWidget& list);
// The scroll bar's colours.
Korvo::ScrollbarLook ScrollbarInPalette();

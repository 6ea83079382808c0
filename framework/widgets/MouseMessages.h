// The window's mouse messages as the widgets receive them: shared by the
// application's own window and the windows it runs over the game.
#pragma once

#include <cstdint>

namespace platform {
class AppWindow;
}

namespace Korvo {

class WidgetManager;

// Pointer moves and button messages, the range the widgets take.
bool IsMouseMessage(uint32_t message);

// The release message of the button a press message (a double click too)
// holds down; 0 for any other message.
uint32_t ReleaseOfPress(uint32_t message);

// Hands a button message at (x, y) to the widgets: a press captures the
// pointer for the window, and the release of the last button held lets it go.
// Middle double clicks are presses too when middleDoubleClicks is set.
// released: the press's own release is already waiting behind it (a slow
// frame takes a whole click at once). Such a press takes no capture: the
// button is up, and the pointer may have left meanwhile. Captured then,
// with the pointer outside, the window system (X11 through SDL) takes the
// grab for the pointer coming back into the window and keeps it there, so
// that the next click is told at the place the pointer left and is lost.
void PassMouseButton(WidgetManager& manager, platform::AppWindow* window, uint32_t message, int x, int y,
                     bool middleDoubleClicks, bool released = false);

} // namespace Korvo

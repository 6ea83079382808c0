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

// Hands a button message at (x, y) to the widgets: a press captures the
// pointer for the window, and the release of the last button held lets it go.
// Middle double clicks are presses too when middleDoubleClicks is set.
void PassMouseButton(WidgetManager& manager, platform::AppWindow* window, uint32_t message, int x, int y,
                     bool middleDoubleClicks);

} // namespace Korvo

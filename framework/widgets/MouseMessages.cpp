/*
 * Translates the window's button messages into the manager's signed click counts and keeps pointer
 * capture in step with the buttons held. PassMouseButton tries the message as a press first, then
 * as a release, and drops whatever is neither.
 */
#include "framework/widgets/MouseMessages.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

namespace Korvo {

namespace wm = platform::wm;

bool IsMouseMessage(uint32_t message)
{
    // A plain range test, so it relies on the numeric order of the message constants.
    return message >= wm::kMouseMove && message <= wm::kMButtonDblClk;
}

uint32_t ReleaseOfPress(uint32_t message)
{
    switch (message) {
    case wm::kLButtonDown:
    case wm::kLButtonDblClk: return wm::kLButtonUp;
    case wm::kRButtonDown:
    case wm::kRButtonDblClk: return wm::kRButtonUp;
    case wm::kMButtonDown:
    case wm::kMButtonDblClk: return wm::kMButtonUp;
    default: return 0;
    }
}

void PassMouseButton(WidgetManager& manager, platform::AppWindow* window, uint32_t message, int x, int y,
                     bool middleDoubleClicks, bool released)
{
    // Left counts are positive, right negative, and the middle button is 3; 0 means the message is
    // no press.
    int clickCount = 0;
    switch (message) {
    case wm::kLButtonDown: clickCount = 1; break;
    case wm::kLButtonDblClk: clickCount = 2; break;
    case wm::kRButtonDown: clickCount = -1; break;
    case wm::kRButtonDblClk: clickCount = -2; break;
    case wm::kMButtonDown: clickCount = 3; break;
    case wm::kMButtonDblClk: clickCount = middleDoubleClicks ? 3 : 0; break;
    default: break;
    }
    if (clickCount != 0) {
        if (!released)
            platform::CaptureMouse(window);
        manager.MouseDown(x, y, clickCount);
        return;
    }
    // The bit of each button in the widgets' table of buttons held.
    int button = 0;
    switch (message) {
    case wm::kLButtonUp: button = 1; clickCount = 1; break;
    case wm::kRButtonUp: button = 2; clickCount = -1; break;
    case wm::kMButtonUp: button = 4; clickCount = 3; break;
    default: return;
    }
    // The released button is masked out because its bit may still be set before MouseUp runs: with
    // 3 held, releasing right leaves 3 & ~2 = 1, and the capture stays.
    if ((manager.mDownButtons & ~button) == 0)
        platform::ReleaseMouseCapture();
    manager.MouseUp(x, y, clickCount);
}

} // namespace Korvo

/*
 * Keeps one caret record for the whole program, replaced on creation, reset on destruction and
 * handed out as a copy.
 */
#include "platform/window/Caret.h"

namespace platform {

namespace {

CaretState gCaret;

} // namespace

bool CreateCaret(AppWindow* window, int width, int height)
{
    gCaret = CaretState();
    gCaret.exists = true;
    gCaret.window = window;
    gCaret.width = width;
    gCaret.height = height;
    return true;
}

bool SetCaretPos(int x, int y)
{
    if (!gCaret.exists)
        return false;
    gCaret.x = x;
    gCaret.y = y;
    return true;
}

bool ShowCaret(AppWindow* window)
{
    if (!gCaret.exists || gCaret.window != window)
        return false;
    ++gCaret.showCount;
    return true;
}

bool HideCaret(AppWindow* window)
{
    if (!gCaret.exists || gCaret.window != window)
        return false;
    // The count may go below 0, and each extra hide then needs its own show: after two hides from
    // 0, only the third show makes the caret visible.
    --gCaret.showCount;
    return true;
}

bool DestroyCaret()
{
    bool existed = gCaret.exists;
    gCaret = CaretState();
    return existed;
}

CaretState CurrentCaret()
{
    return gCaret;
}

} // namespace platform

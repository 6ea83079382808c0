/*
 * Leads key, mouse and button input to one exit, Leave, which sets the reported id and starts the
 * fly-out.
 */
#include "game/ui/dialogs/PauseDialog.h"

#include "platform/window/WindowMessages.h"

PauseDialog::PauseDialog(const std::string& uiFileName) : FlyWidget_t(uiFileName, 0, true)
{
    mStillInPlace = true;
}

void PauseDialog::Leave()
{
    mPressedId = 1;
    mState = kFlyingOut;
}

void PauseDialog::KeyUp(int key)
{
    FlyWidget_t::KeyUp(key);
    // Enter is its one button, Continue.
    if (key == platform::vk::kSpace || key == platform::vk::kEscape || key == platform::vk::kReturn)
        Leave();
}

void PauseDialog::MouseUpCount(int x, int y, int clickCount)
{
    // Leave may run twice for one click, through a button and again here; it only sets the same
    // two values.
    FlyWidget_t::MouseUpCount(x, y, clickCount);
    Leave();
}

void PauseDialog::ButtonDepress(int /*id*/) { Leave(); }

// The system caret: the one marker per program that an on-screen keyboard
// follows. Nothing is drawn; the caret is a record of its window, size,
// position and visibility that the host may read. Main thread.
#pragma once

namespace platform {

class AppWindow;

struct CaretState {
    bool exists = false;
    AppWindow* window = nullptr;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    // Shows minus hides since the caret was made; visible while above 0.
    int showCount = 0;
};

// Makes the caret for the window, replacing any caret there was, hidden at
// (0, 0).
bool CreateCaret(AppWindow* window, int width, int height);
// Moves the caret (in the window's client coordinates); false without one.
bool SetCaretPos(int x, int y);
// Shows or hides the caret of the window; false when it has none.
bool ShowCaret(AppWindow* window);
bool HideCaret(AppWindow* window);
// Removes the caret; false when there was none.
bool DestroyCaret();

CaretState CurrentCaret();

} // namespace platform

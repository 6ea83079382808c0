// The two small windows a developer opens while a demo plays back, to choose
// where playback should resume: the list of the demo's markers and a box
// that takes a time before the end of the demo. Both only set the demo jump
// target; the main loop then fast-forwards to it.
//
// Each runs modally over the game, drawn with the framework's own widgets in
// a widget manager of its own. The live mouse and keyboard reach only the
// window: the game's widgets, which in a playback must hear nothing but the
// recorded input, get no event, no update and no change of hover, focus or
// held keys while it is open.
#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {

class ButtonWidget;
class EditWidget;
class Font;
class KorvoAppBase;
class ListWidget;
class ScrollbarWidget;
class WidgetManager;

// The seconds a jump time names: the text split at ':' with each part read
// as a decimal number (leading blanks and a sign allowed, reading stops at
// the first other character, no digits is 0), t = t * 60 + part from left to
// right; so "1:30" and "90" are both 90, "1:00:00" is 3600. However long the
// text, the value stays within +-kMaxDemoJumpSeconds.
constexpr int64_t kMaxDemoJumpSeconds = int64_t(1) << 40;
int64_t ParseDemoJumpTime(const std::u16string& text);

// The update at which playback resumes for a time that many seconds before
// the end of a demo of demoEnd updates: demoEnd - (seconds + 1) * 1000 /
// frameTime (a frame time below 1 counts as 1), held within the range of an
// int.
int DemoJumpTargetForTime(int demoEnd, int64_t seconds, int frameTime);

// A line of the marker list: the marker's name and the time from the marker
// to the end of the demo, "name (hh:mm:ss)".
std::u16string DemoMarkerLine(const std::u16string& name, int markerUpdate, int demoEnd, int frameTime);

class DemoWindow : public Widget, public ButtonListener {
public:
    enum { RESULT_NOT_SHOWN = -1, RESULT_CLOSED = 0, RESULT_JUMP = 1 };
    enum { ID_CLOSE_BOX = 1000 };

    ~DemoWindow() override;

    // Runs the window until it closes: the screen window's mouse and keyboard
    // go to it, every other message takes its usual way (the main loop, which
    // runs no update meanwhile, finds the queued ones afterwards), and the
    // screen shows the game as it was with the window over it. A shut-down,
    // or a close of the program's window, closes it at once (the close stays
    // queued for the main loop). Returns the result.
    int RunModal();
    // One mouse or keyboard message of the screen window; true when the
    // window took it (every such message while it is open).
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Ends the window with the result; the first close counts.
    void Close(int result);
    bool IsOpen() const { return mOpen; }
    int GetResult() const { return mResult; }
    // The manager of the window and its controls, in screen coordinates.
    WidgetManager* GetWindowManager() { return mManager.get(); }
    // The client area below the caption, in screen coordinates.
    Rect GetClientRect() const;
    // Dialog units of the window's font in pixels.
    int UnitsToPixelsX(int units) const;
    int UnitsToPixelsY(int units) const;

    void Draw(Graphics* g) override;
    void ButtonDepress(int id) override;

    std::u16string mTitle;
    ButtonWidget* mCloseBox = nullptr;

protected:
    // A window of a client area of the size in dialog units, at 10 units
    // from the top left of the screen (kept on the screen).
    DemoWindow(KorvoAppBase* app, const std::u16string& title, int widthUnits, int heightUnits);

    // Adds a control to the window's manager; the window deletes it.
    void AddControl(Widget* control);
    // Takes the controls out of the manager and deletes them. Each window
    // calls it from its own destructor, while the listeners its controls
    // report to still exist.
    void RemoveControls();

    // A key before the focused control sees it; true when it was used.
    // Enter is the default action, Escape closes the window.
    virtual bool WindowKeyDown(int key);
    virtual void DefaultAction() {}

    KorvoAppBase* mApp;
    std::unique_ptr<Font> mFont;

private:
    void DrawOverGame();

    std::unique_ptr<WidgetManager> mManager;
    std::vector<Widget*> mControls;
    int mBaseUnitX = 6;
    int mBaseUnitY = 13;
    int mCaptionHeight = 0;
    bool mOpen = true;
    int mResult = RESULT_CLOSED;
};

// "Marker List": the demo's markers that lie after the current update, each
// with the time from it to the end of the demo. A double click on one (or
// Enter on the selected one) makes its update the jump target and closes
// the window, as long as that update still lies ahead.
class DemoMarkerListWindow : public DemoWindow, public ListListener {
public:
    enum { ID_LIST = 100, ID_SCROLLBAR = 101 };

    explicit DemoMarkerListWindow(KorvoAppBase* app);
    ~DemoMarkerListWindow() override;

    // Jumps to the selected marker when it still lies ahead.
    void ChooseSelected();

    void ListClicked(int id, int lineIndex, int clickCount) override;

    ListWidget* mList = nullptr;
    ScrollbarWidget* mScrollbar = nullptr;
    // The update of each line's marker.
    std::vector<int> mLineUpdates;

protected:
    bool WindowKeyDown(int key) override;
    void DefaultAction() override { ChooseSelected(); }

private:
    void SelectLine(int line);
};

// "Jump To Time": a time before the end of the demo, such as "1:30". "Ok"
// (or Enter) keeps the text as the setting "DemoJumpTime" and makes the
// jump; "Cancel" (or Escape, or the close box) changes nothing. The box
// starts with the kept text, all of it selected.
class DemoJumpToTimeWindow : public DemoWindow, public EditListener {
public:
    enum { ID_EDIT = 100, ID_OK = 1, ID_CANCEL = 2 };
    // The longest text taken from the box.
    static constexpr size_t kMaxTextLength = 500;
    // The longest kept setting that is read back.
    static constexpr uint32_t kMaxStoredBytes = 1000;

    explicit DemoJumpToTimeWindow(KorvoAppBase* app);
    ~DemoJumpToTimeWindow() override;

    void Accept();

    void ButtonDepress(int id) override;
    void EditWidgetText(int id, const std::u16string& text) override;

    EditWidget* mEdit = nullptr;
    ButtonWidget* mOkButton = nullptr;
    ButtonWidget* mCancelButton = nullptr;

protected:
    void DefaultAction() override { Accept(); }
};

} // namespace Korvo

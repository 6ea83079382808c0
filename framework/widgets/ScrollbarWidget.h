// The toolkit's scroll bar: a track with a draggable thumb between two arrow
// buttons, horizontal or vertical. It keeps a scroll value between 0 and
// (maximum - page size) and tells its ScrollListener whenever the value
// changes. Everything is drawn from flat colours, no images: greys unless
// the owner gives it a look of its own.
#pragma once

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Widget.h"
#include "graphics/Color.h"

namespace Korvo {

class Graphics;

// The colours a scroll bar and its arrows are drawn in: a raised face with a
// lit edge, an inner shadow and a dark outer edge (the thumb and the arrow
// buttons), the track, the part of the track being paged, and the arrows.
struct ScrollbarLook {
    Color face{212, 212, 212};
    Color light{255, 255, 255};
    Color shadow{132, 132, 132};
    Color dark{0, 0, 0};
    Color track{232, 232, 232};
    Color trackPaged{48, 48, 48};
    Color arrow{0, 0, 0};
    Color arrowDisabled{132, 132, 132};
};

// An arrow button of the scroll bar: a bevelled square with a triangle.
class ScrollbuttonWidget : public ButtonWidget {
public:
    enum ArrowKind {
        ARROW_BY_ID = 0,
        ARROW_UP = 1,
        ARROW_LEFT = 3,
        ARROW_HORIZONTAL_BY_ID = 4,
    };

    ScrollbuttonWidget(int id, ButtonListener* listener);
    ~ScrollbuttonWidget() override;

    void Draw(Graphics* g) override;

    bool mHorizontal = false;
    int mType = ARROW_BY_ID;
    ScrollbarLook mLook;
};

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    enum { UP_BUTTON_ID = 0, DOWN_BUTTON_ID = 1 };
    enum PagingState { PAGING_NONE = 0, PAGING_BACK = 1, PAGING_FORWARD = 2 };
    // Updates of 10 ms that a held press waits before repeating, and the
    // counter value a repeat goes back to (so later repeats come faster).
    enum { REPEAT_DELAY = 25, PAGE_REPEAT_RESTART = 20, ARROW_REPEAT_RESTART = 24 };

    ScrollbarWidget(int id, ScrollListener* listener);
    // Removes and deletes the arrow buttons (and any other child).
    ~ScrollbarWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // The bar and its arrows take these colours.
    void SetLook(const ScrollbarLook& look);
    const ScrollbarLook& Look() const { return mLook; }
    virtual void SetInvisIfNoScroll(bool invisIfNoScroll);
    virtual void SetMaxValue(double maxValue);
    virtual void SetPageSize(double pageSize);
    // Clamps, then always tells the listener, so a clamped value is told
    // twice (once by the clamp, once here).
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    // Places the bar and its arrow buttons, square, at its two ends.
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* g, int x, int y, int width, int height);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    // -1 before the thumb, 1 after it, 0 on it, along the bar's axis.
    virtual int ThumbCompare(int x, int y);

    // The arrows report here.
    void ButtonPress(int id) override;
    void ButtonDownTick(int id) override;

    ScrollbuttonWidget* mUpButton = nullptr;   // owned, a child
    ScrollbuttonWidget* mDownButton = nullptr; // owned, a child
    bool mInvisIfNoScroll = false;
    int mId = 0;
    double mValue = 0.0;
    double mMaxValue = 0.0;
    double mPageSize = 0.0;
    bool mHorizontal = false;
    bool mPressedOnThumb = false;
    int mMouseDownThumbPos = 0;
    int mMouseDownX = 0;
    int mMouseDownY = 0;
    int mUpdateMode = PAGING_NONE;
    int mUpdateAcc = 0;
    int mButtonAcc = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    ScrollListener* mScrollListener = nullptr; // not owned; may be null

private:
    void StepArrow(int buttonId);
    void Fill(Graphics* g, const Color& colour, int x, int y, int width, int height);
    ScrollbarLook mLook;
    void Page(int direction);
};

} // namespace Korvo

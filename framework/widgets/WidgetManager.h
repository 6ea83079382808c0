// Root of the widget tree: input dispatch, focus, pointer capture, modal
// layers, deferred overlays and the redraw of dirty top-level widgets.
#pragma once

#include "framework/widgets/WidgetContainer.h"
#include "graphics/Rect.h"

#include <climits>
#include <vector>

namespace Korvo {

class Graphics;
class Image;
class KorvoAppBase;
class Widget;

struct ModalLayer {
    Widget* mWidget = nullptr;
    Widget* mPrevBaseModalWidget = nullptr;
    Widget* mPrevFocusWidget = nullptr;
    FlagModifier mPrevBelowModalFlagsMod;
};

struct DeferredOverlay {
    Widget* mWidget = nullptr;
    int mPriority = 0;
    bool mSpent = false;
};

enum { KEYCODE_TAB = 9, KEYCODE_SHIFT = 16, KEYCODE_CONTROL = 17 };

class WidgetManager : public WidgetContainer {
public:
    explicit WidgetManager(KorvoAppBase* app);
    ~WidgetManager() override;

    void Resize(const Rect& destRect, const Rect& srcRect);
    void RemapMouse(int& x, int& y);
    bool UpdateFrame();
    bool UpdateFrameF(float fraction);
    // Draws the dirty widgets, whole, then the dirty areas; true when it
    // drew anything. What it changed: the whole screen (mDrewWhole), or
    // only mDrawnArea, and within it only mDrawnAreas.
    bool DrawScreen();
    // A top-level widget changed only inside the area (screen coordinates);
    // see WidgetContainer::MarkDirtyArea.
    void AddDirtyArea(Widget* owner, const Rect& area);
    // Whether what was drawn stays on the screen image until drawn over, so
    // that a redraw of one area leaves the rest right (on both roads).
    bool KeepsScreenBetweenFrames();
    bool MousePosition(int x, int y);
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    bool MouseExit();
    void MouseWheel(int delta);
    bool KeyChar(char16_t c);
    bool KeyDown(int key);
    bool KeyUp(int key);
    void GotFocus();
    void LostFocus();
    void ReleaseHeldMouseButtons();
    void SetFocus(Widget* widget) override;
    void DisableWidget(Widget* widget) override;
    void AddBaseModal(Widget* widget, const FlagModifier& belowFlagsMod);
    void AddBaseModalDefault(Widget* widget);
    void RemoveBaseModal(Widget* widget);
    void SetBaseModal(Widget* widget, const FlagModifier& belowFlagsMod);
    Widget* FindWidgetAt(int x, int y, int flags, bool* found, int* localX, int* localY);
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);
    void RehupMouse();
    void FlushDeferredOverlayWidgets(int maxPriority);
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void SendMouseUpForButtons(Widget* widget, int buttons);
    void MouseDrag(int x, int y);
    // The pointer move: the hover follows a pointer at (x, y) and the widget
    // under it hears the move. Never a drag, whatever buttons are held; run
    // again as it is when a widget under a resting pointer is enabled.
    void MouseMove(int x, int y);

    // True when the key is marked held (codes 0 .. 254).
    bool IsKeyDown(int key) const;

    Widget* mDefaultTab = nullptr;
    Graphics* mCurG = nullptr;
    KorvoAppBase* mApp = nullptr;
    Image* mImage = nullptr;
    Widget* mPopupCommandWidget = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlayWidgets;
    int mMinDeferredOverlayPriority = INT_MAX;
    bool mHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    FlagModifier mLostFocusFlagsMod;
    FlagModifier mBelowModalFlagsMod;
    FlagModifier mDefaultBelowModalFlagsMod{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::vector<ModalLayer> mPreModalInfoList;
    Rect mMouseDestRect;
    Rect mMouseSourceRect;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;
    int mActualDownButtons = 0;
    int mLastInputUpdateCnt = 0;
    bool mKeyDown[255] = {};
    int mLastDownButtonId = 0;
    int mWidgetFlags = 61;
    bool mDrewWhole = true;
    Rect mDrawnArea;
    std::vector<Rect> mDrawnAreas; // each area drawn; mDrawnArea bounds them

private:
    struct DirtyArea {
        Widget* mOwner; // compared, never followed: it may be gone by the draw
        Rect mArea;
    };
    bool DrawDirtyAreas();
    void TurnDirtyOverAreasIntoAreas();
    void InitWalkFlags(WalkFlags* walkFlags);
    int CurrentFlags();
    Widget* FindWidgetIn(WidgetContainer* container, int x, int y, int flags, bool* found, int* localX,
                         int* localY);

    std::vector<DirtyArea> mDirtyAreas;
    // The widgets that changed over a screen drawn by areas and became
    // areas of it this frame: what they covered before says nothing now.
    std::vector<Widget*> mTurnedIntoAreas;
    // The highest priority of the overlays drawn in the last frame and in
    // this one so far: an overlay may draw over a widget of a lower or the
    // same priority, so only widgets above it hide what lies beneath.
    int mOverlayPriorityBefore = INT_MIN;
    int mOverlayPriorityNow = INT_MIN;
};

} // namespace Korvo

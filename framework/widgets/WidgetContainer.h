// The node of the widget tree: children in drawing order, rectangle, dirty
// marking and the three walks (fixed update, fractional update, draw).
#pragma once

#include "graphics/Rect.h"

#include <list>

namespace Korvo {

class Graphics;
class Widget;
class WidgetManager;

enum WidgetFlags {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

struct FlagModifier {
    int mAddFlags = 0;
    int mRemoveFlags = 0;
};

inline int GetModFlags(int flags, const FlagModifier& modifier)
{
    return (flags | modifier.mAddFlags) & ~modifier.mRemoveFlags;
}

struct WalkFlags {
    int mOverFlags = 0;
    int mUnderFlags = 0;
    bool mIsOver = false;

    int GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

using WidgetList = std::list<Widget*>;

class WidgetContainer {
public:
    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual Rect GetRect();
    virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void DisableWidget(Widget* widget);
    virtual void RemoveAllWidgets(bool doDelete = false, bool recursive = false);
    virtual void SetFocus(Widget* widget);
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PutBehind(Widget* widget, Widget* reference);
    virtual void PutInFront(Widget* widget, Widget* reference);
    virtual Point GetAbsPos();
    virtual void MarkChildDirty(Widget* child);
    virtual void MarkDirty();
    virtual void MarkChildDirtyFull(Widget* child);
    virtual void MarkDirtyFull();
    // Only this area (own coordinates) of the widget may look different:
    // the next draw redraws the widget and everything over it clipped to
    // the area, and leaves the rest of the screen as it stands. The widget
    // must draw every pixel of the area opaquely (its background covers
    // it). An empty area still runs the widget's drawing, which then draws
    // nothing. Where the screen is not kept between frames (the 3D road)
    // an area marks the whole widget, and an empty one nothing: no pixel
    // of it changes, and the frame stays as it is shown.
    void MarkDirtyArea(const Rect& area);
    // The same for a widget that does not draw every pixel of the area
    // opaquely (a pop-up whose effects reach past its box): the area is
    // drawn from the lowest shown top-level widget up, each widget that
    // reaches into it clipped to it, as a whole redraw lays them there.
    void MarkDirtyAreaWithWhatLiesUnder(const Rect& area);
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(WalkFlags* walkFlags);
    virtual void UpdateF(float fraction);
    virtual void UpdateFAll(WalkFlags* walkFlags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawAll(WalkFlags* walkFlags, Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();

    void DetachFromManager(Widget* widget);
    void InsertByZOrder(Widget* widget, WidgetList::iterator start);

    WidgetList mWidgets;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    bool mUpdateIteratorModified = false;
    WidgetList::iterator mUpdateIterator;
    int mLastWMUpdateCount = 0;
    int mUpdateCnt = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    FlagModifier mWidgetFlagsMod;
    int mPriority = 0;
    int mZOrder = 0;

protected:
    // Erases a child's entry; when it was the update walk's cursor, the
    // cursor moves on so the walk neither skips nor revisits a child.
    void EraseChild(WidgetList::iterator it);
    // Removes the entry and inserts it again from the position the
    // reordering operation chooses.
    void Reorder(Widget* widget, int where, Widget* reference);
};

} // namespace Korvo

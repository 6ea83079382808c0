/*
 * Maintains the widget tree and walks it to update and draw. Children are kept in rising z-order,
 * back to front, and drawing and overlap tests rely on that order. Dirty marks climb to the root,
 * which alone spreads them to overlapping siblings; DrawAll clears a child's mark once it is
 * painted. The update walks keep their iterator in a member so that EraseChild can repair it when
 * a child is removed during its own update. Adding and removing widgets carries the manager
 * pointer through the whole subtree.
 */
#include "framework/widgets/WidgetContainer.h"

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetDrawWatch.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Graphics.h"

#include <algorithm>

namespace Korvo {

namespace {

// Applies a node's modifier to both flag sets of the walk record for the
// node and its subtree, and restores them on the way out, exceptions
// included. Is-over is deliberately left as the walk set it.
class ModifierScope {
public:
    ModifierScope(WalkFlags* walkFlags, const FlagModifier& modifier)
        : mWalkFlags(walkFlags), mOver(walkFlags->mOverFlags), mUnder(walkFlags->mUnderFlags)
    {
        // Works from the saved values, which the destructor writes back, so the next sibling
        // starts from its parent's flags and not from this node's.
        walkFlags->mOverFlags = GetModFlags(mOver, modifier);
        walkFlags->mUnderFlags = GetModFlags(mUnder, modifier);
    }
    ~ModifierScope()
    {
        mWalkFlags->mOverFlags = mOver;
        mWalkFlags->mUnderFlags = mUnder;
    }
    ModifierScope(const ModifierScope&) = delete;
    ModifierScope& operator=(const ModifierScope&) = delete;

private:
    WalkFlags* mWalkFlags;
    int mOver;
    int mUnder;
};

enum { REORDER_FRONT, REORDER_BACK, REORDER_BEHIND, REORDER_IN_FRONT };

} // namespace

// The end iterator stands for no walk in progress, so EraseChild finds no match with it.
WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

// Children are not deleted here; RemoveAllWidgets does that when asked to.
WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect()
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    Rect a = GetRect();
    Rect b = other->GetRect();
    // Strict comparisons: boxes that merely touch, such as 0 to 10 and 10 to 20, do not intersect.
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
           b.mY < a.mY + a.mHeight;
}

void WidgetContainer::EraseChild(WidgetList::iterator it)
{
    // Erasing the element an update walk stands on would leave its iterator dangling. It moves to
    // the successor instead, and the flag tells the walk not to advance again, which would skip a
    // child.
    if (it == mUpdateIterator) {
        mUpdateIterator = mWidgets.erase(it);
        mUpdateIteratorModified = true;
    } else {
        mWidgets.erase(it);
    }
}

// Inserts while keeping the list sorted; start merely decides the place among equals. For z-orders
// 0, 0, 5 and a new 0, starting at the end puts it after both zeros, starting at the beginning
// puts it before them.
void WidgetContainer::InsertByZOrder(Widget* widget, WidgetList::iterator start)
{
    auto it = start;
    while (it != mWidgets.end() && (*it)->mZOrder < widget->mZOrder)
        ++it;
    // Stopped at an equal, the widget goes right below it; stopped at the very first element, it
    // has nothing lower to search for.
    if (it != mWidgets.end() && ((*it)->mZOrder == widget->mZOrder || it == mWidgets.begin())) {
        mWidgets.insert(it, widget);
        return;
    }
    // Otherwise walks back over higher elements to the nearest one that is not above the widget.
    // The insertion goes before it, which is just behind that element.
    while (it != mWidgets.begin()) {
        auto prev = std::prev(it);
        if ((*prev)->mZOrder <= widget->mZOrder) {
            mWidgets.insert(it, widget);
            return;
        }
        it = prev;
    }
    // Reached with an empty list or when every element is higher.
    mWidgets.push_front(widget);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    if (HasWidget(widget))
        return;
    InsertByZOrder(widget, mWidgets.end());
    // Both links are set before the calls below, because AddedToManager may use them and the dirty
    // mark climbs through mParent.
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    if (mWidgetManager != nullptr) {
        widget->AddedToManager(mWidgetManager);
        widget->MarkDirtyFull();
        mWidgetManager->RehupMouse();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    // Must come before the parent link is cut: the detach marks the vacated area through mParent.
    DetachFromManager(widget);
    widget->mParent = nullptr;
    // The detach may have run code that reordered the list.
    it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it != mWidgets.end())
        EraseChild(it);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::DisableWidget(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool doDelete, bool recursive)
{
    while (!mWidgets.empty()) {
        Widget* widget = mWidgets.front();
        // Taken from the front anew in each round, as removal changes the list. The widget is
        // detached before it is deleted, while its fields can still be read.
        RemoveWidget(widget);
        if (recursive)
            widget->RemoveAllWidgets(doDelete, recursive);
        if (doDelete)
            delete widget;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

namespace {

// 1: a met first, 2: b met first, 0: neither.
int FindFirst(WidgetContainer* node, Widget* a, Widget* b)
{
    // Visits a node before its children and siblings from back to front, the order in which
    // DrawAll paints, so the one met first is painted earlier.
    for (Widget* child : node->mWidgets) {
        if (child == a)
            return 1;
        if (child == b)
            return 2;
        int found = FindFirst(child, a, b);
        if (found != 0)
            return found;
    }
    return 0;
}

} // namespace

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    // False if neither is in this tree, but true if a is found and b is not.
    return FindFirst(this, a, b) == 1;
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mWidgets) {
        // Set first so that the child's own MarkDirty returns at once in MarkChildDirty instead of
        // spreading to siblings that this loop visits anyway.
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::Reorder(Widget* widget, int where, Widget* reference)
{
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    EraseChild(it);
    WidgetList::iterator start = mWidgets.end();
    if (where == REORDER_BACK) {
        start = mWidgets.begin();
    } else if (where == REORDER_BEHIND || where == REORDER_IN_FRONT) {
        auto ref = std::find(mWidgets.begin(), mWidgets.end(), reference);
        // A reference that is not in the list leaves start at the end, which acts like bringing
        // the widget to the front.
        if (ref != mWidgets.end())
            start = where == REORDER_BEHIND ? ref : std::next(ref);
    }
    // Z-order still outranks the request: a widget of z-order 0 brought to the front of 0, 0, 5
    // ends up above the zeros but below the 5.
    InsertByZOrder(widget, start);
    widget->OrderInManagerChanged();
}

void WidgetContainer::BringToFront(Widget* widget)
{
    Reorder(widget, REORDER_FRONT, nullptr);
}

void WidgetContainer::BringToBack(Widget* widget)
{
    Reorder(widget, REORDER_BACK, nullptr);
}

void WidgetContainer::PutBehind(Widget* widget, Widget* reference)
{
    Reorder(widget, REORDER_BEHIND, reference);
}

void WidgetContainer::PutInFront(Widget* widget, Widget* reference)
{
    Reorder(widget, REORDER_IN_FRONT, reference);
}

Point WidgetContainer::GetAbsPos()
{
    if (mParent == nullptr)
        return Point(mX, mY);
    // Adds the offsets up to the root: a child at (5, 5) in a parent at (100, 50) lies at (105,
    // 55).
    Point parent = mParent->GetAbsPos();
    return Point(mX + parent.mX, mY + parent.mY);
}

void WidgetContainer::MarkDirty()
{
    if (mParent != nullptr)
        mParent->MarkChildDirty(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkDirtyArea(const Rect& area)
{
    WidgetContainer* top = this;
    // Climbs to the ancestor directly below the manager, since areas are recorded per top-level
    // widget.
    while (top->mParent != nullptr && top->mParent != mWidgetManager)
        top = top->mParent;
    if (mWidgetManager == nullptr || top == mWidgetManager || !mWidgetManager->KeepsScreenBetweenFrames()) {
        // A screen drawn whole has nothing to redraw for an area without a
        // pixel: drawing it again would only make the same frame.
        const bool empty = area.mWidth <= 0 || area.mHeight <= 0;
        if (!(empty && mWidgetManager != nullptr && top != mWidgetManager))
            MarkDirty();
        return;
    }
    // The area comes in this node's own coordinates and is recorded in those of the screen.
    const Point at = GetAbsPos();
    mWidgetManager->AddDirtyArea(static_cast<Widget*>(top), Rect(area.mX + at.mX, area.mY + at.mY, area.mWidth,
                                                                 area.mHeight));
}

void WidgetContainer::MarkDirtyAreaWithWhatLiesUnder(const Rect& area)
{
    WidgetManager* manager = mWidgetManager;
    Widget* lowest = nullptr;
    if (manager != nullptr)
        for (Widget* widget : manager->mWidgets)
            if (widget->mVisible) {
                // The list runs from back to front, so the first visible entry is the backmost
                // one.
                lowest = widget;
                break;
            }
    if (lowest == nullptr || this == manager || !manager->KeepsScreenBetweenFrames()) {
        MarkDirtyArea(area);
        return;
    }
    const Point at = GetAbsPos();
    // Recorded on that backmost widget rather than on this node's own ancestor, though the area is
    // still placed by this node's position.
    manager->AddDirtyArea(lowest, Rect(area.mX + at.mX, area.mY + at.mY, area.mWidth, area.mHeight));
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent != nullptr)
        mParent->MarkChildDirtyFull(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkChildDirty(Widget* child)
{
    // Besides saving work, this ends the recursion below: a widget already marked does not spread
    // its mark again.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    // Below the root, the climb above has already marked the ancestors; the overlap search is left
    // to the root's list.
    if (mParent != nullptr)
        return;
    // What lies beneath shows through such a child, so it must be repainted as well.
    if (child->mHasAlpha) {
        MarkChildDirtyFull(child);
        return;
    }
    auto it = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (it == mWidgets.end())
        return;
    // Later siblings lie on top and would be painted over by the child, so those that overlap it
    // are marked, and in turn those above them.
    for (++it; it != mWidgets.end(); ++it) {
        Widget* widget = *it;
        if (widget->mVisible && widget->Intersects(child))
            MarkChildDirty(widget);
    }
}

void WidgetContainer::MarkChildDirtyFull(Widget* child)
{
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    auto childIt = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (childIt == mWidgets.end())
        return;

    // Cut to this container, so that a widget below has to cover just the part that can be seen to
    // count as hiding the rest.
    Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    for (auto it = childIt; it != mWidgets.begin();) {
        --it;
        Widget* widget = *it;
        if (!widget->mVisible)
            continue;
        // An opaque widget holding both opposite corners covers the whole area, and nothing
        // beneath it can show, so the search stops there. The -1 names the last pixel inside: an
        // area at 10 with width 5 ends at 14.
        if (!widget->mHasTransparencies && !widget->mHasAlpha && widget->Contains(area.mX, area.mY) &&
            widget->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            widget->MarkDirty();
            break;
        }
        if (widget->Intersects(child))
            MarkChildDirty(widget);
    }
    // Starts at the child itself, which is already marked, so that first call returns at once.
    for (auto it = childIt; it != mWidgets.end(); ++it) {
        Widget* widget = *it;
        if (widget->mVisible && widget->Intersects(child))
            MarkChildDirty(widget);
    }
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        // Set before the call, so the child's hook and its descendants find the manager in place.
        child->mWidgetManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        // The manager lets go of the child while its pointer is still set; the pointer is cleared
        // after the child's own subtree has been told.
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
    if (manager->mPopupCommandWidget == this)
        manager->mPopupCommandWidget = nullptr;
}

void WidgetContainer::DetachFromManager(Widget* widget)
{
    WidgetManager* manager = widget->mWidgetManager;
    if (manager == nullptr)
        return;
    // Deepest widgets go first. The RemovedFromManager call below walks the same children again,
    // so an override of it must bear repeated calls.
    for (Widget* child : widget->mWidgets)
        widget->DetachFromManager(child);
    manager->DisableWidget(widget);
    // Saved modal layers keep plain pointers to earlier widgets; clearing them keeps the end of a
    // modal state from returning to a widget that has left.
    for (ModalLayer& layer : manager->mPreModalInfoList) {
        if (layer.mPrevBaseModalWidget == widget)
            layer.mPrevBaseModalWidget = nullptr;
        if (layer.mPrevFocusWidget == widget)
            layer.mPrevFocusWidget = nullptr;
    }
    widget->RemovedFromManager(manager);
    // The widget is not in its own list, so no siblings are searched at this level; the call
    // matters for the mark it sends up through mParent.
    widget->MarkChildDirtyFull(widget);
    widget->mWidgetManager = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCnt;
}

void WidgetContainer::UpdateAll(WalkFlags* walkFlags)
{
    ModifierScope scope(walkFlags, mWidgetFlagsMod);
    int flags = walkFlags->GetFlags();
    if (flags & WIDGETFLAGS_MARK_DIRTY)
        MarkDirty();
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    // Comparing with the manager's counter limits Update to one run per manager update, even if
    // the tree is walked more than once in it.
    if ((flags & WIDGETFLAGS_UPDATE) && manager->mUpdateCnt != mLastWMUpdateCount) {
        mLastWMUpdateCount = manager->mUpdateCnt;
        Update();
    }
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        // Stays set after this child, so the base modal widget and everything walked after it
        // count as over, while what came before counted as under.
        if (child == manager->mBaseModalWidget)
            walkFlags->mIsOver = true;
        child->UpdateAll(walkFlags);
        // EraseChild has already moved the iterator if the current child was removed.
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = true;
}

void WidgetContainer::UpdateF(float) {}

void WidgetContainer::UpdateFAll(WalkFlags* walkFlags, float fraction)
{
    ModifierScope scope(walkFlags, mWidgetFlagsMod);
    // Has no counter check as UpdateAll does: UpdateF runs on each walk whose flags allow it.
    if (walkFlags->GetFlags() & WIDGETFLAGS_UPDATE)
        UpdateF(fraction);
    // The same member serves UpdateAll, so neither walk of a container may start inside another
    // walk of that container.
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
            walkFlags->mIsOver = true;
        child->UpdateFAll(walkFlags, fraction);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = true;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawAll(WalkFlags* walkFlags, Graphics* g)
{
    WatchedWidget watched(GetWidgetDrawWatch() != nullptr ? dynamic_cast<Widget*>(this) : nullptr);
    // Overlays queued with a lower priority belong beneath this node, so they are painted before
    // it.
    if (mWidgetManager != nullptr && mPriority > mWidgetManager->mMinDeferredOverlayPriority)
        mWidgetManager->FlushDeferredOverlayWidgets(mPriority);
    ModifierScope scope(walkFlags, mWidgetFlagsMod);
    int flags = walkFlags->GetFlags();
    // The origin has already been moved to this node by its parent, so its own box starts at 0, 0.
    if (mClip && (flags & WIDGETFLAGS_CLIP))
        g->ClipRect(0, 0, mWidth, mHeight);
    // A child in a redraw of one area of the screen that it does not reach,
    // clipped to nothing, would set no pixel: its drawing is not run, so
    // that its texts are not laid out for nothing. The widget that owns the
    // area still runs its own, as an empty area promises; a whole draw runs
    // every drawing (a picture may reach past its widget's box), and so does
    // a frame audited widget by widget.
    const bool child = mParent != nullptr && mParent != mWidgetManager;
    const bool clippedAway = child && (g->mClip.mWidth <= 0 || g->mClip.mHeight <= 0) && g->IsLimited() &&
                             GetWidgetDrawWatch() == nullptr;
    const bool draw = (flags & WIDGETFLAGS_DRAW) && !clippedAway;
    if (mWidgets.empty()) {
        if (draw)
            Draw(g);
        return;
    }
    if (draw) {
        // Keeps state that Draw changes from leaking into the children. A leaf needs no such
        // guard, as a parent hands it a graphics copy of its own.
        g->PushState();
        Draw(g);
        g->PopState();
    }
    // Uses a local iterator that EraseChild does not repair, so drawing code must not remove the
    // child being drawn.
    for (auto it = mWidgets.begin(); it != mWidgets.end(); ++it) {
        Widget* child = *it;
        if (!child->mVisible)
            continue;
        if (mWidgetManager != nullptr && child == mWidgetManager->mBaseModalWidget)
            walkFlags->mIsOver = true;
        // The shift and any clip made by the child end with this copy, so the next sibling starts
        // from the container's own state.
        Graphics copy(*g);
        copy.Translate(child->mX, child->mY);
        child->DrawAll(walkFlags, &copy);
        child->mDirty = false;
    }
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* child : mWidgets)
        child->SysColorChangedAll();
}

void WidgetContainer::SysColorChanged() {}

} // namespace Korvo

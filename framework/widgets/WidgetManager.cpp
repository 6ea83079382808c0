/*
 * Runs the root of the widget tree: it starts the update walks, hands mouse and key input to
 * widgets, keeps the modal layers and draws what changed. Input goes through a hit test from the
 * topmost widget down; the widget under the pointer, the one holding the press and the one with
 * the focus are remembered between calls. A frame turns dirty widgets above a limited area into
 * areas, draws whole widgets, then areas, and starts again whole if an area draw was inexact.
 * Queued overlays are flushed in rising priority through mCurG, which is set while DrawScreen
 * runs.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetDrawWatch.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/display/DDImage.h"

#include <algorithm>

namespace Korvo {

namespace {

// The click count also carries the button: -1 or -2 gives bit 2, exactly 3 gives bit 4, and the
// rest, such as 1 or 2, gives bit 1.
int ButtonBit(int clickCount)
{
    if (clickCount < 0)
        return 2;
    if (clickCount == 3)
        return 4;
    return 1;
}

// Right and bottom edges are outside: with mX 10 and mWidth 5 the columns 10 to 14 match, and an
// empty rectangle matches nothing.
bool InRect(const Rect& rect, int x, int y)
{
    return x >= rect.mX && x < rect.mX + rect.mWidth && y >= rect.mY && y < rect.mY + rect.mHeight;
}

// The parts of `rect` outside `hole`: bands above and below it, and beside
// it between them; none overlap.
std::vector<Rect> RectMinus(const Rect& rect, const Rect& hole)
{
    // Cutting the hole down to the rectangle first keeps the bands below from reaching outside it
    // when the hole sticks out.
    const Rect cut = rect.Intersection(hole);
    if (cut.mWidth <= 0 || cut.mHeight <= 0)
        return {rect};
    std::vector<Rect> parts;
    auto keep = [&](const Rect& part) {
        if (part.mWidth > 0 && part.mHeight > 0)
            parts.push_back(part);
    };
    // For (0,0,100,100) and a hole (20,30,40,50) the bands are (0,0,100,30), (0,80,100,20),
    // (0,30,20,50) and (60,30,40,50). A hole over the whole rectangle leaves an empty list.
    keep(Rect(rect.mX, rect.mY, rect.mWidth, cut.mY - rect.mY));
    keep(Rect(rect.mX, cut.mY + cut.mHeight, rect.mWidth, rect.mY + rect.mHeight - cut.mY - cut.mHeight));
    keep(Rect(rect.mX, cut.mY, cut.mX - rect.mX, cut.mHeight));
    keep(Rect(cut.mX + cut.mWidth, cut.mY, rect.mX + rect.mWidth - cut.mX - cut.mWidth, cut.mHeight));
    return parts;
}

} // namespace

WidgetManager::WidgetManager(KorvoAppBase* app) : mApp(app)
{
    // The manager is the root container of its own tree, so the manager pointer it inherits refers
    // to itself.
    mWidgetManager = this;
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::Resize(const Rect& destRect, const Rect& srcRect)
{
    mMouseDestRect = destRect;
    mMouseSourceRect = srcRect;
    // The margin is counted on both sides: a destination at 80 with width 640 gives 800. Widgets
    // live in these coordinates, and drawing takes the margin off again.
    mWidth = destRect.mWidth + 2 * destRect.mX;
    mHeight = destRect.mHeight + 2 * destRect.mY;
}

void WidgetManager::RemapMouse(int& x, int& y)
{
    // An empty source rectangle (no window yet) would divide by zero.
    if (mMouseSourceRect.mWidth == 0 || mMouseSourceRect.mHeight == 0)
        return;
    // Multiplying in 64 bits before dividing avoids overflow and early rounding. With a source of
    // width 1600 at 0 and a destination of width 800 at 80, x 401 becomes 200 + 80 = 280.
    x = static_cast<int>(static_cast<long long>(x - mMouseSourceRect.mX) * mMouseDestRect.mWidth /
                         mMouseSourceRect.mWidth) +
        mMouseDestRect.mX;
    y = static_cast<int>(static_cast<long long>(y - mMouseSourceRect.mY) * mMouseDestRect.mHeight /
                         mMouseSourceRect.mHeight) +
        mMouseDestRect.mY;
}

// The result feeds the walks and the mouse hit test alike, so losing the focus can change which
// widgets react to the pointer.
int WidgetManager::CurrentFlags()
{
    return mHasFocus ? mWidgetFlags : GetModFlags(mWidgetFlags, mLostFocusFlagsMod);
}

void WidgetManager::InitWalkFlags(WalkFlags* walkFlags)
{
    walkFlags->mOverFlags = CurrentFlags();
    walkFlags->mUnderFlags = GetModFlags(walkFlags->mOverFlags, mBelowModalFlagsMod);
    // With a modal widget set, a walk from the lowest widget starts under it; the drawing loops
    // switch to the over flags on reaching it.
    walkFlags->mIsOver = mBaseModalWidget == nullptr;
}

bool WidgetManager::UpdateFrame()
{
    WalkFlags walkFlags;
    InitWalkFlags(&walkFlags);
    // Advanced before the walk; the input handlers copy this counter into mLastInputUpdateCnt to
    // note when input last came.
    ++mUpdateCnt;
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(&walkFlags);
    return mDirty;
}

// Uses the same flags as the fixed update but leaves mUpdateCnt alone, so fractional steps do not
// count as frames.
bool WidgetManager::UpdateFrameF(float fraction)
{
    WalkFlags walkFlags;
    InitWalkFlags(&walkFlags);
    UpdateFAll(&walkFlags, fraction);
    return mDirty;
}

namespace {

// Unlocks the screen surface and drops the current graphics however the
// draw ends.
class DrawScope {
public:
    DrawScope(WidgetManager* manager, DDImage* surface, bool locked)
        : mManager(manager), mSurface(surface), mLocked(locked)
    {
    }
    ~DrawScope()
    {
        // A lock can have succeeded only on a surface that exists, so this flag also guards
        // against a null surface.
        if (mLocked)
            mSurface->UnlockSurface();
        mManager->mCurG = nullptr;
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

private:
    WidgetManager* mManager;
    DDImage* mSurface;
    bool mLocked;
};

} // namespace

// Returns whether something was drawn to the image; a frame that only ran a widget for an empty
// area does not count.
bool WidgetManager::DrawScreen()
{
    WalkFlags walkFlags;
    InitWalkFlags(&walkFlags);

    // The highest overlay priority of the last frame is kept beside this frame's, because
    // DrawDirtyAreas needs both to decide which widgets can hide an area. INT_MIN stands for no
    // overlay drawn.
    mOverlayPriorityBefore = mOverlayPriorityNow;
    mOverlayPriorityNow = INT_MIN;
    mTurnedIntoAreas.clear();
    // Must come before the count below, since it clears the dirty mark of some widgets and may
    // mark others.
    TurnDirtyOverAreasIntoAreas();
    int dirtyCount = 0;
    for (Widget* widget : mWidgets) {
        if (widget->mDirty)
            ++dirtyCount;
    }
    mDeferredOverlayWidgets.clear();
    mMinDeferredOverlayPriority = INT_MAX;

    Graphics g(mImage);
    mCurG = &g;
    DDImage* surface = dynamic_cast<DDImage*>(mImage);
    bool locked = surface != nullptr && surface->LockSurface();
    // Declared after g and so destroyed before it: mCurG is reset while the graphics it points to
    // still exists.
    DrawScope scope(this, surface, locked);

    bool drew = false;
    // These three describe the frame just drawn: whether a widget was drawn whole, and the limited
    // areas in image coordinates with their common bounds.
    mDrewWhole = false;
    mDrawnArea = Rect();
    mDrawnAreas.clear();
    // The dirty widgets, whole, in their order.
    std::vector<Widget*> drawnWhole;
    auto drawDirty = [&]() {
        Graphics screen(g);
        // Widget positions include the margin from Resize, the image does not, so the drawing
        // origin moves back by it.
        screen.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
        bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
        WalkFlags flags = walkFlags;
        for (auto it = mWidgets.begin(); it != mWidgets.end(); ++it) {
            Widget* widget = *it;
            // Tested before the dirty check, so a clean modal widget still switches the flags for
            // the dirty widgets over it.
            if (widget == mBaseModalWidget)
                flags.mIsOver = true;
            if (widget->mDirty && widget->mVisible) {
                Graphics copy(screen);
                copy.SetFastStretch(!accelerated);
                copy.SetLinearBlend(accelerated);
                copy.Translate(widget->mX, widget->mY);
                widget->DrawAll(&flags, &copy);
                drawnWhole.push_back(widget);
                drew = true;
                mDrewWhole = true;
                // Cleared after drawing, so a mark set on this widget by its own drawing does not
                // cause another draw. A hidden widget is not reached here and keeps its mark until
                // it is shown.
                widget->mDirty = false;
            }
        }
        FlushDeferredOverlayWidgets(INT_MAX);
    };
    if (dirtyCount > 0)
        drawDirty();
    else
        FlushDeferredOverlayWidgets(INT_MAX);
    // An area of a widget drawn whole in this frame is drawn already, and
    // so is what lies over it there (a widget dirty as a whole has every
    // widget over it drawn whole after it).
    std::erase_if(mDirtyAreas, [&](const DirtyArea& dirty) {
        return std::find(drawnWhole.begin(), drawnWhole.end(), dirty.mOwner) != drawnWhole.end();
    });
    // Taken after the whole draws, so the comparison below counts the inexact draws of the areas
    // alone.
    const uint64_t inexactBefore = surface != nullptr ? surface->InexactLimitedDraws() : 0;
    if (!mDirtyAreas.empty() && DrawDirtyAreas())
        drew = true;
    if (surface != nullptr && surface->InexactLimitedDraws() != inexactBefore) {
        // A draw of an area could not be kept to the pixels a whole redraw
        // gives there (see DDImage::InexactLimitedDraws): the frame is drawn
        // whole instead, which leaves no seam at the area's edges.
        for (Widget* widget : mWidgets)
            widget->mDirty = true;
        // The whole redraw replaces the limited draws, so their records are dropped; drawDirty
        // then sets mDrewWhole for the widgets it draws.
        mDrawnArea = Rect();
        mDrawnAreas.clear();
        mDeferredOverlayWidgets.clear();
        mMinDeferredOverlayPriority = INT_MAX;
        drawDirty();
    }
    return drew;
}

void WidgetManager::AddDirtyArea(Widget* owner, const Rect& area)
{
    // Areas of one widget that overlap become one (the two and what lies
    // between); an empty one only has the widget drawn, once.
    const bool empty = area.mWidth <= 0 || area.mHeight <= 0;
    for (DirtyArea& known : mDirtyAreas) {
        if (known.mOwner != owner)
            continue;
        const bool knownEmpty = known.mArea.mWidth <= 0 || known.mArea.mHeight <= 0;
        const Rect overlap = known.mArea.Intersection(area);
        // Two areas (0,0,10,10) and (5,5,10,10) become (0,0,15,15), while areas that merely share
        // an edge have an overlap of no width and stay apart.
        if (empty || knownEmpty || (overlap.mWidth > 0 && overlap.mHeight > 0)) {
            known.mArea = known.mArea.Bounding(area);
            return;
        }
    }
    mDirtyAreas.push_back(DirtyArea{owner, area});
}

// A widget over a screen that redraws only areas of itself is not drawn
// whole on what the last frame left (its soft edges and shadows would
// darken with every draw): it becomes an area of that screen, which redraws
// what lies under it first. A screen dirty as a whole is drawn whole, and
// everything over it with it.
void WidgetManager::TurnDirtyOverAreasIntoAreas()
{
    if (mDirtyAreas.empty())
        return;
    // A frame audited widget by widget (a test's watch) is drawn whole, so
    // that each text and picture is seen once, as the player's frame has it.
    if (GetWidgetDrawWatch() != nullptr) {
        // The list is emptied before the owners are marked, so this frame has no limited draws
        // left. An owner is looked up in the tree first and its pointer is followed only when
        // found.
        std::vector<DirtyArea> areas;
        areas.swap(mDirtyAreas);
        for (const DirtyArea& dirty : areas)
            if (std::find(mWidgets.begin(), mWidgets.end(), dirty.mOwner) != mWidgets.end())
                dirty.mOwner->MarkDirty();
        return;
    }
    // AddDirtyArea may append to the list and move its storage, so the loop works by index up to
    // the old size and copies the owner pointer. Appended entries belong to an owner already
    // handled here.
    const size_t owners = mDirtyAreas.size();
    for (size_t i = 0; i < owners; ++i) {
        Widget* ownerWidget = mDirtyAreas[i].mOwner;
        auto owner = std::find(mWidgets.begin(), mWidgets.end(), ownerWidget);
        if (owner == mWidgets.end() || (*owner)->mDirty)
            continue;
        // Widgets below the owner are not looked at; a dirty one there keeps its mark and is drawn
        // whole.
        for (auto it = std::next(owner); it != mWidgets.end(); ++it) {
            Widget* widget = *it;
            if (!widget->mDirty)
                continue;
            widget->mDirty = false;
            // Remembered so that DrawDirtyAreas does not take this changed widget for an untouched
            // cover and cut away the very area added for it.
            mTurnedIntoAreas.push_back(widget);
            if (widget->mVisible)
                AddDirtyArea(ownerWidget, widget->GetRect());
        }
    }
}

bool WidgetManager::KeepsScreenBetweenFrames()
{
    // Both roads keep it: the 3D road's draw surface holds its picture from
    // frame to frame, and its device keeps a redraw of one area to the
    // pixels a whole redraw gives there (or the frame is drawn whole).
    return true;
}

// Each area: its owner and every widget over it that reaches into it drawn
// again, clipped to it, in their order. The owner covers the area, so what
// lay there before does not show through. The parts of it that a widget
// above, drawn before and unchanged since, covers opaquely are left as they
// stand: nothing drawn beneath would show there.
bool WidgetManager::DrawDirtyAreas()
{
    // Taking the list out first means an area added while the widgets draw goes into the emptied
    // member and waits for a later frame.
    std::vector<DirtyArea> areas;
    areas.swap(mDirtyAreas);
    if (mImage == nullptr)
        return false;
    const Rect screenRect(0, 0, mImage->GetWidth(), mImage->GetHeight());
    bool drew = false;
    // One part of an area (manager coordinates), or the empty area, drawn.
    auto drawPart = [&](WidgetList::iterator owner, const Rect& part) {
        // The part on the screen image, where the widgets are drawn shifted.
        const Rect area = Rect(part.mX - mMouseDestRect.mX, part.mY - mMouseDestRect.mY, part.mWidth, part.mHeight)
                              .Intersection(screenRect);
        // An empty part, or one wholly off the image, still runs the owner's drawing under the
        // empty limit, but it skips the other widgets and records no area.
        const bool empty = area.mWidth <= 0 || area.mHeight <= 0;
        WalkFlags walkFlags;
        InitWalkFlags(&walkFlags);
        Graphics g(mImage);
        // Set before the widgets' copies are made, and on the same graphics the overlays are
        // flushed from, so both are held to this part.
        g.LimitTo(area);
        Graphics* wholeG = mCurG;
        // Overlays draw from mCurG, so it must point to the limited graphics here. It is put back
        // below because g ends with this call.
        mCurG = &g;
        mDeferredOverlayWidgets.clear();
        mMinDeferredOverlayPriority = INT_MAX;
        const bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
        bool reached = false;
        for (auto it = mWidgets.begin(); it != mWidgets.end(); ++it) {
            Widget* widget = *it;
            // This check also runs for widgets below the owner, which are not drawn; otherwise a
            // modal widget lying there would be missed and the flags would stay on the under side.
            if (widget == mBaseModalWidget)
                walkFlags.mIsOver = true;
            reached = reached || it == owner;
            if (!reached || !widget->mVisible)
                continue;
            const Rect over = widget->GetRect().Intersection(part);
            // The owner is drawn without this test because it provides the background; a widget
            // over it has to reach into the part.
            if (it != owner && (empty || over.mWidth <= 0 || over.mHeight <= 0))
                continue;
            Graphics copy(g);
            copy.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
            copy.SetFastStretch(!accelerated);
            copy.SetLinearBlend(accelerated);
            copy.Translate(widget->mX, widget->mY);
            widget->DrawAll(&walkFlags, &copy);
        }
        // Flushed while mCurG is still the limited graphics; later, the overlays would be drawn
        // beyond the part.
        FlushDeferredOverlayWidgets(INT_MAX);
        mCurG = wholeG;
        if (empty)
            return;
        drew = true;
        mDrawnArea = mDrawnArea.Bounding(area);
        mDrawnAreas.push_back(area);
    };
    for (const DirtyArea& dirty : areas) {
        auto owner = std::find(mWidgets.begin(), mWidgets.end(), dirty.mOwner);
        if (owner == mWidgets.end() || !(*owner)->mVisible)
            continue;
        if (dirty.mArea.mWidth <= 0 || dirty.mArea.mHeight <= 0) {
            drawPart(owner, dirty.mArea);
            continue;
        }
        std::vector<Rect> parts = {dirty.mArea};
        // An overlay may lie on top of widgets up to its priority, so those cannot count as cover.
        // With 5 from the last frame and 2 from this one, a widget of priority 5 is passed over
        // and one of 6 may hide the area.
        const int overlays = std::max(mOverlayPriorityBefore, mOverlayPriorityNow);
        for (auto it = std::next(owner); it != mWidgets.end() && !parts.empty(); ++it) {
            Widget* widget = *it;
            if (!widget->mVisible || widget->mPriority <= overlays ||
                std::find(mTurnedIntoAreas.begin(), mTurnedIntoAreas.end(), widget) != mTurnedIntoAreas.end())
                continue;
            const Rect covered = widget->CoveredArea();
            if (covered.mWidth <= 0 || covered.mHeight <= 0)
                continue;
            // CoveredArea is in the widget's own coordinates; the shift brings it to the
            // manager's, in which the parts are kept.
            const Rect hole(covered.mX + widget->mX, covered.mY + widget->mY, covered.mWidth, covered.mHeight);
            // Each covering widget cuts what the earlier ones left, with up to four pieces per
            // part. If nothing remains, the loop ends and nothing is drawn for this area, not even
            // the owner.
            std::vector<Rect> left;
            for (const Rect& part : parts)
                for (const Rect& piece : RectMinus(part, hole))
                    left.push_back(piece);
            parts = std::move(left);
        }
        for (const Rect& part : parts)
            drawPart(owner, part);
    }
    return drew;
}

// Draws the queue in rounds, lowest priority first, and keeps what is left for a later call. With
// 3, 1, 3, 2 queued and a maxPriority of 3, it draws 1, then 2, and leaves both 3s with the
// minimum set to 3.
void WidgetManager::FlushDeferredOverlayWidgets(int maxPriority)
{
    // Outside a draw there is nothing to paint on, so the queue is dropped instead of being kept
    // for another frame.
    if (mCurG == nullptr) {
        mDeferredOverlayWidgets.clear();
        mMinDeferredOverlayPriority = INT_MAX;
        return;
    }
    for (;;) {
        int current = mMinDeferredOverlayPriority;
        int nextMin = INT_MAX;
        // By index: overlays queued while this runs are scanned too.
        for (size_t i = 0; i < mDeferredOverlayWidgets.size(); ++i) {
            DeferredOverlay& entry = mDeferredOverlayWidgets[i];
            if (entry.mSpent)
                continue;
            if (entry.mPriority != current) {
                nextMin = std::min(nextMin, entry.mPriority);
                continue;
            }
            // Widget and priority are copied out because DrawOverlay may queue more overlays,
            // after which the reference to the entry may no longer hold.
            Widget* widget = entry.mWidget;
            int priority = entry.mPriority;
            // Marked before the drawing, so a flush started from within DrawOverlay does not draw
            // this entry again.
            entry.mSpent = true;
            Graphics copy(*mCurG);
            copy.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
            copy.Translate(widget->mX, widget->mY);
            copy.SetFastStretch(!copy.mIs3D);
            copy.SetLinearBlend(copy.mIs3D);
            WatchedWidget watched(widget);
            mOverlayPriorityNow = std::max(mOverlayPriorityNow, priority);
            widget->DrawOverlay(&copy, priority);
        }
        mMinDeferredOverlayPriority = nextMin;
        // INT_MAX left unchanged means the scan met no waiting entry, so the spent ones can be
        // thrown away.
        if (nextMin == INT_MAX) {
            mDeferredOverlayWidgets.clear();
            return;
        }
        if (nextMin >= maxPriority)
            return;
    }
}

// Searches one container, with x and y in its coordinates, and calls itself for the children. A
// child's own children are asked before the child, since they lie on top of it.
Widget* WidgetManager::FindWidgetIn(WidgetContainer* container, int x, int y, int flags, bool* found,
                                    int* localX, int* localY)
{
    flags = GetModFlags(flags, container->mWidgetFlagsMod);
    bool belowModal = false;
    // The list is in drawing order, so going backwards meets the topmost child first.
    for (auto it = container->mWidgets.rbegin(); it != container->mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = GetModFlags(flags, child->mWidgetFlagsMod);
        if (belowModal)
            childFlags = GetModFlags(childFlags, mBelowModalFlagsMod);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->mVisible) {
            // The point is made relative to the child: (130,70) over a child at (100,50) becomes
            // (30,20). This happens before the child's own rectangle is tested, so a grandchild
            // reaching outside it can still be hit.
            Widget* inner = FindWidgetIn(child, x - child->mX, y - child->mY, childFlags, found, localX, localY);
            if (inner != nullptr)
                return inner;
            if (child->mMouseVisible && InRect(child->GetInsetRect(), x, y) &&
                child->IsPointVisible(x - child->mX, y - child->mY)) {
                *found = true;
                *localX = x - child->mX;
                *localY = y - child->mY;
                return child;
            }
        }
        // Set after the modal child itself was tested, so the restriction applies to the siblings
        // drawn beneath it and not to the modal child.
        if (child == mBaseModalWidget)
            belowModal = true;
    }
    return nullptr;
}

Widget* WidgetManager::FindWidgetAt(int x, int y, int flags, bool* found, int* localX, int* localY)
{
    *found = false;
    // On a miss the local coordinates are not written, so callers need values of their own in them
    // beforehand.
    return FindWidgetIn(this, x, y, flags, found, localX, localY);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY)
{
    bool found = false;
    Widget* widget = FindWidgetAt(x, y, CurrentFlags(), &found, localX, localY);
    // A disabled widget still stops the search: the point counts as hitting nothing, and what lies
    // beneath is not tried.
    if (widget != nullptr && widget->mDisabled)
        return nullptr;
    return widget;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger)
        widget->ShowFinger(true);
}

// Callers clear mOverWidget before calling this, so a callback that moves the mouse or removes the
// widget does not make it leave twice.
void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger)
        widget->ShowFinger(false);
}

void WidgetManager::MouseMove(int x, int y)
{
    int lastX = mLastMouseX;
    int lastY = mLastMouseY;
    // Stored before the callbacks run, so a RehupMouse or a forced release from inside one uses
    // the new position.
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // The old widget hears its leave before the new one hears its enter and first move. On an
    // unchanged widget, a repeated position sends nothing.
    if (widget != mOverWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        if (old != nullptr)
            LeaveWidget(old);
        mOverWidget = widget;
        if (widget != nullptr) {
            EnterWidget(widget);
            widget->MouseMove(localX, localY);
        }
    } else if ((lastX != x || lastY != y) && widget != nullptr) {
        widget->MouseMove(localX, localY);
    }
}

bool WidgetManager::MousePosition(int x, int y)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // While a button is held the movement belongs to the widget that took the press, wherever the
    // pointer is.
    if (mDownButtons != 0) {
        MouseDrag(x, y);
    } else {
        mMouseIn = true;
        MouseMove(x, y);
    }
    return true;
}

void WidgetManager::MouseDrag(int x, int y)
{
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // During a drag no widget but the pressed one may count as under the pointer, so another one
    // is left first.
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mLastDownWidget == nullptr)
        return;
    Point abs = mLastDownWidget->GetAbsPos();
    // Coordinates are relative to the pressed widget and may lie outside it: for one at (100,100),
    // a pointer at (90,120) arrives as (-10,20).
    mLastDownWidget->MouseDrag(x - abs.mX, y - abs.mY);
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // The member is read again because the drag callback may have dropped the capture. The null
    // test matters, as a missed hit would equal a dropped capture.
    if (widget != nullptr && widget == mLastDownWidget) {
        if (mOverWidget == nullptr) {
            mOverWidget = widget;
            EnterWidget(widget);
        }
    } else if (mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    mLastInputUpdateCnt = mUpdateCnt;
    int bit = ButtonBit(clickCount);
    mActualDownButtons |= bit;
    // Moves first, so the widget under the pointer has been entered before it is told of the
    // press.
    MouseMove(x, y);

    // A press outside closes the popup. The member is cleared before the removal, and the hit test
    // follows it, so the test works on the changed tree.
    if (mPopupCommandWidget != nullptr && !mPopupCommandWidget->Contains(x, y)) {
        Widget* popup = mPopupCommandWidget;
        mPopupCommandWidget = nullptr;
        RemoveWidget(popup);
    }

    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // A second button pressed during a hold goes to the widget that has the first, even when the
    // pointer is over another one.
    if (mLastDownWidget != nullptr) {
        widget = mLastDownWidget;
        Point abs = widget->GetAbsPos();
        localX = x - abs.mX;
        localY = y - abs.mY;
    }
    mLastDownButtonId = clickCount < 0 ? -1 : (clickCount == 3 ? 2 : 1);
    mDownButtons |= bit;
    mLastDownWidget = widget;
    if (widget != nullptr) {
        // The focus moves before the press is delivered, so the old focus widget has heard its
        // loss by then.
        if (widget->WantsFocus())
            SetFocus(widget);
        widget->mIsDown = true;
        widget->MouseDownCount(localX, localY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    mLastInputUpdateCnt = mUpdateCnt;
    int bit = ButtonBit(clickCount);
    mActualDownButtons &= ~bit;
    // A release whose press was not recorded, or whose capture was dropped meanwhile, reaches no
    // widget and just clears its bit.
    if (mLastDownWidget != nullptr && (mDownButtons & bit) != 0) {
        mDownButtons &= ~bit;
        Widget* widget = mLastDownWidget;
        // The capture lasts until the last button is up: with bits 1 and 2 held, releasing 1
        // leaves 2 and the widget stays captured.
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        widget->mIsDown = false;
        Point abs = widget->GetAbsPos();
        widget->MouseUpCount(x - abs.mX, y - abs.mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    // Looks again at what is under the pointer, so a widget that the drag ended over is now
    // entered.
    MouseMove(x, y);
    return true;
}

bool WidgetManager::MouseExit()
{
    mLastInputUpdateCnt = mUpdateCnt;
    // Keeps RehupMouse from entering a widget at the old position while the pointer is outside.
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

void WidgetManager::MouseWheel(int delta)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // The wheel follows the focus and not the pointer.
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(delta);
}

// Repeats the hit test at the last position, for a tree that changed under a resting pointer.
// While a widget holds the press it can only cause a leave; entering waits for the next mouse
// event.
void WidgetManager::RehupMouse()
{
    if (mLastDownWidget != nullptr) {
        if (mOverWidget != nullptr) {
            int localX = 0;
            int localY = 0;
            if (GetWidgetAt(mLastMouseX, mLastMouseY, &localX, &localY) != mLastDownWidget) {
                Widget* old = mOverWidget;
                mOverWidget = nullptr;
                LeaveWidget(old);
            }
        }
    } else if (mMouseIn) {
        MouseMove(mLastMouseX, mLastMouseY);
    }
}

// Turns button bits back into the click counts that ButtonBit maps to them: a mask of 5 sends 1
// and then 3. Callers clear mDownButtons and the capture first.
void WidgetManager::SendMouseUpForButtons(Widget* widget, int buttons)
{
    static const int kBits[3] = {1, 2, 4};
    static const int kCounts[3] = {1, -1, 3};
    for (int i = 0; i < 3; ++i) {
        if ((buttons & kBits[i]) == 0)
            continue;
        widget->mIsDown = false;
        Point abs = widget->GetAbsPos();
        widget->MouseUpCount(mLastMouseX - abs.mX, mLastMouseY - abs.mY, kCounts[i]);
    }
}

void WidgetManager::ReleaseHeldMouseButtons()
{
    if (mLastDownWidget == nullptr || mDownButtons == 0)
        return;
    // The capture is dropped before the releases go out, so a widget that
    // removes itself on release is not sent them a second time.
    Widget* widget = mLastDownWidget;
    int buttons = mDownButtons;
    // The bits in mActualDownButtons stay; the real release clears them later.
    mDownButtons = 0;
    mLastDownWidget = nullptr;
    SendMouseUpForButtons(widget, buttons);
}

bool WidgetManager::IsKeyDown(int key) const
{
    return key >= 0 && key < 255 && mKeyDown[key];
}

bool WidgetManager::KeyDown(int key)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // Codes outside 0 to 254 are not recorded, yet the focus widget still receives them.
    if (key >= 0 && key < 255)
        mKeyDown[key] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (key >= 0 && key < 255)
        mKeyDown[key] = false;
    // The release of Tab under Control is kept from the focus widget, as KeyChar sends that
    // character to mDefaultTab instead.
    if (key == KEYCODE_TAB && mKeyDown[KEYCODE_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char16_t c)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (c == KEYCODE_TAB && mKeyDown[KEYCODE_CONTROL]) {
        if (mDefaultTab != nullptr)
            mDefaultTab->KeyChar(c);
        return true;
    }
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(c);
    return true;
}

void WidgetManager::GotFocus()
{
    // A repeated notice is ignored, so the focus widget is told once for each change.
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mHasFocus)
        return;
    mActualDownButtons = 0;
    for (int key = 0; key < 255; ++key) {
        if (!mKeyDown[key])
            continue;
        // Cleared before the widget is told, so IsKeyDown already answers false inside its KeyUp.
        mKeyDown[key] = false;
        if (key == KEYCODE_TAB && mKeyDown[KEYCODE_CONTROL])
            continue;
        if (mFocusWidget != nullptr)
            mFocusWidget->KeyUp(key);
    }
    // Changed after the key releases, so the focus widget gets those first and the loss of focus
    // last.
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    Widget* old = mFocusWidget;
    // Nobody has the focus while the old widget hears its loss. If the new widget does not belong
    // to this manager, it stays that way.
    mFocusWidget = nullptr;
    if (old != nullptr)
        old->LostFocus();
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        // Without the window's focus the widget is just remembered; GotFocus tells it later.
        if (mHasFocus)
            widget->GotFocus();
    }
}

// Removes the manager's live references to the widget: pointer, capture, focus, modal role and
// queued overlays. Each member is cleared before its callback, and held buttons are released to
// the widget.
void WidgetManager::DisableWidget(Widget* widget)
{
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mLastDownWidget) {
        mLastDownWidget = nullptr;
        int buttons = mDownButtons;
        mDownButtons = 0;
        SendMouseUpForButtons(widget, buttons);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mBaseModalWidget)
        mBaseModalWidget = nullptr;
    // An overlay still queued for a widget leaving the tree is never drawn.
    for (DeferredOverlay& entry : mDeferredOverlayWidgets) {
        // Marked instead of erased, because a flush may be going through this list by index at the
        // moment.
        if (entry.mWidget == widget)
            entry.mSpent = true;
    }
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagModifier& belowFlagsMod)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    // Widgets below lose the pointer and the press only if the modifier takes the mouse from them;
    // a captured one gets its releases, so it is not left pressed.
    if (belowFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (mOverWidget != nullptr && IsBelow(mOverWidget, widget)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        if (mLastDownWidget != nullptr && IsBelow(mLastDownWidget, widget)) {
            Widget* down = mLastDownWidget;
            int buttons = mDownButtons;
            mDownButtons = 0;
            mLastDownWidget = nullptr;
            SendMouseUpForButtons(down, buttons);
        }
    }
    if ((belowFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) && mFocusWidget != nullptr &&
        IsBelow(mFocusWidget, widget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagModifier& belowFlagsMod)
{
    // Saved before SetBaseModal, which overwrites the modal widget and modifier and may take the
    // focus away.
    mPreModalInfoList.push_back(ModalLayer{widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::AddBaseModalDefault(Widget* widget)
{
    AddBaseModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    // Layers close from the top: a request for a widget that is not the newest layer changes
    // nothing.
    if (mPreModalInfoList.empty() || mPreModalInfoList.back().mWidget != widget)
        return;
    // Goes on past layers that had no modal widget before them. If A was opened and disabled, then
    // B opened, B's layer holds no earlier modal, so removing B also clears A's leftover layer.
    while (!mPreModalInfoList.empty()) {
        ModalLayer layer = mPreModalInfoList.back();
        mPreModalInfoList.pop_back();
        SetBaseModal(layer.mPrevBaseModalWidget, layer.mPrevBelowModalFlagsMod);
        // The saved focus returns only when nobody holds it, so a widget that kept or gained the
        // focus meanwhile is not disturbed.
        if (mFocusWidget == nullptr) {
            mFocusWidget = layer.mPrevFocusWidget;
            if (mFocusWidget != nullptr)
                mFocusWidget->GotFocus();
        }
        if (layer.mPrevBaseModalWidget != nullptr)
            break;
    }
}

} // namespace Korvo

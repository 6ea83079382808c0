/*
 * Checks how a widget tree orders its children, walks them for updates, passes dirty marks around
 * and lets go of removed widgets. Each test builds a small tree of logging widgets under a
 * manager, calls one tree operation, then compares the child order, the shared call log or the
 * dirty flags with what is expected. Child lists run from back to front, so the last child is the
 * front-most, and the update walks follow that same order.
 */
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace KorvoTest;

namespace {

// Joins the names of the direct children from back to front, so "bcda" means that a is in front.
// The cast is unchecked: every child of the container must be a LogWidget.
std::string Order(WidgetContainer& c)
{
    std::string out;
    for (Widget* w : c.mWidgets)
        out += static_cast<LogWidget*>(w)->mName;
    return out;
}

// The log is declared first, so it is destroyed last and outlives the widgets, which are given a
// pointer to it.
struct Tree {
    std::vector<std::string> log;
    TestApp app;
    WidgetManager manager{&app};
    std::vector<std::unique_ptr<LogWidget>> owned;

    Tree() { manager.Resize(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)); }
    // The new widget belongs to no container until a test adds it. The returned pointer stays
    // valid as the vector grows, because the vector holds pointers and not the widgets themselves.
    LogWidget* Make(const std::string& name, int x = 0, int y = 0, int w = 10, int h = 10)
    {
        owned.push_back(std::make_unique<LogWidget>(&log, name, x, y, w, h));
        return owned.back().get();
    }
    void ClearDirty()
    {
        // The recursive overload clears only descendants, so the manager's own flag is reset here.
        manager.mDirty = false;
        ClearDirty(manager);
    }
    static void ClearDirty(WidgetContainer& c)
    {
        for (Widget* w : c.mWidgets) {
            w->mDirty = false;
            ClearDirty(*w);
        }
    }
};

} // namespace

TEST(WidgetTree, ReorderingAndZOrderInsertion)
{
    struct Case {
        const char* op;
        const char* expected;
    };
    // Each operation starts from "abcd". "behind d b" puts d just before b, giving "adbc";
    // "infront a c" puts a just after c, giving "bcad". With the non-child zz as reference, a goes
    // to the front; moving zz itself changes nothing.
    const Case cases[] = {
        {"front a", "bcda"}, {"back d", "dabc"}, {"behind d b", "adbc"},
        {"infront a c", "bcad"}, {"behind a zz", "bcda"}, {"front zz", "abcd"},
    };
    for (const Case& c : cases) {
        Tree t;
        LogWidget* w[4] = {t.Make("a"), t.Make("b"), t.Make("c"), t.Make("d")};
        for (LogWidget* x : w)
            t.manager.AddWidget(x);
        // Never added to the manager; the lookup returns it for any name that is not one of the
        // four children.
        LogWidget stranger(&t.log, "zz");
        auto find = [&](const std::string& n) -> Widget* {
            for (LogWidget* x : w)
                if (x->mName == n)
                    return x;
            return &stranger;
        };
        std::string op = c.op;
        std::string verb = op.substr(0, op.find(' '));
        std::string args = op.substr(op.find(' ') + 1);
        Widget* first = find(args.substr(0, args.find(' ')));
        Widget* second = args.find(' ') == std::string::npos ? nullptr : find(args.substr(args.find(' ') + 1));
        if (verb == "front")
            t.manager.BringToFront(first);
        else if (verb == "back")
            t.manager.BringToBack(first);
        else if (verb == "behind")
            t.manager.PutBehind(first, second);
        else
            t.manager.PutInFront(first, second);
        EXPECT_EQ(Order(t.manager), c.expected) << c.op;
    }

    // Z-order keeps higher layers in front whatever the insertion start.
    Tree t;
    // Added in the order T, a, L, b, the children still end up as "LabT": layer -1 at the back, 5
    // at the front, and a and b between them in insertion order. The later front and back calls
    // cannot carry a widget out of its layer.
    LogWidget* top = t.Make("T");
    top->mZOrder = 5;
    LogWidget* low = t.Make("L");
    low->mZOrder = -1;
    t.manager.AddWidget(top);
    t.manager.AddWidget(t.Make("a"));
    t.manager.AddWidget(low);
    t.manager.AddWidget(t.Make("b"));
    EXPECT_EQ(Order(t.manager), "LabT");
    t.manager.BringToFront(low);
    EXPECT_EQ(Order(t.manager), "LabT");
    t.manager.BringToBack(top);
    EXPECT_EQ(Order(t.manager), "LabT");

    // Adding a child twice changes nothing.
    t.manager.AddWidget(low);
    EXPECT_EQ(Order(t.manager), "LabT");
}

TEST(WidgetTree, IsBelowFollowsDrawingOrderDepthFirst)
{
    Tree t;
    LogWidget* a = t.Make("a");
    LogWidget* a1 = t.Make("a1");
    LogWidget* b = t.Make("b");
    a->AddWidget(a1);
    t.manager.AddWidget(a);
    t.manager.AddWidget(b);
    // The drawing order is a, a1, b, so a parent is below its own child, and that child is below
    // its parent's later sibling.
    EXPECT_TRUE(t.manager.IsBelow(a1, b));
    EXPECT_TRUE(t.manager.IsBelow(a, a1));
    EXPECT_FALSE(t.manager.IsBelow(b, a1));
    LogWidget stranger(&t.log, "x");
    EXPECT_FALSE(t.manager.IsBelow(&stranger, t.Make("y")));
}

TEST(WidgetTree, UpdateWalkSurvivesRemovalAndReorderingOfChildren)
{
    Tree t;
    LogWidget* a = t.Make("a");
    LogWidget* b = t.Make("b");
    LogWidget* c = t.Make("c");
    LogWidget* d = t.Make("d");
    for (LogWidget* w : {a, b, c, d})
        t.manager.AddWidget(w);
    // b removes itself and its later sibling c; a is brought to the front.
    b->mOnUpdate = [&] {
        t.manager.RemoveWidget(b);
        t.manager.RemoveWidget(c);
    };
    a->mOnUpdate = [&] { t.manager.BringToFront(a); };
    t.manager.UpdateFrame();
    // c was removed before its turn and so is missing, while d is still reached. a is not visited
    // a second time, although it moved to the end during the walk.
    EXPECT_EQ(t.log, (std::vector<std::string>{"a:update", "b:update", "d:update"}));
    EXPECT_EQ(Order(t.manager), "da");
    EXPECT_EQ(t.manager.mUpdateCnt, 1); // the manager's own Update never ran

    t.log.clear();
    a->mOnUpdate = nullptr;
    t.manager.UpdateFrame();
    EXPECT_EQ(t.log, (std::vector<std::string>{"d:update", "a:update"}));
}

TEST(WidgetTree, NestedBaseModalSplitsTheWalkIntoUnderAndOver)
{
    Tree t;
    LogWidget* before = t.Make("before");
    LogWidget* parent = t.Make("parent");
    LogWidget* inner = t.Make("inner");
    LogWidget* modal = t.Make("modal");
    LogWidget* modalChild = t.Make("modalChild");
    LogWidget* sibling = t.Make("sibling");
    LogWidget* after = t.Make("after");
    t.manager.AddWidget(before);
    t.manager.AddWidget(parent);
    parent->AddWidget(inner);
    inner->AddWidget(modal);
    modal->AddWidget(modalChild);
    inner->AddWidget(sibling);
    t.manager.AddWidget(after);
    // Below the modal layer nothing updates.
    t.manager.AddBaseModal(modal, FlagModifier{0, WIDGETFLAGS_UPDATE});
    t.manager.UpdateFrame();
    // The walk meets before, parent and inner ahead of the modal widget, so they lose the update
    // flag, even though two of them are its ancestors. The modal widget and everything after it in
    // the walk keep it, including sibling inside the same parent.
    EXPECT_EQ(t.log, (std::vector<std::string>{"modal:update", "modalChild:update", "sibling:update",
                                               "after:update"}));
}

TEST(WidgetTree, DirtyMarkingWorksOutOverlapsAtTheTopLevel)
{
    // Top level, back to front: base (opaque, covers all), mid, target
    // (with a child), over (overlaps target), far (does not).
    struct Case {
        const char* name;
        bool full;
        bool targetAlpha;
        bool midTransparent;
        const char* expectedDirty;
    };
    // A full mark also goes down through what lies under the target, stopping at the first widget
    // without transparencies: mid normally, base when mid is see-through. An alpha target gets the
    // same treatment from a plain MarkDirty.
    const Case cases[] = {
        {"child MarkDirty", false, false, false, "target over"},
        {"child MarkDirtyFull", true, false, false, "mid target over"},
        // The opaque base covers it and is marked, which marks all drawn over it.
        {"full through see-through mid", true, false, true, "base mid target over far"},
        {"alpha target always full", false, true, false, "mid target over"},
    };
    for (const Case& c : cases) {
        Tree t;
        LogWidget* base = t.Make("base", 0, 0, 200, 200);
        LogWidget* mid = t.Make("mid", 10, 10, 50, 50);
        LogWidget* target = t.Make("target", 20, 20, 20, 20);
        // On screen the child spans 21 to 25 and does not touch over, which starts at 30. over is
        // still expected dirty, because the overlap is judged by the target's rectangle, 20 to 39.
        LogWidget* child = t.Make("child", 1, 1, 5, 5);
        LogWidget* over = t.Make("over", 30, 30, 20, 20);
        LogWidget* far = t.Make("far", 150, 150, 10, 10);
        mid->mHasTransparencies = c.midTransparent;
        target->mHasAlpha = c.targetAlpha;
        target->AddWidget(child);
        for (LogWidget* w : {base, mid, target, over, far})
            t.manager.AddWidget(w);
        // Cleared after the tree is built, so that only marks from the call under test are
        // counted.
        t.ClearDirty();
        if (c.full)
            child->MarkDirtyFull();
        else
            child->MarkDirty();
        std::string dirty;
        for (LogWidget* w : {base, mid, target, over, far})
            if (w->mDirty)
                dirty += (dirty.empty() ? "" : " ") + w->mName;
        EXPECT_EQ(dirty, c.expectedDirty) << c.name;
        EXPECT_TRUE(t.manager.mDirty) << c.name;
    }
}

TEST(WidgetTree, RemovingAWidgetRedrawsWhatItCovered)
{
    Tree t;
    LogWidget* back = t.Make("back", 0, 0, 50, 50);
    LogWidget* front = t.Make("front", 10, 10, 10, 10);
    LogWidget* inner = t.Make("inner", 0, 0, 5, 5);
    front->AddWidget(inner);
    t.manager.AddWidget(back);
    t.manager.AddWidget(front);
    t.ClearDirty();
    t.manager.RemoveWidget(front);
    EXPECT_TRUE(back->mDirty);
    EXPECT_EQ(front->mWidgetManager, nullptr);
    // Removal detaches the whole subtree from the manager, not just the widget passed in.
    EXPECT_EQ(inner->mWidgetManager, nullptr);
    EXPECT_EQ(front->mParent, nullptr);
    EXPECT_EQ(Order(t.manager), "back");
}

TEST(WidgetTree, WalksRestoreTheFlagSetsWhenAnUpdateThrows)
{
    Tree t;
    LogWidget* outer = t.Make("outer");
    LogWidget* thrower = t.Make("thrower");
    // The modifier gives the walk flag changes to undo inside outer; without one, unchanged sets
    // at the end would prove little.
    outer->mWidgetFlagsMod = FlagModifier{WIDGETFLAGS_MARK_DIRTY, WIDGETFLAGS_DRAW};
    outer->AddWidget(thrower);
    t.manager.AddWidget(outer);
    thrower->mOnUpdate = [] { throw 1; };
    WalkFlags flags{61, 13, true};
    t.manager.mUpdateCnt = 5;
    // The walk starts at outer with the test's own flag sets, so they can be read after the
    // exception has passed through.
    EXPECT_THROW(outer->UpdateAll(&flags), int);
    EXPECT_EQ(flags.mOverFlags, 61);
    EXPECT_EQ(flags.mUnderFlags, 13);
}

#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace KorvoTest;

namespace {

class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() { manager.Resize(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)); }
    LogWidget* Make(const std::string& name, int x, int y, int w, int h, WidgetContainer* parent = nullptr)
    {
        owned.push_back(std::make_unique<LogWidget>(&log, name, x, y, w, h));
        (parent ? parent : &manager)->AddWidget(owned.back().get());
        return owned.back().get();
    }
    std::string Hit(int x, int y)
    {
        int lx = 0;
        int ly = 0;
        Widget* w = manager.GetWidgetAt(x, y, &lx, &ly);
        if (w == nullptr)
            return "-";
        return static_cast<LogWidget*>(w)->mName + " " + std::to_string(lx) + "," + std::to_string(ly);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    TestApp app;
    WidgetManager manager{&app};
    std::vector<std::unique_ptr<LogWidget>> owned;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(ManagerTest, HitTestPicksTheFrontMostDeepestWidget)
{
    Make("back", 0, 0, 100, 100);
    LogWidget* panel = Make("panel", 50, 50, 100, 100);
    Make("button", 10, 10, 20, 20, panel);
    LogWidget* ghost = Make("ghost", 0, 0, 40, 40, panel); // not hittable itself
    ghost->mMouseVisible = false;
    Make("ghostChild", 30, 30, 5, 5, ghost);
    LogWidget* inset = Make("inset", 150, 0, 20, 20);
    inset->mMouseInsets = Insets{2, 3, 4, 5};
    LogWidget* hidden = Make("hidden", 0, 150, 20, 20);
    hidden->mVisible = false;
    LogWidget* off = Make("off", 0, 180, 20, 20);
    off->SetDisabled(true);
    LogWidget* nomouse = Make("nomouse", 180, 180, 20, 20);
    nomouse->mWidgetFlagsMod = FlagModifier{0, WIDGETFLAGS_ALLOW_MOUSE};
    Make("underNomouse", 0, 0, 10, 10, nomouse);

    struct Case {
        int x, y;
        const char* expected;
    };
    const Case cases[] = {
        {5, 5, "back 5,5"},
        {55, 55, "panel 5,5"},        // front-most wins over back
        {65, 65, "button 5,5"},       // deepest wins over its parent
        {79, 79, "button 19,19"},     // right/bottom pixel inside
        {80, 80, "ghostChild 0,0"},   // children of a mouse-invisible widget are hit
        {85, 60, "panel 35,10"},      // the mouse-invisible widget itself falls through
        {151, 5, "-"},                // inside the rectangle, outside the insets
        {152, 3, "inset 2,3"},
        {165, 14, "inset 15,14"},
        {166, 14, "-"},
        {5, 155, "-"},                // invisible
        {5, 185, "-"},                // disabled counts as none
        {185, 185, "-"},              // allow-mouse removed for the subtree
        {199, 199, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Under a default modal layer only the layer and what is in front of it can be hit.
    LogWidget* dialog = Make("dialog", 100, 100, 30, 30);
    Make("footer", 0, 100, 10, 10);
    manager.AddBaseModalDefault(dialog);
    EXPECT_EQ(Hit(5, 5), "-");
    EXPECT_EQ(Hit(105, 105), "dialog 5,5");
    EXPECT_EQ(Hit(5, 105), "footer 5,5");
    manager.RemoveBaseModal(dialog);
    EXPECT_EQ(Hit(5, 5), "back 5,5");
}

TEST_F(ManagerTest, CaptureFollowsTheFirstButtonUntilAllAreReleased)
{
    LogWidget* a = Make("a", 10, 10, 20, 20);
    LogWidget* b = Make("b", 50, 10, 20, 20);
    manager.MousePosition(15, 15);
    EXPECT_EQ(Take(), (Log{"a:enter", "a:move 5,5"}));

    manager.MouseDown(15, 15, 1);
    EXPECT_TRUE(a->mIsDown);
    manager.MousePosition(55, 15); // dragged off onto b: a is left, b not entered
    EXPECT_FALSE(a->mIsOver);
    EXPECT_FALSE(b->mIsOver);
    // The right button still goes to a, in a's coordinates; the press's own
    // pointer move lets b show the hover meanwhile.
    manager.MouseDown(55, 15, -1);
    manager.MouseUp(55, 15, 1);    // capture holds while the right is down
    EXPECT_EQ(manager.mLastDownWidget, a);
    manager.MousePosition(16, 16); // back over a
    EXPECT_TRUE(a->mIsOver);
    manager.MouseUp(16, 16, -1);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    EXPECT_EQ(Take(), (Log{"a:down 5,5 b0 c1", "a:drag 45,5", "a:leave", "b:enter", "b:move 5,5",
                           "a:down 45,5 b1 c1", "a:up 45,5 b0 c1", "b:leave", "a:drag 6,6", "a:enter",
                           "a:up 6,6 b1 c1"}));
}

TEST_F(ManagerTest, ClickCountsDecodeIntoButtonAndCount)
{
    LogWidget* a = Make("a", 0, 0, 50, 50);
    const std::pair<int, const char*> cases[] = {
        {1, "a:down 7,8 b0 c1"}, {2, "a:down 7,8 b0 c2"}, {-1, "a:down 7,8 b1 c1"},
        {-2, "a:down 7,8 b1 c2"}, {3, "a:down 7,8 b2 c1"},
    };
    for (const auto& [count, expected] : cases) {
        manager.MouseDown(7, 8, count);
        manager.MouseUp(7, 8, count);
        Log events = Take();
        EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << count;
        EXPECT_EQ(manager.mLastDownButtonId, count < 0 ? -1 : (count == 3 ? 2 : 1));
        EXPECT_EQ(manager.mDownButtons, 0);
    }
    EXPECT_EQ(a->mLastClickX, 7);
}

TEST_F(ManagerTest, DefaultModalLayerTakesHoverCaptureAndFocusAndGivesFocusBack)
{
    LogWidget* field = Make("field", 0, 0, 50, 50);
    field->mWantsFocus = true;
    manager.MouseDown(10, 10, 1);
    EXPECT_EQ(manager.mFocusWidget, field);
    Take();

    LogWidget* dialog = Make("dialog", 100, 100, 50, 50);
    Take();
    manager.AddBaseModalDefault(dialog);
    EXPECT_EQ(Take(), (Log{"field:leave", "field:up 10,10 b0 c1", "field:lostfocus"}));
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    EXPECT_EQ(manager.mFocusWidget, nullptr);

    manager.MouseUp(10, 10, 1); // the real release finds no capture
    manager.MouseDown(10, 10, 1);
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(Take(), Log{});

    manager.RemoveWidget(dialog);
    manager.RemoveBaseModal(dialog);
    EXPECT_EQ(manager.mFocusWidget, field);
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    Log events = Take();
    EXPECT_NE(std::find(events.begin(), events.end(), "field:gotfocus"), events.end());
}

TEST_F(ManagerTest, ModalLayersRemovedOutOfOrderAllGoTogether)
{
    LogWidget* screen = Make("screen", 0, 0, 200, 200);
    manager.SetFocus(screen);
    LogWidget* first = Make("first", 10, 10, 50, 50);
    LogWidget* second = Make("second", 20, 20, 50, 50);
    manager.AddBaseModalDefault(first);
    manager.AddBaseModalDefault(second);
    EXPECT_EQ(manager.mBaseModalWidget, second);

    manager.RemoveBaseModal(first); // not the newest: nothing
    EXPECT_EQ(manager.mPreModalInfoList.size(), 2u);
    manager.RemoveWidget(first);
    manager.RemoveWidget(second);
    manager.RemoveBaseModal(second);
    EXPECT_TRUE(manager.mPreModalInfoList.empty());
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    EXPECT_EQ(manager.mBelowModalFlagsMod.mRemoveFlags, 0);
    EXPECT_EQ(manager.mFocusWidget, screen);

    // Nested layers in order: removing the newer restores the older.
    LogWidget* third = Make("third", 10, 10, 50, 50);
    LogWidget* fourth = Make("fourth", 20, 20, 50, 50);
    manager.AddBaseModalDefault(third);
    manager.AddBaseModalDefault(fourth);
    manager.RemoveWidget(fourth);
    manager.RemoveBaseModal(fourth);
    EXPECT_EQ(manager.mBaseModalWidget, third);
    EXPECT_EQ(manager.mPreModalInfoList.size(), 1u);
}

TEST_F(ManagerTest, KeysGoToTheFocusWidgetOnly)
{
    LogWidget* a = Make("a", 0, 0, 10, 10);
    LogWidget* b = Make("b", 20, 0, 10, 10);
    LogWidget* defaultTab = Make("tab", 40, 0, 10, 10);
    manager.mDefaultTab = defaultTab;
    a->mTabNext = b;
    b->mTabPrev = a;
    manager.KeyChar(u'x'); // no focus: nowhere
    manager.SetFocus(a);
    Take();

    manager.KeyDown(KEYCODE_TAB);
    EXPECT_EQ(manager.mFocusWidget, b);
    manager.KeyUp(KEYCODE_TAB);
    manager.KeyDown(KEYCODE_SHIFT);
    manager.KeyDown(KEYCODE_TAB);
    EXPECT_EQ(manager.mFocusWidget, a);
    manager.KeyUp(KEYCODE_TAB);
    manager.KeyUp(KEYCODE_SHIFT);
    EXPECT_EQ(Take(), (Log{"a:keydown 9", "a:lostfocus", "b:gotfocus", "b:keyup 9", "b:keydown 16", "b:keydown 9",
                           "b:lostfocus", "a:gotfocus", "a:keyup 9", "a:keyup 16"}));

    // Ctrl+Tab: the character goes to the default tab widget, the release nowhere.
    a->mTabNext = nullptr;
    manager.KeyDown(KEYCODE_CONTROL);
    manager.KeyDown(KEYCODE_TAB);
    manager.KeyChar(u'\t');
    manager.KeyUp(KEYCODE_TAB);
    manager.MouseWheel(-2);
    EXPECT_EQ(Take(), (Log{"a:keydown 17", "a:keydown 9", "tab:char 9", "a:wheel -2"}));

    // Deactivation releases held keys before the focus goes; Tab is still
    // suppressed because Ctrl is held.
    manager.KeyDown(KEYCODE_TAB);
    manager.KeyDown(65);
    Take();
    manager.LostFocus();
    EXPECT_EQ(Take(), (Log{"a:keyup 17", "a:keyup 65", "a:lostfocus"}));
    EXPECT_EQ(manager.mFocusWidget, a);
    manager.GotFocus();
    EXPECT_EQ(Take(), (Log{"a:gotfocus"}));

    // Key codes outside the table are delivered, not recorded.
    manager.KeyDown(300);
    EXPECT_EQ(Take(), (Log{"a:keydown 300"}));
}

TEST_F(ManagerTest, DrawScreenRedrawsOnlyDirtyWidgetsThenOverlaysByPriority)
{
    RecordingImage screen(200, 200);
    manager.mImage = &screen;
    Make("back", 0, 0, 200, 200);
    LogWidget* a = Make("a", 10, 10, 20, 20);
    LogWidget* inner = Make("inner", 5, 5, 100, 100, a); // clipped to a
    LogWidget* b = Make("b", 150, 150, 20, 20);
    a->mOverlayPriority = 2;
    inner->mOverlayPriority = 0;
    b->mOverlayPriority = 2;
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"back:draw", "a:draw", "inner:draw", "b:draw", "inner:overlay0", "a:overlay2",
                           "b:overlay2"}));
    EXPECT_EQ(screen.mFills[2], Rect(15, 15, 15, 15));
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_EQ(Take(), Log{});

    // b changes: only b (and nothing drawn over it) is redrawn.
    b->MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"b:draw", "b:overlay2"}));

    // Hiding a redraws what lay under it down to the opaque back, and
    // with the back all that is drawn over it.
    a->SetVisible(false);
    manager.DrawScreen();
    EXPECT_EQ(Take(), (Log{"back:draw", "b:draw", "b:overlay2"}));
}

TEST_F(ManagerTest, RemappingAndRehupFollowTheTree)
{
    manager.Resize(Rect(10, 20, 100, 50), Rect(0, 0, 200, 100));
    EXPECT_EQ(manager.mWidth, 120);
    EXPECT_EQ(manager.mHeight, 90);
    int x = 100;
    int y = 50;
    manager.RemapMouse(x, y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 45);

    manager.MousePosition(5, 5);
    LogWidget* a = Make("a", 0, 0, 10, 10); // appears under the resting pointer
    EXPECT_TRUE(a->mIsOver);
    a->Move(50, 50);
    EXPECT_FALSE(a->mIsOver);
    a->Move(0, 0);
    a->SetDisabled(true);
    EXPECT_FALSE(a->mIsOver);
    a->SetDisabled(false);
    EXPECT_TRUE(a->mIsOver);
    manager.MouseExit();
    EXPECT_FALSE(a->mIsOver);
}

TEST_F(ManagerTest, EnablingUnderThePointerHoversWithoutDraggingTheCapture)
{
    LogWidget* a = Make("a", 10, 10, 20, 20);
    LogWidget* b = Make("b", 50, 10, 20, 20);
    b->SetDisabled(true);
    manager.MouseDown(15, 15, 1);
    manager.MousePosition(55, 15); // a keeps the button; b is off
    Take();
    const int inputCount = manager.mLastInputUpdateCnt;
    manager.mUpdateCnt = inputCount + 5;

    // The pointer move runs again: b is entered at once, and the widget that
    // holds the button hears no drag, since the pointer did not move.
    b->SetDisabled(false);
    EXPECT_TRUE(b->mIsOver);
    EXPECT_EQ(Take(), (Log{"b:enter", "b:move 5,5"}));
    EXPECT_EQ(manager.mLastDownWidget, a);
    EXPECT_EQ(manager.mLastInputUpdateCnt, inputCount); // not input of the player
}

TEST_F(ManagerTest, PopupCommandWidgetGoesOnAPressOutsideIt)
{
    LogWidget* popup = Make("popup", 10, 10, 20, 20);
    manager.mPopupCommandWidget = popup;
    manager.MouseDown(15, 15, 1);
    manager.MouseUp(15, 15, 1);
    EXPECT_TRUE(manager.HasWidget(popup));
    manager.MouseDown(100, 100, 1);
    EXPECT_FALSE(manager.HasWidget(popup));
    EXPECT_EQ(manager.mPopupCommandWidget, nullptr);
}

TEST(WidgetBase, ColourTableGrowsWithBlackAndReadsSafely)
{
    Widget w;
    w.SetColor(5, Color(1, 2, 3));
    ASSERT_EQ(w.mColors.size(), 6u);
    EXPECT_EQ(w.mColors[0], Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(5), Color(1, 2, 3));
    EXPECT_EQ(w.GetColor(9), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(9, Color(9, 9, 9)), Color(9, 9, 9));
    EXPECT_EQ(w.mColors.size(), 6u);
    const int rows[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    w.SetColorsRGBA(rows, 2);
    ASSERT_EQ(w.mColors.size(), 2u);
    EXPECT_EQ(w.GetColor(1), Color(5, 6, 7, 8));
}

TEST(WidgetBase, ResizeToTheSameRectangleMarksNothing)
{
    Widget parent;
    Widget w;
    w.mWidth = 10;
    w.mHeight = 10;
    parent.AddWidget(&w);
    w.mDirty = false;
    parent.mDirty = false;
    w.Resize(0, 0, 10, 10);
    EXPECT_FALSE(w.mDirty);
    EXPECT_FALSE(parent.mDirty);
    w.Resize(1, 0, 10, 10);
    EXPECT_TRUE(w.mDirty);
    parent.RemoveWidget(&w);
}

TEST(WidgetBase, NumbersFromAStripDrawOneCellPerDigit)
{
    Widget w;
    const std::pair<int, int> digits[] = {{-5, 1}, {0, 1}, {9, 1}, {10, 2}, {999, 3}, {1000, 4},
                                          {2147483647, 10}};
    for (const auto& [n, d] : digits)
        EXPECT_EQ(w.GetNumDigits(n), d) << n;

    RecordingImage screen(200, 100);
    RecordingImage strip(100, 12); // cells of 10 pixels
    Graphics g(&screen);
    w.WriteNumberFromStrip(&g, 1000, 5, 7, &strip, 2);
    ASSERT_EQ(screen.mBlits.size(), 4u);
    EXPECT_EQ(screen.mBlits[0], Rect(5, 7, 10, 12));
    EXPECT_EQ(screen.mBlitSources[0], Rect(10, 0, 10, 12)); // digit 1
    EXPECT_EQ(screen.mBlits[3], Rect(41, 7, 10, 12));
    EXPECT_EQ(screen.mBlitSources[3], Rect(0, 0, 10, 12)); // digit 0
}

TEST(WidgetBase, ButtonListenerPressClicksReachesPress)
{
    struct Listener : ButtonListener {
        void ButtonPress(int id) override { mPressed = id; }
        int mPressed = 0;
    } listener;
    listener.ButtonPressClicks(7, 2);
    EXPECT_EQ(listener.mPressed, 7);
    EditListener edit;
    EXPECT_TRUE(edit.AllowChar(1, u'a'));
}

namespace {

TEST_F(ManagerTest, AnAreaRedrawsItsScreenAndWhatLiesOverItThereOnly)
{
    RecordingImage screen(200, 200);
    manager.mImage = &screen;
    LogWidget* back = Make("back", 0, 0, 200, 200);
    Make("a", 10, 10, 20, 20);
    LogWidget* b = Make("b", 150, 150, 20, 20);
    manager.DrawScreen();
    Take();
    screen.mFills.clear();

    // Something of the back moves at the top left: the back and a, which
    // lies over it there, are drawn again inside the area; b is not.
    back->MarkDirtyArea(Rect(0, 0, 40, 40));
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"back:draw", "a:draw"}));
    EXPECT_EQ(screen.mFills, (std::vector<Rect>{Rect(0, 0, 40, 40), Rect(10, 10, 20, 20)}));
    EXPECT_FALSE(manager.mDrewWhole);
    EXPECT_EQ(manager.mDrawnArea, Rect(0, 0, 40, 40));
    EXPECT_EQ(manager.mDrawnAreas, std::vector<Rect>{Rect(0, 0, 40, 40)});

    // Nothing moves: the back's drawing still runs, and touches no pixel.
    screen.mFills.clear();
    back->MarkDirtyArea(Rect());
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"back:draw"}));
    for (const Rect& fill : screen.mFills)
        EXPECT_TRUE(fill.mWidth <= 0 || fill.mHeight <= 0);
    screen.mFills.clear();

    // b changes over the still back: what lies under b is drawn again
    // first, so that b is never drawn over its own last picture.
    back->MarkDirtyArea(Rect());
    b->MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"back:draw", "b:draw"}));
    EXPECT_EQ(screen.mFills, (std::vector<Rect>{Rect(150, 150, 20, 20), Rect(150, 150, 20, 20)}));
    EXPECT_EQ(manager.mDrawnArea, Rect(150, 150, 20, 20));

    // Two areas apart stay apart; the back dirty as a whole is drawn whole.
    screen.mFills.clear();
    back->MarkDirtyArea(Rect(0, 0, 5, 5));
    back->MarkDirtyArea(Rect(100, 100, 5, 5));
    manager.DrawScreen();
    EXPECT_EQ(screen.mFills, (std::vector<Rect>{Rect(0, 0, 5, 5), Rect(100, 100, 5, 5)}));
    EXPECT_EQ(manager.mDrawnArea, Rect(0, 0, 105, 105));
    EXPECT_EQ(manager.mDrawnAreas, (std::vector<Rect>{Rect(0, 0, 5, 5), Rect(100, 100, 5, 5)}));
    Take();
    back->MarkDirty();
    back->MarkDirtyArea(Rect(0, 0, 5, 5));
    manager.DrawScreen();
    EXPECT_TRUE(manager.mDrewWhole);
}

} // namespace

namespace {

TEST_F(ManagerTest, AnAreaRunsTheDrawingOfOnlyTheChildrenItReaches)
{
    RecordingImage screen(200, 200);
    manager.mImage = &screen;
    LogWidget* back = Make("back", 0, 0, 200, 200);
    LogWidget* panel = Make("panel", 100, 0, 100, 100);
    Make("label", 10, 10, 20, 20, panel);
    Make("button", 10, 70, 20, 20, panel);
    manager.DrawScreen();
    EXPECT_EQ(Take(), (Log{"back:draw", "panel:draw", "label:draw", "button:draw"}));

    struct Case {
        Rect area;
        Log drawn;
    };
    const Case cases[] = {
        {Rect(0, 0, 40, 40), Log{"back:draw"}},                                        // misses the panel
        {Rect(150, 40, 40, 20), Log{"back:draw", "panel:draw"}},                       // the panel between them
        {Rect(105, 5, 10, 10), Log{"back:draw", "panel:draw", "label:draw"}},          // the label's corner
        {Rect(129, 29, 1, 1), Log{"back:draw", "panel:draw", "label:draw"}},           // its last pixel
        {Rect(130, 30, 1, 1), Log{"back:draw", "panel:draw"}},                         // just past it
        {Rect(100, 0, 100, 100), Log{"back:draw", "panel:draw", "label:draw", "button:draw"}},
    };
    for (const Case& c : cases) {
        back->MarkDirtyArea(c.area);
        manager.DrawScreen();
        EXPECT_EQ(Take(), c.drawn) << c.area.mX << "," << c.area.mY;
    }

    // The panel redrawn whole runs every drawing in it.
    panel->MarkDirty();
    manager.DrawScreen();
    const Log whole = Take();
    EXPECT_NE(std::find(whole.begin(), whole.end(), "label:draw"), whole.end());
    EXPECT_NE(std::find(whole.begin(), whole.end(), "button:draw"), whole.end());
}

} // namespace

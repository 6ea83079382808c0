#include "tests/framework/widgets/ValueWidgetTestSupport.h"

#include "framework/widgets/ScrollbarWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace scrollbarwidgettest {

using namespace KorvoTest;
using namespace KorvoTest::valuetest;

namespace {

class PositionLog : public ScrollListener {
public:
    void ScrollPosition(int id, double position) override
    {
        mIds.push_back(id);
        mPositions.push_back(position);
    }
    std::vector<int> mIds;
    std::vector<double> mPositions;
};

using Positions = std::vector<double>;

class ScrollbarTest : public ManagerFixture {
protected:
    // A bar placed with ResizeScrollbar and added to the manager.
    ScrollbarWidget* MakeBar(int x, int y, int width, int height, bool horizontal, double maxValue,
                             double pageSize, double value)
    {
        ScrollbarWidget* bar = Add<ScrollbarWidget>(0, 0, 0, 0, 9, &listener);
        bar->SetHorizontal(horizontal);
        bar->ResizeScrollbar(x, y, width, height);
        bar->SetMaxValue(maxValue);
        bar->SetPageSize(pageSize);
        bar->SetValue(value);
        listener.mPositions.clear();
        listener.mIds.clear();
        return bar;
    }
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            manager.UpdateFrame();
    }

    PositionLog listener;
};

} // namespace

TEST_F(ScrollbarTest, ArrowsSitSquareAtBothEnds)
{
    ScrollbarWidget* vertical = MakeBar(10, 20, 16, 116, false, 100, 10, 0);
    EXPECT_EQ(vertical->mUpButton->GetRect(), Rect(0, 0, 16, 16));
    EXPECT_EQ(vertical->mDownButton->GetRect(), Rect(0, 100, 16, 16));
    EXPECT_EQ(vertical->mUpButton->mId, 0);
    EXPECT_EQ(vertical->mDownButton->mId, 1);
    EXPECT_EQ(vertical->mWidgets.size(), 2u);

    ScrollbarWidget* horizontal = MakeBar(0, 150, 120, 14, true, 100, 10, 0);
    EXPECT_EQ(horizontal->mUpButton->GetRect(), Rect(0, 0, 14, 14));
    EXPECT_EQ(horizontal->mDownButton->GetRect(), Rect(106, 0, 14, 14));
    EXPECT_TRUE(horizontal->mUpButton->mHorizontal);
    EXPECT_TRUE(horizontal->mDownButton->mHorizontal);
}

TEST_F(ScrollbarTest, ThumbSizeAndPositionFollowValuePageAndMaximum)
{
    struct Case {
        bool horizontal;
        double maxValue, pageSize, value;
        int track, size, position;
    };
    const Case cases[] = {
        {false, 100, 10, 45, 84, 8, 54},   // 84 x 10 / 100 + 0.5 = 8.9 -> 8; 76 x 45 / 90 + 0.5 = 38.5 -> 38
        {true, 100, 10, 45, 84, 8, 54},
        {false, 100, 10, 0, 84, 8, 16},
        {false, 100, 10, 90, 84, 8, 92},    // at the end the thumb touches the down arrow
        {false, 100, 50, 50, 84, 42, 58},
        {false, 300, 10, 0, 84, 8, 16},     // 2.8 + 0.5 -> 3, raised to the minimum of 8
        {false, 10, 20, 0, 84, 0, 16},      // page larger than the maximum: no thumb
        {false, 0, 0, 0, 84, 8, 16},        // nothing at all: the minimum thumb, no 0 / 0
        {false, 20, 20, 0, 84, 84, 16},     // maximum equal to the page: the whole track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.horizontal << " " << c.maxValue << " " << c.pageSize << " "
                                          << c.value);
        ScrollbarWidget* bar = c.horizontal ? MakeBar(0, 0, 116, 16, true, c.maxValue, c.pageSize, c.value)
                                            : MakeBar(0, 0, 16, 116, false, c.maxValue, c.pageSize, c.value);
        EXPECT_EQ(bar->GetTrackSize(), c.track);
        EXPECT_EQ(bar->GetThumbSize(), c.size);
        EXPECT_EQ(bar->GetThumbPosition(), c.position);
        manager.RemoveWidget(bar);
    }
}

TEST_F(ScrollbarTest, ValueIsClampedAndEveryChangeIsReported)
{
    ScrollbarWidget* bar = MakeBar(0, 0, 16, 116, false, 100, 20, 0);

    bar->SetValue(200); // the clamp reports, then the setter
    EXPECT_EQ(listener.mPositions, (Positions{80, 80}));
    EXPECT_EQ(listener.mIds, (std::vector<int>{9, 9}));
    EXPECT_TRUE(bar->AtBottom());
    bar->SetValue(79);
    EXPECT_TRUE(bar->AtBottom()); // 100 - 20 - 79 = 1
    bar->SetValue(78);
    EXPECT_FALSE(bar->AtBottom());
    bar->SetValue(-5);
    EXPECT_DOUBLE_EQ(bar->mValue, 0);

    listener.mPositions.clear();
    bar->SetValue(50);
    bar->SetMaxValue(60);  // only the clamp reports
    bar->SetPageSize(20);  // 40 still fits: no report
    bar->SetPageSize(50);  // clamped to 10
    EXPECT_EQ(listener.mPositions, (Positions{50, 40, 10}));

    listener.mPositions.clear();
    bar->SetMaxValue(100);
    bar->GoToBottom();
    EXPECT_EQ(listener.mPositions, (Positions{50}));
    EXPECT_TRUE(bar->AtBottom());

    // Without a listener the value changes silently.
    bar->mScrollListener = nullptr;
    bar->SetValue(500);
    EXPECT_DOUBLE_EQ(bar->mValue, 50);
}

TEST_F(ScrollbarTest, WildValuesKeepTheGeometryFinite)
{
    ScrollbarWidget* bar = MakeBar(0, 0, 16, 116, false, 100, 10, 0);
    bar->SetValue(NAN);
    EXPECT_EQ(bar->GetThumbPosition(), 16);
    bar->SetValue(0);

    // A negative maximum with a page below it would ask for a thumb of
    // about 8e301 pixels.
    bar->SetMaxValue(-1e-300);
    bar->SetPageSize(-1);
    EXPECT_GT(bar->GetThumbSize(), 84);
    EXPECT_EQ(bar->ThumbCompare(0, 1000000), 0);
    Redraw(); // draws the huge thumb clipped, without overflowing

    // A track shorter than the smallest thumb leaves no room to drag.
    ScrollbarWidget* tiny = MakeBar(100, 0, 16, 36, false, 100, 10, 30);
    manager.MouseDown(108, 16 + 2, 1); // on the thumb
    EXPECT_TRUE(tiny->mPressedOnThumb);
    manager.MousePosition(108, 30);
    manager.MouseUp(108, 30, 1);
    EXPECT_DOUBLE_EQ(tiny->mValue, 30);
}

TEST_F(ScrollbarTest, NothingToScrollDisablesAndMayHideBarAndArrows)
{
    ScrollbarWidget* bar = MakeBar(0, 0, 16, 116, false, 0, 0, 0);
    EXPECT_TRUE(bar->mDisabled); // from construction on

    bar->SetMaxValue(10);
    bar->SetPageSize(20);
    bar->SetValue(5);
    EXPECT_DOUBLE_EQ(bar->mValue, 0);
    EXPECT_TRUE(bar->mDisabled);
    EXPECT_TRUE(bar->mUpButton->mDisabled);
    EXPECT_TRUE(bar->mDownButton->mDisabled);
    EXPECT_TRUE(bar->mVisible);

    // A press on a disabled bar only remembers the point (the manager
    // would not even deliver it).
    bar->MouseDownCount(5, 60, 1);
    EXPECT_EQ(bar->mLastClickY, 60);
    EXPECT_EQ(bar->mUpdateMode, ScrollbarWidget::PAGING_NONE);
    EXPECT_FALSE(bar->mPressedOnThumb);

    bar->SetInvisIfNoScroll(true);
    EXPECT_FALSE(bar->mVisible);
    EXPECT_FALSE(bar->mUpButton->mVisible);
    EXPECT_FALSE(bar->mDownButton->mVisible);

    bar->SetMaxValue(100);
    EXPECT_FALSE(bar->mDisabled);
    EXPECT_FALSE(bar->mUpButton->mDisabled);
    EXPECT_FALSE(bar->mDownButton->mDisabled);
    EXPECT_TRUE(bar->mVisible);
    EXPECT_TRUE(bar->mUpButton->mVisible);
    EXPECT_TRUE(bar->mDownButton->mVisible);
}

TEST_F(ScrollbarTest, HeldPressPagesAtOnceAfter25UpdatesThenEvery5UntilTheThumbArrives)
{
    ScrollbarWidget* bar = MakeBar(50, 0, 16, 116, false, 100, 10, 0);
    manager.MouseDown(58, 90, 1); // after the thumb (16 .. 23)
    EXPECT_EQ(listener.mPositions, Positions{10});
    EXPECT_EQ(bar->mUpdateMode, ScrollbarWidget::PAGING_FORWARD);

    std::vector<int> pagedAt;
    for (int update = 1; update <= 70; ++update) {
        const size_t before = listener.mPositions.size();
        Updates(1);
        if (listener.mPositions.size() != before)
            pagedAt.push_back(update);
    }
    EXPECT_EQ(pagedAt, (std::vector<int>{25, 30, 35, 40, 45, 50, 55}));
    // At 80 the thumb (84 .. 91) covers the pointer and paging ends.
    EXPECT_DOUBLE_EQ(bar->mValue, 80);
    EXPECT_EQ(bar->mUpdateMode, ScrollbarWidget::PAGING_NONE);
    manager.MouseUp(58, 90, 1);

    // Before the thumb pages back toward 0; the release stops it.
    manager.MouseDown(58, 30, 1);
    EXPECT_DOUBLE_EQ(bar->mValue, 70);
    EXPECT_EQ(bar->mUpdateMode, ScrollbarWidget::PAGING_BACK);
    Updates(24);
    manager.MouseUp(58, 30, 1);
    Updates(10);
    EXPECT_DOUBLE_EQ(bar->mValue, 70);
    EXPECT_EQ(bar->mUpdateMode, ScrollbarWidget::PAGING_NONE);
}

TEST_F(ScrollbarTest, HeldArrowStepsAtOnceOnThe25thUpdateThenEveryUpdate)
{
    ScrollbarWidget* bar = MakeBar(50, 0, 16, 116, false, 100, 10, 40);
    manager.MouseDown(58, 108, 1); // the down arrow
    EXPECT_DOUBLE_EQ(bar->mValue, 41);
    Updates(24);
    EXPECT_DOUBLE_EQ(bar->mValue, 41);
    Updates(1);
    EXPECT_DOUBLE_EQ(bar->mValue, 42);
    Updates(3);
    EXPECT_DOUBLE_EQ(bar->mValue, 45);
    manager.MouseUp(58, 108, 1);
    Updates(5);
    EXPECT_DOUBLE_EQ(bar->mValue, 45);

    // A new press restarts the delay; the up arrow steps back.
    manager.MouseDown(58, 5, 1);
    EXPECT_DOUBLE_EQ(bar->mValue, 44);
    Updates(24);
    EXPECT_DOUBLE_EQ(bar->mValue, 44);
    Updates(2);
    EXPECT_DOUBLE_EQ(bar->mValue, 42);
    manager.MouseUp(58, 5, 1);
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesTheValueAlongTheAxis)
{
    ScrollbarWidget* bar = MakeBar(50, 0, 16, 116, false, 100, 10, 0);
    manager.MouseDown(55, 20, 1); // on the thumb (16 .. 23)
    EXPECT_TRUE(bar->mPressedOnThumb);
    EXPECT_TRUE(listener.mPositions.empty());
    manager.MousePosition(90, 58); // thumb to 16 + 38 = 54: 90 x 38 / 76 = 45; x does not count
    EXPECT_EQ(listener.mPositions, Positions{45});
    manager.MousePosition(58, 300); // past the end: clamped, told by the clamp and the setter
    EXPECT_EQ(listener.mPositions, (Positions{45, 90, 90}));
    EXPECT_EQ(bar->GetThumbPosition(), 92);
    manager.MouseUp(58, 300, 1);
    EXPECT_FALSE(bar->mPressedOnThumb);
    manager.MousePosition(58, 20); // no drag after the release
    EXPECT_DOUBLE_EQ(bar->mValue, 90);

    ScrollbarWidget* across = MakeBar(0, 150, 116, 16, true, 100, 10, 0);
    manager.MouseDown(20, 155, -1); // any button grabs the thumb
    manager.MousePosition(58, 190);
    manager.MouseUp(58, 190, -1);
    EXPECT_DOUBLE_EQ(across->mValue, 45);
}

TEST_F(ScrollbarTest, DrawsTrackThumbAndArrowsInGreys)
{
    ScrollbarWidget* bar = MakeBar(0, 0, 16, 116, false, 100, 10, 45); // thumb 54 .. 61
    Redraw();
    EXPECT_EQ(At(8, 30), Grey(232));  // track before the thumb
    EXPECT_EQ(At(8, 80), Grey(232));  // and after it
    EXPECT_EQ(At(8, 57), Grey(212));  // thumb face
    EXPECT_EQ(At(1, 55), Grey(255));  // bevel: light top and left inside
    EXPECT_EQ(At(1, 59), Grey(255));
    EXPECT_EQ(At(8, 61), Grey(0));    // dark bottom and right outside
    EXPECT_EQ(At(15, 57), Grey(0));
    EXPECT_EQ(At(8, 60), Grey(132));  // middle bottom and right inside
    EXPECT_EQ(At(14, 57), Grey(132));
    EXPECT_EQ(At(0, 54), Grey(212));  // the outer top-left stays the face
    // Up arrow: tip at (7, 6), base 7 wide at y 9; down arrow mirrored.
    EXPECT_EQ(At(7, 6), Grey(0));
    EXPECT_EQ(At(6, 6), Grey(212));
    EXPECT_EQ(At(4, 9), Grey(0));
    EXPECT_EQ(At(3, 9), Grey(212));
    EXPECT_EQ(At(7, 109), Grey(0));
    EXPECT_EQ(At(4, 106), Grey(0));
    EXPECT_EQ(At(7, 105), Grey(212));

    // Paging forward darkens the track after the thumb until the release.
    manager.MouseDown(8, 90, 1); // value 55: thumb 16 + 46 = 62 .. 69
    Redraw();
    EXPECT_EQ(At(8, 80), Grey(48));
    EXPECT_EQ(At(8, 40), Grey(232));
    manager.MouseUp(8, 90, 1);
    Redraw();
    EXPECT_EQ(At(8, 80), Grey(232));

    // A pressed arrow: flat outline, arrow one pixel down and right.
    manager.MouseDown(8, 108, 1);
    Redraw();
    EXPECT_EQ(At(0, 100), Grey(132));
    EXPECT_EQ(At(15, 115), Grey(132));
    EXPECT_EQ(At(8, 110), Grey(0));
    EXPECT_EQ(At(7, 110), Grey(212));
    manager.MouseUp(8, 108, 1);

    // Nothing to scroll: no thumb, grey arrows.
    bar->SetMaxValue(5);
    Redraw();
    EXPECT_EQ(At(8, 57), Grey(232));
    EXPECT_EQ(At(7, 6), Grey(132));
}

TEST_F(ScrollbarTest, ALookOfItsOwnColoursTrackThumbAndArrows)
{
    ScrollbarWidget* bar = MakeBar(0, 0, 16, 116, false, 100, 10, 45); // thumb 54 .. 61
    ScrollbarLook look;
    look.face = Color(46, 139, 110);
    look.light = Color(143, 207, 180);
    look.shadow = Color(27, 84, 67);
    look.dark = Color(20, 60, 50);
    look.track = Color(227, 211, 179);
    look.trackPaged = Color(217, 169, 59);
    look.arrow = Color(247, 239, 221);
    look.arrowDisabled = Color(143, 207, 180);
    bar->SetLook(look);
    Redraw();
    auto word = [](const Color& c) {
        return 0xFF000000u | uint32_t(c.mRed) << 16 | uint32_t(c.mGreen) << 8 | uint32_t(c.mBlue);
    };
    EXPECT_EQ(At(8, 30), word(look.track));
    EXPECT_EQ(At(8, 57), word(look.face));
    EXPECT_EQ(At(1, 55), word(look.light));
    EXPECT_EQ(At(8, 61), word(look.dark));
    EXPECT_EQ(At(8, 60), word(look.shadow));
    EXPECT_EQ(At(7, 6), word(look.arrow)); // the up arrow's tip
    EXPECT_EQ(At(6, 6), word(look.face));
    manager.MouseDown(8, 90, 1);
    Redraw();
    EXPECT_EQ(At(8, 80), word(look.trackPaged));
    manager.MouseUp(8, 90, 1);
    bar->SetMaxValue(5);
    Redraw();
    EXPECT_EQ(At(7, 6), word(look.arrowDisabled));
}

TEST_F(ScrollbarTest, HorizontalBarDrawsAlongX)
{
    MakeBar(0, 0, 116, 16, true, 100, 10, 45); // thumb x 54 .. 61
    Redraw();
    EXPECT_EQ(At(30, 8), Grey(232));
    EXPECT_EQ(At(57, 8), Grey(212));
    EXPECT_EQ(At(61, 8), Grey(0));
    EXPECT_EQ(At(6, 7), Grey(0));   // left arrow tip
    EXPECT_EQ(At(9, 4), Grey(0));   // its base, 7 high at x 9
    EXPECT_EQ(At(9, 3), Grey(212));
    EXPECT_EQ(At(109, 7), Grey(0)); // right arrow tip at x 100 + 9
    EXPECT_EQ(At(106, 10), Grey(0));
}

TEST_F(ScrollbarTest, ArrowKindsOverrideTheDirection)
{
    struct Case {
        int id;
        bool horizontal;
        int kind;
        Point tip;
        Point baseEnd; // one end of the 7-pixel base
    };
    const Case cases[] = {
        {0, false, ScrollbuttonWidget::ARROW_BY_ID, {7, 6}, {4, 9}},            // up
        {1, false, ScrollbuttonWidget::ARROW_BY_ID, {7, 9}, {4, 6}},            // down
        {1, false, ScrollbuttonWidget::ARROW_UP, {7, 6}, {4, 9}},               // up whatever the id
        {1, false, ScrollbuttonWidget::ARROW_LEFT, {6, 7}, {9, 4}},             // left on a vertical bar
        {1, false, ScrollbuttonWidget::ARROW_HORIZONTAL_BY_ID, {9, 7}, {6, 4}}, // right
        {0, false, ScrollbuttonWidget::ARROW_HORIZONTAL_BY_ID, {6, 7}, {9, 4}}, // left
        {1, true, ScrollbuttonWidget::ARROW_BY_ID, {9, 7}, {6, 4}},
        {1, true, ScrollbuttonWidget::ARROW_UP, {9, 7}, {6, 4}}, // kind 1 only matters vertically
    };
    ButtonListener noListener;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.horizontal << " " << c.kind);
        ScrollbuttonWidget button(c.id, &noListener);
        button.mWidth = 16;
        button.mHeight = 16;
        button.mHorizontal = c.horizontal;
        button.mType = c.kind;
        auto image = OwnedSolidImage(16, 16, 0xFF102030u);
        Graphics g(image.get());
        button.Draw(&g);
        EXPECT_EQ(PixelAt(*image, c.tip.mX, c.tip.mY), Grey(0));
        EXPECT_EQ(PixelAt(*image, c.baseEnd.mX, c.baseEnd.mY), Grey(0));
        int blacks = 0;
        for (int y = 1; y < 14; ++y)
            for (int x = 1; x < 14; ++x)
                blacks += PixelAt(*image, x, y) == Grey(0) ? 1 : 0;
        EXPECT_EQ(blacks, 16); // 1 + 3 + 5 + 7, inside the bevel
    }
}

} // namespace scrollbarwidgettest

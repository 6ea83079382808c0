#include "tests/framework/widgets/ValueWidgetTestSupport.h"

#include "framework/widgets/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace slidertest {

using namespace KorvoTest;
using namespace KorvoTest::valuetest;

namespace {

class ValueLog : public SliderListener {
public:
    void SliderVal(int id, double value) override
    {
        mIds.push_back(id);
        mValues.push_back(value);
    }
    std::vector<int> mIds;
    std::vector<double> mValues;
};

using Values = std::vector<double>;

class SliderTest : public ManagerFixture {
protected:
    // A 200 x 20 slider at (0, 50) with a 20 x 10 thumb.
    Slider* MakeSlider(double value)
    {
        Slider* slider = Add<Slider>(0, 50, 200, 20, nullptr, thumb.get(), 4, &listener);
        slider->SetValue(value);
        return slider;
    }

    std::unique_ptr<MemoryImage> thumb = OwnedSolidImage(20, 10, 0xFFFF0000u);
    ValueLog listener;
};

} // namespace

TEST_F(SliderTest, ClickOffTheThumbJumpsAndReportsAtTheRelease)
{
    for (double start : {0.9, 0.0}) { // the thumb at 162 .. 181, then at 0 .. 19
        SCOPED_TRACE(start);
        Slider* slider = MakeSlider(start);
        manager.MouseDown(50, 60, 1);
        EXPECT_DOUBLE_EQ(slider->mVal, 0.25);
        EXPECT_TRUE(listener.mValues.empty());
        EXPECT_FALSE(slider->mDragging);
        manager.MouseUp(50, 60, 1);
        EXPECT_EQ(listener.mValues, Values{0.25});
        EXPECT_EQ(listener.mIds, std::vector<int>{4});
        listener.mValues.clear();
        listener.mIds.clear();
        manager.RemoveWidget(slider);
    }
}

TEST_F(SliderTest, DraggingTheThumbReportsChangesAndClampsAtTheEnds)
{
    Slider* slider = MakeSlider(0.5); // thumb at 90 .. 109
    manager.MouseDown(95, 60, 1);      // grabbed 5 pixels in
    EXPECT_TRUE(slider->mDragging);
    EXPECT_EQ(app.GetCursor(), CURSOR_DRAGGING);
    EXPECT_EQ(slider->mRelX, 5);

    manager.MousePosition(95, 70);   // no change along the axis: nothing
    manager.MousePosition(41, 60);   // (41 - 5) / 180 = 0.2
    manager.MousePosition(300, 60);  // past the end: 1, once
    manager.MousePosition(400, 60);
    manager.MousePosition(-50, 60);  // past the start: 0, once
    manager.MousePosition(-90, 60);
    EXPECT_EQ(listener.mValues, (Values{0.2, 1.0, 0.0}));

    slider->MouseLeave();            // leaving while dragging keeps the drag cursor
    EXPECT_EQ(app.GetCursor(), CURSOR_DRAGGING);
    manager.MouseUp(-90, 60, 1);     // the release reports again, unchanged or not
    EXPECT_EQ(listener.mValues, (Values{0.2, 1.0, 0.0, 0.0}));
    EXPECT_FALSE(slider->mDragging);
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);

    manager.MousePosition(50, 60);   // no drag in progress: moves change nothing
    EXPECT_DOUBLE_EQ(slider->mVal, 0.0);
}

TEST_F(SliderTest, ReleaseWithoutMovementStillReports)
{
    Slider* slider = MakeSlider(0.5);
    for (int count : {1, -1, 3}) { // any button grabs the thumb
        manager.MouseDown(100, 60, count);
        EXPECT_TRUE(slider->mDragging) << count;
        manager.MouseUp(100, 60, count);
    }
    EXPECT_EQ(listener.mValues, (Values{0.5, 0.5, 0.5}));
}

TEST_F(SliderTest, CursorShowsTheDragCursorOnlyOverTheThumb)
{
    MakeSlider(0.5); // thumb at 90 .. 109
    const std::pair<int, int> cases[] = {{89, CURSOR_POINTER}, {90, CURSOR_DRAGGING}, {109, CURSOR_DRAGGING},
                                         {110, CURSOR_POINTER}, {100, CURSOR_DRAGGING}};
    for (const auto& [x, kind] : cases) {
        manager.MousePosition(x, 55);
        EXPECT_EQ(app.GetCursor(), kind) << x;
    }
    manager.MousePosition(100, 150); // off the slider
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);
}

TEST_F(SliderTest, SetValueClampsAndDoesNotReport)
{
    Slider* slider = MakeSlider(0.0);
    const std::pair<double, double> cases[] = {{-3, 0}, {7, 1}, {0.375, 0.375}, {1, 1}, {0, 0}, {NAN, 0}};
    for (const auto& [in, out] : cases) {
        slider->SetValue(in);
        EXPECT_DOUBLE_EQ(slider->mVal, out) << in;
    }
    EXPECT_TRUE(listener.mValues.empty());
}

TEST_F(SliderTest, VerticalSliderWorksAlongY)
{
    auto tallThumb = OwnedSolidImage(10, 20, 0xFF00FF00u);
    Slider* slider = Add<Slider>(50, 0, 20, 120, nullptr, tallThumb.get(), 2, &listener);
    slider->mHorizontal = false;
    slider->SetValue(0.0);     // thumb at y 0 .. 19
    manager.MouseDown(55, 60, 1);
    manager.MouseUp(55, 60, 1); // off the thumb: 60 / 120
    manager.MouseDown(60, 55, 1); // thumb now at (120 - 20) * 0.5 = 50; grab 5 in
    EXPECT_TRUE(slider->mDragging);
    EXPECT_EQ(slider->mRelY, 5);
    manager.MousePosition(0, 80);   // (80 - 5) / 100
    manager.MouseUp(0, 80, 1);
    EXPECT_EQ(listener.mValues, (Values{0.5, 0.75, 0.75}));
}

TEST_F(SliderTest, ThumbFillingTheAxisOrNoLengthLeavesTheValueAlone)
{
    // The thumb as long as the slider: a drag cannot move it.
    Slider* full = Add<Slider>(0, 0, 20, 10, nullptr, thumb.get(), 1, &listener);
    full->SetValue(0.5);
    manager.MouseDown(10, 5, 1);
    EXPECT_TRUE(full->mDragging);
    manager.MousePosition(15, 5);
    manager.MouseUp(15, 5, 1);
    EXPECT_EQ(listener.mValues, Values{0.5});

    // A slider of no width and no thumb: a press finds no place to jump to.
    Slider* empty = Add<Slider>(0, 100, 0, 10, nullptr, nullptr, 1, &listener);
    empty->SetValue(0.5);
    empty->MouseDownCount(0, 5, 1);
    empty->MouseDrag(3, 5);
    EXPECT_DOUBLE_EQ(empty->mVal, 0.5);
    EXPECT_FALSE(std::isnan(empty->mVal));
}

TEST_F(SliderTest, DrawsThreeCellTrackAndThumb)
{
    // Cells 4 x 6: red start cap, green middle, blue end cap.
    auto track = OwnedSolidImage(12, 6, 0xFFFF0000u);
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 12; ++x)
            track->GetBits()[y * 12 + x] = x < 8 ? 0xFF00FF00u : 0xFF0000FFu;
    track->BitsChanged();
    auto smallThumb = OwnedSolidImage(4, 8, 0xFFFFFFFFu);

    Slider* slider = Add<Slider>(10, 10, 30, 10, track.get(), smallThumb.get(), 1, nullptr);
    slider->SetValue(0.5); // thumb at (30 - 4) * 0.5 = 13, y (10 - 8) / 2 = 1
    Redraw();
    EXPECT_EQ(At(10, 12), 0xFFFF0000u); // track centred: y (10 - 6) / 2 = 2
    EXPECT_EQ(At(10, 11), kScreen);
    EXPECT_EQ(At(13, 17), 0xFFFF0000u);
    EXPECT_EQ(At(14, 12), 0xFF00FF00u);
    EXPECT_EQ(At(35, 12), 0xFF00FF00u); // middle pieces clipped before the end cap
    EXPECT_EQ(At(36, 12), 0xFF0000FFu);
    EXPECT_EQ(At(39, 17), 0xFF0000FFu);
    EXPECT_EQ(At(40, 12), kScreen);
    EXPECT_EQ(At(23, 11), 0xFFFFFFFFu); // thumb
    EXPECT_EQ(At(26, 18), 0xFFFFFFFFu);
    EXPECT_EQ(At(22, 12), 0xFF00FF00u);
    EXPECT_EQ(At(27, 12), 0xFF00FF00u);
    manager.RemoveWidget(slider);

    // Vertical: the cells stacked, the track at x 0, the thumb centred.
    auto column = OwnedSolidImage(6, 12, 0xFFFF0000u);
    for (int y = 4; y < 12; ++y)
        for (int x = 0; x < 6; ++x)
            column->GetBits()[y * 6 + x] = y < 8 ? 0xFF00FF00u : 0xFF0000FFu;
    column->BitsChanged();
    Slider* upright = Add<Slider>(100, 100, 10, 30, column.get(), nullptr, 1, nullptr);
    upright->mHorizontal = false;
    Redraw();
    EXPECT_EQ(At(100, 100), 0xFFFF0000u);
    EXPECT_EQ(At(105, 103), 0xFFFF0000u);
    EXPECT_EQ(At(106, 103), kScreen);
    EXPECT_EQ(At(100, 104), 0xFF00FF00u);
    EXPECT_EQ(At(100, 125), 0xFF00FF00u);
    EXPECT_EQ(At(100, 126), 0xFF0000FFu);
    EXPECT_EQ(At(105, 129), 0xFF0000FFu);
    EXPECT_EQ(At(100, 130), kScreen);
}

TEST_F(SliderTest, TrackTooNarrowForThreeCellsDrawsOnlyTheThumb)
{
    auto narrow = OwnedSolidImage(2, 6, 0xFF00FF00u);
    Slider* slider = Add<Slider>(10, 10, 40, 10, narrow.get(), thumb.get(), 1, nullptr);
    slider->SetValue(0.0);
    Redraw();
    EXPECT_EQ(At(10, 12), 0xFFFF0000u); // thumb at 0
    EXPECT_EQ(At(45, 12), kScreen);
}

} // namespace slidertest

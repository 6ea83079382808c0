/*
 * Checks that a checkbox toggles, reports and draws as expected when driven through a widget
 * manager. Tests add a box with the fixture's Add and press it with Click or with the manager's
 * mouse calls, in screen coordinates. Results are read from the state of the box, from the calls
 * kept in CheckLog, or from screen pixels. Pixels follow a change of state only after Redraw, so
 * each look is redrawn before it is sampled.
 */
#include "tests/framework/widgets/ValueWidgetTestSupport.h"

#include "framework/widgets/Checkbox.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace checkboxtest {

using namespace KorvoTest;
using namespace KorvoTest::valuetest;

namespace {

// Keeps each call in order with its id and new state, so repeated calls that change nothing remain
// visible.
class CheckLog : public CheckboxListener {
public:
    void CheckboxChecked(int id, bool checked) override { mCalls.emplace_back(id, checked); }
    std::vector<std::pair<int, bool>> mCalls;
};

using Calls = std::vector<std::pair<int, bool>>;

class CheckboxTest : public ManagerFixture {
protected:
    CheckLog listener;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kFill = 0xFF505050u;

// The pixel a slanted one-pixel line in yellow leaves, as the image draws it.
uint32_t YellowLinePixel()
{
    // The expected colour is taken from a real slanted line, so the test does not depend on how
    // the image draws one.
    auto image = OwnedSolidImage(3, 3, 0xFF000000u);
    Graphics g(image.get());
    g.SetColor(Color(255, 255, 0));
    g.DrawLine(0, 0, 2, 2); // slanted like the cross
    return PixelAt(*image, 0, 0);
}

} // namespace

TEST_F(CheckboxTest, EveryPressTogglesAndTellsTheListener)
{
    Checkbox* box = Add<Checkbox>(10, 10, 20, 20, nullptr, nullptr, 7, &listener);
    EXPECT_TRUE(box->mDoFinger);

    Click(15, 16);       // left
    Click(15, 16, -1);   // right
    Click(15, 16, 3);    // middle
    // The toggle happens on the press: two presses with no release between them give two reports.
    // With the three clicks before, that makes five toggles, ending checked.
    manager.MouseDown(12, 13, 1);
    manager.MouseDown(12, 13, 2); // the double click's second press toggles again
    manager.MouseUp(12, 13, 2);
    EXPECT_EQ(listener.mCalls, (Calls{{7, true}, {7, false}, {7, true}, {7, false}, {7, true}}));
    EXPECT_TRUE(box->IsChecked());
    // The box starts at (10, 10), so the press at (12, 13) is kept as (2, 3), replacing the (5, 6)
    // of the earlier clicks.
    EXPECT_EQ(box->mLastClickX, 2); // single clicks keep their point
    EXPECT_EQ(box->mLastClickY, 3);
}

TEST_F(CheckboxTest, SetCheckedTellsOnlyWhenAskedButAlwaysMarksDirty)
{
    Checkbox* box = Add<Checkbox>(10, 10, 20, 20, nullptr, nullptr, 3, &listener);
    const std::pair<bool, bool> cases[] = {{true, false}, {true, false}, {false, true}, {false, true}};
    for (const auto& [checked, tell] : cases) {
        // Cleared before each call, so the mark seen afterwards must come from this SetChecked,
        // even in the second and fourth cases, where the value does not change.
        box->mDirty = false;
        box->SetChecked(checked, tell);
        EXPECT_TRUE(box->mDirty);
        EXPECT_EQ(box->IsChecked(), checked);
    }
    // Told twice, the second time with no change.
    EXPECT_EQ(listener.mCalls, (Calls{{3, false}, {3, false}}));
}

TEST_F(CheckboxTest, WithoutListenerTogglesSilently)
{
    Checkbox* box = Add<Checkbox>(10, 10, 20, 20, nullptr, nullptr, 1, nullptr);
    Click(12, 12);
    // Asking to tell with a null listener must be harmless. The state goes true, false, true.
    box->SetChecked(false, true);
    Click(12, 12);
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(CheckboxTest, PlainBoxIsGreyWithYellowCrossWhenChecked)
{
    Checkbox* box = Add<Checkbox>(10, 20, 12, 10, nullptr, nullptr, 1, nullptr);
    Redraw();
    // The box covers x 10 to 21 and y 20 to 29, so the outline lies on those limits and the fill
    // spans 11 to 20 by 21 to 28.
    EXPECT_EQ(At(10, 20), kWhite);  // outline
    EXPECT_EQ(At(21, 29), kWhite);
    EXPECT_EQ(At(11, 21), kFill);
    EXPECT_EQ(At(20, 21), kFill);
    EXPECT_EQ(At(21, 21), kWhite);
    EXPECT_EQ(At(22, 20), kScreen); // outside the box

    box->SetChecked(true, false);
    Redraw();
    const uint32_t kYellow = YellowLinePixel();
    EXPECT_EQ(At(11, 21), kYellow); // first line from (1, 1) ...
    EXPECT_EQ(At(20, 28), kYellow); // ... to (w - 2, h - 2)
    // In the box's own coordinates this is (11, 1), on the right outline, so the pixel that was
    // white before is now part of the cross.
    EXPECT_EQ(At(21, 21), kYellow); // second line starts on the outline, at w - 1
    EXPECT_EQ(At(11, 28), kYellow); // and ends at (1, h - 2)
    EXPECT_EQ(At(15, 21), kFill);
}

TEST_F(CheckboxTest, ImageLooksPickTheRightPicture)
{
    auto uncheckedImage = OwnedSolidImage(8, 8, 0xFF0000FFu);
    auto checkedImage = OwnedSolidImage(8, 8, 0xFF00FF00u);
    // One strip holding both looks: unchecked left half, checked right half.
    auto strip = OwnedSolidImage(16, 8, 0xFFAA0000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            strip->GetBits()[y * 16 + x] = 0xFF00AA00u;
    strip->BitsChanged();

    struct Case {
        const char* name;
        MemoryImage* unchecked;
        MemoryImage* checked;
        bool useRects;
        uint32_t offLook;
        uint32_t onLook;
    };
    // Without rectangles both images are needed. With them, both looks come from the unchecked
    // image and a spare checked image is ignored. Any other mix draws nothing, so the bare screen
    // colour shows in both states.
    const Case cases[] = {
        {"two images", uncheckedImage.get(), checkedImage.get(), false, 0xFF0000FFu, 0xFF00FF00u},
        {"one strip with rectangles", strip.get(), nullptr, true, 0xFFAA0000u, 0xFF00AA00u},
        {"strip with rectangles and a spare image", strip.get(), checkedImage.get(), true, 0xFFAA0000u,
         0xFF00AA00u},
        {"one image, no rectangles", uncheckedImage.get(), nullptr, false, kScreen, kScreen},
        {"only the checked image", nullptr, checkedImage.get(), false, kScreen, kScreen},
        {"only the checked image with rectangles", nullptr, checkedImage.get(), true, kScreen, kScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checkbox* box = Add<Checkbox>(40, 40, 8, 8, c.unchecked, c.checked, 1, nullptr);
        if (c.useRects) {
            box->mUncheckedRect = Rect(0, 0, 8, 8);
            box->mCheckedRect = Rect(8, 0, 8, 8);
        }
        Redraw();
        // Opposite corners of the 8 x 8 box are sampled, so a picture that is shifted or cut short
        // would be noticed.
        EXPECT_EQ(At(40, 40), c.offLook);
        EXPECT_EQ(At(47, 47), c.offLook);
        box->SetChecked(true, false);
        Redraw();
        EXPECT_EQ(At(40, 40), c.onLook);
        EXPECT_EQ(At(47, 47), c.onLook);
        // Each case puts its box in the same place, so the old one must go or it could show
        // through where the next draws nothing.
        manager.RemoveWidget(box);
    }
}

} // namespace checkboxtest

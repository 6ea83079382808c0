// The radio button's release and its drawing without images, and the
// counting label.
#include "game/ui/NumberLabelWidget.h"
#include "game/ui/RadioButton.h"

#include "graphics/Graphics.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a radio button and a counting label by hand and compares what they report, draw or show.
// The listener class keeps each callback as text, so the order of the notices can be checked as
// well as their number. Drawing goes to an image that records its calls, and the label is stepped
// one Update at a time.
class RecordingChecks : public Korvo::CheckboxListener {
public:
    void CheckboxChecked(int id, bool checked) override { mHeard.push_back(std::to_string(id) + (checked ? "+" : "-")); }
    std::vector<std::string> mHeard;
};

TEST(RadioButton, AReleaseOverItChecksItAlwaysAndElsewhereUnchecks)
{
    RecordingChecks checks;
    RadioButton radio(nullptr, nullptr, 4, &checks);
    EXPECT_TRUE(radio.mDoFinger);
    radio.mIsOver = true;
    radio.MouseUp(1, 1, 1, 1);
    radio.MouseUp(1, 1, 1, 1); // checked again, and told again
    radio.mIsOver = false;
    radio.MouseUp(50, 50, 1, 1);
    radio.SetChecked(true, false); // untold
    radio.SetChecked(true, true);
    // Four notices for five calls: the silent SetChecked adds none, and the last is sent although
    // the button was already checked by then.
    EXPECT_EQ(checks.mHeard, (std::vector<std::string>{"4+", "4+", "4-", "4+"}));
    EXPECT_TRUE(radio.IsChecked());
}

TEST(RadioButton, WithoutImagesDrawsAFrameAGreyBoxAndWhenCheckedAYellowCross)
{
    RadioButton radio(nullptr, nullptr, 1, nullptr);
    radio.Resize(0, 0, 20, 10);
    for (bool checked : {false, true}) {
        radio.SetChecked(checked, false);
        gfxtest::RecordingImage image(100, 100);
        {
            Korvo::Graphics g(&image);
            radio.Draw(&g);
        }
        // White fills all 20 by 10 pixels and grey 18 by 8 from 1,1, which leaves a one-pixel
        // frame.
        std::vector<std::string> expected = {"FillRect(0,0,20,10 #ffffffff m0)", "FillRect(1,1,18,8 #ff505050 m0)"};
        if (checked) {
            expected.push_back("DrawLine(1,1 18,8 #ffffff00 m0)");
            expected.push_back("DrawLine(19,1 1,8 #ffffff00 m0)");
        }
        EXPECT_EQ(image.mCalls, expected) << checked;
    }
}

TEST(NumberLabelWidget, CountsByItsStepAndLandsOnTheTargetOnce)
{
    struct Reached : NumberLabelListener {
        void OnNumberReached(NumberLabelWidget*) override { ++count; }
        int count = 0;
    } reached;
    NumberLabelWidget label(1, nullptr);
    label.mNumberListener = &reached;
    label.mValue = 0;
    label.mTarget = 1000;
    label.mStep = 7;
    std::vector<std::u16string> shown;
    // The limit of 200 ends the loop should the label never arrive.
    for (int i = 0; i < 200 && label.mValue != label.mTarget; ++i) {
        label.Update();
        shown.push_back(label.mLabel);
    }
    // 142 steps of 7 make 994; the 143rd would pass 1000 and is cut to the target.
    ASSERT_EQ(shown.size(), 143u);
    EXPECT_EQ(shown[0], u"7");
    EXPECT_EQ(shown[141], u"994");
    EXPECT_EQ(shown[142], u"1,000");
    EXPECT_EQ(reached.count, 1);

    // Arrived, it leaves its text alone; a step of 0 never arrives.
    label.mLabel = u"kept";
    label.Update();
    EXPECT_EQ(label.mLabel, u"kept");
    label.mTarget = 5;
    label.mStep = 0;
    label.Update();
    // The step of 0 leaves the value at 1000, but the text is written again from it because the
    // target now differs.
    EXPECT_EQ(label.mLabel, u"1,000");
    EXPECT_EQ(reached.count, 1);
}

} // namespace

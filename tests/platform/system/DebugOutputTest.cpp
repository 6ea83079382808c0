/*
 * Checks that debug text goes to standard error only while the switch is on, and that a live
 * capture still collects it, in order, with the switch off.
 */
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Sets the shared switch for one scope. mOld is read in the initializer list, before the body
// changes the switch, so the destructor puts back the value it found.
class DebugSwitch {
public:
    explicit DebugSwitch(bool on) : mOld(DebugOutputEnabled()) { SetDebugOutputEnabled(on); }
    ~DebugSwitch() { SetDebugOutputEnabled(mOld); }

private:
    bool mOld;
};

} // namespace

TEST(DebugOutput, GoesNowhereWithTheSwitchOff)
{
    DebugSwitch off(false);
    DebugOutputCapture capture;
    testing::internal::CaptureStderr();
    OutputDebugText("Resource Loading Time: 12\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.Text(), "Resource Loading Time: 12\r\n");
}

TEST(DebugOutput, GoesToStandardErrorWithTheSwitchOn)
{
    DebugSwitch on(true);
    testing::internal::CaptureStderr();
    OutputDebugText("one ");
    OutputDebugText("two\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "one two\n");
}

TEST(DebugOutput, CaptureCollectsInOrderAndClears)
{
    DebugSwitch off(false);
    DebugOutputCapture capture;
    OutputDebugText("a");
    OutputDebugText("b\n");
    EXPECT_EQ(capture.Text(), "ab\n");
    capture.Clear();
    OutputDebugText("c");
    EXPECT_EQ(capture.Text(), "c");
}

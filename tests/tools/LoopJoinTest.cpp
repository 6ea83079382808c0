// The music loops' join: a loop whose end runs on into its start passes, one
// that jumps there (a click every time it loops) is found, on the channel
// where it jumps.
#include "tools/datalint/LoopJoin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// `frames` frames of a sine of `period` frames, the same on each channel.
std::vector<int16_t> Sine(int frames, double period, int channels, int amplitude = 8000)
{
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(6.283185307 * i / period))));
    return out;
}

TEST(LoopJoin, AWholeNumberOfCyclesJoinsAndAnyOtherJumps)
{
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int channels;
        bool jump;
    };
    std::vector<int16_t> oneChannelJumps = Sine(500, 200, 2);
    for (std::size_t i = 0; i < oneChannelJumps.size(); i += 2)
        oneChannelJumps[i] = static_cast<int16_t>(std::lround(8000 * std::sin(6.283185307 * static_cast<double>(i / 2) / 400)));
    const Case cases[] = {
        {"two whole cycles", Sine(400, 200, 1), 1, false},
        {"a quarter cycle more", Sine(450, 200, 1), 1, true},
        {"half a cycle more, turning at the join", Sine(500, 200, 1), 1, false},
        {"stereo, whole cycles", Sine(400, 100, 2), 2, false},
        {"near silence, a codec's ripple", Sine(450, 7, 1, 20), 1, false},
        {"silence", std::vector<int16_t>(600, 0), 2, false},
        {"the left channel jumps", oneChannelJumps, 2, true},
    };
    for (const Case& c : cases) {
        const datalint::LoopJoin join = datalint::MeasureLoopJoin(c.samples, c.channels);
        EXPECT_EQ(datalint::IsJump(join), c.jump)
            << c.name << ": step " << join.step << " against " << join.typical << " on channel " << join.channel;
    }
    // The jump is told on the channel that makes it.
    EXPECT_EQ(datalint::MeasureLoopJoin(oneChannelJumps, 2).channel, 0);
}

TEST(LoopJoin, TooFewSamplesMeasureNothing)
{
    EXPECT_FALSE(datalint::IsJump(datalint::MeasureLoopJoin({}, 2)));
    EXPECT_FALSE(datalint::IsJump(datalint::MeasureLoopJoin({30000}, 1)));
    EXPECT_FALSE(datalint::IsJump(datalint::MeasureLoopJoin({-30000, 30000}, 0)));
}

} // namespace

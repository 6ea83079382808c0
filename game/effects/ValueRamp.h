// A float that steps toward a target and stops there: the fades and slides
// of banners, scrollers and bars.
#pragma once

#include <cmath>

struct ValueRamp {
    ValueRamp() = default;
    ValueRamp(float from, float to, float by) : value(from), target(to), step(by), done(from == to) {}

    // Nothing when done; else value += step, landing on the target once it
    // is reached or passed in the step's direction. A step of 0 never
    // arrives. Sums of steps such as 255 / 100 miss the target by a rounding
    // error: a value within a thousandth of a step of it counts as there, so
    // a ramp of n steps takes n ticks, not n + 1.
    void Step()
    {
        if (done)
            return;
        value += step;
        const float slack = std::fabs(step) * 1e-3f;
        if ((step > 0.0f && value >= target - slack) || (step < 0.0f && value <= target + slack))
            value = target;
        done = value == target;
    }

    // The value changes at the next step.
    bool Moving() const { return !done && step != 0.0f; }

    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    bool done = false;
};

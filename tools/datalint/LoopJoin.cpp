/*
 * Measures how far a sound steps from its last frame back to its first, compares that with the
 * steps on either side of the loop point, and words a message when the join stands out.
 */
#include "tools/datalint/LoopJoin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datalint {

LoopJoin MeasureLoopJoin(const std::vector<int16_t>& samples, int channels)
{
    LoopJoin worst;
    if (channels < 1)
        return worst;
    // Integer division drops an incomplete last frame; below two frames the zeroed result is
    // returned, which IsJump never reports.
    const long frames = static_cast<long>(samples.size() / static_cast<std::size_t>(channels));
    if (frames < 2)
        return worst;
    // Around the loop point: the last frames, then the first ones again.
    const long span = std::min<long>(kJoinSpan, frames / 2);
    double worstRatio = -1;
    for (int c = 0; c < channels; ++c) {
        // Adding frames before the remainder lets negative positions wrap: with 100 frames, -1
        // reads frame 99.
        auto at = [&](long frame) {
            return static_cast<double>(samples[static_cast<std::size_t>((frame + frames) % frames * channels + c)]);
        };
        double sum = 0;
        int steps = 0;
        for (long i = -span + 1; i < span; ++i) {
            if (i == 0)
                continue; // the join itself
            sum += std::abs(at(i) - at(i - 1));
            ++steps;
        }
        const LoopJoin join{c, std::abs(at(0) - at(-1)), steps > 0 ? sum / steps : 0.0};
        // The floor of 1.0 avoids dividing by zero in silence.
        const double ratio = join.step / std::max(join.typical, 1.0);
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worst = join;
        }
    }
    return worst;
}

bool IsJump(const LoopJoin& join)
{
    // Both limits must be exceeded: with typical 10, a step of 40 passes 30 but not 48, so it is
    // no jump.
    return join.step > kMaxJoinSteps * join.typical && join.step > kJoinNoise;
}

std::string LoopJoinProblem(const files::SoundFile& file)
{
    int channels = 0;
    std::vector<int16_t> samples;
    const std::string problem = files::DecodeSamples(file, channels, samples);
    if (!problem.empty())
        return problem;
    const LoopJoin join = MeasureLoopJoin(samples, channels);
    if (!IsJump(join))
        return std::string();
    char text[160];
    std::snprintf(text, sizeof text, "jumps by %.0f from its end to its start (channel %d; the samples there step by %.0f)",
                  join.step, join.channel + 1, join.typical);
    return text;
}

} // namespace datalint

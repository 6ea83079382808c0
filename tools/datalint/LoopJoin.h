// Music loops: a track that starts again when it ends must run from its last
// sample into its first as smoothly as from one sample into the next around
// that point, or the loop point clicks.
#pragma once

#include "tools/datalint/LintFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datalint {

struct LoopJoin {
    int channel = 0;    // the channel whose join stands out most
    double step = 0;    // |first sample - last sample| on that channel
    double typical = 0; // that channel's mean step between neighbouring samples around the loop point
};

// The samples on each side of the loop point whose steps give the typical
// step there.
constexpr int kJoinSpan = 32;
// A join is a jump when its step is more than this many typical steps, and
// more than the noise a lossy codec leaves in near silence.
constexpr double kMaxJoinSteps = 3.0;
constexpr double kJoinNoise = 48.0;

// The join of interleaved 16-bit samples on the channel where it stands out
// most against that channel's typical step.
LoopJoin MeasureLoopJoin(const std::vector<int16_t>& samples, int channels);
bool IsJump(const LoopJoin& join);

// Empty when the sound decodes and its end joins its start, else what is
// wrong with it.
std::string LoopJoinProblem(const files::SoundFile& file);

} // namespace datalint

// The animation description of an image whose cels are animation frames.
#pragma once

#include <vector>

namespace Korvo {

enum AnimType {
    AnimNone = 0,
    AnimOnce = 1,
    AnimPingPong = 2,
    AnimLoop = 3,
};

class AnimInfo {
public:
    AnimInfo() = default;

    // Fixes the cel count and the frame delay, builds the ping-pong frame
    // map, applies the begin and end delays to the per-frame list and sums
    // the total time.
    void Compute(int numCels, int beginDelay = 0, int endDelay = 0);

    int mAnimType = AnimNone;
    int mFrameDelay = 1;
    int mNumCels = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap; // cel number of each frame
    int mTotalAnimTime = 0;
};

} // namespace Korvo

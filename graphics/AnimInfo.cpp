/*
 * Turns a cel count and delays into a matching frame list and total time, where a frame map, if
 * present, decides the number of frames.
 */
#include "graphics/AnimInfo.h"

namespace Korvo {

void AnimInfo::Compute(int numCels, int beginDelay, int endDelay)
{
    mNumCels = numCels > 0 ? numCels : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    if (mAnimType == AnimPingPong && mNumCels > 1) {
        mFrameMap.clear();
        for (int i = 0; i < mNumCels; ++i)
            mFrameMap.push_back(i);
        // The way back leaves out both end cels: 4 cels give 0 1 2 3 2 1, six frames.
        for (int i = mNumCels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mNumCels = static_cast<int>(mFrameMap.size());

    if (beginDelay > 0) {
        if (mPerFrameDelay.empty())
            mPerFrameDelay.resize(1);
        mPerFrameDelay[0] = beginDelay;
    }
    if (endDelay > 0) {
        if (static_cast<int>(mPerFrameDelay.size()) < mNumCels)
            mPerFrameDelay.resize(mNumCels);
        mPerFrameDelay[mNumCels - 1] = endDelay;
    }

    if (!mPerFrameDelay.empty()) {
        // Cuts surplus entries and adds missing ones as 0, which the loop below replaces with
        // mFrameDelay.
        mPerFrameDelay.resize(mNumCels);
        mTotalAnimTime = 0;
        for (int& delay : mPerFrameDelay) {
            if (delay < 1)
                delay = mFrameDelay;
            mTotalAnimTime += delay;
        }
    } else {
        mTotalAnimTime = mNumCels * mFrameDelay;
    }
}

} // namespace Korvo

/*
 * Stands in for a window by storing each presented frame as ARGB pixels in memory. Present
 * converts and appends a frame, drops the oldest ones beyond the limit and may then sleep to the
 * next refresh. The frames and counters sit behind mLock, so another thread can inspect them
 * meanwhile; mSettings is read without the lock because it does not change after construction.
 */
#include "platform/HeadlessHost.h"

#include "platform/Clock.h"

namespace platform {

HeadlessHost::HeadlessHost(const HeadlessHostSettings& settings) : mSettings(settings) {}

bool HeadlessHost::Present(const FrameView& frame)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        // A forced failure uses up one count and leaves the frames and the present count
        // untouched.
        if (mFailPresents > 0) {
            --mFailPresents;
            return false;
        }
        HeadlessFrame kept;
        kept.width = frame.width;
        kept.height = frame.height;
        kept.sourceFormat = frame.format;
        kept.tick = TickCountMs();
        kept.pixels.resize(size_t(frame.width) * size_t(frame.height));
        // Source rows lie pitch bytes apart, while the copy is packed at width pixels a row.
        for (int y = 0; y < frame.height; ++y)
            ConvertRowToArgb(frame.pixels + size_t(y) * size_t(frame.pitch), frame.format, frame.width,
                             kept.pixels.data() + size_t(y) * size_t(frame.width));
        mFrames.push_back(std::move(kept));
        // Trimming follows the push, so with keptFrames 0 even the new frame goes.
        while (mFrames.size() > mSettings.keptFrames && !mFrames.empty())
            mFrames.pop_front();
        ++mPresentCount;
    }
    // Sleeping after the lock is released keeps inspecting threads from waiting too.
    if (mSettings.presentWaitsForRefresh)
        SleepToNextRefresh(mSettings.refreshRate);
    return true;
}

void HeadlessHost::SetFullScreen(bool on)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mFullScreen != on)
        ++mFullScreenSwitches;
    mFullScreen = on;
}

bool HeadlessHost::IsFullScreen() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFullScreen;
}

void HeadlessHost::GetClientSize(int& width, int& height) const
{
    width = mSettings.clientWidth;
    height = mSettings.clientHeight;
}

size_t HeadlessHost::PresentCount() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mPresentCount;
}

std::vector<HeadlessFrame> HeadlessHost::Frames() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return std::vector<HeadlessFrame>(mFrames.begin(), mFrames.end());
}

HeadlessFrame HeadlessHost::LastFrame() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFrames.empty() ? HeadlessFrame{} : mFrames.back();
}

int HeadlessHost::PresentRequestsSeen() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRequestsSeen;
}

int HeadlessHost::FullScreenSwitches() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFullScreenSwitches;
}

void HeadlessHost::FailNextPresents(int count)
{
    std::lock_guard<std::mutex> guard(mLock);
    // Replaces what is left of an earlier count.
    mFailPresents = count;
}

void HeadlessHost::OnPresentRequested()
{
    std::lock_guard<std::mutex> guard(mLock);
    ++mRequestsSeen;
}

} // namespace platform

// The host for tests and CI: no window. Every presented frame is kept as
// opaque 0xFFRRGGBB pixels for inspection (the most recent ones, up to a
// limit); the refresh rate, the window's client size and whether a present
// waits for the refresh are settings. Waits run on the platform clock, so
// under a VirtualClock they are instant and repeatable.
#pragma once

#include "platform/Host.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

struct HeadlessFrame {
    int width = 0;
    int height = 0;
    FrameFormat sourceFormat = FrameFormat::X8R8G8B8;
    uint32_t tick = 0;             // TickCountMs when it was presented
    std::vector<uint32_t> pixels;  // width * height, rows top-down

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct HeadlessHostSettings {
    int clientWidth = 1024;
    int clientHeight = 768;
    int refreshRate = 60;                 // what RefreshRate answers (0 allowed)
    bool presentWaitsForRefresh = false;  // Present sleeps to the next refresh boundary
    size_t keptFrames = 32;               // the oldest frames beyond this are dropped
    AdapterNames adapter{"software", "dummy"};
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const HeadlessHostSettings& settings = {});

    bool Present(const FrameView& frame) override;
    int RefreshRate() const override { return mSettings.refreshRate; }
    bool PresentWaitsForRefresh() const override { return mSettings.presentWaitsForRefresh; }
    void SetFullScreen(bool on) override;
    bool IsFullScreen() const override;
    void GetClientSize(int& width, int& height) const override;
    AdapterNames Adapter() const override { return mSettings.adapter; }

    // Inspection.
    size_t PresentCount() const;       // every successful present since creation
    std::vector<HeadlessFrame> Frames() const; // the kept frames, oldest first
    HeadlessFrame LastFrame() const;   // empty (0 x 0) before the first present
    int PresentRequestsSeen() const;   // RequestPresent calls that queued a request
    int FullScreenSwitches() const;    // SetFullScreen calls that changed the state

    // The next count presents fail, as after a lost rendering device.
    void FailNextPresents(int count);

protected:
    void OnPresentRequested() override;

private:
    HeadlessHostSettings mSettings;
    mutable std::mutex mLock;
    std::deque<HeadlessFrame> mFrames;
    size_t mPresentCount = 0;
    int mRequestsSeen = 0;
    int mFailPresents = 0;
    bool mFullScreen = false;
    int mFullScreenSwitches = 0;
};

} // namespace platform

// Shared state of the DirectDraw stand-in's objects; not for callers.
#pragma once

#include "platform/display/DirectDrawTypes.h"
#include "platform/host/Host.h"

#include <cstdint>
#include <mutex>

namespace platform {

class DDSurface;

// What a display object and its surfaces share; surfaces keep it alive, so a
// surface may outlive the display object that made it.
struct DDDisplayState {
    DDWindow window = nullptr;
    bool exclusive = false;
    bool modeSet = false;
    int modeWidth = 0;
    int modeHeight = 0;
    FrameFormat modeFormat = FrameFormat::X8R8G8B8;
    DDSurface* primary = nullptr; // the live front surface, not held
};

// The front surface of the screen as a present request: the main thread runs
// it for presents asked for from other threads.
class DDPrimaryPresenter : public PresentRequest {
public:
    explicit DDPrimaryPresenter(DDSurface* surface) : mSurface(surface) {}
    void PresentPending() override;
    DDSurface* mSurface; // under SurfaceLock; null once the surface is gone
};

namespace ddinternal {

// Guards every surface's bookkeeping and pixel copies, the display states
// and the video-memory count.
std::mutex& SurfaceLock();

// Video memory in use (under SurfaceLock).
uint64_t& VideoMemoryUsed();

// Configuration reads and the use of its "next N" counters.
DirectDrawConfig Config();
bool TakeLockFailure();
bool TakeLostPresent();
bool TakeSurfaceCreationFailure();

// Display format of a bit count as the configuration lays it out.
FrameFormat FormatForBits(int bits, bool is555);

} // namespace ddinternal
} // namespace platform

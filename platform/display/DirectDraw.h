// The software DirectDraw stand-in's display object. The monitor's mode is
// never changed: a display mode only records the size and format of the
// full-screen primary, which the host scales into the desktop. The display's
// format is the desktop's in a window (32-bit, or what the test configuration
// asks for) and the mode's in full screen.
//
// CreateDirectDrawEx and CreateDirectDraw stand for the two creation entry
// points of the "ddraw.dll" module; the table of built-in modules names them.
#pragma once

#include "platform/display/DDSurface.h"
#include "platform/display/DirectDrawTypes.h"

#include <atomic>
#include <memory>

namespace platform {

struct DDDisplayState;

class DDClipper {
public:
    uint32_t AddRef();
    uint32_t Release();
    // Ties the clipper to a window: a primary holding it clips destination
    // rectangles to the window's client area (the primary itself).
    int32_t SetHWnd(uint32_t flags, DDWindow window);
    DDWindow Window() const { return mWindow; }

private:
    friend class DirectDraw;
    DDClipper() = default;
    ~DDClipper() = default;
    std::atomic<uint32_t> mRefs{1};
    DDWindow mWindow = nullptr;
};

enum class DDInterfaceId {
    DirectDraw,  // the first generation
    DirectDraw7,
    Direct3D7,   // answered by the Direct3D stand-in once it exists
};

class DirectDraw {
public:
    uint32_t AddRef();
    uint32_t Release();
    // Both DirectDraw generations are this object (one more reference).
    // Direct3D7: E_NOINTERFACE until the 3D stand-in plugs in here.
    int32_t QueryInterface(DDInterfaceId id, void** out);

    // ddscl::kNormal, or kExclusive | kFullScreen: the host window goes full
    // screen on the desktop's mode, and back when exclusive mode is left.
    int32_t SetCooperativeLevel(DDWindow window, uint32_t flags);
    // bpp 32 (X8R8G8B8) or 16 (R5G6B5, or X1R5G5B5 when configured).
    int32_t SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp);
    int32_t RestoreDisplayMode();
    int32_t FlipToGDISurface();

    int32_t CreateSurface(const DDSurfaceDesc& desc, DDSurface** out);
    int32_t CreateClipper(uint32_t flags, DDClipper** out);

    int32_t GetMonitorFrequency(uint32_t* hz);
    // Always DDERR_UNSUPPORTED: no beam position is known.
    int32_t GetScanLine(uint32_t* line);
    // Returns at once when the host's presents wait for the refresh (a frame
    // never waits twice); otherwise sleeps to the next refresh on the clock.
    int32_t WaitForVerticalBlank(uint32_t flags);
    // Total and free video memory in bytes (free = total minus the bytes of
    // the live video-memory surfaces).
    int32_t GetAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free);
    int32_t GetDeviceIdentifier(DDDeviceIdentifier* out, uint32_t flags);

    // Inspection.
    bool IsExclusive() const;
    bool HasDisplayMode() const;
    FrameFormat DisplayFormat() const;

private:
    friend int32_t CreateDirectDrawEx(DirectDraw** out);
    friend int32_t CreateDirectDraw(DirectDraw** out);
    DirectDraw();
    ~DirectDraw();
    DirectDraw(const DirectDraw&) = delete;
    DirectDraw& operator=(const DirectDraw&) = delete;

    std::atomic<uint32_t> mRefs{1};
    std::shared_ptr<DDDisplayState> mState;
};

// DirectDrawCreateEx(null, version 7) and DirectDrawCreate(null): a new display
// object with one reference, or DDERR_NODIRECTDRAWHW when the test
// configuration refuses.
int32_t CreateDirectDrawEx(DirectDraw** out);
int32_t CreateDirectDraw(DirectDraw** out);

// The rate presents are paced at: the monitor frequency as GetMonitorFrequency
// answers it, clamped to 60..100 Hz (60 when unknown), as the display does.
int DirectDrawPacingRate();

// Bytes of all live video-memory surfaces.
uint64_t DirectDrawVideoMemoryInUse();

} // namespace platform

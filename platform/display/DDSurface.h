// A surface of the software DirectDraw stand-in: plain memory in one of the
// display formats, reference counted, with the lock, colour key, copy,
// stretch, colour fill and flip operations the display code uses.
//
// Threads: a surface may be used from any thread (the loading and cursor
// threads do, under the display's own lock); the stand-in's bookkeeping and
// pixel copies are serialised by one lock of its own. A copy into the primary
// surface presents on the main thread; from another thread it only marks the
// primary dirty and asks the main thread (the host) to present.
//
// A surface with the 3D-device capability that a Direct3D device renders into
// carries a device link: before the CPU reads or writes its pixels (Lock, a
// copy from or onto it) the device's pending draws are carried out, and the
// link hears of every CPU write (a writing lock, a copy or fill onto it), so a
// device drawing elsewhere than into this memory can take the change over.
#pragma once

#include "platform/display/DirectDrawTypes.h"
#include "platform/host/Host.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class DDClipper;
class DirectDraw;
struct DDDisplayState;
class DDPrimaryPresenter;

class DDDeviceLink {
public:
    virtual ~DDDeviceLink() = default;
    // The memory is about to be read or written: it must hold every draw.
    virtual void FlushDraws() = 0;
    // The CPU wrote into the memory within [left, right) x [top, bottom).
    virtual void MemoryWritten(int left, int top, int right, int bottom) = 0;
};

enum class DDSurfaceInterface { First, Version7 };

class DDSurface {
public:
    uint32_t AddRef();
    // The last release frees the surface; gives the count left.
    uint32_t Release();
    // Both interface generations are this same object (one more reference).
    int32_t QueryInterface(DDSurfaceInterface which, DDSurface** out);

    // Width, height, pitch, pixel format, caps (and the source key when set).
    int32_t GetSurfaceDesc(DDSurfaceDesc* desc);
    // Locks the whole surface: fills the pointer, pitch, size and format.
    // DDERR_SURFACEBUSY while already locked.
    int32_t Lock(DDSurfaceDesc* desc, uint32_t flags);
    // DDERR_NOTLOCKED when not locked.
    int32_t Unlock();
    // Source colour key for later copies with ddblt::kKeySource; a null key
    // removes it.
    int32_t SetColorKey(uint32_t flags, const DDColorKey* key);
    // Copies src's rectangle (null: whole) into this surface's rectangle
    // (null: whole), stretching by the nearest pixel when the sizes differ;
    // or, with ddblt::kColorFill, fills the rectangle with fx->fillColor.
    int32_t Blt(const DDRect* dstRect, DDSurface* src, const DDRect* srcRect, uint32_t flags,
                const DDBltFx* fx);
    // Primary of a flipping chain: swaps front and back pixels and presents.
    int32_t Flip(DDSurface* target, uint32_t flags);
    // The back buffer (ddcaps::kBackBuffer) with one more reference.
    int32_t GetAttachedSurface(uint32_t caps, DDSurface** out);
    int32_t SetClipper(DDClipper* clipper);

    // The Direct3D stand-in's link (null to remove it).
    void SetDeviceLink(std::shared_ptr<DDDeviceLink> link);

    // Inspection.
    bool IsLost() const;
    bool IsLocked() const;
    FrameFormat Format() const { return mFormat; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Pitch() const { return mPitch; }
    uint32_t Caps() const { return mCaps; }
    uint32_t RefCount() const { return mRefs.load(); }
    // A copy of pixel (x, y) as stored (little-endian, up to 4 bytes).
    uint32_t PixelAt(int x, int y) const;

private:
    friend class DirectDraw;
    friend class DDPrimaryPresenter;
    friend class Direct3DDevice;
    DDSurface(std::shared_ptr<DDDisplayState> display, FrameFormat format, int width, int height,
              int pitch, uint32_t caps, uint32_t caps2);
    ~DDSurface();
    DDSurface(const DDSurface&) = delete;
    DDSurface& operator=(const DDSurface&) = delete;

    bool IsFront() const { return (mCaps & ddcaps::kPrimarySurface) != 0; }
    DDSurface* FrontOfChain();
    void MarkChainLost();
    void FlushDeviceDraws() const;
    int32_t PresentLocked();
    int32_t AfterPrimaryWrite();
    uint8_t* Row(int y) { return mPixels.data() + size_t(y) * size_t(mPitch); }
    const uint8_t* Row(int y) const { return mPixels.data() + size_t(y) * size_t(mPitch); }

    std::atomic<uint32_t> mRefs{1};
    std::shared_ptr<DDDisplayState> mDisplay;
    FrameFormat mFormat;
    int mWidth;
    int mHeight;
    int mPitch;
    int mBytesPerPixel;
    uint32_t mCaps;
    uint32_t mCaps2;
    uint64_t mVideoBytes = 0; // counted against the video memory
    std::vector<uint8_t> mPixels;
    bool mLocked = false;
    bool mLockWrites = false; // the lock is not read-only
    bool mLost = false;
    bool mHasKey = false;
    DDColorKey mKey;
    DDClipper* mClipper = nullptr;
    DDSurface* mBackBuffer = nullptr; // held by the front of a flipping chain
    DDSurface* mFront = nullptr;      // the back buffer's front (not held)
    bool mDirty = false;
    // Of the primary: the areas that may differ from the frame the host was
    // last given (all of it until the first present). A copy onto it that
    // leaves a row as it was does not count it, so the host converts only
    // what changed and skips a frame equal to the one on screen without
    // comparing it again.
    FrameView::Area mChangedAreas[FrameView::kMaxChangedRects];
    int mChangedAreaCount = 0;
    void MarkChanged(int left, int top, int right, int bottom);
    void MarkRowsChanged(int top, int bottom) { MarkChanged(0, top, mWidth, bottom); }
    std::shared_ptr<DDPrimaryPresenter> mPresenter; // the front of the screen only
    std::shared_ptr<DDDeviceLink> mDeviceLink;      // under SurfaceLock
};

} // namespace platform

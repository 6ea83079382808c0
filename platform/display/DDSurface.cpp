/*
 * Keeps a surface's pixels in ordinary memory and carries out locks, copies, fills and flips on
 * them, passing the screen's surface to the host as a frame. Shared state is guarded by
 * SurfaceLock, a mutex that cannot be taken twice by one thread, so the private helpers rely on
 * their callers holding it and do not lock. A write records the area it changed; Blt and Flip on
 * the front surface then go through AfterPrimaryWrite, which presents at once on the main thread
 * or sets mDirty for PresentPending to pick up. A failed present marks the front and its back
 * buffer lost, after which Lock, Blt and Flip refuse to work on them.
 */
#include "platform/display/DDSurface.h"

#include "platform/display/DXResults.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DirectDrawInternal.h"
#include "platform/host/Host.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Assembles the value byte by byte, lowest first, so p needs no alignment and the result does not
// depend on the processor's byte order. Bytes beyond bpp read as 0.
uint32_t ReadPixel(const uint8_t* p, int bpp)
{
    switch (bpp) {
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

// The inverse of ReadPixel: the lowest byte goes first, and bits of v above bpp bytes are dropped.
void WritePixel(uint8_t* p, int bpp, uint32_t v)
{
    for (int i = 0; i < bpp; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Leaves out the bits that belong to no colour channel, so that a colour key comparison ignores
// them.
uint32_t ColorMask(FrameFormat format)
{
    DDPixelFormat pf = PixelFormatOf(format);
    return pf.redMask | pf.greenMask | pf.blueMask;
}

// Inverted rectangles count as empty too, so a rectangle that passes has a width and height of at
// least 1, which the stretch in Blt divides by.
bool Empty(const DDRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The right and bottom edges are exclusive: right == width still lies inside.
bool Inside(const DDRect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

} // namespace

DDSurface::DDSurface(std::shared_ptr<DDDisplayState> display, FrameFormat format, int width, int height,
                     int pitch, uint32_t caps, uint32_t caps2)
    : mDisplay(std::move(display)),
      mFormat(format),
      mWidth(width),
      mHeight(height),
      mPitch(pitch),
      mBytesPerPixel(FrameBytesPerPixel(format)),
      mCaps(caps),
      mCaps2(caps2),
      mPixels(size_t(pitch) * size_t(height), 0)
{
    MarkRowsChanged(0, height);
}

void DDSurface::MarkChanged(int left, int top, int right, int bottom)
{
    AddChangedArea(mChangedAreas, mChangedAreaCount, FrameView::Area{left, top, right, bottom});
}

DDSurface::~DDSurface() = default;

uint32_t DDSurface::AddRef()
{
    return mRefs.fetch_add(1) + 1;
}

// The caller that brings the count to 0 first unhooks the surface from everything pointing at it,
// then drops the references it held, then deletes it.
uint32_t DDSurface::Release()
{
    uint32_t left = mRefs.fetch_sub(1) - 1;
    if (left != 0)
        return left;
    DDClipper* clipper;
    DDSurface* back;
    {
        // PresentPending tests mSurface under this same lock, so once it is cleared here the
        // presenter cannot reach the deleted surface.
        std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
        if (mDisplay->primary == this)
            mDisplay->primary = nullptr;
        if (mPresenter)
            mPresenter->mSurface = nullptr;
        // The back buffer can outlive its front when a caller still holds a reference from
        // GetAttachedSurface.
        if (mBackBuffer)
            mBackBuffer->mFront = nullptr;
        ddinternal::VideoMemoryUsed() -= mVideoBytes;
        // Taken out here but released after the lock is dropped: the back buffer's own Release
        // takes SurfaceLock when its count reaches 0 and would deadlock inside this block.
        clipper = mClipper;
        back = mBackBuffer;
        mClipper = nullptr;
        mBackBuffer = nullptr;
    }
    if (clipper)
        clipper->Release();
    if (back)
        back->Release();
    delete this;
    return 0;
}

int32_t DDSurface::QueryInterface(DDSurfaceInterface /*which*/, DDSurface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    AddRef();
    *out = this;
    return DD_OK;
}

int32_t DDSurface::GetSurfaceDesc(DDSurfaceDesc* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    *desc = DDSurfaceDesc{};
    desc->flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPitch | ddsd::kPixelFormat;
    desc->width = uint32_t(mWidth);
    desc->height = uint32_t(mHeight);
    desc->pitch = mPitch;
    desc->pixelFormat = PixelFormatOf(mFormat);
    desc->caps = mCaps;
    desc->caps2 = mCaps2;
    if (mBackBuffer) {
        desc->flags |= ddsd::kBackBufferCount;
        desc->backBufferCount = 1;
    }
    if (mHasKey) {
        desc->flags |= ddsd::kSourceColorKey;
        desc->sourceColorKey = mKey;
    }
    return DD_OK;
}

int32_t DDSurface::Lock(DDSurfaceDesc* desc, uint32_t flags)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    if (mLost)
        return DDERR_SURFACELOST;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    if (ddinternal::TakeLockFailure())
        return DDERR_CANTLOCKSURFACE;
    // A device surface's pixels are its memory once the pending draws are
    // carried out, so read-only and write-only locks need nothing more.
    FlushDeviceDraws();
    *desc = DDSurfaceDesc{};
    desc->flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPitch | ddsd::kPixelFormat |
                  ddsd::kSurfacePointer;
    desc->width = uint32_t(mWidth);
    desc->height = uint32_t(mHeight);
    desc->pitch = mPitch;
    // The pointer is used after the mutex is let go. From then on mLocked keeps Blt and Flip away
    // from these pixels until Unlock.
    desc->surface = mPixels.data();
    desc->pixelFormat = PixelFormatOf(mFormat);
    desc->caps = mCaps;
    desc->caps2 = mCaps2;
    mLocked = true;
    mLockWrites = (flags & ddlock::kReadOnly) == 0;
    return DD_OK;
}

int32_t DDSurface::Unlock()
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    if (!mLocked)
        return DDERR_NOTLOCKED;
    mLocked = false;
    // Nothing tells which rows were written through the pointer, so a writing lock counts the
    // whole surface as changed. Unlocking does not present, even on the primary; the change waits
    // for the next present.
    if (mLockWrites)
        MarkRowsChanged(0, mHeight);
    if (mLockWrites && mDeviceLink)
        mDeviceLink->MemoryWritten(0, 0, mWidth, mHeight);
    mLockWrites = false;
    return DD_OK;
}

int32_t DDSurface::SetColorKey(uint32_t flags, const DDColorKey* key)
{
    if (!(flags & kColorKeySourceBlt))
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    mHasKey = key != nullptr;
    mKey = key ? *key : DDColorKey{};
    return DD_OK;
}

// Checks everything before touching a pixel, clips the destination, then fills or copies row by
// row, and last reports the written area to the device link, the change list and, for the front
// surface, the host.
int32_t DDSurface::Blt(const DDRect* dstRect, DDSurface* src, const DDRect* srcRect, uint32_t flags,
                       const DDBltFx* fx)
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    bool fill = (flags & ddblt::kColorFill) != 0;
    if (fill ? !fx : !src)
        return DDERR_INVALIDPARAMS;
    // A fill ignores any source passed with it, so the lost, busy and format checks below must not
    // look at one.
    if (fill)
        src = nullptr;
    if (mLost || (src && src->mLost))
        return DDERR_SURFACELOST;
    if (mLocked || (src && src->mLocked))
        return DDERR_SURFACEBUSY;
    // Pixels are copied as raw bytes with no conversion, so both formats must match.
    if (src && src->mFormat != mFormat)
        return DDERR_INVALIDPIXELFORMAT;
    FlushDeviceDraws();
    if (src && src != this)
        src->FlushDeviceDraws();

    DDRect d = dstRect ? *dstRect : DDRect{0, 0, mWidth, mHeight};
    if (Empty(d))
        return DDERR_INVALIDRECT;
    // Only a primary with a clipper clips; every other rectangle reaching
    // outside its surface is refused (the cursor code retries with a cut one).
    bool clip = IsFront() && mClipper != nullptr;
    if (!clip && !Inside(d, mWidth, mHeight))
        return DDERR_INVALIDRECT;
    DDRect s{};
    if (src) {
        // The source is never clipped, even when the destination is, so each source position
        // computed below stays within its surface.
        s = srcRect ? *srcRect : DDRect{0, 0, src->mWidth, src->mHeight};
        if (Empty(s) || !Inside(s, src->mWidth, src->mHeight))
            return DDERR_INVALIDRECT;
    }

    // d itself stays uncut, because source positions are measured from its original edges. A
    // rectangle wholly outside leaves x0 >= x1 or y0 >= y1, and nothing is copied.
    int x0 = std::max<int>(d.left, 0);
    int y0 = std::max<int>(d.top, 0);
    int x1 = std::min<int>(d.right, mWidth);
    int y1 = std::min<int>(d.bottom, mHeight);
    const int bpp = mBytesPerPixel;
    // The rows this copy changed (all it covers, unless it looked).
    int markTop = y0;
    int markBottom = y1;

    if (fill) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = Row(y);
            for (int x = x0; x < x1; ++x)
                WritePixel(row + size_t(x) * bpp, bpp, fx->fillColor);
        }
    } else if (x0 < x1 && y0 < y1) {
        const int64_t dW = int64_t(d.right) - d.left;
        const int64_t dH = int64_t(d.bottom) - d.top;
        const int sW = s.right - s.left;
        const int sH = s.bottom - s.top;
        // Copying within one surface reads from a snapshot of the source.
        std::vector<uint8_t> snapshot;
        const uint8_t* srcBase = src->Row(s.top) + size_t(s.left) * bpp;
        size_t srcPitch = size_t(src->mPitch);
        // Without the snapshot, an overlapping or stretched copy would read pixels it had already
        // overwritten. Its rows are packed, so the pitch becomes rowBytes.
        if (src == this) {
            size_t rowBytes = size_t(sW) * bpp;
            snapshot.resize(rowBytes * size_t(sH));
            for (int y = 0; y < sH; ++y)
                std::memcpy(snapshot.data() + size_t(y) * rowBytes, srcBase + size_t(y) * srcPitch, rowBytes);
            srcBase = snapshot.data();
            srcPitch = rowBytes;
        }
        const bool keyed = (flags & ddblt::kKeySource) && src->mHasKey;
        const uint32_t mask = ColorMask(mFormat);
        // Only the low end of the key is compared; keying matches one colour, not a range.
        const uint32_t key = src->mKey.low & mask;
        const bool straight = dW == sW && dH == sH;
        // A frame copied onto the screen mostly repeats the one there: only
        // the rows that differ are written and counted as changed.
        const bool onlyChanged = straight && !keyed && IsFront() && !mDeviceLink && src != this;
        // Starts as an empty, inverted range that the first differing row opens. If only rows 10
        // and 20 differ, it ends as 10 to 21, with the equal rows between them included.
        if (onlyChanged) {
            markTop = y1;
            markBottom = y0;
        }
        for (int y = y0; y < y1; ++y) {
            // Counted from the uncut top: with d.top at -10, screen row 0 of an unstretched copy
            // reads source row 10. Stretching 2 rows to 4 reads rows 0, 0, 1, 1; shrinking 4 to 2
            // reads rows 1 and 3. The largest dy, dH - 1, still gives a row below sH.
            int64_t dy = int64_t(y) - d.top;
            // Nearest pixel by the centre of each destination pixel.
            int64_t sy = straight ? dy : ((2 * dy + 1) * sH) / (2 * dH);
            const uint8_t* srcRow = srcBase + size_t(sy) * srcPitch;
            uint8_t* dstRow = Row(y);
            if (onlyChanged) {
                uint8_t* to = dstRow + size_t(x0) * bpp;
                const uint8_t* from = srcRow + size_t(x0 - d.left) * bpp;
                const size_t bytes = size_t(x1 - x0) * bpp;
                if (std::memcmp(to, from, bytes) != 0) {
                    std::memcpy(to, from, bytes);
                    markTop = std::min(markTop, y);
                    markBottom = y + 1;
                }
                continue;
            }
            if (straight && !keyed) {
                std::memmove(dstRow + size_t(x0) * bpp, srcRow + size_t(x0 - d.left) * bpp,
                             size_t(x1 - x0) * bpp);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                int64_t dx = int64_t(x) - d.left;
                int64_t sx = straight ? dx : ((2 * dx + 1) * sW) / (2 * dW);
                const uint8_t* sp = srcRow + size_t(sx) * bpp;
                // A texel matching the key is skipped, which leaves the destination pixel as it
                // was.
                if (keyed && (ReadPixel(sp, bpp) & mask) == key)
                    continue;
                std::memcpy(dstRow + size_t(x) * bpp, sp, size_t(bpp));
            }
        }
    }
    if (mDeviceLink && x0 < x1 && y0 < y1)
        mDeviceLink->MemoryWritten(x0, y0, x1, y1);
    if (x0 < x1)
        MarkChanged(x0, markTop, x1, markBottom);
    // With kHoldPresent the changed area stays recorded, so a later present includes it.
    if (IsFront() && !(flags & ddblt::kHoldPresent))
        return AfterPrimaryWrite();
    return DD_OK;
}

int32_t DDSurface::Flip(DDSurface* target, uint32_t /*flags*/)
{
    int32_t result;
    {
        std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
        if (!IsFront() || !mBackBuffer)
            return DDERR_NOTFLIPPABLE;
        if (target && target != mBackBuffer)
            return DDERR_INVALIDPARAMS;
        if (mLost || mBackBuffer->mLost)
            return DDERR_SURFACELOST;
        if (mLocked || mBackBuffer->mLocked)
            return DDERR_SURFACEBUSY;
        // Exchanges the storage without copying pixels, so the back buffer now holds the previous
        // front frame. A pointer from Lock would end up in the other surface, hence the busy check
        // above.
        mPixels.swap(mBackBuffer->mPixels);
        MarkRowsChanged(0, mHeight);
        result = AfterPrimaryWrite();
    }
    // The frame must have been shown on a refresh before Flip returns: when
    // the host's present does not wait for it, wait here, outside the lock.
    Host* host = CurrentHost();
    // Off the main thread the present was only requested, so there is no wait.
    if (result == DD_OK && host && host->IsMainThread() && !host->PresentWaitsForRefresh())
        SleepToNextRefresh(DirectDrawPacingRate());
    return result;
}

int32_t DDSurface::GetAttachedSurface(uint32_t caps, DDSurface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    if (!(caps & ddcaps::kBackBuffer) || !mBackBuffer)
        return DDERR_NOTFOUND;
    mBackBuffer->AddRef();
    *out = mBackBuffer;
    return DD_OK;
}

int32_t DDSurface::SetClipper(DDClipper* clipper)
{
    DDClipper* old;
    {
        std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
        // The new reference is taken before the old one is dropped, so setting the same clipper
        // again cannot free it in between.
        if (clipper)
            clipper->AddRef();
        old = mClipper;
        mClipper = clipper;
    }
    if (old)
        old->Release();
    return DD_OK;
}

bool DDSurface::IsLost() const
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    return mLost;
}

bool DDSurface::IsLocked() const
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    return mLocked;
}

// A position outside the surface gives 0, which a stored pixel can also give.
uint32_t DDSurface::PixelAt(int x, int y) const
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    FlushDeviceDraws();
    return ReadPixel(Row(y) + size_t(x) * mBytesPerPixel, mBytesPerPixel);
}

void DDSurface::SetDeviceLink(std::shared_ptr<DDDeviceLink> link)
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    // If this held the last reference to the old link, the link is destroyed here under
    // SurfaceLock, so its destructor must not take that lock.
    mDeviceLink = std::move(link);
}

// Lock, Blt and PixelAt call this with SurfaceLock held, so a link's FlushDraws must not call
// surface methods that take it.
void DDSurface::FlushDeviceDraws() const
{
    if (mDeviceLink)
        mDeviceLink->FlushDraws();
}

void DDSurface::MarkChainLost()
{
    mLost = true;
    if (mBackBuffer)
        mBackBuffer->mLost = true;
}

// Off the main thread DD_OK means only that a present was requested; a failure there shows later,
// through mLost.
int32_t DDSurface::AfterPrimaryWrite()
{
    Host* host = CurrentHost();
    if (!host)
        return DD_OK;
    if (!host->IsMainThread()) {
        // SDL presents on the main thread only: mark the screen dirty and
        // let the main thread show it.
        mDirty = true;
        host->RequestPresent(mPresenter);
        return DD_OK;
    }
    return PresentLocked();
}

int32_t DDSurface::PresentLocked()
{
    // Cleared first, so a present made directly also settles an earlier request, and
    // PresentPending then finds nothing to do.
    mDirty = false;
    Host* host = CurrentHost();
    if (!host)
        return DD_OK;
    FrameView frame;
    frame.pixels = mPixels.data();
    frame.width = mWidth;
    frame.height = mHeight;
    frame.pitch = mPitch;
    frame.format = mFormat;
    // A device drawing into this memory writes rows the surface never hears of.
    if (!mDeviceLink) {
        frame.rowsChangedKnown = true;
        frame.changedTop = 0;
        frame.changedBottom = 0;
        frame.changedAreaCount = mChangedAreaCount;
        for (int i = 0; i < mChangedAreaCount; ++i) {
            const FrameView::Area& area = mChangedAreas[i];
            frame.changedAreas[i] = area;
            // The first area sets the top, since a minimum against the initial 0 would stay 0.
            // Areas covering rows 10 to 20 and 50 to 60 give the span 10 to 60.
            frame.changedTop = i == 0 ? area.top : std::min(frame.changedTop, area.top);
            frame.changedBottom = std::max(frame.changedBottom, area.bottom);
        }
    }
    // On failure the recorded areas are kept, because the host did not take the frame.
    if (ddinternal::TakeLostPresent() || !host->Present(frame)) {
        MarkChainLost();
        return DDERR_SURFACELOST;
    }
    // The host holds this frame now.
    mChangedAreaCount = 0;
    return DD_OK;
}

// Completes a present requested from another thread. The result is dropped, as a failure is
// already recorded in mLost.
void DDPrimaryPresenter::PresentPending()
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    if (mSurface && mSurface->mDirty && !mSurface->mLost)
        mSurface->PresentLocked();
}

} // namespace platform

/*
 * Backs the display object that callers use to set a mode, make surfaces and clippers, and ask
 * about memory, refresh and the adapter. What a caller sees comes from three places: a
 * process-wide configuration behind its own lock, the current host, and a display state handed to
 * the surfaces made here. SetCooperativeLevel and SetDisplayMode write that state, and
 * CreateSurface then takes its size and pixel format defaults from it. Display state and the video
 * memory total are guarded by SurfaceLock. Where both locks are needed, SurfaceLock is taken first
 * and the configuration lock inside it; the reverse order could deadlock.
 */
#include "platform/display/DirectDraw.h"
#include "platform/display/Direct3D.h"

#include "platform/display/DXResults.h"
#include "platform/display/DirectDrawInternal.h"
#include "platform/host/Host.h"
#include "platform/host/SdlHost.h"

#include <algorithm>
#include <limits>
#include <new>

namespace platform {

namespace {

// A function-local static is built on first use, so the lock already works when another file's
// static initialiser asks for the configuration.
std::mutex& ConfigLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a bare reference: hold ConfigLock for as long as it is used.
DirectDrawConfig& ConfigSlot()
{
    static DirectDrawConfig config;
    return config;
}

// Largest side of a surface; keeps every size product well inside 64 bits
// and refuses requests no display would grant.
constexpr uint32_t kMaxSurfaceSide = 16384;

// The stand-in's version; part of the adapter's GUID so that a stored 3D
// test result is not reused across a change of the stand-in.
constexpr const char* kStandInVersion = "Korvo software DirectDraw 1";

// Xors in each byte, then multiplies; the product wraps modulo 2^64, which unsigned arithmetic
// defines. The seed is a parameter so that the same text can yield two different hashes.
uint64_t Fnv1a(const std::string& text, uint64_t seed)
{
    uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Call with SurfaceLock held, since it reads the shared state. A mode recorded while not exclusive
// has no effect here: the format then comes from the configured desktop depth.
FrameFormat CurrentDisplayFormat(const DDDisplayState& state)
{
    if (state.exclusive && state.modeSet)
        return state.modeFormat;
    DirectDrawConfig config = ddinternal::Config();
    return ddinternal::FormatForBits(config.desktopBits, config.sixteenBitIs555);
}

} // namespace

// ---- configuration ----

namespace ddinternal {

std::mutex& SurfaceLock()
{
    static std::mutex lock;
    return lock;
}

// Returned by reference, so both reading and adding need SurfaceLock held by the caller.
uint64_t& VideoMemoryUsed()
{
    static uint64_t used = 0;
    return used;
}

// Copies the whole configuration under the lock. The caller gets one consistent snapshot and holds
// no lock afterwards, but later changes don't show in it.
DirectDrawConfig Config()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    return ConfigSlot();
}

// Zero means no failure, a positive count is used up, and a negative one fails without end. With 2
// the answers are true, true, false; with -1 they stay true.
bool TakeLockFailure()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    int& n = ConfigSlot().lockFailures;
    if (n == 0)
        return false;
    if (n > 0)
        --n;
    return true;
}

// Unlike the lock failures, a negative count here means none rather than endless.
bool TakeLostPresent()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    int& n = ConfigSlot().lostPresents;
    if (n <= 0)
        return false;
    --n;
    return true;
}

// The count is of creations that still succeed, after which each one fails. With 2 the answers are
// false, false, true, true, because zero is never moved on; a negative count turns the failure
// off.
bool TakeSurfaceCreationFailure()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    int& n = ConfigSlot().surfaceCreationsBeforeFailure;
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    --n;
    return false;
}

FrameFormat FormatForBits(int bits, bool is555)
{
    switch (bits) {
    case 16: return is555 ? FrameFormat::X1R5G5B5 : FrameFormat::R5G6B5;
    case 24: return FrameFormat::R8G8B8;
    default: return FrameFormat::X8R8G8B8;
    }
}

} // namespace ddinternal

// Saving and replacing happen under one lock, so no change can slip in between. Nested scopes must
// end in reverse order, or an inner configuration would be put back last. Counters return to their
// values at the time of saving.
ScopedDirectDrawConfig::ScopedDirectDrawConfig(const DirectDrawConfig& config)
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    mPrevious = ConfigSlot();
    ConfigSlot() = config;
}

ScopedDirectDrawConfig::~ScopedDirectDrawConfig()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    ConfigSlot() = mPrevious;
}

DirectDrawConfig CurrentDirectDrawConfig()
{
    return ddinternal::Config();
}

// ---- pixel formats ----

DDPixelFormat PixelFormatOf(FrameFormat format)
{
    DDPixelFormat pf;
    pf.flags = kPixelFormatRgb;
    switch (format) {
    case FrameFormat::X8R8G8B8:
        pf.bitCount = 32;
        pf.redMask = 0xFF0000;
        pf.greenMask = 0xFF00;
        pf.blueMask = 0xFF;
        break;
    case FrameFormat::R8G8B8:
        pf.bitCount = 24;
        pf.redMask = 0xFF0000;
        pf.greenMask = 0xFF00;
        pf.blueMask = 0xFF;
        break;
    case FrameFormat::R5G6B5:
        pf.bitCount = 16;
        pf.redMask = 0xF800;
        pf.greenMask = 0x07E0;
        pf.blueMask = 0x001F;
        break;
    case FrameFormat::X1R5G5B5:
        pf.bitCount = 16;
        pf.redMask = 0x7C00;
        pf.greenMask = 0x03E0;
        pf.blueMask = 0x001F;
        break;
    }
    return pf;
}

// The bit count has to be compared as well as the masks, because the 24-bit and 32-bit formats
// share theirs. Green tells the 16-bit ones apart: 0x07E0 against 0x03E0. On failure, out is left
// untouched.
bool FrameFormatFromPixelFormat(const DDPixelFormat& pf, FrameFormat& out)
{
    if (!(pf.flags & kPixelFormatRgb) || pf.alphaMask != 0)
        return false;
    for (FrameFormat f : {FrameFormat::X8R8G8B8, FrameFormat::R5G6B5, FrameFormat::X1R5G5B5,
                          FrameFormat::R8G8B8}) {
        DDPixelFormat known = PixelFormatOf(f);
        if (known.bitCount == pf.bitCount && known.redMask == pf.redMask &&
            known.greenMask == pf.greenMask && known.blueMask == pf.blueMask) {
            out = f;
            return true;
        }
    }
    return false;
}

// ---- clipper ----

uint32_t DDClipper::AddRef()
{
    return mRefs.fetch_add(1) + 1;
}

// fetch_sub yields the value before the subtraction, so exactly one caller sees the count reach
// zero and deletes. After that no member may be touched, which is why the local copy is returned.
uint32_t DDClipper::Release()
{
    uint32_t left = mRefs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t DDClipper::SetHWnd(uint32_t /*flags*/, DDWindow window)
{
    mWindow = window;
    return DD_OK;
}

// ---- display object ----

int32_t CreateDirectDrawEx(DirectDraw** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (ddinternal::Config().failCreate)
        return DDERR_NODIRECTDRAWHW;
    *out = new DirectDraw();
    return DD_OK;
}

int32_t CreateDirectDraw(DirectDraw** out)
{
    return CreateDirectDrawEx(out);
}

// Shared ownership lets the state outlive this object, since CreateSurface passes it on to
// surfaces that have reference counts of their own.
DirectDraw::DirectDraw() : mState(std::make_shared<DDDisplayState>()) {}

DirectDraw::~DirectDraw() = default;

uint32_t DirectDraw::AddRef()
{
    return mRefs.fetch_add(1) + 1;
}

uint32_t DirectDraw::Release()
{
    uint32_t left = mRefs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

// Both DirectDraw ids give this same object with one more reference, which the caller must
// release. The result is cleared first, so an unknown id leaves null behind.
int32_t DirectDraw::QueryInterface(DDInterfaceId id, void** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    switch (id) {
    case DDInterfaceId::DirectDraw:
    case DDInterfaceId::DirectDraw7:
        AddRef();
        *out = this;
        return DD_OK;
    case DDInterfaceId::Direct3D7:
        return CreateDirect3D(this, out);
    }
    return E_NOINTERFACE;
}

int32_t DirectDraw::SetCooperativeLevel(DDWindow window, uint32_t flags)
{
    // Exclusive and full screen must come together or not at all; without them, the normal flag is
    // required.
    bool exclusive = (flags & ddscl::kExclusive) != 0;
    if (exclusive != ((flags & ddscl::kFullScreen) != 0))
        return DDERR_INVALIDPARAMS;
    if (!exclusive && !(flags & ddscl::kNormal))
        return DDERR_INVALIDPARAMS;
    if (exclusive && ddinternal::Config().refuseExclusive)
        return DDERR_EXCLUSIVEMODEALREADYSET;
    // The old level is remembered under the lock, because the host below is asked only when the
    // level really changes.
    bool wasExclusive;
    {
        std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
        wasExclusive = mState->exclusive;
        mState->window = window;
        mState->exclusive = exclusive;
        if (!exclusive)
            mState->modeSet = false; // leaving exclusive mode restores the desktop
    }
    // The host is called with SurfaceLock released. A refusal matters only when entering full
    // screen: exclusive is then taken back, though the new window stays recorded. A refusal on the
    // way back to a window still returns DD_OK, and with no host the level is granted as asked.
    Host* host = CurrentHost();
    if (host && exclusive != wasExclusive && !host->SetFullScreen(exclusive) && exclusive) {
        // The window stayed a window: full screen is not ours to take.
        std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
        mState->exclusive = false;
        return DDERR_EXCLUSIVEMODEALREADYSET;
    }
    return DD_OK;
}

// Just records the mode; no window or host is touched. Surfaces made later pick it up while the
// display is exclusive. 24 bits is refused here, although FormatForBits knows it for the desktop.
int32_t DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp)
{
    DirectDrawConfig config = ddinternal::Config();
    if (config.refuseDisplayMode)
        return DDERR_UNSUPPORTEDMODE;
    if ((bpp != 16 && bpp != 32) || width == 0 || height == 0 || width > kMaxSurfaceSide ||
        height > kMaxSurfaceSide)
        return DDERR_INVALIDMODE;
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    mState->modeSet = true;
    mState->modeWidth = int(width);
    mState->modeHeight = int(height);
    mState->modeFormat = ddinternal::FormatForBits(int(bpp), config.sixteenBitIs555);
    return DD_OK;
}

int32_t DirectDraw::RestoreDisplayMode()
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    // The stored size and format may stay, as the code here reads them only after testing this
    // flag.
    mState->modeSet = false;
    return DD_OK;
}

int32_t DirectDraw::FlipToGDISurface()
{
    // Nothing is hidden behind the presentation: a message box shows above
    // the full-screen window by itself.
    return DD_OK;
}

int32_t DirectDraw::CreateSurface(const DDSurfaceDesc& desc, DDSurface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Asked before the description is looked at, so even a request that would be refused as
    // invalid uses up one of the counted creations.
    if (ddinternal::TakeSurfaceCreationFailure())
        return DDERR_OUTOFMEMORY;

    // The caps fields count only when the description says they are filled in. Without the flag
    // the request is for a plain surface outside the video memory budget.
    uint32_t caps = (desc.flags & ddsd::kCaps) ? desc.caps : 0;
    uint32_t caps2 = (desc.flags & ddsd::kCaps) ? desc.caps2 : 0;
    DirectDrawConfig config = ddinternal::Config();
    bool primary = (caps & ddcaps::kPrimarySurface) != 0;
    bool chain = primary && (caps & ddcaps::kFlip);
    if (caps & ddcaps::kDevice3D) {
        // Device surfaces belong to the Direct3D stand-in (pixels in the
        // renderer, main thread only). Until it plugs in here they are
        // ordinary memory surfaces.
    }

    // Held to the end, so that the test for an existing primary, the budget check and the updates
    // that follow form one step. The mutex is not recursive: nothing called from here on, surface
    // constructors included, may take it again.
    std::unique_lock<std::mutex> guard(ddinternal::SurfaceLock());
    // Default for every surface. A primary always keeps it, while others may replace it with a
    // pixel format of their own.
    FrameFormat format = CurrentDisplayFormat(*mState);
    int width = 0;
    int height = 0;
    if (primary) {
        if (mState->primary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if (chain) {
            if (!mState->exclusive)
                return DDERR_NOEXCLUSIVEMODE;
            if (!(desc.flags & ddsd::kBackBufferCount) || desc.backBufferCount != 1)
                return DDERR_INVALIDPARAMS;
        }
        // Exclusive mode alone is not enough: until a mode is set, even a flip chain takes the
        // size of the host's client area.
        if (mState->exclusive && mState->modeSet) {
            width = mState->modeWidth;
            height = mState->modeHeight;
        } else {
            Host* host = CurrentHost();
            if (!host)
                return DDERR_NODIRECTDRAWHW;
            host->GetClientSize(width, height);
        }
    } else {
        if (!(desc.flags & ddsd::kWidth) || !(desc.flags & ddsd::kHeight))
            return DDERR_INVALIDPARAMS;
        // Clamped while still unsigned. A width of 0xFFFFFFFF converted directly would turn into
        // -1 and be reported as an invalid parameter; clamped to 16385 it reaches the size check
        // and gets DDERR_TOOBIGSIZE.
        width = int(std::min<uint32_t>(desc.width, kMaxSurfaceSide + 1));
        height = int(std::min<uint32_t>(desc.height, kMaxSurfaceSide + 1));
        if (desc.flags & ddsd::kPixelFormat) {
            if (!FrameFormatFromPixelFormat(desc.pixelFormat, format))
                return DDERR_INVALIDPIXELFORMAT;
        }
    }
    if (width <= 0 || height <= 0)
        return DDERR_INVALIDPARAMS;
    if (uint32_t(width) > kMaxSurfaceSide || uint32_t(height) > kMaxSurfaceSide)
        return DDERR_TOOBIGSIZE;

    int bpp = FrameBytesPerPixel(format);
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 2 bytes make 10, and (10 + 3) & ~3
    // is 12. The configured extra comes after the rounding, so callers must step by the pitch and
    // not by the width.
    int pitch = ((width * bpp + 3) & ~3) + std::max(0, config.extraPitchBytes);
    uint64_t bytes = uint64_t(pitch) * uint64_t(height);
    int surfaces = chain ? 2 : 1;
    // Zero unless video memory was asked for, which also skips the budget. A chain is charged for
    // both buffers: at 640x480 in 16 bits, with no extra pitch, that is 1280 * 480 * 2 = 1228800
    // bytes. An exact fit is accepted.
    uint64_t video = (caps & ddcaps::kVideoMemory) ? bytes * uint64_t(surfaces) : 0;
    if (video && ddinternal::VideoMemoryUsed() + video > config.videoMemoryTotal)
        return DDERR_OUTOFVIDEOMEMORY;

    DDSurface* front = nullptr;
    DDSurface* back = nullptr;
    // State, budget and links are changed only after both surfaces exist, so a failed allocation
    // leaves just the front one to delete. If that was the one that failed, the pointer is still
    // null and the delete does nothing.
    try {
        front = new DDSurface(mState, format, width, height, pitch, caps, caps2);
        if (chain) {
            // The back buffer doesn't inherit the primary flag; of the caller's caps only the
            // 3D-device and video memory ones carry over.
            uint32_t backCaps = ddcaps::kBackBuffer | ddcaps::kFlip | ddcaps::kComplex |
                                (caps & (ddcaps::kDevice3D | ddcaps::kVideoMemory));
            back = new DDSurface(mState, format, width, height, pitch, backCaps, caps2);
        }
    } catch (const std::bad_alloc&) {
        delete front;
        return DDERR_OUTOFMEMORY;
    }
    if (video) {
        // Each surface records its own share, and the shares add up to what is charged to the
        // total.
        front->mVideoBytes = bytes;
        if (back)
            back->mVideoBytes = bytes;
        ddinternal::VideoMemoryUsed() += video;
    }
    if (back) {
        front->mBackBuffer = back; // the chain's own reference
        // No AddRef for the way back: a counted link in both directions would form a cycle that
        // keeps the pair alive.
        back->mFront = front;
    }
    if (primary) {
        // Stored without an AddRef; while it is set, a further primary is refused.
        mState->primary = front;
        front->mPresenter = std::make_shared<DDPrimaryPresenter>(front);
    }
    *out = front;
    return DD_OK;
}

int32_t DirectDraw::CreateClipper(uint32_t /*flags*/, DDClipper** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (ddinternal::Config().failClipper)
        return DDERR_OUTOFMEMORY;
    *out = new DDClipper();
    return DD_OK;
}

// A configured failure wins over a configured rate, which wins over the host's. Negative rates
// become 0, as the cast to unsigned would make them huge.
int32_t DirectDraw::GetMonitorFrequency(uint32_t* hz)
{
    if (!hz)
        return DDERR_INVALIDPARAMS;
    DirectDrawConfig config = ddinternal::Config();
    if (config.failMonitorFrequency)
        return DDERR_UNSUPPORTED;
    if (config.refreshRate) {
        *hz = uint32_t(std::max(0, *config.refreshRate));
        return DD_OK;
    }
    Host* host = CurrentHost();
    if (!host)
        return DDERR_UNSUPPORTED;
    *hz = uint32_t(std::max(0, host->RefreshRate()));
    return DD_OK;
}

int32_t DirectDraw::GetScanLine(uint32_t* /*line*/)
{
    return DDERR_UNSUPPORTED;
}

int32_t DirectDraw::WaitForVerticalBlank(uint32_t /*flags*/)
{
    // If presenting already waits for the refresh, a second wait here could cost the caller
    // another frame, so it returns at once. Otherwise a sleep at the pacing rate takes its place.
    Host* host = CurrentHost();
    if (host && host->PresentWaitsForRefresh())
        return DD_OK;
    SleepToNextRefresh(DirectDrawPacingRate());
    return DD_OK;
}

int32_t DirectDraw::GetAvailableVidMem(uint32_t /*caps*/, uint32_t* total, uint32_t* free)
{
    DirectDrawConfig config = ddinternal::Config();
    if (config.failVideoMemoryQuery)
        return DDERR_UNSUPPORTED;
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    uint64_t used;
    {
        std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
        used = ddinternal::VideoMemoryUsed();
    }
    // Tested before subtracting, since the unsigned difference would wrap if the configured total
    // were lowered below what existing surfaces use.
    uint64_t left = config.videoMemoryTotal > used ? config.videoMemoryTotal - used : 0;
    // The results are 32-bit, so larger amounts saturate: 6 GiB reads as 4294967295 instead of
    // wrapping to 2 GiB. Either pointer may be null.
    if (total)
        *total = uint32_t(std::min(config.videoMemoryTotal, kMax));
    if (free)
        *free = uint32_t(std::min(left, kMax));
    return DD_OK;
}

int32_t DirectDraw::GetDeviceIdentifier(DDDeviceIdentifier* out, uint32_t /*flags*/)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    AdapterNames names{"software", "dummy"};
    if (Host* host = CurrentHost())
        names = host->Adapter();
    DirectDrawConfig config = ddinternal::Config();
    out->description = config.adapterDescription
                           ? *config.adapterDescription
                           : "SDL " + names.renderer + " (" + names.videoDriver + ")";
    out->driver = config.driverFile ? *config.driverFile : SdlLibraryPath();
    out->hardware = names.hardware;
    // Built from the reported names, not from the configured description or driver, so overriding
    // those leaves the GUID alone. The newlines keep the parts distinct: "ab" with "c" differs
    // from "a" with "bc".
    std::string key = names.renderer + "\n" + names.videoDriver + "\n" + kStandInVersion;
    // A renderer without a card is another adapter: what was found of it
    // before it was told apart is not taken for it.
    if (!names.hardware)
        key += "\nno hardware";
    // The GUID needs 128 bits and the hash gives 64, so the key is hashed twice, the second time
    // from a seed that depends on the first result.
    uint64_t a = Fnv1a(key, 0xCBF29CE484222325ull);
    uint64_t b = Fnv1a(key, a ^ 0x9E3779B97F4A7C15ull);
    // Shifting writes the low byte first whatever the machine's byte order, so equal names give
    // equal GUIDs everywhere.
    for (int i = 0; i < 8; ++i) {
        out->deviceGuid[size_t(i)] = uint8_t(a >> (8 * i));
        out->deviceGuid[size_t(8 + i)] = uint8_t(b >> (8 * i));
    }
    return DD_OK;
}

bool DirectDraw::IsExclusive() const
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    return mState->exclusive;
}

bool DirectDraw::HasDisplayMode() const
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    return mState->modeSet;
}

FrameFormat DirectDraw::DisplayFormat() const
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    return CurrentDisplayFormat(*mState);
}

// Keeps the rate between 60 and 100: 144 becomes 100, 75 stays, and 30 becomes 60. With no host or
// a configured query failure the rate stays 0 and so ends up as 60, which means callers never
// divide by zero.
int DirectDrawPacingRate()
{
    DirectDrawConfig config = ddinternal::Config();
    int rate = 0;
    if (!config.failMonitorFrequency) {
        if (config.refreshRate)
            rate = *config.refreshRate;
        else if (Host* host = CurrentHost())
            rate = host->RefreshRate();
    }
    if (rate < 60)
        return 60;
    return std::min(rate, 100);
}

// Takes SurfaceLock itself, so it must not be called by code that already holds it.
uint64_t DirectDrawVideoMemoryInUse()
{
    std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
    return ddinternal::VideoMemoryUsed();
}

} // namespace platform

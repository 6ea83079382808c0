// Flags, records and the test configuration of the software DirectDraw
// stand-in. Flag values are the ones the display code passes; the records hold
// only the fields its callers read or write.
#pragma once

#include "platform/host/Host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Surface capabilities (the caps word of a surface description).
namespace ddcaps {
constexpr uint32_t kBackBuffer = 0x4;
constexpr uint32_t kComplex = 0x8;
constexpr uint32_t kFlip = 0x10;
constexpr uint32_t kFrontBuffer = 0x20;
constexpr uint32_t kOffscreenPlain = 0x40;
constexpr uint32_t kPrimarySurface = 0x200;
constexpr uint32_t kSystemMemory = 0x800;
constexpr uint32_t kTexture = 0x1000;
constexpr uint32_t kDevice3D = 0x2000;
constexpr uint32_t kVideoMemory = 0x4000;
// Second caps word.
constexpr uint32_t kTextureManage = 0x10;
constexpr uint32_t kD3DTextureManage = 0x20000;
} // namespace ddcaps

// Which fields of a surface description are valid.
namespace ddsd {
constexpr uint32_t kCaps = 0x1;
constexpr uint32_t kHeight = 0x2;
constexpr uint32_t kWidth = 0x4;
constexpr uint32_t kPitch = 0x8;
constexpr uint32_t kBackBufferCount = 0x20;
constexpr uint32_t kSurfacePointer = 0x800;
constexpr uint32_t kPixelFormat = 0x1000;
constexpr uint32_t kSourceColorKey = 0x10000;
} // namespace ddsd

// Pixel-format flags.
constexpr uint32_t kPixelFormatRgb = 0x40;

// Cooperative levels.
namespace ddscl {
constexpr uint32_t kFullScreen = 0x1;
constexpr uint32_t kNormal = 0x8;
constexpr uint32_t kExclusive = 0x10;
} // namespace ddscl

namespace ddlock {
constexpr uint32_t kWait = 0x1;
constexpr uint32_t kReadOnly = 0x10;
constexpr uint32_t kWriteOnly = 0x20;
} // namespace ddlock

namespace ddblt {
constexpr uint32_t kColorFill = 0x400;
constexpr uint32_t kKeySource = 0x8000;
constexpr uint32_t kWait = 0x1000000;
// The stand-in's own: a copy onto the screen that is one of several making
// up one frame is not shown on its own; the frame shows with the last copy,
// the one without this flag.
constexpr uint32_t kHoldPresent = 0x80000000;
} // namespace ddblt

constexpr uint32_t kFlipWait = 0x1;
constexpr uint32_t kWaitVBlankBlockBegin = 0x1;
constexpr uint32_t kColorKeySourceBlt = 0x8;

// A window as the display knows it: an opaque token it only records.
using DDWindow = const void*;

// Left and top inclusive, right and bottom exclusive.
struct DDRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct DDPixelFormat {
    uint32_t flags = 0;     // kPixelFormatRgb
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

struct DDColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

struct DDSurfaceDesc {
    uint32_t flags = 0;          // ddsd::
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    uint32_t backBufferCount = 0;
    void* surface = nullptr;     // the pixels, while locked
    DDColorKey sourceColorKey;
    DDPixelFormat pixelFormat;
    uint32_t caps = 0;           // ddcaps::
    uint32_t caps2 = 0;
};

// Only the fill colour is read (with ddblt::kColorFill).
struct DDBltFx {
    uint32_t fillColor = 0;
};

struct DDDeviceIdentifier {
    std::string driver;      // absolute path of the driver file
    std::string description;
    std::array<uint8_t, 16> deviceGuid{};
    // A graphics card does the 3D device's work (not the processor).
    bool hardware = true;
};

// The record of a format: bit count and masks.
DDPixelFormat PixelFormatOf(FrameFormat format);
// The format a pixel-format record names; false for any other layout.
bool FrameFormatFromPixelFormat(const DDPixelFormat& pf, FrameFormat& out);

// What a test can ask of the stand-in. The counters ("next N") are used up as
// the failures happen. One configuration is in force for the process; tests
// install theirs with ScopedDirectDrawConfig.
struct DirectDrawConfig {
    bool failCreate = false;          // DirectDraw creation fails (DDERR_NODIRECTDRAWHW)

    int desktopBits = 32;             // the windowed display format: 32, 16 or (tests) 24
    bool sixteenBitIs555 = false;     // 16-bit formats are X1R5G5B5 instead of R5G6B5

    uint64_t videoMemoryTotal = 256ull << 20;
    bool failVideoMemoryQuery = false; // GetAvailableVidMem fails (DDERR_UNSUPPORTED)

    bool refuseExclusive = false;     // DDERR_EXCLUSIVEMODEALREADYSET
    bool refuseDisplayMode = false;   // DDERR_UNSUPPORTEDMODE
    bool failClipper = false;         // CreateClipper fails (DDERR_OUTOFMEMORY)
    // Surface creations allowed before every later one fails with
    // DDERR_OUTOFMEMORY; negative: none fails.
    int surfaceCreationsBeforeFailure = -1;

    std::optional<int> refreshRate;   // replaces the host's rate (0, 59, 120 ...)
    bool failMonitorFrequency = false; // GetMonitorFrequency fails (DDERR_UNSUPPORTED)

    int extraPitchBytes = 0;          // padding added to every row of new surfaces
    int lockFailures = 0;             // the next N locks fail; negative: every lock
    int lostPresents = 0;             // the next N presents fail with DDERR_SURFACELOST

    // Adapter identity overrides (an old driver file, an unlisted card).
    std::optional<std::string> adapterDescription;
    std::optional<std::string> driverFile;
};

// Installs a configuration for its lifetime, restoring the previous one.
class ScopedDirectDrawConfig {
public:
    explicit ScopedDirectDrawConfig(const DirectDrawConfig& config);
    ~ScopedDirectDrawConfig();
    ScopedDirectDrawConfig(const ScopedDirectDrawConfig&) = delete;
    ScopedDirectDrawConfig& operator=(const ScopedDirectDrawConfig&) = delete;

private:
    DirectDrawConfig mPrevious;
};

// A copy of the configuration in force (counters as they stand now).
DirectDrawConfig CurrentDirectDrawConfig();

} // namespace platform

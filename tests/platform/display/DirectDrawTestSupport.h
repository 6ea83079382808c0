// Helpers of the DirectDraw stand-in tests: a headless host, a display object
// and surface makers that release what they made.
#pragma once

#include "platform/display/DXResults.h"
#include "platform/display/DirectDraw.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ddtest {

// Gives back one reference instead of deleting, so a surface that others still hold lives on.
struct SurfaceRelease {
    void operator()(platform::DDSurface* s) const
    {
        if (s)
            s->Release();
    }
};
using SurfacePtr = std::unique_ptr<platform::DDSurface, SurfaceRelease>;

struct DirectDrawRelease {
    void operator()(platform::DirectDraw* d) const
    {
        if (d)
            d->Release();
    }
};
using DirectDrawPtr = std::unique_ptr<platform::DirectDraw, DirectDrawRelease>;

inline platform::DDSurfaceDesc OffscreenDesc(int width, int height, uint32_t caps = platform::ddcaps::kOffscreenPlain |
                                                                                   platform::ddcaps::kSystemMemory)
{
    platform::DDSurfaceDesc desc;
    // The flags say which fields are filled in. Without kPixelFormat the surface takes the
    // display's format.
    desc.flags = platform::ddsd::kCaps | platform::ddsd::kWidth | platform::ddsd::kHeight;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.caps = caps;
    return desc;
}

inline platform::DDSurfaceDesc OffscreenDesc(int width, int height, platform::FrameFormat format)
{
    platform::DDSurfaceDesc desc = OffscreenDesc(width, height);
    desc.flags |= platform::ddsd::kPixelFormat;
    desc.pixelFormat = platform::PixelFormatOf(format);
    return desc;
}

// A headless host as the current host and a fresh display object.
class DisplayFixture : public ::testing::Test {
protected:
    // Members are built in the order host, scope, dd, so the host is current before the display
    // object is created. They are destroyed in reverse, the display object first.
    explicit DisplayFixture(platform::HeadlessHostSettings settings = {})
        : host(settings), scope(&host)
    {
        platform::DirectDraw* raw = nullptr;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(platform::CreateDirectDrawEx(&raw), platform::DD_OK);
        dd.reset(raw);
    }

    SurfacePtr Make(const platform::DDSurfaceDesc& desc)
    {
        platform::DDSurface* s = nullptr;
        // ASSERT cannot be used in a function that returns a value. After a failure the test goes
        // on and may receive an empty pointer.
        EXPECT_EQ(dd->CreateSurface(desc, &s), platform::DD_OK);
        return SurfacePtr(s);
    }
    SurfacePtr Make(int width, int height, platform::FrameFormat format)
    {
        return Make(OffscreenDesc(width, height, format));
    }
    SurfacePtr MakePrimary(uint32_t extraCaps = 0)
    {
        platform::DDSurfaceDesc desc;
        desc.flags = platform::ddsd::kCaps;
        desc.caps = platform::ddcaps::kPrimarySurface | extraCaps;
        // A flipping primary has to say how many back buffers it wants; one gives a front and back
        // pair.
        if (extraCaps & platform::ddcaps::kFlip) {
            desc.flags |= platform::ddsd::kBackBufferCount;
            desc.backBufferCount = 1;
        }
        return Make(desc);
    }

    platform::HeadlessHost host;
    platform::ScopedCurrentHost scope;
    DirectDrawPtr dd;
};

// Fills every pixel through a lock with value(x, y).
template <typename F>
void FillPixels(platform::DDSurface& s, F value)
{
    platform::DDSurfaceDesc d;
    // The surface must not be locked already. A failed ASSERT leaves only this function, so the
    // calling test goes on with unfilled pixels.
    ASSERT_EQ(s.Lock(&d, platform::ddlock::kWait | platform::ddlock::kWriteOnly), platform::DD_OK);
    int bpp = int(d.pixelFormat.bitCount / 8);
    auto* base = static_cast<uint8_t*>(d.surface);
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x) {
            uint32_t v = value(int(x), int(y));
            // Copies the low bytes of the value, assuming little-endian order: for 16-bit pixels,
            // 0x00017045 is stored as 0x7045. Rows are stepped by pitch, so padding is left alone.
            std::memcpy(base + size_t(y) * size_t(d.pitch) + size_t(x) * size_t(bpp), &v, size_t(bpp));
        }
    ASSERT_EQ(s.Unlock(), platform::DD_OK);
}

} // namespace ddtest

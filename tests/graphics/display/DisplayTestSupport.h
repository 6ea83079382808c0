// Helpers of the display tests: a small application object, a headless host
// with a display of the host's size, and pixel helpers.
#pragma once

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/DisplayApp.h"
#include "platform/display/DDSurface.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DirectDraw.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace displaytest {

class TestApp : public Korvo::DisplayApp {
public:
    void AddMemoryImage(Korvo::MemoryImage*) override {}
    // An image leaving drops its textures, as the application's images do.
    void RemoveMemoryImage(Korvo::MemoryImage* image) override { Remove3DData(image); }
    void Remove3DData(Korvo::MemoryImage* image) override
    {
        if (mLayer != nullptr)
            mLayer->RemoveImage(image);
        if (mDDInterface != nullptr)
            mDDInterface->Remove3DData(image);
    }
    bool Is3DAccelerated() override { return mDDInterface != nullptr && mDDInterface->mIs3D; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    Korvo::NativeDisplay* GetNativeDisplay() override { return mDDInterface; }
    bool DownloadTexture(Korvo::MemoryImage*, uint32_t*) override { return false; }
    void Display3DInitHook() override { ++mHookCalls; }

    int mHookCalls = 0;
    Korvo::D3DInterface* mLayer = nullptr; // a 3D layer of a test's own
};

// Gives an image to the application, so that it drops its textures when it
// goes.
inline std::unique_ptr<Korvo::MemoryImage> Owned(std::unique_ptr<Korvo::MemoryImage> image, TestApp& app)
{
    image->mApp = &app;
    return image;
}

inline platform::HeadlessHostSettings HostOf(int width, int height)
{
    platform::HeadlessHostSettings settings;
    settings.clientWidth = width;
    settings.clientHeight = height;
    // Waits for the refresh happen in the present, never on the clock.
    settings.presentWaitsForRefresh = true;
    return settings;
}

// A road of drawing: 2D, or 3D on a window's renderer or on the memory
// renderer.
struct DisplayRoad {
    const char* name;
    bool threeD;
    bool deviceRenderer;
    bool memoryRenderer;
};

// The screen after `draw` (Graphics&, TestApp&, bool threeD) has drawn on a
// fresh display of width x height over a plain dark green, through the road.
// What `draw` returns (the pictures it made) is kept until the screen is
// shown, then let go before the display goes.
template <class Draw>
platform::HeadlessFrame DrawOnRoad(const DisplayRoad& road, int width, int height, Draw draw)
{
    platform::HeadlessHostSettings settings = HostOf(width, height);
    settings.deviceRenderer = road.deviceRenderer;
    platform::HeadlessHost host(settings);
    platform::ScopedCurrentHost current(&host);
    platform::Direct3DConfig config;
    config.memoryRenderer = road.memoryRenderer;
    platform::ScopedDirect3DConfig scoped(config);

    TestApp app;
    app.mWidth = width;
    app.mHeight = height;
    platform::HeadlessFrame frame;
    {
        Korvo::DDInterface display(&app);
        app.mDDInterface = &display;
        display.mIs3D = road.threeD;
        const int window = 0;
        EXPECT_EQ(display.Init(&window, true), 0) << display.mErrorText;
        EXPECT_EQ(display.mIs3D, road.threeD);
        std::vector<std::unique_ptr<Korvo::MemoryImage>> kept;
        {
            Korvo::Graphics g(display.GetScreenImage());
            g.SetColor(Korvo::Color(0x1E, 0x3A, 0x30));
            g.FillRect(0, 0, width, height);
            kept = draw(g, app, road.threeD);
        }
        EXPECT_TRUE(display.Redraw());
        frame = host.LastFrame();
        kept.clear();
        display.Cleanup();
        app.mDDInterface = nullptr;
    }
    return frame;
}

// Where two screens differ by more than the rounding in a channel: the first
// such pixel, how many pixels and the largest difference; "" when they agree.
inline std::string FrameDifferences(const platform::HeadlessFrame& got, const platform::HeadlessFrame& want,
                                    int rounding)
{
    if (got.width != want.width || got.height != want.height || got.pixels.empty())
        return "the screens differ in size";
    std::ostringstream out;
    int largest = 0;
    long count = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            bool differs = false;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int(got.At(x, y) >> shift & 0xFF) - int(want.At(x, y) >> shift & 0xFF));
                if (d > rounding && out.tellp() == 0)
                    out << "first at " << x << "," << y << std::hex << ": 0x" << (got.At(x, y) & 0xFFFFFF)
                        << " for 0x" << (want.At(x, y) & 0xFFFFFF) << std::dec;
                differs = differs || d > rounding;
                largest = std::max(largest, d);
            }
            count += differs ? 1 : 0;
        }
    if (out.tellp() != 0)
        out << "; " << count << " pixels differ, largest channel difference " << largest;
    return out.str();
}

// A headless host of the logical size, the stand-in's default configuration
// (or the one given) and a display of a test application.
class DisplayFixture : public ::testing::Test {
protected:
    explicit DisplayFixture(int width = 320, int height = 240, platform::DirectDrawConfig config = {})
        : mHost(HostOf(width, height)), mHostScope(&mHost), mConfig(std::make_unique<platform::ScopedDirectDrawConfig>(config))
    {
        mApp.mWidth = width;
        mApp.mHeight = height;
        MakeDisplay();
    }
    ~DisplayFixture() override
    {
        mDisplay.reset();
        mApp.mDDInterface = nullptr;
    }

    void MakeDisplay()
    {
        mApp.mDDInterface = nullptr;
        mDisplay.reset();
        mDisplay = std::make_unique<Korvo::DDInterface>(&mApp);
        mApp.mDDInterface = mDisplay.get();
    }
    void Configure(const platform::DirectDrawConfig& config)
    {
        mConfig.reset();
        mConfig = std::make_unique<platform::ScopedDirectDrawConfig>(config);
    }
    int Init(bool windowed = true) { return mDisplay->Init(this, windowed); }

    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mHostScope;
    std::unique_ptr<platform::ScopedDirectDrawConfig> mConfig;
    TestApp mApp;
    std::unique_ptr<Korvo::DDInterface> mDisplay;
};

// An image of its own (no application) holding the given pixels.
inline std::unique_ptr<Korvo::MemoryImage> MakeImage(int width, int height, uint32_t (*pixel)(int x, int y))
{
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    std::vector<uint32_t> bits(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
    image->SetBits(bits.data(), width, height);
    return image;
}

// An opaque black memory image of the screen's size, to draw the expected
// picture into.
inline std::unique_ptr<Korvo::MemoryImage> MakeReference(int width, int height)
{
    auto image = MakeImage(width, height, [](int, int) { return 0xFF000000u; });
    image->SetImageMode(false, false);
    return image;
}

// A small scene: fills, an additive fill, lines and a blended image.
inline void DrawScene(Korvo::Image* target, Korvo::Image* sprite)
{
    Korvo::Graphics g(target);
    g.SetColor(Korvo::Color(30, 60, 90));
    g.FillRect(0, 0, target->mWidth, target->mHeight);
    g.SetColor(Korvo::Color(200, 40, 10));
    g.FillRect(10, 12, 50, 30);
    g.SetColor(Korvo::Color(0, 255, 0, 128));
    g.FillRect(40, 20, 60, 40);
    g.SetDrawMode(Korvo::DRAWMODE_ADDITIVE);
    g.SetColor(Korvo::Color(100, 100, 100));
    g.FillRect(5, 80, 30, 30);
    g.SetDrawMode(Korvo::DRAWMODE_NORMAL);
    g.SetColor(Korvo::Color(255, 255, 0));
    g.DrawLine(0, 150, 150, 200);
    g.DrawLine(20, 130, 120, 130);
    g.DrawImage(sprite, 150, 60);
    g.DrawImage(sprite, 200, 100);
}

// A 24 x 20 sprite with transparent, half-transparent and opaque pixels.
inline std::unique_ptr<Korvo::MemoryImage> MakeSprite()
{
    return MakeImage(24, 20, [](int x, int y) -> uint32_t {
        if (x < 4)
            return 0x00000000u;
        if (y < 6)
            return 0x80FF00FFu;
        return 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 12) << 8 | 0x40u;
    });
}

inline uint32_t Rgb(uint32_t argb)
{
    return argb & 0xFFFFFFu;
}

// Pixels as a frame, to compare like one.
inline platform::HeadlessFrame FrameOf(const uint32_t* bits, int width, int height)
{
    platform::HeadlessFrame frame;
    frame.width = width;
    frame.height = height;
    if (bits != nullptr)
        frame.pixels.assign(bits, bits + size_t(width) * size_t(height));
    else
        frame.width = frame.height = 0;
    return frame;
}

// The screen and the other surface images are drawn by the routines that
// write straight into their surfaces. Their roundings may leave a channel a
// step or two from what the memory routines give, so a surface picture is
// compared with the memory picture of the same scene within that much.
inline constexpr int kSurfaceRounding = 2;

// RGB of a and b differ by at most tolerance in every channel.
inline bool NearRgb(uint32_t a, uint32_t b, int tolerance = kSurfaceRounding)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance)
            return false;
    }
    return true;
}

// The first pixel where the frame differs from the image (RGB, by more than
// the tolerance), as text; "" when they agree.
inline std::string FirstDifference(const platform::HeadlessFrame& frame, Korvo::MemoryImage& image,
                                   int tolerance = kSurfaceRounding)
{
    if (frame.width != image.mWidth || frame.height != image.mHeight)
        return "size " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t want = Rgb(bits[size_t(y) * size_t(frame.width) + size_t(x)]);
            if (!NearRgb(frame.At(x, y), want, tolerance)) {
                char text[96];
                std::snprintf(text, sizeof(text), "(%d,%d): %06x instead of %06x", x, y, Rgb(frame.At(x, y)), want);
                return text;
            }
        }
    return "";
}

} // namespace displaytest

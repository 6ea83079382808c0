// One 1024 x 768 frame of a typical game scene: a full-screen background,
// 150 sprites of 60 x 70 with soft edges, 20 additive glows and 10 lines of
// text in a shipped image font. It is composed onto the screen image of a
// headless X8R8G8B8 display and of an R5G6B5 display (the routines that draw
// straight into the surface), and onto a memory image (the MemoryImage
// routines), beside a plain copy of one frame of each depth.
//
// The goal: a surface frame costs no more than the memory frame plus one
// frame copy.
//
// The same frame is also composed and presented on each depth's 3D road,
// beside the 2D road: the 3D device over SDL's software renderer drawing
// into the draw surface's memory, and, where a display is open (DISPLAY
// set), on both roads in a real window, the 3D device drawing with the
// window's renderer.
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/DisplayApp.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/DirectDraw.h"
#include "platform/HeadlessHost.h"
#include "platform/SdlHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Korvo;

namespace {

constexpr int kW = 1024, kH = 768;

class BenchApp : public DisplayApp {
public:
    void AddMemoryImage(MemoryImage*) override {}
    void RemoveMemoryImage(MemoryImage*) override {}
    void Remove3DData(MemoryImage*) override {}
    bool Is3DAccelerated() override { return mDDInterface != nullptr && mDDInterface->mIs3D; }
    SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    NativeDisplay* GetNativeDisplay() override { return mDDInterface; }
    bool DownloadTexture(MemoryImage* image, uint32_t* bits) override
    {
        return mDDInterface != nullptr && mDDInterface->mD3DInterface->DownloadTexture(image, bits);
    }
};

std::unique_ptr<DDImage> MakeImage(DDInterface* display, int w, int h, uint32_t (*pixel)(int, int, int), int seed)
{
    std::vector<uint32_t> bits(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y, seed);
    auto image = std::make_unique<DDImage>(display);
    image->SetBits(bits.data(), w, h);
    return image;
}

uint32_t Background(int x, int y, int)
{
    return 0xFF000000u | uint32_t((x / 4 + y / 8) & 0xFF) << 16 | uint32_t((y / 3) & 0xFF) << 8 |
           uint32_t((x * y / 64) & 0xFF);
}

// An opaque ellipse with a 4-pixel soft rim on transparency.
uint32_t Sprite(int x, int y, int seed)
{
    const double dx = (x - 29.5) / 30.0, dy = (y - 34.5) / 35.0;
    const double r = std::sqrt(dx * dx + dy * dy) * 30.0;
    const uint32_t a = r < 26 ? 255 : r < 30 ? uint32_t((30 - r) / 4 * 255) : 0;
    const uint32_t rgb = uint32_t((x * 3 + seed * 40) & 0xFF) << 16 | uint32_t((y * 3 + seed * 70) & 0xFF) << 8 |
                         uint32_t((x + y + seed * 20) & 0xFF);
    return a << 24 | rgb;
}

// A soft round glow for additive drawing.
uint32_t Glow(int x, int y, int seed)
{
    const double dx = (x - 29.5) / 30.0, dy = (y - 34.5) / 35.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    const uint32_t a = r < 1 ? uint32_t((1 - r) * 255) : 0;
    return a << 24 | uint32_t(120 + seed * 30) << 16 | 0xA000u | uint32_t(200 - seed * 20);
}

// A display of one depth with the scene's images.
struct Scene {
    explicit Scene(int bits, bool threeD = false)
        : Scene(std::make_unique<platform::HeadlessHost>(Settings()), bits, threeD)
    {
    }
    Scene(std::unique_ptr<platform::Host> shower, int bits, bool threeD)
        : host(std::move(shower)), current(host.get()), config(Config(bits))
    {
        if (!host)
            return;
        app.mWidth = kW;
        app.mHeight = kH;
        display = std::make_unique<DDInterface>(&app);
        app.mDDInterface = display.get();
        display->mIs3D = threeD;
        if (display->Init(host.get(), true) != 0)
            return;
        background = MakeImage(display.get(), kW, kH, &Background, 0);
        // Opaque pictures live on surfaces and are copied by the hardware.
        background->GetSurface();
        for (int i = 0; i < 8; ++i)
            sprites.push_back(MakeImage(display.get(), 60, 70, &Sprite, i));
        for (int i = 0; i < 4; ++i)
            glows.push_back(MakeImage(display.get(), 60, 70, &Glow, i));
        font = std::make_unique<ImageFont>(&app, std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans16");
        memory = std::make_unique<MemoryImage>(&app);
        std::vector<uint32_t> black(size_t(kW) * kH, 0xFF000000u);
        memory->SetBits(black.data(), kW, kH);
        ok = true;
    }
    ~Scene()
    {
        sprites.clear();
        glows.clear();
        background.reset();
        font.reset();
        memory.reset();
        display.reset();
        app.mDDInterface = nullptr;
    }

    static platform::HeadlessHostSettings Settings()
    {
        platform::HeadlessHostSettings s;
        s.clientWidth = kW;
        s.clientHeight = kH;
        return s;
    }
    static platform::DirectDrawConfig Config(int bits)
    {
        platform::DirectDrawConfig c;
        c.desktopBits = bits;
        return c;
    }

    void Frame(Image* target)
    {
        Graphics g(target);
        g.DrawImage(background.get(), 0, 0);
        uint32_t r = 12345;
        auto next = [&r](int range) {
            r = r * 1103515245u + 12345u;
            return int((r >> 8) % uint32_t(range));
        };
        for (int i = 0; i < 150; ++i)
            g.DrawImage(sprites[size_t(i) % sprites.size()].get(), next(kW - 60), next(kH - 70));
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        for (int i = 0; i < 20; ++i)
            g.DrawImage(glows[size_t(i) % glows.size()].get(), next(kW - 60), next(kH - 70));
        g.SetDrawMode(DRAWMODE_NORMAL);
        g.SetFont(font.get());
        g.SetColor(Color(255, 230, 120));
        for (int i = 0; i < 10; ++i)
            g.DrawString(u"Tiles left 144   Score 1,234,567   Moves 89   Time 12:34", 24, 60 + i * 70);
    }

    std::unique_ptr<platform::Host> host;
    platform::ScopedCurrentHost current;
    platform::ScopedDirectDrawConfig config;
    BenchApp app;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<DDImage> background;
    std::vector<std::unique_ptr<DDImage>> sprites;
    std::vector<std::unique_ptr<DDImage>> glows;
    std::unique_ptr<ImageFont> font;
    std::unique_ptr<MemoryImage> memory;
    bool ok = false;
};

void Run(benchmark::State& state, int bits, bool onSurface)
{
    Scene scene(bits);
    if (!scene.ok) {
        state.SkipWithError("the headless display did not start");
        return;
    }
    Image* target = onSurface ? static_cast<Image*>(scene.display->GetScreenImage()) : scene.memory.get();
    scene.Frame(target); // builds the caches
    for (auto _ : state) {
        scene.Frame(target);
        benchmark::ClobberMemory();
    }
}

// Composes the frame on the screen image and presents it, as a game frame
// does; on the 3D road the present also closes the scene. The headless host
// keeps a converted copy of every presented frame for the tests, which
// weighs on both roads alike.
void RunPresented(benchmark::State& state, int bits, bool threeD, bool window = false)
{
    std::unique_ptr<platform::Host> host;
    if (window) {
        std::string error;
        std::unique_ptr<platform::SdlHost> window = platform::SdlHost::Create("Korvo frame benchmark", kW, kH, &error);
        if (!window) {
            std::string why = "no video device: ";
            why += error;
            state.SkipWithError(why.c_str());
            return;
        }
        // Without a display SDL may still open a window nobody sees
        // (offscreen, dummy): that is no window's renderer to measure.
        const std::string driver = window->Adapter().videoDriver;
        if (driver == "offscreen" || driver == "dummy") {
            std::string why = "no display, only SDL's ";
            why += driver;
            why += " video driver";
            state.SkipWithError(why.c_str());
            return;
        }
        host = std::move(window);
    } else {
        host = std::make_unique<platform::HeadlessHost>(Scene::Settings());
    }
    Scene scene(std::move(host), bits, threeD);
    if (!scene.ok) {
        state.SkipWithError("the display did not start");
        return;
    }
    Image* target = scene.display->GetScreenImage();
    scene.Frame(target); // builds the caches and textures
    scene.display->Redraw();
    for (auto _ : state) {
        scene.Frame(target);
        scene.display->Redraw();
        benchmark::ClobberMemory();
    }
}

void Frame_Memory(benchmark::State& state)
{
    Run(state, 32, false);
}

void Frame_SurfaceX8R8G8B8(benchmark::State& state)
{
    Run(state, 32, true);
}

void Frame_SurfaceR5G6B5(benchmark::State& state)
{
    Run(state, 16, true);
}

void Presented2D_X8R8G8B8(benchmark::State& state)
{
    RunPresented(state, 32, false);
}

void Presented3D_Software_X8R8G8B8(benchmark::State& state)
{
    RunPresented(state, 32, true);
}

// In a window: the 2D road uploads each frame for the window's renderer; the
// 3D road draws with that renderer and reads the frame back once for the
// present (SDL_VIDEODRIVER picks the driver; under Xvfb the renderer is
// Mesa's software GL or SDL's software renderer).
void Presented2D_Window_X8R8G8B8(benchmark::State& state)
{
    RunPresented(state, 32, false, true);
}

void Presented3D_Window_X8R8G8B8(benchmark::State& state)
{
    RunPresented(state, 32, true, true);
}

void Presented2D_R5G6B5(benchmark::State& state)
{
    RunPresented(state, 16, false);
}

void Presented3D_Software_R5G6B5(benchmark::State& state)
{
    RunPresented(state, 16, true);
}

void FrameCopy(benchmark::State& state)
{
    const size_t bytes = size_t(kW) * kH * size_t(state.range(0));
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

} // namespace

// On a shared machine the fastest repetition is the steadiest figure; run
// with --benchmark_repetitions=N to see it.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(Frame_Memory)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Frame_SurfaceX8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Frame_SurfaceR5G6B5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented2D_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented3D_Software_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented2D_Window_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented3D_Window_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented2D_R5G6B5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented3D_Software_R5G6B5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(FrameCopy)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();

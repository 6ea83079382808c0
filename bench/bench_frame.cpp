// One 1024 x 768 frame of a sprite scene: a full-screen background,
// 150 sprites of 60 x 70 with soft edges, 20 additive glows and 10 lines of
// text in a shipped image font. It is composed onto the screen image of a
// headless X8R8G8B8 display and of an R5G6B5 display (the routines that draw
// straight into the surface), and onto a memory image (the MemoryImage
// routines), beside a plain copy of one frame of each depth.
//
// The goal: a surface frame costs no more than the memory frame plus one
// frame copy.
//
// StretchedParticles: 400 particles stretched by the nearest texel onto the
// X8R8G8B8 screen in each of the four blends (white, tinted, additive and
// additive tinted), as the board's bursts draw them.
//
// The same frame is also composed and presented on each depth's 3D road,
// beside the 2D road: the 3D device over SDL's software renderer drawing
// into the draw surface's memory, and, where a display is open (DISPLAY
// set), on both roads in a real window, the 3D device drawing with the
// window's renderer.
//
// A board frame as the game draws it (a full-screen background, 144 tiles
// each over its soft shadow, gold sparkles added on top and ten lines of
// coloured text) is composed on the 2D road of the X8R8G8B8 screen, whole
// and part by part, and beside it the same scene composed with pixman
// (premultiplied pictures, glyphs as a8 masks under a solid colour, one
// composite a glyph): the goal is the whole frame in no more time than
// pixman's. The text is also drawn through pixman's own glyph drawing (its
// glyph cache, one call a line): the goal is text in at most 1.5 x that.
//
// Where a display is open, the present of a finished frame into the window
// is timed beside a minimal SDL2 program's present of the same frame, in
// the CPU time of the whole process (the renderer may draw on threads of
// its own).
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/DisplayApp.h"
#include "graphics/ImageLib.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/display/DirectDraw.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/host/SdlX11.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
        // A few kept frames, so that the presents reach the steady state of
        // a long run (each frame written into the pixels of a dropped one)
        // within the measurement.
        s.keptFrames = 2;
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
// keeps a converted copy of the newest presented frames for the tests, which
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

// Particles as the board's bursts draw them on the 2D road of the X8R8G8B8
// screen: 400 soft sprites and glows stretched by the nearest texel to sizes
// from 12 to 71 pixels, white or in a colour, laid over or added.
enum class Blend { White, Tinted, Additive, AdditiveTinted };

void StretchedParticles(benchmark::State& state, Blend blend)
{
    Scene scene(32);
    if (!scene.ok) {
        state.SkipWithError("the headless display did not start");
        return;
    }
    Image* target = scene.display->GetScreenImage();
    auto frame = [&] {
        Graphics g(target);
        g.SetFastStretch(true);
        const bool additive = blend == Blend::Additive || blend == Blend::AdditiveTinted;
        g.SetDrawMode(additive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
        if (blend == Blend::Tinted || blend == Blend::AdditiveTinted) {
            g.SetColorizeImages(true);
            g.SetColor(Color(255, 200, 90, 170));
        }
        const auto& pictures = additive ? scene.glows : scene.sprites;
        uint32_t r = 4321;
        auto next = [&r](int range) {
            r = r * 1103515245u + 12345u;
            return int((r >> 8) % uint32_t(range));
        };
        for (int i = 0; i < 400; ++i) {
            const int size = 12 + next(60);
            g.DrawImage(pictures[size_t(i) % pictures.size()].get(), next(kW - size), next(kH - size), size,
                        size * 7 / 6);
        }
    };
    frame(); // builds the caches
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
}

// The main menu's frame animations as the 2D road draws them on every
// frame: a soft glow of 320 x 320 (a third of it transparent, the rest
// partly) and sparkles of 280 x 360 (nearly all transparent), white or in
// a colour, on the X8R8G8B8 screen. The game holds such pictures in the
// palette form; the same pixels as words stand beside.
uint32_t Halo(int x, int y, int)
{
    const double dx = (x - 159.5) / 160.0, dy = (y - 159.5) / 160.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    const uint32_t a = r < 1 ? uint32_t((1 - r) * 230) : 0;
    return a << 24 | 0xFFE8B0u;
}

uint32_t Twinkle(int x, int y, int)
{
    // Five-pointed crosses of 9 pixels on a grid of 70, fading outwards.
    const int cx = x % 70 - 35, cy = y % 72 - 36;
    const int reach = std::abs(cx) + std::abs(cy);
    if ((cx != 0 && cy != 0) || reach > 4)
        return 0x00FFFFFFu;
    return uint32_t(255 - 50 * reach) << 24 | 0xFFF8E0u;
}

void MenuAnimations(benchmark::State& state, bool palette, bool coloured, bool cold = false)
{
    Scene scene(32);
    if (!scene.ok) {
        state.SkipWithError("the headless display did not start");
        return;
    }
    auto halo = MakeImage(scene.display.get(), 320, 320, &Halo, 0);
    auto twinkle = MakeImage(scene.display.get(), 280, 360, &Twinkle, 0);
    if (palette && !(halo->Palletize() && twinkle->Palletize())) {
        state.SkipWithError("the pictures have no palette form");
        return;
    }
    Image* target = scene.display->GetScreenImage();
    auto draw = [&] {
        Graphics g(target);
        if (coloured) {
            g.SetColorizeImages(true);
            g.SetColor(Color(255, 220, 180, 200));
        }
        g.DrawImage(halo.get(), 70, 220);
        g.DrawImage(twinkle.get(), 90, 210);
    };
    draw(); // builds the native values and the runs
    // A game frame passes whole screens through the caches between two
    // draws of the pictures: the cold form sweeps as much memory first.
    std::vector<uint32_t> sweep(cold ? size_t(4) * kW * kH : 0);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (uint32_t& v : sweep)
                v += 1;
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        draw();
        benchmark::ClobberMemory();
    }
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

// --- The board frame, ours and pixman's ------------------------------------

constexpr int kTileW = 58, kTileH = 69;     // the game's tile
constexpr int kShadowW = 64, kShadowH = 76; // the game's tile shadow
constexpr int kSparkleSize = 24;
constexpr int kTextLines = 10;
const char16_t kTextLine[] = u"Tiles left 144   Score 1,234,567   Moves 89   Time 12:34";

// An ivory face with a coloured disc, its corners rounded with a soft edge.
uint32_t TileFace(int x, int y, int seed)
{
    const double px = x + 0.5, py = y + 0.5;
    const double cx = std::clamp(px, 6.0, kTileW - 6.0), cy = std::clamp(py, 6.0, kTileH - 6.0);
    const double edge = 6.0 - std::hypot(px - cx, py - cy);
    const uint32_t a = uint32_t(std::clamp(edge, 0.0, 1.0) * 255 + 0.5);
    const double r = std::hypot(px - kTileW / 2.0, py - kTileH / 2.0);
    uint32_t rgb = 0xF4EAD2u - uint32_t(y / 3) * 0x010101u;
    if (r < 18)
        rgb = uint32_t(60 + seed * 20) << 16 | uint32_t(140 - seed * 10) << 8 | uint32_t(90 + seed * 5);
    return a << 24 | rgb;
}

// A dusk-plum shadow: alpha 110 over the tile's rectangle moved down and to
// the right, fading to nothing over 8 pixels. It has one colour, so the
// resource loader holds it in the palette form.
uint32_t Shadow(int x, int y, int)
{
    const double dx = std::max({8.0 - x, x - 55.0, 0.0}), dy = std::max({9.0 - y, y - 66.0, 0.0});
    const double cover = std::clamp(1.0 - std::hypot(dx, dy) / 8.0, 0.0, 1.0);
    return uint32_t(cover * 110 + 0.5) << 24 | 0x3A2850u;
}

// A soft gold spot, added.
uint32_t Sparkle(int x, int y, int)
{
    const double c = (kSparkleSize - 1) / 2.0;
    const double r = std::min(1.0, std::hypot(x - c, y - c) / c);
    return uint32_t((1 - r) * (1 - r) * 255) << 24 | 0xFFDC8Cu;
}

struct Place {
    int x, y, kind;
};

// Two layers as on a board of 144 tiles: 12 x 8 below, 8 x 6 above, drawn
// back to front.
std::vector<Place> TilePlaces()
{
    std::vector<Place> places;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            places.push_back({176 + c * 56, 118 + r * 66, (r * 12 + c) % 8});
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            places.push_back({176 + (c + 2) * 56 - 5, 118 + (r + 1) * 66 - 6, (r * 8 + c + 3) % 8});
    return places;
}

std::vector<Place> SparklePlaces()
{
    std::vector<Place> places;
    uint32_t r = 777;
    for (int i = 0; i < 40; ++i) {
        r = r * 1103515245u + 12345u;
        const int x = int((r >> 8) % uint32_t(kW - kSparkleSize));
        r = r * 1103515245u + 12345u;
        places.push_back({x, int((r >> 8) % uint32_t(kH - kSparkleSize)), 0});
    }
    return places;
}

const Color kTextColour(255, 230, 120);

int TextY(int line)
{
    return 40 + line * 72;
}

enum class Part { Whole, Background, Tiles, Sparkles, Text };

// The board on the 2D road of a headless X8R8G8B8 display.
struct OurBoard {
    OurBoard() : host(Scene::Settings()), current(&host), config(Scene::Config(32))
    {
        app.mWidth = kW;
        app.mHeight = kH;
        display = std::make_unique<DDInterface>(&app);
        app.mDDInterface = display.get();
        if (display->Init(&host, true) != 0)
            return;
        background = MakeImage(display.get(), kW, kH, &Background, 0);
        background->GetSurface();
        shadow = MakeImage(display.get(), kShadowW, kShadowH, &Shadow, 0);
        shadow->Palletize();
        for (int i = 0; i < 8; ++i)
            faces.push_back(MakeImage(display.get(), kTileW, kTileH, &TileFace, i));
        sparkle = MakeImage(display.get(), kSparkleSize, kSparkleSize, &Sparkle, 0);
        font = std::make_unique<ImageFont>(&app, std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans16");
        ok = font->mFontData->mInitialized;
    }
    ~OurBoard()
    {
        font.reset();
        sparkle.reset();
        faces.clear();
        shadow.reset();
        background.reset();
        display.reset();
        app.mDDInterface = nullptr;
    }

    void Draw(Part part)
    {
        Graphics g(display->GetScreenImage());
        if (part == Part::Whole || part == Part::Background)
            g.DrawImage(background.get(), 0, 0);
        if (part == Part::Whole || part == Part::Tiles) {
            for (const Place& p : tiles) {
                g.DrawImage(shadow.get(), p.x, p.y);
                g.DrawImage(faces[size_t(p.kind)].get(), p.x, p.y);
            }
        }
        if (part == Part::Whole || part == Part::Sparkles) {
            g.SetDrawMode(DRAWMODE_ADDITIVE);
            for (const Place& p : sparkles)
                g.DrawImage(sparkle.get(), p.x, p.y);
            g.SetDrawMode(DRAWMODE_NORMAL);
        }
        if (part == Part::Whole || part == Part::Text) {
            g.SetFont(font.get());
            g.SetColor(kTextColour);
            for (int i = 0; i < kTextLines; ++i)
                g.DrawString(kTextLine, 24, TextY(i));
        }
    }

    platform::HeadlessHost host;
    platform::ScopedCurrentHost current;
    platform::ScopedDirectDrawConfig config;
    BenchApp app;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<DDImage> background, shadow, sparkle;
    std::vector<std::unique_ptr<DDImage>> faces;
    std::unique_ptr<ImageFont> font;
    const std::vector<Place> tiles = TilePlaces();
    const std::vector<Place> sparkles = SparklePlaces();
    bool ok = false;
};

// The same board composed with pixman onto an x8r8g8b8 frame.
struct PixmanBoard {
    // A picture of straight-alpha pixels as pixman's premultiplied a8r8g8b8.
    struct Picture {
        Picture(int w, int h, uint32_t (*pixel)(int, int, int), int seed) : bits(size_t(w) * size_t(h))
        {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = pixel(x, y, seed), a = p >> 24;
                    uint32_t out = a << 24;
                    for (int s = 0; s < 24; s += 8)
                        out |= ((((p >> s) & 0xFF) * a + 127) / 255) << s;
                    bits[size_t(y) * size_t(w) + size_t(x)] = out;
                }
            }
            image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
        }
        ~Picture() { pixman_image_unref(image); }
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;
        std::vector<uint32_t> bits;
        pixman_image_t* image;
    };
    struct Glyph {
        Rect src;
        int x, y;
    };

    // The glyphs are placed where the image font places them.
    explicit PixmanBoard(OurBoard& ours) : frame(size_t(kW) * kH), background(kW, kH, &Background, 0), shadow(kShadowW, kShadowH, &Shadow, 0), sparkle(kSparkleSize, kSparkleSize, &Sparkle, 0)
    {
        dest = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, frame.data(), kW * 4);
        for (int i = 0; i < 8; ++i)
            faces.push_back(std::make_unique<Picture>(kTileW, kTileH, &TileFace, i));
        const pixman_color_t colour = {uint16_t(kTextColour.mRed * 257), uint16_t(kTextColour.mGreen * 257),
                                       uint16_t(kTextColour.mBlue * 257), 0xFFFF};
        ink = pixman_image_create_solid_fill(&colour);

        // The font's picture as an a8 mask.
        const ActiveFontLayer& layer = ours.font->mActiveLayerList.at(0);
        std::unique_ptr<ImageLib::Image> picture =
            ImageLib::GetImage(layer.mBaseFontLayer->mImage->mFileName.empty()
                                   ? std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans16.tga"
                                   : layer.mBaseFontLayer->mImage->mFileName);
        const int mw = picture->GetWidth(), mh = picture->GetHeight();
        const int stride = (mw + 3) & ~3;
        maskBits.assign(size_t(stride) * size_t(mh), 0);
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x)
                maskBits[size_t(y) * size_t(stride) + size_t(x)] =
                    uint8_t(picture->GetBits()[size_t(y) * size_t(mw) + size_t(x)] >> 24);
        glyphMask = pixman_image_create_bits(PIXMAN_a8, mw, mh, reinterpret_cast<uint32_t*>(maskBits.data()), stride);

        cache = pixman_glyph_cache_create();
        std::vector<Rect> drawn;
        MemoryImage scratch(&ours.app);
        scratch.Create(kW, kH);
        Graphics g(&scratch);
        for (int line = 0; line < kTextLines; ++line) {
            ours.font->DrawStringEx(&g, 24, TextY(line), kTextLine, kTextColour, Rect(), &drawn, nullptr);
            size_t k = 0;
            for (char16_t ch : std::u16string(kTextLine)) {
                const char16_t code = ours.font->mFontData->mCharMap[ch & 0xFF];
                if (layer.mBaseFontLayer->mCharData.Find(code) == nullptr || k >= drawn.size())
                    continue;
                const Rect& src = *layer.mScaledCharImageRects.Find(code);
                glyphs.push_back({src, drawn[k].mX, drawn[k].mY});
                lines[size_t(line)].push_back({drawn[k].mX, drawn[k].mY, CachedGlyph(code, src)});
                ++k;
            }
        }
    }
    ~PixmanBoard()
    {
        pixman_glyph_cache_destroy(cache);
        pixman_image_unref(glyphMask);
        pixman_image_unref(ink);
        pixman_image_unref(dest);
    }

    // The glyph of a character in pixman's glyph cache, its origin at its
    // top-left corner (the cache keeps its own copy of the pixels).
    const void* CachedGlyph(char16_t code, const Rect& src)
    {
        void* key = reinterpret_cast<void*>(uintptr_t(code) + 1);
        if (const void* glyph = pixman_glyph_cache_lookup(cache, this, key))
            return glyph;
        const int stride = int(maskBits.size() / size_t(pixman_image_get_height(glyphMask)));
        pixman_image_t* picture = pixman_image_create_bits(
            PIXMAN_a8, src.mWidth, src.mHeight,
            reinterpret_cast<uint32_t*>(maskBits.data() + size_t(src.mY) * size_t(stride) + size_t(src.mX)), stride);
        pixman_glyph_cache_freeze(cache);
        const void* glyph = pixman_glyph_cache_insert(cache, this, key, 0, 0, picture);
        pixman_glyph_cache_thaw(cache);
        pixman_image_unref(picture);
        return glyph;
    }

    // The text as a program hands it to pixman: each line one call with the
    // line's glyphs from the glyph cache, straight onto the frame or through
    // a mask of the line.
    void DrawGlyphs(bool throughMask)
    {
        pixman_glyph_cache_freeze(cache);
        for (std::vector<pixman_glyph_t>& line : lines) {
            if (throughMask) {
                pixman_box32_t box;
                pixman_glyph_get_extents(cache, int(line.size()), line.data(), &box);
                pixman_composite_glyphs(PIXMAN_OP_OVER, ink, dest,
                                        pixman_glyph_get_mask_format(cache, int(line.size()), line.data()), 0, 0,
                                        box.x1, box.y1, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, cache,
                                        int(line.size()), line.data());
            } else {
                pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, ink, dest, 0, 0, 0, 0, cache, int(line.size()),
                                                line.data());
            }
        }
        pixman_glyph_cache_thaw(cache);
    }

    void Draw(Part part)
    {
        auto over = [this](pixman_op_t op, pixman_image_t* src, int x, int y, int w, int h) {
            pixman_image_composite32(op, src, nullptr, dest, 0, 0, 0, 0, x, y, w, h);
        };
        if (part == Part::Whole || part == Part::Background)
            over(PIXMAN_OP_SRC, background.image, 0, 0, kW, kH);
        if (part == Part::Whole || part == Part::Tiles) {
            for (const Place& p : tiles) {
                over(PIXMAN_OP_OVER, shadow.image, p.x, p.y, kShadowW, kShadowH);
                over(PIXMAN_OP_OVER, faces[size_t(p.kind)]->image, p.x, p.y, kTileW, kTileH);
            }
        }
        if (part == Part::Whole || part == Part::Sparkles) {
            for (const Place& p : sparkles)
                over(PIXMAN_OP_ADD, sparkle.image, p.x, p.y, kSparkleSize, kSparkleSize);
        }
        if (part == Part::Whole || part == Part::Text) {
            for (const Glyph& gl : glyphs)
                pixman_image_composite32(PIXMAN_OP_OVER, ink, glyphMask, dest, 0, 0, gl.src.mX, gl.src.mY, gl.x,
                                         gl.y, gl.src.mWidth, gl.src.mHeight);
        }
    }

    std::vector<uint32_t> frame;
    pixman_image_t* dest = nullptr;
    Picture background, shadow, sparkle;
    std::vector<std::unique_ptr<Picture>> faces;
    pixman_image_t* ink = nullptr;
    std::vector<uint8_t> maskBits;
    pixman_image_t* glyphMask = nullptr;
    std::vector<Glyph> glyphs;
    pixman_glyph_cache_t* cache = nullptr;
    std::vector<pixman_glyph_t> lines[kTextLines];
    const std::vector<Place> tiles = TilePlaces();
    const std::vector<Place> sparkles = SparklePlaces();
};

// The text of the board through pixman's own glyph drawing: one call a line
// with its glyphs from pixman's glyph cache, straight onto the frame (the
// way a program draws opaque text), or through a mask of the line.
void BoardTextGlyphs(benchmark::State& state, bool throughMask)
{
    OurBoard ours;
    if (!ours.ok) {
        state.SkipWithError("the headless display or the font did not start");
        return;
    }
    PixmanBoard board(ours);
    board.Draw(Part::Whole);
    for (auto _ : state) {
        board.DrawGlyphs(throughMask);
        benchmark::ClobberMemory();
    }
}

void Board(benchmark::State& state, Part part, bool pixman)
{
    OurBoard ours;
    if (!ours.ok) {
        state.SkipWithError("the headless display or the font did not start");
        return;
    }
    if (pixman) {
        PixmanBoard board(ours);
        board.Draw(Part::Whole);
        for (auto _ : state) {
            board.Draw(part);
            benchmark::ClobberMemory();
        }
        return;
    }
    ours.Draw(Part::Whole); // builds the caches
    for (auto _ : state) {
        ours.Draw(part);
        benchmark::ClobberMemory();
    }
}

// --- Presenting a finished frame in a window ----------------------------------

// Skips unless SDL opened a real display's window.
bool RealDisplay(benchmark::State& state, const char* driver)
{
    const std::string name = driver != nullptr ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy") {
        state.SkipWithError(("no display, only SDL's " + name + " video driver").c_str());
        return false;
    }
    return true;
}

std::vector<uint32_t> FramePixels()
{
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels[size_t(y) * kW + size_t(x)] = Background(x, y, 0);
    return pixels;
}

// Two frames that differ in every pixel, shown in turn: every present is a
// whole one. A still screen presents the same frame again (Present_WindowStill).
void Present_Window(benchmark::State& state, bool still)
{
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("Korvo present benchmark", kW, kH, &error);
    if (!host) {
        state.SkipWithError(("no video device: " + error).c_str());
        return;
    }
    if (!RealDisplay(state, SDL_GetCurrentVideoDriver()))
        return;
    const std::vector<uint32_t> pixels = FramePixels();
    std::vector<uint32_t> other = pixels;
    for (uint32_t& p : other)
        p ^= 0x00FFFFFFu;
    const platform::FrameView views[2] = {
        {reinterpret_cast<const uint8_t*>(pixels.data()), kW, kH, kW * 4, platform::FrameFormat::X8R8G8B8},
        {reinterpret_cast<const uint8_t*>(other.data()), kW, kH, kW * 4, platform::FrameFormat::X8R8G8B8}};
    host->Present(views[0]);
    size_t frame = 0;
    for (auto _ : state) {
        host->Present(views[still ? 0 : ++frame % 2]);
        host->PumpEvents();
    }
}

// A minimal SDL2 program: a window, its renderer, a streaming texture filled
// and shown 1:1 each frame. Its video stays started for the rest of the
// process, as a program's does (the benchmark runs this function several
// times, and an X server left by its last client turns the next start away
// while it resets).
void Present_MinimalSdl(benchmark::State& state)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("Minimal SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH, 0);
    // The renderer the game's window takes: SDL's software renderer where
    // the X server offers no direct rendering (platform/host/SdlHost.cpp).
    SDL_Renderer* renderer = nullptr;
    if (window != nullptr && platform::X11OffersNoDirectRendering(window)) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    } else if (window != nullptr) {
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                   SDL_TEXTUREACCESS_STREAMING, kW, kH)
                                               : nullptr;
    if (texture == nullptr)
        state.SkipWithError(SDL_GetError());
    else if (RealDisplay(state, SDL_GetCurrentVideoDriver())) {
        const std::vector<uint32_t> pixels = FramePixels();
        std::vector<uint32_t> other = pixels;
        for (uint32_t& p : other)
            p ^= 0x00FFFFFFu;
        size_t frame = 0;
        auto present = [&] {
            void* texels = nullptr;
            int pitch = 0;
            const std::vector<uint32_t>& shown = ++frame % 2 != 0 ? other : pixels;
            if (SDL_LockTexture(texture, nullptr, &texels, &pitch) == 0) {
                for (int y = 0; y < kH; ++y)
                    std::memcpy(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch),
                                shown.data() + size_t(y) * kW, size_t(kW) * 4);
                SDL_UnlockTexture(texture);
            }
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
        };
        present();
        for (auto _ : state)
            present();
    }
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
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
BENCHMARK_CAPTURE(StretchedParticles, White, Blend::White)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(StretchedParticles, Tinted, Blend::Tinted)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(StretchedParticles, Additive, Blend::Additive)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(StretchedParticles, AdditiveTinted, Blend::AdditiveTinted)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(MenuAnimations, Palette, true, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(MenuAnimations, Words, false, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(MenuAnimations, PaletteColoured, true, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(MenuAnimations, WordsColoured, false, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(MenuAnimations, PaletteCold, true, false, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(MenuAnimations, WordsCold, false, false, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented2D_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented3D_Software_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented2D_Window_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented3D_Window_X8R8G8B8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented2D_R5G6B5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Presented3D_Software_R5G6B5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Whole_Ours, Part::Whole, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Whole_Pixman, Part::Whole, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Background_Ours, Part::Background, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Background_Pixman, Part::Background, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, TilesWithShadows_Ours, Part::Tiles, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, TilesWithShadows_Pixman, Part::Tiles, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Sparkles_Ours, Part::Sparkles, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Sparkles_Pixman, Part::Sparkles, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Text_Ours, Part::Text, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Board, Text_Pixman, Part::Text, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BoardTextGlyphs, Text_PixmanGlyphs, false)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BoardTextGlyphs, Text_PixmanGlyphsMasked, true)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Present_Window, Changing, false)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Present_Window, Still, true)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Fastest);
BENCHMARK(Present_MinimalSdl)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Fastest);
BENCHMARK(FrameCopy)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();

// The SDL host in a real window: a private X server (Xvfb) is started on a
// free display number, frames are presented, and the window's pixels are read
// back from the X server with ImageMagick's import.
#include "platform/host/SdlHost.h"

#include "tests/support/XServerSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;
using namespace testsupport;

namespace {

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

TEST(SdlHostX, PresentsFramesIntoARealWindowScaledAndLetterboxed)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
    const TempDir& dir = x.Dir();

    const std::string title = "KorvoSdlHostTest";
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create(title, 320, 240, &error);
    ASSERT_TRUE(host) << error;
    int w = 0;
    int h = 0;
    host->GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    AdapterNames names = host->Adapter();
    EXPECT_EQ(names.videoDriver, "x11");
    EXPECT_FALSE(names.renderer.empty());

    // 1. A 32-bit frame of the window's size shows pixel for pixel.
    std::vector<uint32_t> frame(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            frame[size_t(y) * 320 + size_t(x)] = (x < 160 ? 0x00FF0000u : 0x000000FFu) | (y < 120 ? 0u : 0x0000FF00u);
    FrameView view{reinterpret_cast<const uint8_t*>(frame.data()), 320, 240, 320 * 4, FrameFormat::X8R8G8B8};
    bool presented = true;
    // Presented again until the window, once mapped, shows the frame.
    auto show = [&](const FrameView& v) {
        return [&host, &presented, v] {
            presented = host->Present(v) && presented;
            host->PumpEvents();
        };
    };
    struct Probe {
        int x, y;
        uint32_t rgb;
    } exact[] = {{0, 0, 0xFF0000}, {159, 119, 0xFF0000}, {160, 119, 0x0000FF}, {159, 120, 0xFFFF00},
                 {160, 120, 0x00FFFF}, {319, 239, 0x00FFFF}};
    Shot shot = GrabWindowWhen(dir, title, 320, 240, show(view), [&](const Shot& s) {
        return std::all_of(std::begin(exact), std::end(exact),
                           [&](const Probe& p) { return s.At(p.x, p.y) == p.rgb; });
    });
    ASSERT_TRUE(presented);
    ASSERT_EQ(shot.width, 320) << "import could not read the window";
    for (const Probe& p : exact)
        EXPECT_EQ(shot.At(p.x, p.y), p.rgb) << p.x << "," << p.y;

    // 2. A wider 16-bit frame is converted, doubled and shown between black
    //    bars: 160 x 60 becomes 320 x 120 at y = 60.
    std::vector<uint16_t> wide(160 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            wide[size_t(y) * 160 + size_t(x)] = x < 80 ? 0xF800 : 0x07E0;
    FrameView wideView{reinterpret_cast<const uint8_t*>(wide.data()), 160, 60, 160 * 2, FrameFormat::R5G6B5};
    Probe boxed[] = {{150, 10, 0x000000}, {150, 58, 0x000000}, {150, 182, 0x000000}, {10, 230, 0x000000},
                     {2, 62, 0xFF0000},   {100, 120, 0xFF0000}, {156, 177, 0xFF0000}, {164, 62, 0x00FF00},
                     {300, 120, 0x00FF00}, {317, 177, 0x00FF00}};
    shot = GrabWindowWhen(dir, title, 320, 240, show(wideView), [&](const Shot& s) {
        return std::all_of(std::begin(boxed), std::end(boxed),
                           [&](const Probe& p) { return Near(s.At(p.x, p.y), p.rgb); });
    });
    ASSERT_TRUE(presented);
    ASSERT_EQ(shot.width, 320);
    for (const Probe& p : boxed)
        EXPECT_TRUE(Near(shot.At(p.x, p.y), p.rgb))
            << p.x << "," << p.y << ": " << std::hex << shot.At(p.x, p.y) << " instead of " << p.rgb;

    host.reset();
}

// An X server whose last client leaves resets itself and turns away whoever
// connects meanwhile: a host made right after another one closed (a second
// display start in one process) must still find the X server.
TEST(SdlHostX, StartsOnX11AgainAfterAHostClosed)
{
    SdlXSession x(LastClientLeaves::Reset);
    ASSERT_TRUE(x.Started()) << kNoXServer;
    for (int start = 0; start < 4; ++start) {
        std::string error;
        std::unique_ptr<SdlHost> host = SdlHost::Create("KorvoRestartTest", 64, 48, &error);
        ASSERT_TRUE(host) << "start " << start << ": " << error;
        EXPECT_EQ(host->Adapter().videoDriver, "x11") << "start " << start;
    }
}

} // namespace

namespace {

// A frame of the window's size whose rows and columns all differ.
std::vector<uint32_t> Gradient(int w, int h)
{
    std::vector<uint32_t> frame(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[size_t(y) * size_t(w) + size_t(x)] = uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x + y) & 0xFF);
    return frame;
}

} // namespace

// A still screen costs next to nothing: a frame equal to the one on screen
// goes to the window only every kReshowEvery-th time, a change of a few rows
// shows in place, and the window once mapped shows the frame without
// another present.
TEST(SdlHostX, AnEqualFrameIsNotShownAgainAndAChangedOneShowsWhole)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
    const TempDir& dir = x.Dir();
    const std::string title = "KorvoSdlHostStill";
    constexpr int kW = 256;
    constexpr int kH = 200;
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create(title, kW, kH, &error);
    ASSERT_TRUE(host) << error;

    std::vector<uint32_t> frame = Gradient(kW, kH);
    const FrameView view{reinterpret_cast<const uint8_t*>(frame.data()), kW, kH, kW * 4, FrameFormat::X8R8G8B8};
    ASSERT_TRUE(host->Present(view));
    const uint64_t shown = host->FramesShown();
    EXPECT_EQ(shown, 1u);
    for (int i = 1; i < SdlHost::kReshowEvery; ++i)
        ASSERT_TRUE(host->Present(view));
    EXPECT_EQ(host->FramesShown(), shown) << "an equal frame went to the window";
    ASSERT_TRUE(host->Present(view));
    EXPECT_EQ(host->FramesShown(), shown + 1) << "the every-so-often present did not come";

    // Once mapped, the window shows the frame without another present.
    Shot shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); },
                               [&](const Shot& s) { return s.At(kW - 1, kH - 1) == (frame.back() & 0xFFFFFF); });
    ASSERT_EQ(shot.width, kW) << "import could not read the window";

    // Two rows far apart and one pixel between them change: the window shows
    // the new frame whole, every other row as it was.
    for (int x = 0; x < kW; ++x) {
        frame[size_t(17) * kW + size_t(x)] = 0x00FF00FFu;
        frame[size_t(150) * kW + size_t(x)] = 0x0000FFFFu;
    }
    frame[size_t(80) * kW + 99] = 0x00FFFFFFu;
    const uint64_t before = host->FramesShown();
    ASSERT_TRUE(host->Present(view));
    EXPECT_EQ(host->FramesShown(), before + 1);
    shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); }, [&](const Shot& s) {
        return s.At(5, 17) == 0xFF00FF && s.At(5, 150) == 0x00FFFF;
    });
    ASSERT_EQ(shot.width, kW);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            wrong += shot.At(x, y) != (frame[size_t(y) * kW + size_t(x)] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
    host.reset();
}

// A frame that tells which rows changed since the one before it is taken at
// its word: no comparing, an empty span is an equal frame, and the rows told
// reach the window with every other row as it was.
TEST(SdlHostX, AFrameThatTellsItsChangedRowsShowsJustThose)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
    const TempDir& dir = x.Dir();
    const std::string title = "KorvoSdlHostRows";
    constexpr int kW = 256;
    constexpr int kH = 200;
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create(title, kW, kH, &error);
    ASSERT_TRUE(host) << error;

    std::vector<uint32_t> frame = Gradient(kW, kH);
    FrameView view{reinterpret_cast<const uint8_t*>(frame.data()), kW, kH, kW * 4, FrameFormat::X8R8G8B8};
    view.rowsChangedKnown = true;
    view.changedTop = 0;
    view.changedBottom = kH;
    ASSERT_TRUE(host->Present(view));
    Shot shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); },
                               [&](const Shot& s) { return s.At(kW - 1, kH - 1) == (frame.back() & 0xFFFFFF); });
    ASSERT_EQ(shot.width, kW) << "import could not read the window";

    auto changeRow = [&](int y, uint32_t colour) {
        for (int x = 0; x < kW; ++x)
            frame[size_t(y) * kW + size_t(x)] = colour;
    };
    auto windowShowsFrame = [&] {
        shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); }, [&](const Shot& s) {
            return s.At(5, 17) == (frame[17 * kW + 5] & 0xFFFFFF) && s.At(5, 150) == (frame[150 * kW + 5] & 0xFFFFFF) &&
                   s.At(5, 60) == (frame[60 * kW + 5] & 0xFFFFFF);
        });
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                wrong += shot.At(x, y) != (frame[size_t(y) * kW + size_t(x)] & 0xFFFFFF);
        return wrong;
    };

    changeRow(17, 0x00FF00FFu);
    changeRow(150, 0x0000FFFFu);
    view.changedTop = 17;
    view.changedBottom = 151;
    uint64_t before = host->FramesShown();
    ASSERT_TRUE(host->Present(view));
    EXPECT_EQ(host->FramesShown(), before + 1);
    EXPECT_EQ(windowShowsFrame(), 0);

    // Told that nothing changed, the host believes it.
    const uint32_t was = frame[60 * kW + 5];
    changeRow(60, 0x00FFFF00u);
    view.changedTop = 0;
    view.changedBottom = 0;
    before = host->FramesShown();
    ASSERT_TRUE(host->Present(view));
    EXPECT_EQ(host->FramesShown(), before) << "a frame told equal went to the window";

    view.changedTop = 60;
    view.changedBottom = 61;
    ASSERT_TRUE(host->Present(view));
    EXPECT_EQ(host->FramesShown(), before + 1);
    EXPECT_NE(was, frame[60 * kW + 5]);
    EXPECT_EQ(windowShowsFrame(), 0);
    host.reset();
}

// A frame that tells the areas that changed: after every present the window
// holds exactly the frame, with the areas told taken from it and every other
// pixel as it was (a change outside them is believed not to be one), whether
// the areas touch the window's edges, lie apart in the same rows or overlap,
// and when the window was resized, lost its pixels or was shown whole (the
// every-so-often present) in between. On SDL's software renderer (Xvfb's)
// the areas go straight into the window's 32-bit pixels; a 16-bit window
// takes the renderer's copy instead, and shows the same.
TEST(SdlHostX, AFrameThatTellsItsChangedAreasKeepsTheWindowWhole)
{
    using Area = FrameView::Area;
    enum class Before { Nothing, Resize, LosePixels, WholePresent };
    struct Step {
        const char* what;
        std::vector<Area> areas;
        Before before = Before::Nothing;
        bool untoldChange = false; // a pixel outside the areas changes too
        bool straight = true;      // into a 32-bit window's pixels
    };
    constexpr int kW = 256;
    constexpr int kH = 200;
    const std::vector<Step> steps = {
        {"the four corners", {{0, 0, 16, 16}, {kW - 16, 0, kW, 16}, {0, kH - 16, 16, kH}, {kW - 16, kH - 16, kW, kH}}},
        {"one pixel on each edge", {{0, 100, 1, 101}, {kW - 1, 50, kW, 51}, {128, 0, 129, 1}, {128, kH - 1, 129, kH}}},
        {"two apart in the same rows", {{10, 40, 30, 60}, {200, 45, 250, 70}}, Before::Nothing, true},
        {"two overlapping", {{50, 50, 120, 120}, {100, 100, 180, 150}}},
        {"eight scattered",
         {{3, 3, 9, 9}, {40, 170, 60, 199}, {90, 20, 95, 25}, {130, 130, 140, 140}, {170, 60, 180, 90},
          {200, 10, 256, 12}, {230, 150, 250, 160}, {0, 190, 256, 191}}},
        {"a column", {{100, 0, 101, kH}}},
        {"after a whole present", {{30, 30, 50, 50}, {100, 150, 140, 170}}, Before::WholePresent},
        {"after the window lost pixels it was given straight", {{200, 100, 240, 120}}, Before::LosePixels, true},
        {"after a resize", {{20, 20, 60, 40}, {180, 150, 200, 190}}, Before::Resize, true, false},
        {"after the window lost its pixels", {{60, 80, 90, 100}, {140, 10, 150, 30}}, Before::LosePixels, true},
        {"the whole frame", {{0, 0, kW, kH}}},
    };
    struct Server {
        int depth;
        bool straight; // the areas can go straight into the window's pixels
    };
    for (const Server server : {Server{24, true}, Server{16, false}}) {
        SCOPED_TRACE("depth " + std::to_string(server.depth));
        SdlXSession x(LastClientLeaves::KeepServing, server.depth);
        ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
        const TempDir& dir = x.Dir();
        const std::string title = "KorvoSdlHostAreas";
        std::string error;
        std::unique_ptr<SdlHost> host = SdlHost::Create(title, kW, kH, &error);
        ASSERT_TRUE(host) << error;

        // What each channel value of a frame looks like in the window, read
        // off a first frame of grey steps: the same on a 24-bit window, the
        // top 5 or 6 bits widened again on a 16-bit one.
        std::vector<uint32_t> frame(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                frame[size_t(y) * kW + size_t(x)] = uint32_t(x) * 0x010101u;
        FrameView view{reinterpret_cast<const uint8_t*>(frame.data()), kW, kH, kW * 4, FrameFormat::X8R8G8B8};
        ASSERT_TRUE(host->Present(view));
        Shot shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); }, [&](const Shot& s) {
            // (ImageMagick reads a 16-bit black as 0x080008.)
            return s.At(kW - 1, kH - 1) == 0xFFFFFF && (s.At(0, 0) & 0xF0F0F0) == 0;
        });
        ASSERT_EQ(shot.width, kW) << "import could not read the window";
        uint32_t seenOf[3][256];
        for (int shift : {0, 8, 16})
            for (int value = 0; value < 256; ++value)
                seenOf[shift / 8][value] = (shot.At(value, kH / 2) >> shift) & 0xFF;
        if (server.depth == 24) {
            for (int value = 0; value < 256; ++value)
                ASSERT_EQ(seenOf[1][value], uint32_t(value));
        }
        auto shows = [&](uint32_t seen, uint32_t pixel) {
            for (int shift : {0, 8, 16})
                if (((seen >> shift) & 0xFF) != seenOf[shift / 8][(pixel >> shift) & 0xFF])
                    return false;
            return true;
        };

        const std::vector<uint32_t> gradient = Gradient(kW, kH);
        std::copy(gradient.begin(), gradient.end(), frame.begin()); // where the view looks
        std::vector<uint32_t> expected = frame; // what the window must show
        view.rowsChangedKnown = true;
        view.changedTop = 0;
        view.changedBottom = kH;
        ASSERT_TRUE(host->Present(view));
        shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); },
                              [&](const Shot& s) { return shows(s.At(kW - 1, kH - 1), frame.back()); });
        ASSERT_EQ(shot.width, kW);

        auto windowSize = [&] {
            int w = 0;
            int h = 0;
            SDL_GetWindowSize(host->Window(), &w, &h);
            return std::pair<int, int>(w, h);
        };
        uint32_t colour = 0x00102030u;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.before == Before::Resize) {
                SDL_SetWindowSize(host->Window(), kW + 64, kH + 32);
                ASSERT_TRUE(WaitUntil([&] {
                    host->PumpEvents();
                    return windowSize() == std::pair<int, int>(kW + 64, kH + 32);
                }));
                SDL_SetWindowSize(host->Window(), kW, kH);
                ASSERT_TRUE(WaitUntil([&] {
                    host->PumpEvents();
                    return windowSize() == std::pair<int, int>(kW, kH);
                }));
            } else if (step.before == Before::LosePixels) {
                SDL_HideWindow(host->Window());
                host->PumpEvents();
                SDL_ShowWindow(host->Window());
            } else if (step.before == Before::WholePresent) {
                // Told that nothing changed, until the every-so-often present
                // sends the frame whole (which then holds no untold change,
                // so the window shows the same whichever copy it came from).
                std::copy(expected.begin(), expected.end(), frame.begin());
                view.changedAreaCount = 0;
                view.changedTop = 0;
                view.changedBottom = 0;
                const uint64_t shownBefore = host->FramesShown();
                const uint64_t straightBefore = host->FramesShownDirectly();
                for (int i = 0; i < SdlHost::kReshowEvery; ++i)
                    ASSERT_TRUE(host->Present(view));
                EXPECT_EQ(host->FramesShown(), shownBefore + 1);
                EXPECT_EQ(host->FramesShownDirectly(), straightBefore);
            }
            if (step.untoldChange)
                frame[size_t(kH / 2) * kW + 2] ^= 0x00FFFFFFu;
            view.changedAreaCount = 0;
            view.changedTop = kH;
            view.changedBottom = 0;
            for (const Area& area : step.areas) {
                for (int y = area.top; y < area.bottom; ++y)
                    for (int x = area.left; x < area.right; ++x) {
                        colour = colour * 1103515245u + 12345u;
                        frame[size_t(y) * kW + size_t(x)] = colour & 0x00FFFFFFu;
                        expected[size_t(y) * kW + size_t(x)] = colour & 0x00FFFFFFu;
                    }
                view.changedAreas[view.changedAreaCount++] = area;
                view.changedTop = std::min(view.changedTop, area.top);
                view.changedBottom = std::max(view.changedBottom, area.bottom);
            }
            const uint64_t before = host->FramesShown();
            const uint64_t straightBefore = host->FramesShownDirectly();
            ASSERT_TRUE(host->Present(view));
            EXPECT_GE(host->FramesShown(), before + 1);
            EXPECT_EQ(host->FramesShownDirectly(), straightBefore + (server.straight && step.straight ? 1 : 0));
            const Area& last = step.areas.back();
            const int probeX = last.right - 1;
            const int probeY = last.bottom - 1;
            shot = GrabWindowWhen(dir, title, kW, kH, [&] { host->PumpEvents(); }, [&](const Shot& s) {
                return shows(s.At(probeX, probeY), expected[size_t(probeY) * kW + size_t(probeX)]) &&
                       shows(s.At(0, 0), expected[0]);
            });
            ASSERT_EQ(shot.width, kW);
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    wrong += !shows(shot.At(x, y), expected[size_t(y) * kW + size_t(x)]);
            EXPECT_EQ(wrong, 0);
        }
        host.reset();
    }
}

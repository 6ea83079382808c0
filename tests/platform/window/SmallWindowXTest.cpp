// A small window of its own on a private X server: it shows the frames given
// to it at its client size, and hands back its own input as window messages
// while the input of other windows is dropped.

#include "platform/window/SmallWindow.h"
#include "platform/window/WindowMessages.h"
#include "tests/support/XServerSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace platform;
using namespace testsupport;

SDL_Window* FindWindow(const char* title)
{
    for (uint32_t id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window != nullptr && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
            return window;
    }
    return nullptr;
}

TEST(SmallWindowX, ShowsItsFramesAndHandsBackItsOwnInput)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
    std::string error;
    std::unique_ptr<SmallWindow> window = OpenDisplaySmallWindow("Small Test", 64, 64, 120, 80, &error);
    ASSERT_TRUE(window) << error;
    window->SetVisible(true);

    std::vector<uint32_t> pixels(120 * 80, 0xFF336699u);
    for (int y = 0; y < 10; ++y)
        for (int xx = 0; xx < 10; ++xx)
            pixels[size_t(y) * 120 + size_t(xx)] = 0xFFFF0000u;
    FrameView frame;
    frame.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
    frame.width = 120;
    frame.height = 80;
    frame.pitch = 120 * 4;
    frame.format = FrameFormat::X8R8G8B8;
    SmallWindowMessage message;
    // Drawn again until the window, once mapped, shows it.
    Shot shot = GrabWindowWhen(
        x.Dir(), "Small Test", 120, 80,
        [&] {
            while (window->NextMessage(message)) {
            }
            window->Present(frame);
        },
        [](const Shot& s) { return s.At(60, 40) == 0x336699u && s.At(5, 5) == 0xFF0000u; });
    ASSERT_EQ(shot.width, 120);
    EXPECT_EQ(shot.At(60, 40), 0x336699u);
    EXPECT_EQ(shot.At(5, 5), 0xFF0000u);

    SDL_Window* sdlWindow = FindWindow("Small Test");
    ASSERT_NE(sdlWindow, nullptr);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(sdlWindow) + 1000; // another window's
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = 1;
    event.button.y = 1;
    SDL_PushEvent(&event);
    event.button.windowID = SDL_GetWindowID(sdlWindow);
    event.button.x = 30;
    event.button.y = 20;
    SDL_PushEvent(&event);
    bool clicked = false;
    while (window->NextMessage(message)) {
        if (message.message == wm::kLButtonDown) {
            EXPECT_FALSE(clicked);
            EXPECT_EQ(PointParamX(message.lParam), 30);
            EXPECT_EQ(PointParamY(message.lParam), 20);
            clicked = true;
        }
    }
    EXPECT_TRUE(clicked);
}

// With no screen behind SDL (its dummy and offscreen drivers) no window is
// made: a window there would wait for input no one can give.
TEST(SmallWindow, WithoutAScreenNoWindowIsMade)
{
    for (const char* driver : {"dummy", "offscreen"}) {
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        std::string error;
        EXPECT_EQ(OpenDisplaySmallWindow("Small Test", 0, 0, 40, 30, &error), nullptr) << driver;
        EXPECT_NE(error.find("no screen"), std::string::npos) << driver << ": " << error;
    }
}

} // namespace

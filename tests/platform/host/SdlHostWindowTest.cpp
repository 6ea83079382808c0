// The SDL host serving the window system, on SDL's display-less video driver:
// the screen window reconfigures the one SDL window, SDL's queue is pumped
// into messages, and the pointer's shape reaches SDL.
#include "platform/system/DebugOutput.h"
#include "platform/host/SdlHost.h"
#include "platform/window/Window.h"

#include "tests/support/XServerSupport.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace platform;
using namespace testsupport;

namespace {

intptr_t PlainProc(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefaultAppWindowProc(window, message, wParam, lParam);
}

class SdlHostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        mHost = SdlHost::Create("KorvoWindowTest", 320, 240, &error);
        ASSERT_TRUE(mHost) << error;
        mCurrent = std::make_unique<ScopedCurrentHost>(mHost.get());
        ASSERT_TRUE(RegisterAppWindowClass("MainWindow", PlainProc, kClassDoubleClicks));
    }
    void TearDown() override
    {
        if (mWindow)
            DestroyAppWindow(mWindow);
        UnregisterAppWindowClass("MainWindow");
        mCurrent.reset();
        mHost.reset();
    }

    // Pumps; returns the messages taken (paints validated on the way).
    std::vector<AppMessage> Drain()
    {
        std::vector<AppMessage> taken;
        AppMessage m;
        while (taken.size() < 1000 && PeekAppMessage(m)) {
            taken.push_back(m);
            if (m.message == wm::kPaint)
                ValidateAppWindow(m.window);
        }
        return taken;
    }

    static bool Has(const std::vector<AppMessage>& taken, uint32_t message, uintptr_t wParam)
    {
        for (const AppMessage& m : taken)
            if (m.message == message && m.wParam == wParam)
                return true;
        return false;
    }

    // Set before SDL starts; the test runner passes no environment.
    ScopedEnv mDriver{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv mAudio{"SDL_AUDIODRIVER", "dummy"};
    LeakCheckPause mPause;
    std::unique_ptr<SdlHost> mHost;
    std::unique_ptr<ScopedCurrentHost> mCurrent;
    AppWindow* mWindow = nullptr;
};

TEST_F(SdlHostWindowTest, TheScreenWindowReconfiguresTheOneSdlWindow)
{
    SDL_Window* sdl = mHost->Window();
    ASSERT_NE(sdl, nullptr);
    mWindow = CreateAppWindow("MainWindow", u"Tiles \u2013 \U0001F004", ws::kPopup | ws::kCaption, 0, 64, 64,
                              400, 300);
    ASSERT_NE(mWindow, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN); // made without kVisible

    ShowAppWindow(mWindow, sw::kShow);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Tiles \xE2\x80\x93 \xF0\x9F\x80\x84");
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    mHost->GetClientSize(w, h);
    EXPECT_EQ(w, 400);

    // The mode switch re-makes the window: the same SDL window, full screen.
    DestroyAppWindow(mWindow);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    mWindow = CreateAppWindow("MainWindow", u"Tiles", ws::kPopup | ws::kVisible, ws::kExTopmost, 0, 0, 320, 240);
    ASSERT_NE(mWindow, nullptr);
    EXPECT_EQ(mHost->Window(), sdl);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(mHost->IsFullScreen());
}

TEST_F(SdlHostWindowTest, SdlEventsArePumpedIntoMessages)
{
    mWindow = CreateAppWindow("MainWindow", u"Tiles", ws::kPopup | ws::kVisible, 0, 0, 0, 320, 240);
    ASSERT_NE(mWindow, nullptr);
    Drain();

    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F4;
    e.key.keysym.scancode = SDL_SCANCODE_F4;
    e.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);

    std::vector<AppMessage> taken = Drain();
    EXPECT_TRUE(Has(taken, wm::kSysKeyDown, uintptr_t(vk::kF4)));
    EXPECT_TRUE(Has(taken, wm::kClose, 0));
    for (const AppMessage& m : taken)
        EXPECT_EQ(m.window, mWindow);
}

// The display-less driver has no cursors at all, so this one runs on a
// private X server.
TEST(SdlHostCursorX, ThePointerShapeReachesSdl)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer;
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create("KorvoCursorTest", 320, 240, &error);
    ASSERT_TRUE(host) << error;
    ScopedCurrentHost current(host.get());

    SetCurrentCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    std::vector<uint8_t> andMask(32 * 4, 0x0F), xorMask(32 * 4, 0x33);
    Cursor* hand = CreateMonoCursor(11, 4, 32, 32, andMask.data(), xorMask.data());
    ASSERT_NE(hand, nullptr);
    SetCurrentCursor(hand);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_Cursor* shown = SDL_GetCursor();
    EXPECT_NE(shown, nullptr);
    EXPECT_NE(shown, SDL_GetDefaultCursor());

    SetCurrentCursor(LoadSystemCursor(SystemCursor::IBeam));
    SDL_Cursor* beam = SDL_GetCursor();
    EXPECT_NE(beam, shown);
    EXPECT_NE(beam, SDL_GetDefaultCursor());
    SetCurrentCursor(LoadSystemCursor(SystemCursor::IBeam));
    EXPECT_EQ(SDL_GetCursor(), beam); // made once

    // Destroying the cursor in use puts the arrow back.
    SetCurrentCursor(hand);
    DestroyCursor(hand);
    EXPECT_NE(SDL_GetCursor(), shown);
    EXPECT_EQ(CurrentCursor(), LoadSystemCursor(SystemCursor::Arrow));
    host.reset();
}

// Xvfb runs no window manager, so nobody carries a full-screen switch out:
// SDL reports the desktop's size all the same, the X server does not. The
// server's answer that no manager runs ends the wait at once.
TEST(SdlHostFullScreenX, ASwitchTheDesktopDoesNotCarryOutLeavesAWindow)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer;
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create("KorvoFullScreenTest", 640, 480, &error);
    ASSERT_TRUE(host) << error;
    ScopedCurrentHost current(host.get());
    ASSERT_TRUE(RegisterAppWindowClass("MainWindow", PlainProc, 0));
    DebugOutputCapture output;

    // The screen window of a switch to full screen.
    AppWindow* window =
        CreateAppWindow("MainWindow", u"Tiles", ws::kPopup | ws::kVisible, ws::kExTopmost, 0, 0, 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(host->IsFullScreen());
    EXPECT_FALSE(SDL_GetWindowFlags(host->Window()) & SDL_WINDOW_FULLSCREEN);
    int width = 0;
    int height = 0;
    host->GetClientSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_NE(output.Text().find("full screen refused: no window manager to carry it out\n"), std::string::npos)
        << output.Text();
    // The display's own request for the same window is refused without a
    // second wait.
    EXPECT_FALSE(host->SetFullScreen(true));
    EXPECT_FALSE(host->IsFullScreen());

    DestroyAppWindow(window);
    UnregisterAppWindowClass("MainWindow");
}

} // namespace

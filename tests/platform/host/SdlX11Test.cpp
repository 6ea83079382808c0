// What the X server tells the SDL host about the desktop: whether it offers
// direct rendering (without it the host takes SDL's software renderer),
// whether a window manager runs that could carry a full-screen switch out,
// and what becomes of a switch such a manager does not carry out. And a
// request the X server refuses, which fails without ending the process.
#include "platform/system/DebugOutput.h"
#include "platform/host/SdlHost.h"
#include "platform/host/SdlX11.h"
#include "platform/window/Window.h"

#include "tests/support/XServerSupport.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using platform::X11FindFullScreenManager;
using platform::X11FullScreenManager;

intptr_t PlainProc(platform::AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return platform::DefaultAppWindowProc(window, message, wParam, lParam);
}

// Xvfb offers no direct rendering: OpenGL would run in software, slow to
// start, so the host draws with SDL's own software renderer.
TEST(SdlX11X, WithoutDirectRenderingTheHostTakesTheSoftwareRenderer)
{
    testsupport::SdlXSession x;
    ASSERT_TRUE(x.Started()) << testsupport::kNoXServer;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("KorvoRendererTest", 320, 240, &error);
    ASSERT_TRUE(host) << error;
    EXPECT_TRUE(platform::X11OffersNoDirectRendering(host->Window()));
    EXPECT_EQ(host->Adapter().renderer, "software");
    EXPECT_EQ(host->Adapter().videoDriver, "x11");
    // SDL's software renderer reports vsync, but its presents show the
    // pixels at once: the display must wait for the refresh itself.
    EXPECT_FALSE(host->PresentWaitsForRefresh());
}

// The functions of the X library SDL has loaded that the tests call.
struct XLib {
    XLib()
    {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return;
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(library, "XInternAtom"));
        changeProperty = reinterpret_cast<decltype(changeProperty)>(dlsym(library, "XChangeProperty"));
        rootOf = reinterpret_cast<decltype(rootOf)>(dlsym(library, "XDefaultRootWindow"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(library, "XSync"));
        createWindow = reinterpret_cast<decltype(createWindow)>(dlsym(library, "XCreateSimpleWindow"));
        destroyWindow = reinterpret_cast<decltype(destroyWindow)>(dlsym(library, "XDestroyWindow"));
        translate = reinterpret_cast<decltype(translate)>(dlsym(library, "XTranslateCoordinates"));
        dlclose(library); // still loaded by SDL
    }
    bool Usable() const
    {
        return internAtom && changeProperty && rootOf && sync && createWindow && destroyWindow && translate;
    }

    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
    ::Window (*rootOf)(Display*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    ::Window (*createWindow)(Display*, ::Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                             unsigned long) = nullptr;
    int (*destroyWindow)(Display*, ::Window) = nullptr;
    Bool (*translate)(Display*, ::Window, ::Window, int, int, int*, int*, ::Window*) = nullptr;
};

// The X display and window of an SDL window.
bool X11Of(SDL_Window* window, Display*& display, ::Window& x11Window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    x11Window = info.info.x11.window;
    return true;
}

// A window of the X server that existed a moment ago, as a window manager's
// frame that it destroyed while a program still knew of it.
::Window AWindowGone(const XLib& x, Display* display)
{
    const ::Window gone = x.createWindow(display, x.rootOf(display), 0, 0, 10, 10, 0, 0, 0);
    x.destroyWindow(display, gone);
    x.sync(display, False);
    return gone;
}

// Sets the root window's record of a window manager of the desktop
// conventions that supports full screen, with the given window as its check
// window (the SDL window's own unless one is given), through the X library
// SDL has loaded; the manager never acts.
bool PretendAWindowManager(SDL_Window* window, ::Window checkWindow = 0)
{
    Display* display = nullptr;
    ::Window x11Window = 0;
    const XLib x;
    if (!X11Of(window, display, x11Window) || !x.Usable())
        return false;
    auto internAtom = x.internAtom;
    auto changeProperty = x.changeProperty;
    auto sync = x.sync;
    const ::Window root = x.rootOf(display);
    const long check[] = {long(checkWindow ? checkWindow : x11Window)};
    const long states[] = {long(internAtom(display, "_NET_WM_STATE", False)),
                           long(internAtom(display, "_NET_WM_STATE_FULLSCREEN", False))};
    const Atom checkAtom = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    changeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(check), 1);
    changeProperty(display, x11Window, checkAtom, XA_WINDOW, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(check), 1);
    changeProperty(display, root, internAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(states), 2);
    sync(display, False);
    return true;
}

// A manager that says it supports full screen is given its time to carry the
// switch out; one that keeps the window as it is leaves a window all the same.
TEST(SdlX11X, AWindowManagerThatKeepsTheWindowIsWaitedForAndLeavesAWindow)
{
    testsupport::SdlXSession x;
    ASSERT_TRUE(x.Started()) << testsupport::kNoXServer;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("KorvoFullScreenTest", 640, 480, &error);
    ASSERT_TRUE(host) << error;
    platform::ScopedCurrentHost current(host.get());
    EXPECT_EQ(X11FindFullScreenManager(host->Window()), X11FullScreenManager::Absent);
    ASSERT_TRUE(PretendAWindowManager(host->Window()));
    EXPECT_EQ(X11FindFullScreenManager(host->Window()), X11FullScreenManager::Present);
    ASSERT_TRUE(platform::RegisterAppWindowClass("MainWindow", PlainProc, 0));

    platform::DebugOutputCapture output;
    platform::AppWindow* window = platform::CreateAppWindow("MainWindow", u"Tiles", platform::ws::kPopup | platform::ws::kVisible,
                                                            platform::ws::kExTopmost, 0, 0, 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(host->IsFullScreen());
    EXPECT_NE(output.Text().find("full screen refused: the window manager kept the window\n"), std::string::npos)
        << output.Text();

    platform::DestroyAppWindow(window);
    platform::UnregisterAppWindowClass("MainWindow");
}

// A request naming a window that is gone fails, and the process goes on, the
// error in the debugger output; so after SDL's video was quit and started
// again, which puts SDL's own handler back in place.
TEST(SdlX11X, ARequestTheServerRefusesFailsAndTheProcessGoesOn)
{
    testsupport::SdlXSession x;
    ASSERT_TRUE(x.Started()) << testsupport::kNoXServer;
    for (int start = 0; start < 2; ++start) {
        std::string error;
        std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("KorvoXErrorTest", 320, 240, &error);
        ASSERT_TRUE(host) << error;
        Display* display = nullptr;
        ::Window window = 0;
        const XLib xlib;
        ASSERT_TRUE(X11Of(host->Window(), display, window));
        ASSERT_TRUE(xlib.Usable());
        const ::Window gone = AWindowGone(xlib, display);

        platform::DebugOutputCapture output;
        const uint64_t errorsBefore = platform::X11ErrorsSeen();
        int placeX = -1;
        int placeY = -1;
        ::Window child = 0;
        EXPECT_FALSE(xlib.translate(display, gone, xlib.rootOf(display), 0, 0, &placeX, &placeY, &child));
        EXPECT_EQ(platform::X11ErrorsSeen(), errorsBefore + 1);
        EXPECT_NE(output.Text().find("X error 3 (BadWindow"), std::string::npos) << output.Text();
        EXPECT_NE(output.Text().find("X_TranslateCoords"), std::string::npos) << output.Text();
        // The connection still serves.
        EXPECT_TRUE(xlib.translate(display, window, xlib.rootOf(display), 0, 0, &placeX, &placeY, &child));
    }
}

// A window manager that has gone takes its check window with it: asking that
// window whether it names itself is refused, which answers that no manager
// runs.
TEST(SdlX11X, AManagerWhoseCheckWindowIsGoneIsAbsent)
{
    testsupport::SdlXSession x;
    ASSERT_TRUE(x.Started()) << testsupport::kNoXServer;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("KorvoXErrorTest", 320, 240, &error);
    ASSERT_TRUE(host) << error;
    Display* display = nullptr;
    ::Window window = 0;
    const XLib xlib;
    ASSERT_TRUE(X11Of(host->Window(), display, window));
    ASSERT_TRUE(xlib.Usable());
    ASSERT_TRUE(PretendAWindowManager(host->Window(), AWindowGone(xlib, display)));
    platform::DebugOutputCapture output;
    EXPECT_EQ(X11FindFullScreenManager(host->Window()), X11FullScreenManager::Absent);
    EXPECT_NE(output.Text().find("X error 3 (BadWindow"), std::string::npos) << output.Text();
}

// Another program destroys the game's window (xkill, a window manager's
// kill, xdotool): the game is told of it as of its close button, and the
// rest of its way out, with a window that is gone, ends nothing.
TEST(SdlX11X, AWindowDestroyedByAnotherProgramIsToldAsItsClose)
{
    if (!testsupport::ToolInstalled("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    testsupport::SdlXSession x;
    ASSERT_TRUE(x.Started()) << testsupport::kNoXServer;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("KorvoWindowGoneTest", 320, 240, &error);
    ASSERT_TRUE(host) << error;
    platform::ScopedCurrentHost current(host.get());
    ASSERT_TRUE(platform::RegisterAppWindowClass("MainWindow", PlainProc, 0));
    platform::AppWindow* window = platform::CreateAppWindow("MainWindow", u"Tiles", platform::ws::kPopup | platform::ws::kVisible,
                                                            0, 0, 0, 320, 240);
    ASSERT_NE(window, nullptr);
    Display* display = nullptr;
    ::Window x11Window = 0;
    ASSERT_TRUE(X11Of(host->Window(), display, x11Window));

    platform::DebugOutputCapture output;
    auto closeTold = [&] {
        platform::AppMessage m;
        bool closed = false;
        for (int taken = 0; taken < 1000 && platform::PeekAppMessage(m); ++taken) {
            closed = closed || (m.message == platform::wm::kClose && m.window == window);
            if (m.message == platform::wm::kPaint)
                platform::ValidateAppWindow(m.window);
        }
        return closed;
    };
    EXPECT_FALSE(closeTold());
    const std::string destroy = "DISPLAY=" + testsupport::ShellQuote(x.Server().Display()) + " xdotool windowclose " +
                                std::to_string(x11Window);
    ASSERT_EQ(std::system(destroy.c_str()), 0);
    EXPECT_TRUE(testsupport::WaitUntil(closeTold)) << output.Text();
    EXPECT_NE(output.Text().find("the window was destroyed by another program"), std::string::npos) << output.Text();

    platform::DestroyAppWindow(window);
    platform::UnregisterAppWindowClass("MainWindow");
}

} // namespace

// What the X server tells the SDL host about the desktop: whether it offers
// direct rendering (without it the host takes SDL's software renderer),
// whether a window manager runs that could carry a full-screen switch out,
// and what becomes of a switch such a manager does not carry out.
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
}

// Sets the root window's record of a window manager of the desktop
// conventions that supports full screen, with the given window as its check
// window, through the X library SDL has loaded; the manager never acts.
bool PretendAWindowManager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(library, "XInternAtom"));
    auto changeProperty = reinterpret_cast<int (*)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*,
                                                   int)>(dlsym(library, "XChangeProperty"));
    auto rootOf = reinterpret_cast<::Window (*)(Display*)>(dlsym(library, "XDefaultRootWindow"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(library, "XSync"));
    dlclose(library);
    if (!internAtom || !changeProperty || !rootOf || !sync)
        return false;
    Display* display = info.info.x11.display;
    const ::Window root = rootOf(display);
    const long check[] = {long(info.info.x11.window)};
    const long states[] = {long(internAtom(display, "_NET_WM_STATE", False)),
                           long(internAtom(display, "_NET_WM_STATE_FULLSCREEN", False))};
    const Atom checkAtom = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    changeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(check), 1);
    changeProperty(display, info.info.x11.window, checkAtom, XA_WINDOW, 32, PropModeReplace,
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

} // namespace

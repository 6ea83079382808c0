// The game under a window manager (openbox) on a private X server, its
// screen mode switched with Alt+Enter a few hundred times in a row, each
// switch waited for until the X server shows the window at its new size. The
// manager reframes the window on each switch, and SDL now and then asks where
// a frame lies that the manager has just destroyed: the X server refuses that
// request, which must not end the game. After the last switch the game still
// answers, and Alt+F4 closes it normally, its settings saved.
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include "platform/files/Registry.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace testsupport;

const std::string kProgramDir = KORVO_PROGRAM_DIR;
const std::string kProgram = kProgramDir + "/tessaline-mahjong";
constexpr const char* kTitle = "Tessaline Mahjong - 1.0";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The test's X server's screen (XServer).
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;
// Odd: the game starts in full screen and ends in a window.
constexpr int kSwitches = 301;

// The test's own connection to the X server, to watch the game's window
// without starting a program for each look.
class XWatcher {
public:
    explicit XWatcher(const std::string& display) : mDisplay(XOpenDisplay(display.c_str()))
    {
        // A window gone between two looks fails the look, not the test.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~XWatcher()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    XWatcher(const XWatcher&) = delete;
    XWatcher& operator=(const XWatcher&) = delete;

    bool Open() const { return mDisplay != nullptr; }

    // A window manager of the desktop conventions has taken the screen.
    bool ManagerRuns() const
    {
        const Atom check = XInternAtom(mDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool named = XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success &&
                           data != nullptr && count == 1;
        if (data != nullptr)
            XFree(data);
        return named;
    }

    // The window's size as the X server has it; false when it cannot be read.
    bool Size(const std::string& window, int& width, int& height) const
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(mDisplay, ::Window(std::strtoul(window.c_str(), nullptr, 10)), &attributes) == 0)
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    // The window holds the keyboard's focus.
    bool Focused(const std::string& window) const
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        return focus == ::Window(std::strtoul(window.c_str(), nullptr, 10));
    }

private:
    ::Display* mDisplay;
};

// What the game saved under its settings key in the fresh home's store.
bool SavedSetting(const TempDir& dir, const char* name, uint32_t& value)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    platform::ResetRegistryCache();
    platform::RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\Tessaline", false);
    bool read = false;
    if (key != nullptr) {
        uint32_t type = 0;
        uint32_t length = sizeof value;
        read = platform::QueryRegistryValue(key, name, &type, &value, &length) && type == platform::reg::kDword;
        platform::CloseRegistryKey(key);
    }
    platform::ResetRegistryCache();
    return read;
}

TEST(FullScreenToggleX, HundredsOfSwitchesUnderAWindowManagerLeaveTheGameRunningAndItClosesNormally)
{
    if (!std::filesystem::exists(kProgram) || !std::filesystem::exists(kProgramDir + "/properties/resources.xml"))
        GTEST_SKIP() << "no assembled program folder at " << kProgramDir << " (build the target program_folder)";
    if (!ToolInstalled("xdotool") || !ToolInstalled("openbox"))
        GTEST_SKIP() << "xdotool or openbox is not installed (tools/install-deps.sh installs them)";

    LeakCheckPause xlibKeepsItsOwn;
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    XWatcher watcher(server.Display());
    ASSERT_TRUE(watcher.Open()) << "no connection to the X server";

    std::filesystem::create_directories(dir / "wm");
    ChildProgram::Options wmOptions;
    wmOptions.environment = {"DISPLAY=" + server.Display(), "HOME=" + (dir / "wm"),
                             "XDG_CONFIG_HOME=" + (dir / "wm")};
    ChildProgram manager("openbox", wmOptions, dir / "openbox.txt");
    ASSERT_TRUE(manager.Started());
    ASSERT_TRUE(WaitUntil([&] { return watcher.ManagerRuns() || manager.Ended(); })) << manager.Output();
    ASSERT_FALSE(manager.Ended()) << manager.Output();

    ScopedEnv debug("KORVO_DEBUG_OUTPUT", "1"); // the child takes it over
    SandboxWindow game(dir, server.Display(), kProgram, {}, kTitle, kWidth, kHeight);
    ASSERT_TRUE(game.Program().Started());
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = game.Window();
        return !window.empty() || game.Program().Ended();
    }));
    ASSERT_FALSE(window.empty()) << game.Output();
    // Switched from the main menu, once loading is done.
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 13 done")) << game.Output();

    // The first run is full screen; each switch is seen once the game says
    // it has made it and the X server has the window at the other size with
    // the focus, given back by the manager (it reframes the window on each
    // switch, and a key pressed meanwhile reaches no window, as a player's
    // would). The size alone is no sign: on the way from full screen the
    // window shows at its windowed size for a moment before it is hidden.
    auto shownAs = [&](bool fullScreen) {
        int width = 0;
        int height = 0;
        if (!watcher.Size(window, width, height) || !watcher.Focused(window))
            return false;
        return fullScreen ? width == kDesktopWidth && height == kDesktopHeight
                          : width == kWidth && height == kHeight;
    };
    bool fullScreen = true;
    ASSERT_TRUE(WaitUntil([&] { return shownAs(fullScreen) || game.Program().Ended(); }));
    ASSERT_FALSE(game.Program().Ended()) << game.Output();
    ASSERT_TRUE(shownAs(fullScreen)) << "the game did not start in full screen\n" << game.Output();
    for (int i = 1; i <= kSwitches; ++i) {
        fullScreen = !fullScreen;
        const std::string made = fullScreen ? "Screen mode: full screen\n" : "Screen mode: window\n";
        const size_t madeBefore = game.Count(made);
        // A game that has ended, or is ending, has no window to press keys in.
        ASSERT_TRUE(game.PressKeys(window, "alt+Return") || game.Program().WaitToEnd())
            << "switch " << i << "\n" << game.Output();
        bool said = false;
        bool seen = false;
        WaitUntil(
            [&] {
                said = said || game.Count(made) > madeBefore;
                seen = said && shownAs(fullScreen);
                return seen || game.Program().Ended();
            },
            kWindowWaitLimit, std::chrono::milliseconds(5));
        ASSERT_FALSE(game.Program().Ended())
            << "the game ended at switch " << i << " (exit " << game.Program().ExitCode().value_or(-1) << ")\n"
            << game.Output();
        int width = 0;
        int height = 0;
        watcher.Size(window, width, height);
        ASSERT_TRUE(seen) << "switch " << i << " to " << (fullScreen ? "full screen" : "a window")
                          << " not seen: the game " << (said ? "made it" : "did not say it made it")
                          << ", the window is " << width << " x " << height
                          << (watcher.Focused(window) ? "" : ", without the focus") << "\n"
                          << game.Output();
    }

    // Refused requests, if any met the switches, were only written down.
    RecordProperty("RefusedXRequests", int(game.Count("X error ")));

    // The game still draws: its window shows the menu.
    auto lit = [](const Shot& shot) {
        int n = 0;
        for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
            n += std::max({shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]}) > 48 ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return game.Program().Ended() || lit(game.Grab()) > kWidth * kHeight / 2; }))
        << "the menu does not show after the switches\n"
        << game.Output();

    ASSERT_TRUE(game.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(game.Program().WaitToEnd()) << game.Output();
    EXPECT_EQ(game.Program().ExitCode(), 0) << game.Output();
    uint32_t screenMode = 99;
    uint32_t inProgress = 99;
    EXPECT_TRUE(SavedSetting(dir, "ScreenMode", screenMode));
    EXPECT_EQ(screenMode, 0u) << "the last mode, a window, is saved";
    EXPECT_TRUE(SavedSetting(dir, "InProgress", inProgress));
    EXPECT_EQ(inProgress, 0u) << "the run did not end normally";
}

} // namespace

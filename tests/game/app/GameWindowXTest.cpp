// The game as a player starts it: the assembled program folder run on a
// private X server with fresh home folders. It must open its window under
// its title (the game's name and version), load, make its data folder, and
// end in order with exit code 0 when the window's close is asked for, or
// when another program destroys its window.
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace gamewindowxtest {

namespace {

using namespace testsupport;

const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
const std::string kTitle = "Tessaline Mahjong - 1.0";

// How the test asks the game to close: X key presses, a signal to the
// process, or its window destroyed by another program.
struct CloseBy {
    std::string keys;
    int signal = 0;
    bool destroyWindow = false;
};

void RunAndClose(const CloseBy& how)
{
    if (!std::filesystem::exists(kProgram) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml"))
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (the data tool builds it; build the target program_folder)";
    if (!ToolInstalled("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    std::filesystem::create_directory(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Started from elsewhere: the game finds its data beside its own file.
    ChildProgram::Options options;
    options.environment = {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                           "KORVO_DEBUG_OUTPUT=1", "XDG_DATA_HOME=" + (dir / "data"),
                           "XDG_CONFIG_HOME=" + (dir / "config"), "XDG_RUNTIME_DIR=" + (dir / "run"),
                           "HOME=" + (dir / "home")};
    options.folder = "/";
    ChildProgram game(kProgram, options, dir / "out.txt");
    ASSERT_TRUE(game.Started());

    // The window exists once the game has made it.
    std::string id;
    ASSERT_TRUE(WaitUntil([&] {
        id = NewestWindow(server.Display(), dir, kTitle);
        return !id.empty() || game.Ended();
    }));
    ASSERT_FALSE(id.empty()) << game.Output();

    EXPECT_TRUE(game.WaitToSay("Start-up: title told")) << game.Output();
    // Asked again once started: the display may have made its window anew
    // while it started, and the newest window is the one that stays.
    if (const std::string now = NewestWindow(server.Display(), dir, kTitle); !now.empty())
        id = now;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/Orvane/Tessaline Mahjong")) << game.Output();

    // The window's own title, read from the X server: the game's name and
    // its version, once.
    const std::string title = dir / "title.txt";
    const std::string getTitle = "DISPLAY=" + ShellQuote(server.Display()) + " xdotool getwindowname " + id + " > " +
                                 ShellQuote(title) + " 2>/dev/null";
    EXPECT_EQ(std::system(getTitle.c_str()), 0);
    EXPECT_EQ(ReadFile(title), kTitle + "\n");

    if (how.destroyWindow) {
        const std::string destroy = "DISPLAY=" + ShellQuote(server.Display()) + " xdotool windowclose " + id;
        ASSERT_EQ(std::system(destroy.c_str()), 0);
    } else if (!how.keys.empty()) {
        ASSERT_TRUE(PressKeys(server.Display(), id, how.keys));
    } else {
        ASSERT_TRUE(game.Signal(how.signal));
    }
    ASSERT_TRUE(game.WaitToEnd()) << "the game did not end: " << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    EXPECT_TRUE(game.Says("Start-up: shut down")) << game.Output();
    EXPECT_TRUE(game.Says("Start-up: saved")) << game.Output();
}

TEST(GameWindowX, TheGameLoadsAndAltF4EndsItInOrder)
{
    RunAndClose({"alt+F4", 0});
}

// Ctrl+C in a terminal and a termination request take the same road (SDL
// turns both into a quit).
TEST(GameWindowX, ATerminationRequestEndsTheGameInOrderToo)
{
    RunAndClose({"", SIGTERM});
}

// A window manager's kill, xkill or xdotool: the game, left without a
// window, closes as by its close button instead of running on unseen.
TEST(GameWindowX, ItsWindowDestroyedByAnotherProgramEndsTheGameInOrder)
{
    RunAndClose({"", 0, true});
}

} // namespace

} // namespace gamewindowxtest

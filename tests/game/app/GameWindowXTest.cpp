// The game as a player starts it: the assembled program folder run on a
// private X server with fresh home folders. It must open its window under
// its title (the game's name and version), load, make its data folder, and end in order with exit code 0
// when the window's close is asked for.
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace testsupport;

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    quoted += text;
    quoted += "'";
    return quoted;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

bool FileHolds(const std::string& path, const std::string& text)
{
    return FileExists(path) && ReadFile(path).find(text) != std::string::npos;
}

const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/korvo-mahjong";

// How the test asks the game to close: X key presses, or a signal to the
// process.
struct CloseBy {
    std::string keys;
    std::string signal;
};

void RunAndClose(const CloseBy& how)
{
    if (!std::filesystem::exists(kProgram) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml"))
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (the data tool builds it; build the target program_folder)";

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer;
    std::filesystem::create_directory(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::string out = dir / "out.txt";
    const std::string rc = dir / "rc.txt";
    std::string env = "DISPLAY=" + server.Display();
    env += " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KORVO_DEBUG_OUTPUT=1 ASAN_OPTIONS=detect_leaks=0";
    env += " XDG_DATA_HOME=" + Quote(dir / "data");
    env += " XDG_CONFIG_HOME=" + Quote(dir / "config");
    env += " XDG_RUNTIME_DIR=" + Quote(dir / "run");
    env += " HOME=" + Quote(dir / "home");
    // Started from elsewhere: the game finds its data beside its own file.
    const std::string pid = dir / "pid.txt";
    std::string start = "( cd / && " + env + " " + Quote(kProgram) + " > " + Quote(out) + " 2>&1 & echo $! > " +
                        Quote(pid) + "; wait $!; echo $? > " + Quote(rc) + " ) &";
    ASSERT_EQ(std::system(start.c_str()), 0);

    // The window exists once the game has made it; asked again until then
    // (a search can fail while the server is still taking its first client).
    const std::string window = dir / "window.txt";
    std::string find = "DISPLAY=" + server.Display();
    find += " xdotool search --name 'Tessaline Mahjong - 1.0' > " + Quote(window) + " 2>/dev/null";
    std::string id;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (std::system(find.c_str()) != 0)
                return false;
            id = ReadFile(window);
            id = id.substr(0, id.find('\n'));
            return !id.empty();
        },
        30000))
        << ReadFile(out);
    ASSERT_FALSE(id.empty());

    EXPECT_TRUE(WaitFor([&] { return FileHolds(out, "Start-up: title told"); }, 60000)) << ReadFile(out);
    // Asked again once started: the display may have made its window anew
    // while it started, and the newest window is the one that stays.
    if (std::system(find.c_str()) == 0) {
        std::string now = ReadFile(window);
        while (!now.empty() && now.back() == '\n')
            now.pop_back();
        now = now.substr(now.rfind('\n') + 1);
        if (!now.empty())
            id = now;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/Orvane/Tessaline Mahjong")) << ReadFile(out);

    // The window's own title, read from the X server: the game's name and
    // its version, once.
    const std::string title = dir / "title.txt";
    std::string getTitle = "DISPLAY=" + server.Display();
    getTitle += " xdotool getwindowname " + id + " > " + Quote(title) + " 2>/dev/null";
    EXPECT_EQ(std::system(getTitle.c_str()), 0);
    EXPECT_EQ(ReadFile(title), "Tessaline Mahjong - 1.0\n");

    std::string close;
    if (!how.keys.empty()) {
        close = "DISPLAY=" + server.Display();
        close += " xdotool key --window " + id + " " + how.keys;
    } else {
        std::string processId = ReadFile(pid);
        processId = processId.substr(0, processId.find('\n'));
        ASSERT_FALSE(processId.empty());
        close = "kill -" + how.signal + " " + processId;
    }
    ASSERT_EQ(std::system(close.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return FileHolds(rc, "\n"); }, 30000)) << "the game did not end: " << ReadFile(out);
    EXPECT_EQ(ReadFile(rc), "0\n") << ReadFile(out);
    EXPECT_TRUE(FileHolds(out, "Start-up: shut down")) << ReadFile(out);
}

TEST(GameWindowX, TheGameLoadsAndAltF4EndsItInOrder)
{
    RunAndClose({"alt+F4", ""});
}

// Ctrl+C in a terminal and a termination request take the same road (SDL
// turns both into a quit). A job started in the background ignores SIGINT
// from its start, so the test sends SIGTERM.
TEST(GameWindowX, ATerminationRequestEndsTheGameInOrderToo)
{
    RunAndClose({"", "TERM"});
}

} // namespace

// A program on the framework in a real window: started on a private X
// server, its button clicked through real X events, then closed with Alt+F4;
// it must see the click and end in order with exit code 0. Recorded while it
// is driven so, and played back without a display, it must pass through the
// same states update by update.

#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace testsupport;

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Polls until the file holds the text, up to the time-out.
bool WaitForText(const std::string& path, const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (FileExists(path) && ReadFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The id of the newest window with the sample's title, "" when none came.
std::string FindSampleWindow(const XServer& server, const TempDir& dir)
{
    const std::string window = dir / "window.txt";
    const std::string find = "DISPLAY=" + server.Display() +
                             " timeout 20 xdotool search --sync --name 'Korvo Framework Sample' > " +
                             Quote(window) + " 2>/dev/null";
    if (std::system(find.c_str()) != 0)
        return {};
    std::string id = ReadFile(window);
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    return id.substr(id.rfind('\n') + 1);
}

// Private folders for one run of the sample, as environment assignments.
std::string SampleEnvironment(const TempDir& dir, const std::string& name)
{
    std::filesystem::create_directories(dir / (name + "-run"));
    std::filesystem::permissions(dir / (name + "-run"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return "SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quote(dir / (name + "-data")) + " XDG_CONFIG_HOME=" +
           Quote(dir / (name + "-config")) + " XDG_RUNTIME_DIR=" + Quote(dir / (name + "-run")) +
           " KORVO_SAMPLE_STATE=" + Quote(dir / (name + "-state.txt")) + " ASAN_OPTIONS=detect_leaks=0";
}

TEST(AppWindowX, ARecordingDrivenByRealInputPlaysBackThroughTheSameStates)
{
    TempDir dir;
    XServer server(dir);
    if (server.Display().empty())
        GTEST_SKIP() << "Xvfb could not be started (is the xvfb package installed?)";
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";

    const std::string demo = dir / "run.dmo";
    const std::string out = dir / "record-out.txt";
    const std::string rc = dir / "record-rc.txt";
    const std::string start = "( DISPLAY=" + server.Display() + " SDL_VIDEODRIVER=x11 " +
                              SampleEnvironment(dir, "record") + " " + Quote(KORVO_FRAMEWORK_SAMPLE) +
                              " -record " + Quote("-demofile=" + demo) + " > " + Quote(out) + " 2>&1; echo $? > " +
                              Quote(rc) + " ) &";
    ASSERT_EQ(std::system(start.c_str()), 0);
    ASSERT_FALSE(FindSampleWindow(server, dir).empty()) << ReadFile(out);
    ASSERT_TRUE(WaitForText(out, "loaded", 20000)) << ReadFile(out);
    const std::string id = FindSampleWindow(server, dir);
    ASSERT_FALSE(id.empty());

    // Moves near and far, a click on the button and one beside it, typing,
    // each with a little time between so that they land on several updates.
    const std::string xdo = "DISPLAY=" + server.Display() + " xdotool ";
    for (const std::string& step :
         {"mousemove --window " + id + " 30 30", "mousemove --window " + id + " 50 40",
          "mousemove --window " + id + " 320 240 click 1", "mousemove --window " + id + " 600 400 click 1",
          "type --window " + id + " --delay 30 ok", "mousemove --window " + id + " 330 250 click 1"}) {
        ASSERT_EQ(std::system((xdo + step + " sleep 0.1").c_str()), 0) << step;
    }
    EXPECT_TRUE(WaitForText(out, "pressed 1\npressed 1", 10000)) << ReadFile(out);
    ASSERT_EQ(std::system((xdo + "key --window " + id + " alt+F4").c_str()), 0);
    ASSERT_TRUE(WaitForText(rc, "\n", 20000)) << "the program did not end: " << ReadFile(out);
    ASSERT_EQ(ReadFile(rc), "0\n") << ReadFile(out);
    ASSERT_TRUE(FileExists(demo)) << ReadFile(out);

    // Played back with no display at all, fed only from the recording.
    const std::string playOut = dir / "play-out.txt";
    const std::string play = "DISPLAY= SDL_VIDEODRIVER=dummy " + SampleEnvironment(dir, "play") +
                             " timeout 60 " + Quote(KORVO_FRAMEWORK_SAMPLE) + " -play " +
                             Quote("-demofile=" + demo) + " > " + Quote(playOut) + " 2>&1";
    ASSERT_EQ(std::system(play.c_str()), 0) << ReadFile(playOut);
    EXPECT_NE(ReadFile(playOut).find("pressed 1\npressed 1"), std::string::npos) << ReadFile(playOut);

    const std::string recorded = ReadFile(dir / "record-state.txt");
    const std::string replayed = ReadFile(dir / "play-state.txt");
    EXPECT_GT(std::count(recorded.begin(), recorded.end(), '\n'), 10);
    EXPECT_EQ(replayed, recorded);
}

TEST(AppWindowX, ARealClickReachesTheButtonAndClosingEndsInOrder)
{
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb could not be started (is the xvfb package installed?)";

    // The program's runtime folder must be private to be used.
    std::filesystem::create_directory(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::string out = dir / "out.txt";
    const std::string rc = dir / "rc.txt";
    const std::string env = "DISPLAY=" + server.Display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy" +
                            " XDG_DATA_HOME=" + Quote(dir / "data") + " XDG_CONFIG_HOME=" +
                            Quote(dir / "config") + " XDG_RUNTIME_DIR=" + Quote(dir / "run") +
                            " ASAN_OPTIONS=detect_leaks=0";
    const std::string start = "( " + env + " " + Quote(KORVO_FRAMEWORK_SAMPLE) + " > " + Quote(out) +
                              " 2>&1; echo $? > " + Quote(rc) + " ) &";
    ASSERT_EQ(std::system(start.c_str()), 0);

    // The window exists once the program has made it.
    const std::string window = dir / "window.txt";
    const std::string find = "DISPLAY=" + server.Display() +
                             " timeout 20 xdotool search --sync --name 'Korvo Framework Sample' > " +
                             Quote(window) + " 2>/dev/null";
    ASSERT_EQ(std::system(find.c_str()), 0) << ReadFile(out);
    ASSERT_TRUE(WaitForText(out, "loaded", 20000)) << ReadFile(out);
    // Asked again once loaded: the display may have made its window anew
    // while it started (a busy machine can see the first one), and the
    // newest window is the one that stays.
    ASSERT_EQ(std::system(find.c_str()), 0) << ReadFile(out);
    std::string id = ReadFile(window);
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    id = id.substr(id.rfind('\n') + 1);
    ASSERT_FALSE(id.empty());

    const std::string xdo = "DISPLAY=" + server.Display() + " xdotool ";
    std::string click = xdo + "mousemove --window " + id + " 320 240 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    EXPECT_TRUE(WaitForText(out, "pressed 1", 10000)) << ReadFile(out);

    std::string close = xdo + "key --window " + id + " alt+F4";
    ASSERT_EQ(std::system(close.c_str()), 0);
    ASSERT_TRUE(WaitForText(rc, "\n", 20000)) << "the program did not end: " << ReadFile(out);
    EXPECT_EQ(ReadFile(rc), "0\n") << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("closed"), std::string::npos) << ReadFile(out);
}

} // namespace

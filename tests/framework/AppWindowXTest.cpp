// A program on the framework in a real window: started on a private X
// server, its button clicked through real X events, then closed with Alt+F4;
// it must see the click and end in order with exit code 0. It runs once on
// the 2D road and once on the 3D road (the window's renderer drawing), and
// the window shows the same picture on both. Recorded while it is driven so,
// and played back without a display, it must pass through the same states
// update by update.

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

// Each channel within a rounding step of the colour.
bool Near(uint32_t pixel, uint32_t rgb)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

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

// What one run of the sample showed and did.
struct SampleRun {
    Shot shot;          // the window before the click
    bool clicked = false;
    std::string rc;     // the exit code's line
    std::string out;    // what the program wrote
};

// Starts the sample (with the arguments), waits until it is loaded on the
// road, grabs its window, clicks its button and closes it.
SampleRun RunSample(const TempDir& dir, const XServer& server, const std::string& args, const std::string& road)
{
    SampleRun run;
    const std::string tag = road == "3D" ? "-3d.txt" : "-2d.txt";
    const std::string out = dir / (std::string("out") + tag);
    const std::string rc = dir / (std::string("rc") + tag);
    const std::string env = "DISPLAY=" + server.Display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy" +
                            " XDG_DATA_HOME=" + Quote(dir / "data") + " XDG_CONFIG_HOME=" +
                            Quote(dir / "config") + " XDG_RUNTIME_DIR=" + Quote(dir / "run") +
                            " ASAN_OPTIONS=detect_leaks=0";
    const std::string start = "( " + env + " " + Quote(KORVO_FRAMEWORK_SAMPLE) + " " + args + " > " + Quote(out) +
                              " 2>&1; echo $? > " + Quote(rc) + " ) &";
    EXPECT_EQ(std::system(start.c_str()), 0);

    // The window exists once the program has made it.
    if (FindSampleWindow(server, dir).empty() || !WaitForText(out, std::string("loaded ") + road, 20000)) {
        ADD_FAILURE() << "the sample did not start on the " << road << " road: " << ReadFile(out);
        run.out = ReadFile(out);
        return run;
    }
    // Asked again once loaded: the display may have made its window anew
    // while it started (a busy machine can see the first one), and the
    // newest window is the one that stays.
    const std::string id = FindSampleWindow(server, dir);
    EXPECT_FALSE(id.empty());

    // The first frame follows the loading soon: wait for the button.
    {
        ScopedEnv display("DISPLAY", server.Display());
        for (int waited = 0; waited < 10000; waited += 100) {
            run.shot = GrabWindow(dir, "Korvo Framework Sample", 640, 480);
            if (run.shot.width != 0 && Near(run.shot.At(320, 240), 0x3CA0DC) && Near(run.shot.At(20, 20), 0x181820))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    const std::string xdo = "DISPLAY=" + server.Display() + " xdotool ";
    std::string click = xdo + "mousemove --window " + id + " 320 240 click 1";
    EXPECT_EQ(std::system(click.c_str()), 0);
    run.clicked = WaitForText(out, "pressed 1", 10000);

    std::string close = xdo + "key --window " + id + " alt+F4";
    EXPECT_EQ(std::system(close.c_str()), 0);
    if (WaitForText(rc, "\n", 20000))
        run.rc = ReadFile(rc);
    run.out = ReadFile(out);
    return run;
}

TEST(AppWindowX, ARealClickReachesTheButtonOnBothRoadsAndClosingEndsInOrder)
{
    TempDir dir;
    XServer server(dir);
    if (server.Display().empty())
        GTEST_SKIP() << kNoXServer;

    // The program's runtime folder must be private to be used.
    std::filesystem::create_directory(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);

    const SampleRun flat = RunSample(dir, server, "", "2D");
    const SampleRun deep = RunSample(dir, server, "-3d", "3D");
    for (const SampleRun* run : {&flat, &deep}) {
        const char* road = run == &flat ? "2D" : "3D";
        EXPECT_TRUE(run->clicked) << road << ": " << run->out;
        EXPECT_EQ(run->rc, "0\n") << road << ": " << run->out;
        EXPECT_NE(run->out.find("closed"), std::string::npos) << road << ": " << run->out;
        ASSERT_EQ(run->shot.width, 640) << road << ": the window could not be grabbed";
    }

    // The same picture on both roads, within rounding.
    int largest = 0;
    size_t differing = 0;
    for (size_t i = 0; i < flat.shot.rgb.size(); ++i) {
        const int delta = std::abs(int(flat.shot.rgb[i]) - int(deep.shot.rgb[i]));
        largest = std::max(largest, delta);
        if (delta > 3)
            ++differing;
    }
    EXPECT_LE(largest, 8);
    EXPECT_LT(differing, flat.shot.rgb.size() / 1000);
    EXPECT_TRUE(Near(deep.shot.At(320, 240), 0x3CA0DC)) << std::hex << deep.shot.At(320, 240);
}

} // namespace

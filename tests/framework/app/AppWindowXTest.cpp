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
#include <optional>
#include <string>
#include <vector>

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

const std::string kTitle = "Korvo Framework Sample";

// Private folders for one run of the sample, as environment assignments.
std::vector<std::string> SampleEnvironment(const TempDir& dir, const std::string& name)
{
    std::filesystem::create_directories(dir / (name + "-run"));
    std::filesystem::permissions(dir / (name + "-run"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return {"SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + (dir / (name + "-data")),
            "XDG_CONFIG_HOME=" + (dir / (name + "-config")), "XDG_RUNTIME_DIR=" + (dir / (name + "-run")),
            "KORVO_SAMPLE_STATE=" + (dir / (name + "-state.txt"))};
}

// The sample on the display with its own folders.
ChildProgram::Options OnDisplay(const TempDir& dir, const XServer& server, const std::string& name,
                                std::vector<std::string> args)
{
    ChildProgram::Options options;
    options.args = std::move(args);
    options.environment = SampleEnvironment(dir, name);
    options.environment.push_back("DISPLAY=" + server.Display());
    options.environment.push_back("SDL_VIDEODRIVER=x11");
    return options;
}

// The id of the newest window with the sample's title once there is one; ""
// when none came before the sample ended or the limit passed.
std::string WaitForSampleWindow(const XServer& server, const TempDir& dir, ChildProgram& sample)
{
    std::string id;
    WaitUntil([&] {
        id = NewestWindow(server.Display(), dir, kTitle);
        return !id.empty() || sample.Ended();
    });
    return id;
}

// How many updates the sample has recorded in its state file.
size_t Updates(const std::string& stateFile)
{
    const std::string state = ReadFile(stateFile);
    return size_t(std::count(state.begin(), state.end(), '\n'));
}

TEST(AppWindowX, ARecordingDrivenByRealInputPlaysBackThroughTheSameStates)
{
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    if (!ToolInstalled("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";

    const std::string demo = dir / "run.dmo";
    const std::string recordState = dir / "record-state.txt";
    const auto recordStart = std::chrono::steady_clock::now();
    ChildProgram record(KORVO_FRAMEWORK_SAMPLE,
                        OnDisplay(dir, server, "record", {"-record", "-demofile=" + demo}), dir / "record-out.txt");
    ASSERT_TRUE(record.Started());
    ASSERT_FALSE(WaitForSampleWindow(server, dir, record).empty()) << record.Output();
    ASSERT_TRUE(record.WaitToSay("loaded")) << record.Output();
    const std::string id = WaitForSampleWindow(server, dir, record);
    ASSERT_FALSE(id.empty());

    // Moves near and far, a click on the button and one beside it, typing
    // (into the window under the pointer, see PressKeys), each once the sample
    // has run a few updates after the one before, so that they land on several
    // updates.
    for (const std::string& step :
         {"mousemove --window " + id + " 30 30", "mousemove --window " + id + " 50 40",
          "mousemove --window " + id + " 320 240 click 1", "mousemove --window " + id + " 600 400 click 1",
          std::string("key --delay 30 o k"), "mousemove --window " + id + " 330 250 click 1"}) {
        ASSERT_TRUE(Xdotool(server.Display(), step)) << step;
        const size_t sent = Updates(recordState);
        ASSERT_TRUE(WaitUntil([&] { return Updates(recordState) >= sent + 3 || record.Ended(); })) << step;
    }
    EXPECT_TRUE(record.WaitToSay("pressed 1\npressed 1")) << record.Output();
    ASSERT_TRUE(PressKeys(server.Display(), id, "alt+F4"));
    ASSERT_TRUE(record.WaitToEnd()) << "the program did not end: " << record.Output();
    const auto recordingTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - recordStart);
    ASSERT_EQ(record.ExitCode(), 0) << record.Output();
    ASSERT_TRUE(FileExists(demo)) << record.Output();

    // Played back with no display at all, fed only from the recording.
    ChildProgram::Options playOptions;
    playOptions.args = {"-play", "-demofile=" + demo};
    playOptions.environment = SampleEnvironment(dir, "play");
    playOptions.environment.push_back("DISPLAY=");
    playOptions.environment.push_back("SDL_VIDEODRIVER=dummy");
    ChildProgram play(KORVO_FRAMEWORK_SAMPLE, playOptions, dir / "play-out.txt");
    // It plays the recording's updates at their own pace: as long as the
    // recording ran, and a start-up on top.
    ASSERT_TRUE(play.WaitToEnd(recordingTime + kWindowWaitLimit)) << "the playback did not end: " << play.Output();
    ASSERT_EQ(play.ExitCode(), 0) << play.Output();
    EXPECT_TRUE(play.Says("pressed 1\npressed 1")) << play.Output();

    const std::string recorded = ReadFile(recordState);
    const std::string replayed = ReadFile(dir / "play-state.txt");
    EXPECT_GT(std::count(recorded.begin(), recorded.end(), '\n'), 10);
    EXPECT_EQ(replayed, recorded);
}

// What one run of the sample showed and did.
struct SampleRun {
    Shot shot;          // the window before the click
    bool clicked = false;
    std::optional<int> rc; // the exit code
    std::string out;    // what the program wrote
};

// Starts the sample (with the arguments), waits until it is loaded on the
// road, grabs its window, clicks its button and closes it.
SampleRun RunSample(const TempDir& dir, const XServer& server, const std::vector<std::string>& args,
                    const std::string& road)
{
    SampleRun run;
    const std::string name = road == "3D" ? "3d" : "2d";
    ChildProgram sample(KORVO_FRAMEWORK_SAMPLE, OnDisplay(dir, server, name, args), dir / ("out-" + name + ".txt"));

    // The window exists once the program has made it.
    if (WaitForSampleWindow(server, dir, sample).empty() || !sample.WaitToSay("loaded " + road)) {
        ADD_FAILURE() << "the sample did not start on the " << road << " road: " << sample.Output();
        run.out = sample.Output();
        return run;
    }
    // Asked again once loaded: the display may have made its window anew
    // while it started (a busy machine can see the first one), and the
    // newest window is the one that stays.
    const std::string id = WaitForSampleWindow(server, dir, sample);
    EXPECT_FALSE(id.empty());

    // The first frame follows the loading soon: wait for the button.
    {
        ScopedEnv display("DISPLAY", server.Display());
        run.shot = GrabWindowWhen(
            dir, kTitle, 640, 480, [] {},
            [](const Shot& shot) { return Near(shot.At(320, 240), 0x3CA0DC) && Near(shot.At(20, 20), 0x181820); });
    }

    EXPECT_TRUE(Xdotool(server.Display(), "mousemove --window " + id + " 320 240 click 1"));
    run.clicked = sample.WaitToSay("pressed 1");

    EXPECT_TRUE(PressKeys(server.Display(), id, "alt+F4"));
    if (sample.WaitToEnd())
        run.rc = sample.ExitCode();
    run.out = sample.Output();
    return run;
}

TEST(AppWindowX, ARealClickReachesTheButtonOnBothRoadsAndClosingEndsInOrder)
{
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    if (!ToolInstalled("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";

    const SampleRun flat = RunSample(dir, server, {}, "2D");
    const SampleRun deep = RunSample(dir, server, {"-3d"}, "3D");
    for (const SampleRun* run : {&flat, &deep}) {
        const char* road = run == &flat ? "2D" : "3D";
        EXPECT_TRUE(run->clicked) << road << ": " << run->out;
        EXPECT_EQ(run->rc, 0) << road << ": " << run->out;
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

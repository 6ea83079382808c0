// The particle sandbox in a real window: started on a private X server with
// a shipped scene, it shows particles over the board's background while the
// scene plays, says when the scene has ended, and then shows the background
// alone again; a click plays the scene once more, and the window closes in
// order.
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace particlesandboxxtest {

namespace {

using namespace testsupport;

constexpr const char* kScene = "finishpuzzle";
constexpr const char* kTitle = "Particle Sandbox";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A grab counts as showing particles when this many pixels differ clearly
// from the background alone.
constexpr int kChannelTolerance = 24;
constexpr size_t kParticlePixels = 2000;
// The sandbox writes the scene's name (and "paused") along the top.
constexpr int kLabelRows = 40;

// The pixels below the label rows of two grabs that differ by more than the
// tolerance in a channel.
size_t Differing(const Shot& a, const Shot& b)
{
    size_t count = 0;
    const size_t from = size_t(kLabelRows) * size_t(kWidth) * 3;
    for (size_t i = from; i < a.rgb.size() && i < b.rgb.size(); ++i)
        if (std::abs(int(a.rgb[i]) - int(b.rgb[i])) > kChannelTolerance)
            ++count;
    return count;
}

TEST(ParticleSandboxX, AScenePlaysInTheWindowAndEnds)
{
    if (!std::filesystem::exists(KORVO_PARTICLE_SANDBOX) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/particles/" + kScene + ".ini"))
        GTEST_SKIP() << "no sandbox or no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (build the targets particle_sandbox and program_folder)";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!ToolInstalled(tool))
            GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, imagemagick)";

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    SandboxWindow sandbox(dir, server.Display(), KORVO_PARTICLE_SANDBOX, {kScene}, kTitle, kWidth, kHeight);
    ASSERT_TRUE(sandbox.Program().Started());
    ASSERT_TRUE(sandbox.Program().WaitToSay("ready")) << sandbox.Output();
    ASSERT_EQ(sandbox.Count("ready"), 1u) << sandbox.Output();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = sandbox.Window();
        return !window.empty();
    })) << sandbox.Output();
    // The pointer off the window, on the far corner of the X screen.
    ASSERT_TRUE(sandbox.Xdotool("mousemove 1279 1023"));

    // The first play ends by itself; then only the background is left.
    ASSERT_TRUE(WaitUntil([&] { return sandbox.Count("finished") >= 1; })) << sandbox.Output();
    EXPECT_EQ(sandbox.Count("finished particles/finishpuzzle.ini"), 1u) << sandbox.Output();
    const Shot background = sandbox.WaitForGrab();
    ASSERT_NE(background.width, 0);

    // A click plays it again, at the pointer; paused at once (the space bar),
    // the window shows its particles.
    ASSERT_TRUE(sandbox.Xdotool("mousemove --window " + window + " 512 384 click 1 mousemove 1279 1023"));
    ASSERT_TRUE(WaitUntil([&] { return sandbox.Count("playing") >= 2; })) << sandbox.Output();
    ASSERT_TRUE(sandbox.Xdotool("key --window " + window + " space"));
    EXPECT_TRUE(WaitUntil([&] { return Differing(sandbox.WaitForGrab(), background) > kParticlePixels; }))
        << "no particles to be seen while the scene plays";
    ASSERT_TRUE(sandbox.Xdotool("key --window " + window + " space"));
    ASSERT_TRUE(WaitUntil([&] { return sandbox.Count("finished") >= 2; })) << sandbox.Output();
    EXPECT_TRUE(WaitUntil([&] { return Differing(sandbox.WaitForGrab(), background) < 10; }))
        << "the ended scene left something behind";

    ASSERT_TRUE(sandbox.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(sandbox.Program().WaitToEnd()) << "the sandbox did not end: " << sandbox.Output();
    EXPECT_EQ(sandbox.Program().ExitCode(), 0) << sandbox.Output();
}

} // namespace

} // namespace particlesandboxxtest

// The board sandbox's effect gallery in a real window: on a private X server
// the gallery key is pressed once for each entry, and each effect must say
// that it started, that it put pixels on the screen, and that it ended.
#include "tests/game/layout/sandbox/EffectGallery.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include "game/app/GameApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace effectgalleryxtest {

namespace {

using namespace testsupport;

TEST(EffectGalleryX, TheGalleryKeyShowsEveryEffectDrawingAndEndingOnTheBoard)
{
    if (!std::filesystem::exists(KORVO_BOARD_SANDBOX) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml"))
        GTEST_SKIP() << "no sandbox or no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (build the targets board_sandbox and program_folder)";
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!ToolInstalled(tool))
            GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool)";

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    SandboxWindow sandbox(dir, server.Display(), KORVO_BOARD_SANDBOX, {"Pagoda", "7"}, "Board Sandbox",
                          GameApp::kScreenWidth, GameApp::kScreenHeight);
    ASSERT_TRUE(sandbox.Program().Started());
    ASSERT_TRUE(sandbox.Program().WaitToSay("ready")) << sandbox.Output();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = sandbox.Window();
        return !window.empty();
    })) << sandbox.Output();

    std::vector<std::string> names;
    for (const boardsandbox::GalleryEntry& entry : boardsandbox::GalleryEntries())
        names.push_back(entry.name);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string prefix = "gallery " + name + " ";
        ASSERT_TRUE(sandbox.PressKeys(window, "g"));
        ASSERT_TRUE(WaitUntil([&] { return sandbox.Count(prefix + "ended") == 1; })) << sandbox.Output();
        EXPECT_EQ(sandbox.Count(prefix + "start"), 1u) << sandbox.Output();
        EXPECT_EQ(sandbox.Count(prefix + "drew"), 1u) << "nothing of it was seen\n" << sandbox.Output();
    }
    // None was left out or shown twice.
    EXPECT_EQ(sandbox.Count(" start"), names.size()) << sandbox.Output();
    EXPECT_EQ(sandbox.Count(" ended"), names.size()) << sandbox.Output();

    ASSERT_TRUE(sandbox.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(sandbox.Program().WaitToEnd()) << "the sandbox did not end: " << sandbox.Output();
    EXPECT_EQ(sandbox.Program().ExitCode(), 0) << sandbox.Output();
}

} // namespace

} // namespace effectgalleryxtest

// The opening comic in the game's window: opened through the developer's
// switch once loading is done, its panels come one after another as the
// player clicks through the story, and after the last text it fades to
// black and goes on to the map.
#include "game/ui/ScreenSwitch.h"
#include "platform/files/Registry.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace comixwindowxtest {

namespace {

using namespace testsupport;

const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
const std::string kTitle = "Tessaline Mahjong - 1.0";

// A point in the upper part of each panel, clear of the speech bubbles.
struct Spot {
    int x, y;
};
constexpr Spot kPanelSpots[4] = {{262, 80}, {762, 80}, {262, 432}, {762, 432}};
// Between the panels: black on the comic, lit while the title still shows
// through the switch's overlay.
constexpr Spot kGutter = {512, 200};

bool Lit(const Shot& shot, Spot at)
{
    // A grab of the window before it has its size holds no panel.
    if (shot.width != 1024 || shot.height != 768)
        return false;
    const uint32_t c = shot.At(at.x, at.y);
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 60;
}

// The game starts in a window: the settings store says so before it runs.
void AskForAWindow(const TempDir& dir)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    platform::RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Tessaline");
    ASSERT_NE(key, nullptr);
    const uint8_t windowed[4] = {0, 0, 0, 0};
    EXPECT_TRUE(platform::SetRegistryValue(key, "ScreenMode", platform::reg::kDword, windowed, 4));
    platform::CloseRegistryKey(key);
}

TEST(ComixWindowX, TheDeveloperSwitchOpensTheComicAndClicksBringItsPanels)
{
    if (!std::filesystem::exists(kProgram) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/images/comix/comix1.png"))
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (build the target program_folder)";
    if (!ToolInstalled("xdotool") || !ToolInstalled("import"))
        GTEST_SKIP() << "xdotool or imagemagick is not installed";

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    AskForAWindow(dir);
    ScopedEnv open("KORVO_START_SCREEN", "comix");
    ScopedEnv debug("KORVO_DEBUG_OUTPUT", "1");
    SandboxWindow game(dir, server.Display(), kProgram, {}, kTitle, 1024, 768);
    ASSERT_TRUE(game.Program().Started());
    ASSERT_TRUE(game.Program().WaitToSay("Start-up: developer start screen")) << game.Output();

    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = game.Window();
        return !window.empty() || game.Program().Ended();
    }));
    ASSERT_FALSE(window.empty()) << game.Output();

    // The first panel fades in by itself; the others wait for the story.
    Shot shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = game.Grab();
        return Lit(shot, kPanelSpots[0]) && !Lit(shot, kGutter);
    })) << game.Output();
    EXPECT_FALSE(Lit(shot, kPanelSpots[1]));
    EXPECT_FALSE(Lit(shot, kPanelSpots[3]));

    // Each click shows a text whole or ends it; the story's items bring the
    // panels in turn.
    const std::string click = "mousemove --window " + window + " 512 370 click 1";
    for (int panel = 1; panel < 4; ++panel) {
        ASSERT_TRUE(WaitUntil([&] {
            if (!game.Xdotool(click))
                return false;
            shot = game.Grab();
            return Lit(shot, kPanelSpots[panel]);
        })) << "panel " << panel + 1 << " did not come\n" << game.Output();
    }

    // After the last text the screen fades to black: the comic says so once
    // it is black, and asks for the map, which comes. (A grab looking for the
    // black screen meanwhile would race the switch: on a busy machine the
    // map may already show by the time the grab is taken.)
    const std::string toMap = "Comic: over, on to the map";
    ASSERT_TRUE(WaitUntil([&] {
        game.Xdotool(click);
        return game.Program().Says(toMap);
    })) << game.Output();
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code " + std::to_string(ScreenCode::kComixToMap) + " done"))
        << game.Output();

    ASSERT_TRUE(game.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(game.Program().WaitToEnd()) << game.Output();
    EXPECT_EQ(game.Program().ExitCode(), 0) << game.Output();
}

} // namespace

} // namespace comixwindowxtest

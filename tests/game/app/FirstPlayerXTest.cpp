// A first start as a player meets it: the assembled game on a private X
// server with fresh home folders and the developer's switch that asks a
// first player's name. The player types a name and presses Enter; the
// player's file and the player list appear in the data folder, and the game
// still ends in order.
#include "core/Buffer.h"
#include "game/profile/PlayerFiles.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace firstplayerxtest {

namespace {

using namespace testsupport;

const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
const std::string kTitle = "Tessaline Mahjong - 1.0";

TEST(FirstPlayerX, TheNameTypedAtTheFirstStartBecomesAPlayerWithAFile)
{
    if (!std::filesystem::exists(kProgram) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/ui/NewUser.txt"))
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (the data tool builds it; build the target program_folder)";
    if (!ToolInstalled("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    ScopedEnv debug("KORVO_DEBUG_OUTPUT", "1");
    ScopedEnv ask("KORVO_ASK_FIRST_PLAYER", "1");
    SandboxWindow sandbox(dir, server.Display(), kProgram, {}, kTitle, 1024, 768);
    ChildProgram& game = sandbox.Program();
    ASSERT_TRUE(game.Started());

    // The name dialog opens once loading is done, and its field takes the
    // keys from its first update on.
    ASSERT_TRUE(game.WaitToSay("Players: name field ready")) << game.Output();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = sandbox.Window();
        return !window.empty() || game.Ended();
    }));
    ASSERT_FALSE(window.empty()) << game.Output();

    const std::string folder = dir / "data/Orvane/Tessaline Mahjong";
    const std::string playerFile = folder + "/" + playerfiles::FileName(u"mei");
    EXPECT_FALSE(std::filesystem::exists(playerFile));
    ASSERT_TRUE(sandbox.PressKeys(window, "m e i Return"));
    EXPECT_TRUE(game.WaitToSay("Players: mei created")) << game.Output();
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(playerFile); }))
        << "no player file " << playerFile << "\n" << game.Output();

    ASSERT_TRUE(sandbox.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(game.WaitToEnd()) << "the game did not end: " << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();

    // The list names the one player, current; the file holds that name.
    Korvo::Buffer buffer;
    ASSERT_TRUE(savefiles::Read(folder + "/users.dat", buffer));
    std::vector<std::u16string> names;
    int current = -1;
    EXPECT_TRUE(ProfileManager::ReadUserList(buffer, names, current));
    EXPECT_EQ(names, std::vector<std::u16string>{u"mei"});
    EXPECT_EQ(current, 0);
    Korvo::Buffer file;
    ASSERT_TRUE(savefiles::Read(playerFile, file));
    UserProfile read;
    read.Read(file);
    EXPECT_EQ(read.name, u"mei");
}

} // namespace

} // namespace firstplayerxtest

// The pop-ups in the game's window, opened by the developer's switch: the
// options take a click on the music slider live and keep it (the settings
// store has it after the game ends), and a message box waits for its OK or
// Cancel.
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace popupsxtest {

namespace {

using namespace testsupport;

const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
const std::string kTitle = "Tessaline Mahjong - 1.0";

// The game started with a pop-up asked for, on a private X server with
// fresh home folders; the pop-up is in place when constructed.
class PopupGame {
public:
    explicit PopupGame(const std::string& popup) : mServer(mDir)
    {
        mGame = std::make_unique<SandboxWindow>(mDir, mServer.Display(), kProgram, std::vector<std::string>{}, kTitle,
                                                1024, 768,
                                                std::vector<std::string>{"KORVO_POPUP=" + popup});
    }

    // False (with the reason added as a failure) when the pop-up did not
    // come.
    bool WaitInPlace(const std::string& popup)
    {
        if (mServer.Display().empty() || !mGame->Program().Started()) {
            ADD_FAILURE() << kNoXServer << "\n" << mServer.Log();
            return false;
        }
        if (!mGame->Program().WaitToSay("Popup " + popup + " in place")) {
            ADD_FAILURE() << "the pop-up did not fly in: " << mGame->Output();
            return false;
        }
        WaitUntil([&] {
            mWindow = mGame->Window();
            return !mWindow.empty();
        });
        if (mWindow.empty())
            ADD_FAILURE() << "no window";
        return !mWindow.empty();
    }

    // A left click at a point of the game's 1024 x 768 screen.
    bool Click(int x, int y)
    {
        return mGame->Xdotool("mousemove --window " + mWindow + " " + std::to_string(x) + " " +
                              std::to_string(y) + " click 1");
    }
    bool Keys(const std::string& keys) { return mGame->PressKeys(mWindow, keys); }

    ChildProgram& Game() { return mGame->Program(); }
    const TempDir& Dir() const { return mDir; }

private:
    TempDir mDir;
    XServer mServer;
    std::unique_ptr<SandboxWindow> mGame;
    std::string mWindow;
};

bool CanRun()
{
    return std::filesystem::exists(kProgram) &&
           std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml") &&
           ToolInstalled("xdotool");
}

// Every file under the folder, read whole, one after another.
std::string AllFilesUnder(const std::string& folder)
{
    std::string all;
    if (!std::filesystem::is_directory(folder))
        return all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            all += ReadFile(entry.path().string()) + "\n";
    return all;
}

TEST(PopupsX, OptionsTakeTheMusicSliderLiveAndKeepIt)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    PopupGame game("options");
    ASSERT_TRUE(game.WaitInPlace("options"));
    // The dialog (ui/options.txt) is 440 x 400 about the centre: its corner
    // at (292, 184). Its music track runs from x 362 for 300 pixels at
    // y 284; a click a tenth of the way in sets about 10 %.
    ASSERT_TRUE(game.Click(362 + 30, 284 + 8));
    // OK at (170, 334) in the dialog, 100 x 40.
    ASSERT_TRUE(game.Click(292 + 220, 184 + 354));
    ASSERT_TRUE(game.Game().WaitToSay("Popup options closed")) << game.Game().Output();
    std::smatch match;
    const std::string out = game.Game().Output();
    ASSERT_TRUE(std::regex_search(out, match, std::regex("Popup options closed: button 1, music ([0-9]+)%")))
        << out;
    const int music = std::stoi(match[1]);
    EXPECT_GE(music, 5) << out;
    EXPECT_LE(music, 15) << out;

    // The volume outlives the run: the settings store keeps it at the end.
    ASSERT_TRUE(game.Keys("alt+F4"));
    ASSERT_TRUE(game.Game().WaitToEnd()) << game.Game().Output();
    EXPECT_EQ(game.Game().ExitCode(), 0) << game.Game().Output();
    const std::string settings = AllFilesUnder(game.Dir() / "config");
    EXPECT_NE(settings.find("MusicVolume"), std::string::npos) << settings;
}

TEST(PopupsX, AMessageBoxWaitsForOkOrCancel)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    struct Case {
        const char* how;
        bool click; // else the Escape key
        const char* answer;
    };
    const Case cases[] = {
        {"Escape", false, "not confirmed"},
        {"a click on OK", true, "confirmed"},
    };
    for (const Case& c : cases) {
        PopupGame game("message1");
        ASSERT_TRUE(game.WaitInPlace("message1")) << c.how;
        EXPECT_FALSE(game.Game().Says("Popup message1 closed")) << c.how; // it waits
        if (c.click)
            // UI/messageboxOKC.txt: 420 x 240 about the centre, its corner
            // at (302, 264); OK at (80, 178), 110 x 40.
            ASSERT_TRUE(game.Click(302 + 135, 264 + 198));
        else
            ASSERT_TRUE(game.Keys("Escape"));
        ASSERT_TRUE(game.Game().WaitToSay("Popup message1 closed")) << game.Game().Output();
        EXPECT_TRUE(game.Game().Says(std::string("Popup message1 closed: ") + c.answer + "\n"))
            << c.how << ": " << game.Game().Output();
        ASSERT_TRUE(game.Keys("alt+F4"));
        EXPECT_TRUE(game.Game().WaitToEnd()) << game.Game().Output();
    }
}

} // namespace

} // namespace popupsxtest

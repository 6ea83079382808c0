#pragma once
// The game in its own window on a private X server, over fresh home folders
// that hold one player, Ann, shaped by the test before the game starts (or
// none at all, as on a first start, when the test gives no shaping). The
// developer's switches (KORVO_START_SCREEN=map, ...) reach the program with
// the debug output on; the grabs a test keeps go to a folder of the working
// folder, to look at when a comparison fails.
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gamewindow {

using testsupport::Shot;

inline const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
inline const std::string kTitle = "Tessaline Mahjong - 1.0";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

inline bool CanRun() { return std::filesystem::exists(kProgram) && testsupport::ToolInstalled("xdotool"); }

class GameOnScreen {
public:
    GameOnScreen(const std::function<void(UserProfile&)>& shapePlayer, const std::vector<std::string>& switches,
                 std::string keepFolder)
        : mServer(mDir), mKeepFolder(std::move(keepFolder))
    {
        const std::string saves = mDir / "data/Orvane/Tessaline Mahjong/";
        std::filesystem::create_directories(saves);
        if (shapePlayer) {
            ProfileManager profiles;
            profiles.Load(saves + "users.dat");
            profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
            shapePlayer(*profiles.GetCurrentUser());
            profiles.SaveCurrentUser();
            savefiles::Finish();
        }
        std::vector<std::string> environment = {"KORVO_DEBUG_OUTPUT=1"};
        environment.insert(environment.end(), switches.begin(), switches.end());
        mGame = std::make_unique<testsupport::SandboxWindow>(mDir, mServer.Display(), kProgram,
                                                             std::vector<std::string>{}, kTitle, kWidth, kHeight,
                                                             environment);
    }

    // The program started, said the text and has its window.
    bool Ready(const std::string& said)
    {
        if (mServer.Display().empty() || !mGame->Program().Started() || !mGame->Program().WaitToSay(said))
            return false;
        return testsupport::WaitUntil([&] {
            mWindow = mGame->Window();
            return !mWindow.empty();
        });
    }
    Shot Grab() const { return mGame->Grab(); }
    // Grabs until the grab looks as asked.
    Shot GrabWhen(const std::function<bool(const Shot&)>& looks) const
    {
        Shot shot;
        testsupport::WaitUntil([&] {
            shot = Grab();
            return shot.width != 0 && looks(shot);
        });
        return shot;
    }
    // xdotool's commands after a move to the window (coordinates first).
    bool Mouse(const std::string& commands) const
    {
        return mGame->Xdotool("mousemove --window " + mWindow + " " + commands);
    }
    bool Keys(const std::string& keys) const { return mGame->PressKeys(mWindow, keys); }
    const std::string& Window() const { return mWindow; }
    // Alt+F4 closes the window, and the program ends well.
    bool Quit()
    {
        return Keys("alt+F4") && mGame->Program().WaitToEnd() && mGame->Program().ExitCode() == 0;
    }
    void Keep(const std::string& name, const Shot& shot) const { testsupport::KeepShot(mKeepFolder, name, shot); }
    std::string Output() const { return mGame->Output(); }
    size_t Count(const std::string& text) const { return mGame->Count(text); }
    testsupport::ChildProgram& Program() { return mGame->Program(); }
    // The player's data folder, where the game keeps its files and its own
    // screenshots ("_screenshots", the developer's F11).
    std::string DataFolder() const { return mDir / "data/Orvane/Tessaline Mahjong/"; }
    // A new player meets the stage's story before the level: the board says
    // "Board: story <file> shown", its "SkipDialog" button (ui/board.txt)
    // ends it as a player would, and the board says "Board: story done".
    bool SkipStory()
    {
        return Program().WaitToSay("Board: story data/dialogs/") && Mouse("932 656 sleep 0.1 click 1") &&
               Program().WaitToSay("Board: story done");
    }

private:
    testsupport::TempDir mDir;
    testsupport::XServer mServer;
    std::string mKeepFolder;
    std::unique_ptr<testsupport::SandboxWindow> mGame;
    std::string mWindow;
};

// The last "Board: score" line of the board's output: the score, the free
// pairs and the centres of the first free pair (none when no pair is free);
// how many such lines there are.
struct BoardLine {
    bool found = false;
    int score = 0, pairs = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    size_t count = 0;
};

inline BoardLine LastBoardLine(const std::string& out)
{
    BoardLine line;
    const std::string key = "Board: score ";
    size_t last = std::string::npos;
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + key.size())) {
        last = at;
        ++line.count;
    }
    if (last == std::string::npos)
        return line;
    const std::string text = out.substr(last, out.find('\n', last) - last);
    const int read = std::sscanf(text.c_str(), "Board: score %d, pairs %d, first %d,%d %d,%d", &line.score,
                                 &line.pairs, &line.x1, &line.y1, &line.x2, &line.y2);
    line.found = read == 6 || (read == 2 && line.pairs == 0);
    return line;
}

} // namespace gamewindow

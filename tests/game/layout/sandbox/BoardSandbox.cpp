// A developer's sandbox for the tile layouts: the game's application loads
// the program folder the build assembles, then one shipped layout is dealt
// from a seed and played with the mouse in a 1024 x 768 window.
//
//   board_sandbox LAYOUT SEED [GAMETYPE]    e.g. board_sandbox Pagoda 7
//                                           board_sandbox Courtyard 3 1
//
// GAMETYPE: 0 usual (the default), 1 collection swap, 2 layer by layer.
// "ready" is written to standard output once the board shows.
#include "tests/game/layout/sandbox/SandboxBoard.h"

#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "platform/system/Process.h"
#include "platform/host/SdlHost.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class SandboxApp : public GameApp {
public:
    SandboxApp(std::string layout, uint32_t seed, int gameType)
        : GameApp(KORVO_PROGRAM_DIR), mLayoutName(std::move(layout)), mSeed(seed), mGameType(gameType)
    {
        // A window of its own, unscaled, and settings and a single-copy lock
        // apart from the game's.
        mIsWindowed = true;
        mProductName = "Tessaline Board Sandbox";
        mRegKey = "TessalineBoardSandbox";
        mTitle = u"Board Sandbox";
        // Always the 2D road, on which the board's pictures off screen are
        // drawn too: the 3D road places pictures to a fraction of a pixel and
        // filters them, where the 2D road puts them on whole pixels.
        mAutoEnable3D = false;
    }
    ~SandboxApp() override
    {
        if (mWidgetManager != nullptr)
            mWidgetManager->RemoveWidget(&mBoard);
    }

    bool mFailed = false;

protected:
    // No splash logos: the first update goes on to the loading.
    void ShowLogos() override
    {
        Record("logos");
    }

    // Everything is loaded: the board takes the screen.
    void TellTitleLoadingDone() override
    {
        // The game's own hand-over from the title to the menu is left out:
        // the sandbox's view is the screen.
        if (!mBoard.Start(mLayoutName, mSeed, mGameType)) {
            const Layout_t* layout = mBoard.GetLayout();
            std::fprintf(stderr, "Layout \"%s\" of %s/Layouts cannot be played as game type %d%s%s\n",
                         mLayoutName.c_str(), KORVO_PROGRAM_DIR, mGameType, layout != nullptr ? ": " : "",
                         layout != nullptr ? layout->LoadError().c_str() : "");
            mFailed = true;
            Shutdown();
            return;
        }
        mBoard.Resize(0, 0, kScreenWidth, kScreenHeight);
        mWidgetManager->AddWidget(&mBoard);
        mWidgetManager->SetFocus(&mBoard);
        mBoard.Gallery().mTell = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    std::string mLayoutName;
    uint32_t mSeed;
    int mGameType;
    boardsandbox::SandboxBoard mBoard;
};

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long seed = argc >= 3 ? std::strtoul(argv[2], &end, 10) : 0;
    bool good = (argc == 3 || argc == 4) && end != argv[2] && *end == '\0';
    long gameType = 0;
    if (good && argc == 4) {
        gameType = std::strtol(argv[3], &end, 10);
        good = end != argv[3] && *end == '\0' && gameType >= 0 && gameType <= 2;
    }
    if (!good) {
        std::fprintf(stderr,
                     "usage: %s LAYOUT SEED [GAMETYPE]   (LAYOUT: a file of %s/Layouts, e.g. Pagoda; GAMETYPE: 0 "
                     "usual, 1 collection swap, 2 layer by layer)\n",
                     argv[0], KORVO_PROGRAM_DIR);
        return 2;
    }
    // The framework reads its own options from the command line; the
    // sandbox's arguments are none of them.
    platform::SetCommandLineArgs(1, argv);
    std::string error;
    std::unique_ptr<platform::SdlHost> host =
        platform::SdlHost::Create("Board Sandbox", GameApp::kScreenWidth, GameApp::kScreenHeight, &error);
    if (!host) {
        std::fprintf(stderr, "No display: %s\n", error.c_str());
        return 1;
    }
    platform::ScopedCurrentHost current(host.get());
    bool failed = false;
    {
        SandboxApp app(argv[1], static_cast<uint32_t>(seed), static_cast<int>(gameType));
        app.Init();
        app.Start();
        failed = app.mFailed;
    }
    return failed ? 1 : 0;
}

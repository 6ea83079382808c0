// The program's entry: the game runs from its own folder, in one SDL window
// (or full screen), until it is closed.
#include "game/app/GameApp.h"
#include "platform/system/Process.h"
#include "platform/host/SdlHost.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    platform::SetCommandLineArgs(argc, argv);
    std::string error;
    std::unique_ptr<platform::SdlHost> host =
        platform::SdlHost::Create("Tessaline Mahjong - 1.0", GameApp::kScreenWidth, GameApp::kScreenHeight, &error);
    if (!host) {
        std::fprintf(stderr, "No display: %s\n", error.c_str());
        return 1;
    }
    platform::ScopedCurrentHost current(host.get());
    GameApp* app = new GameApp();
    app->Init();
    app->Start();
    delete app;
    return 0;
}

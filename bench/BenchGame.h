// What a bench that runs the game itself needs: the game over the build's
// program folder with its logos skipped, and a private folder for it.
#pragma once

#include "game/app/GameApp.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The game over the build's program folder, windowed, its logos skipped.
class BenchGameApp : public GameApp {
public:
    BenchGameApp(const char* productName, const char* regKey) : GameApp(KORVO_PROGRAM_DIR)
    {
        mIsWindowed = true;
        mProductName = productName;
        mRegKey = regKey;
    }

protected:
    void ShowLogos() override
    {
        Record("logos");
    }
};

// A private folder: the settings, the players and the runtime files go
// under it instead of the user's, and the game starts straight on the
// board. The folder goes with the object.
class BenchGameFolder {
public:
    explicit BenchGameFolder(const std::string& bench)
        : mPath(std::filesystem::temp_directory_path() / ("korvo-" + bench + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mPath / "run");
        std::filesystem::permissions(mPath / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            ::setenv(name, (mPath / name).c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (mPath / "run").c_str(), 1);
        ::setenv("KORVO_START_SCREEN", "board", 1);
    }
    ~BenchGameFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    BenchGameFolder(const BenchGameFolder&) = delete;
    BenchGameFolder& operator=(const BenchGameFolder&) = delete;

private:
    std::filesystem::path mPath;
};

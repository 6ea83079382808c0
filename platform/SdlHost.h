// The host of the running game, over SDL2: one window titled by the program,
// an accelerated renderer (SDL's software renderer when none is offered) and
// a streaming texture that each present fills. The logical screen (the
// primary surface) is scaled into the window with its aspect kept and black
// bars beside it; full screen uses the desktop's own mode.
#pragma once

#include "platform/Host.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SdlHost : public Host {
public:
    // Opens SDL's video and a window of the logical size (shown, centred).
    // Null when SDL cannot open a display; error then tells why.
    static std::unique_ptr<SdlHost> Create(const std::string& title, int logicalWidth,
                                           int logicalHeight, std::string* error = nullptr);
    ~SdlHost() override;

    bool Present(const FrameView& frame) override;
    int RefreshRate() const override;
    bool PresentWaitsForRefresh() const override { return mVsync; }
    void SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return mFullScreen; }
    void GetClientSize(int& width, int& height) const override;
    AdapterNames Adapter() const override;

    // The event pump and its translation into window messages come with the
    // window procedure's host work; until then this drains SDL's queue and
    // services present requests, so the window stays responsive.
    void PumpEvents();

    SDL_Window* Window() const { return mWindow; }
    SDL_Renderer* Renderer() const { return mRenderer; }

protected:
    void OnPresentRequested() override;

private:
    SdlHost() = default;
    bool EnsureTexture(int width, int height);

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    int mLogicalWidth = 0;
    int mLogicalHeight = 0;
    bool mVsync = false;
    bool mFullScreen = false;
    uint32_t mWakeEvent = 0;
    std::vector<uint32_t> mRow;
};

// The absolute path of the loaded SDL library, "" when it cannot be found.
// The adapter's driver file, and the base of the system folder.
std::string SdlLibraryPath();

} // namespace platform

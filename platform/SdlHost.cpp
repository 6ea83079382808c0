/*
 * Shows frames in an SDL window by converting them into a streaming texture and drawing that
 * scaled, with black bars. Create builds the window and the renderer, and the destructor undoes as
 * much of that as was reached. Present makes the texture on demand and replaces it when the frame
 * size changes. A present request posts a wake event to SDL's queue, and PumpEvents empties that
 * queue before it services requests.
 */
#include "platform/SdlHost.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace platform {

std::unique_ptr<SdlHost> SdlHost::Create(const std::string& title, int logicalWidth, int logicalHeight,
                                         std::string* error)
{
    // The error text is taken while the return value is made, before the host's destructor makes
    // SDL calls of its own.
    auto fail = [error](const char* what) -> std::unique_ptr<SdlHost> {
        if (error)
            *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("SDL_InitSubSystem");

    // From here on the destructor balances SDL_InitSubSystem; the failure above returns before a
    // host exists, so nothing is released twice.
    std::unique_ptr<SdlHost> host(new SdlHost());
    host->mLogicalWidth = logicalWidth;
    host->mLogicalHeight = logicalHeight;
    host->mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     logicalWidth, logicalHeight, 0);
    if (!host->mWindow)
        return fail("SDL_CreateWindow");
    host->mRenderer =
        SDL_CreateRenderer(host->mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!host->mRenderer)
        host->mRenderer = SDL_CreateRenderer(host->mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!host->mRenderer)
        return fail("SDL_CreateRenderer");
    SDL_RendererInfo info;
    // Asks what the renderer really got: the software fallback is created without requesting
    // vsync.
    if (SDL_GetRendererInfo(host->mRenderer, &info) == 0)
        host->mVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    host->mWakeEvent = SDL_RegisterEvents(1);
    return host;
}

SdlHost::~SdlHost()
{
    // The texture belongs to the renderer and the renderer to the window, so they go in reverse
    // order of creation.
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    if (mRenderer)
        SDL_DestroyRenderer(mRenderer);
    if (mWindow)
        SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL also releases its process-wide state.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

bool SdlHost::EnsureTexture(int width, int height)
{
    if (mTexture && mTextureWidth == width && mTextureHeight == height)
        return true;
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    // Smooth scaling of the logical screen into a window of another size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    // Zero sizes go with a null texture, and the next present tries to create it again.
    mTextureWidth = mTexture ? width : 0;
    mTextureHeight = mTexture ? height : 0;
    return mTexture != nullptr;
}

bool SdlHost::Present(const FrameView& frame)
{
    if (!mRenderer || frame.width <= 0 || frame.height <= 0 || !EnsureTexture(frame.width, frame.height))
        return false;
    void* texels = nullptr;
    int texPitch = 0;
    if (SDL_LockTexture(mTexture, nullptr, &texels, &texPitch) != 0)
        return false;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* src = frame.pixels + size_t(y) * size_t(frame.pitch);
        // SDL chooses the texture's pitch, which may exceed width * 4, so each row is placed by
        // it.
        uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + size_t(y) * size_t(texPitch));
        ConvertRowToArgb(src, frame.format, frame.width, dst);
    }
    SDL_UnlockTexture(mTexture);

    int outW = 0;
    int outH = 0;
    // The output size is in the renderer's pixels, which can differ from the window size on
    // high-density displays.
    if (SDL_GetRendererOutputSize(mRenderer, &outW, &outH) != 0)
        return false;
    PresentRect place = LetterboxRect(frame.width, frame.height, outW, outH);
    SDL_Rect dst{place.x, place.y, place.width, place.height};
    // SDL keeps no buffer contents between frames: clear so the bars stay black.
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    if (SDL_RenderClear(mRenderer) != 0 || SDL_RenderCopy(mRenderer, mTexture, nullptr, &dst) != 0)
        return false;
    SDL_RenderPresent(mRenderer);
    return true;
}

int SdlHost::RefreshRate() const
{
    // A window without a known display falls back to display 0; an answer of 0 means the rate is
    // unknown.
    int index = mWindow ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

void SdlHost::SetFullScreen(bool on)
{
    if (!mWindow || on == mFullScreen)
        return;
    // The state changes when SDL reports success, so IsFullScreen does not claim a switch that
    // failed.
    if (SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        mFullScreen = on;
    if (!mFullScreen)
        SDL_SetWindowSize(mWindow, mLogicalWidth, mLogicalHeight);
}

void SdlHost::GetClientSize(int& width, int& height) const
{
    width = mLogicalWidth;
    height = mLogicalHeight;
    if (mWindow)
        SDL_GetWindowSize(mWindow, &width, &height);
}

AdapterNames SdlHost::Adapter() const
{
    AdapterNames names;
    SDL_RendererInfo info;
    if (mRenderer && SDL_GetRendererInfo(mRenderer, &info) == 0 && info.name)
        names.renderer = info.name;
    if (const char* driver = SDL_GetCurrentVideoDriver())
        names.videoDriver = driver;
    return names;
}

void SdlHost::PumpEvents()
{
    // Place of the message translation: window events, keys, text and the
    // mouse become the window procedure's messages here.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    ServicePresentRequests();
}

void SdlHost::OnPresentRequested()
{
    // SDL_RegisterEvents answers -1 when no event numbers are left; requests then go without a
    // wake event.
    if (mWakeEvent == uint32_t(-1))
        return;
    SDL_Event wake;
    std::memset(&wake, 0, sizeof wake);
    wake.type = mWakeEvent;
    SDL_PushEvent(&wake);
}

std::string SdlLibraryPath()
{
    Dl_info info;
    // Looks up which loaded library contains SDL_Init, so the answer is the copy in use.
    if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[4096];
    // Resolves symbolic links and relative parts; if that fails, the loader's own name for the
    // library is returned.
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace platform

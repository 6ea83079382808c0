// The host of the running game, over SDL2: one window titled by the program,
// an accelerated renderer (SDL's software renderer when none is offered) and
// a streaming texture that each present fills. The logical screen (the
// primary surface) is scaled into the window with its aspect kept and black
// bars beside it; full screen uses the desktop's own mode.
//
// The one SDL window lasts for the whole run and stands for the window
// system's screen window: making, changing and destroying that window
// reconfigures, shows and hides it, so the renderer and everything made with
// it survive mode switches. Its events become the screen window's messages
// when the queue is pumped (SdlInput.h).
//
// Message boxes are SDL's own (SdlMessageBox.h), shown on the main thread
// above the window while it shows; where SDL can show none (no display it
// can reach) the box is not shown and the caller falls back.
#pragma once

#include "platform/host/Host.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class SdlAudioOutput; // platform/sound/DirectSoundOutput.h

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
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return mFullScreen; }
    void GetClientSize(int& width, int& height) const override;
    AdapterNames Adapter() const override;
    // The audio device is opened with the window; a machine without one
    // runs silent.
    bool HasAudioOutput() const override { return mAudio != nullptr; }
    // The window's renderer, when it can draw into textures.
    DeviceRendererRef DeviceRenderer() override;

    // Same as PumpNativeEvents.
    void PumpEvents() { PumpNativeEvents(); }
    std::string ClipboardTextUtf8() override;
    bool SetClipboardTextUtf8(const std::string& text) override;
    bool OpenUrl(const std::string& url) override;
    bool ShowsMessageBoxes() const override { return true; }

    // The window system's side.
    void PumpNativeEvents() override;
    void ApplyScreenWindow(const ScreenWindowState& state) override;
    void RaiseScreenWindow() override;
    void SetPointerShape(const Cursor* cursor) override;
    void ForgetPointerShape(const Cursor* cursor) override;
    void SetMouseCapture(bool captured) override;
    ScreenRect WorkAreaRect() const override;
    ScreenRect DesktopRect() const override;
    int CaptionHeight() const override { return mFrame.top; }
    FrameSize CaptionedFrame() const override { return mFrame; }

    SDL_Window* Window() const { return mWindow; }
    // How many frames went to the window (a present of a frame equal to the
    // one on screen sends none, but every kReshowEvery-th such present does).
    uint64_t FramesShown() const { return mFramesShown; }
    static constexpr int kReshowEvery = 50;
    // Of those, how many had their changed areas converted straight into the
    // window's pixels (SDL's software renderer, shown 1:1).
    uint64_t FramesShownDirectly() const { return mFramesShownDirectly; }
    SDL_Renderer* Renderer() const { return mRenderer; }

protected:
    void OnPresentRequested() override;
    std::optional<int> ShowMessageBoxNow(const MessageBoxRequest& request) override;

private:
    SdlHost();
    bool EnsureTexture(int width, int height);
    // Copies the texture into the window (letterboxed) and presents it; with
    // areas given, where the window holds the frame before, only those.
    bool ShowTexture(int outW, int outH, const FrameView::Area* areas = nullptr, int areaCount = 0);
    // The window lost its pixels (exposed, shown, resized): the frame on
    // screen is shown again at once.
    void ShowAgain();
    // Converts the area of the frame to ARGB words at out (the area's top
    // left), keeping the frame's own pixels where they are compared.
    void ConvertArea(const FrameView& frame, const FrameView::Area& area, uint8_t* out, int outPitch);
    // The window's pixels, when the changed areas of the frame can go
    // straight into them; null for the renderer's road.
    SDL_Surface* DirectSurface(int frameWidth, int frameHeight, int outW, int outH);
    // Sees SDL drop the window's pixels (a resize) as it happens.
    static int WatchWindowEvents(void* host, SDL_Event* event);
    SDL_Cursor* SdlCursorFor(const Cursor* cursor);
    void RefreshFrameSize();
    // The window was placed (shown, moved by the game, back from full
    // screen): for a moment its window manager's placement is watched, and
    // a frame put where the client area was asked for is moved back.
    void WatchPlacement(ClientPoint wanted);
    void SettlePlacement();
    // The window really covers the desktop after a switch to full screen;
    // when it does not (the window manager kept it a window), it is made a
    // window again and false returned.
    bool ConfirmFullScreen();
    int DisplayIndex() const;

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::shared_ptr<const int> mRendererAlive; // handed to 3D devices as a weak pointer
    SDL_Texture* mTexture = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    bool mTextureFiltered = false; // scaled linearly (else nearest)
    int mLogicalWidth = 0;
    int mLogicalHeight = 0;
    bool mVsync = false;
    // The renderer draws into the window's pixels, which keep what was
    // drawn (SDL's software renderer); and they hold the texture's frame,
    // copied whole 1:1 with nothing shown over it since.
    bool mWindowKeepsPixels = false;
    bool mWindowHoldsFrame = false;
    // Areas went straight into the window's pixels and not into the texture.
    bool mTextureLags = false;
    bool mFullScreen = false;
    // Full screen was not granted; asked again only for a screen window that
    // was a window in between.
    bool mFullScreenRefused = false;
    uint32_t mWakeEvent = 0;
    // The frame on screen, as it came (the texture holds it converted); an
    // equal frame is presented again only every kReshowEvery-th time.
    struct ShownFrame {
        std::vector<uint8_t> pixels; // rows packed, width x bytes per pixel
        int width = 0;
        int height = 0;
        FrameFormat format = FrameFormat::X8R8G8B8;
        int outputWidth = 0;
        int outputHeight = 0;
        // False while the frames tell their changed rows: nothing compares
        // with the copy then, so none is kept.
        bool pixelsKept = true;
    };
    ShownFrame mShown;
    bool mShownKnown = false;
    int mEqualFrames = 0;
    uint64_t mFramesShown = 0;
    uint64_t mFramesShownDirectly = 0;

    int mFrameWidth = 0;  // the newest presented frame (the primary)
    int mFrameHeight = 0;
    FrameSize mFrame;     // of the window with its caption, once the desktop tells it
    bool mFrameKnown = false;
    // The client position last asked for, watched until the manager placed
    // the window or the watch ran out (SDL ticks).
    bool mPlacementWatched = false;
    ClientPoint mPlacementWanted;
    uint32_t mPlacementWatchEnd = 0;
    std::map<uint64_t, SDL_Cursor*> mCursors; // by cursor serial
    struct InputState;
    std::unique_ptr<InputState> mInput;
    std::unique_ptr<SdlAudioOutput> mAudio;
};

// The absolute path of the loaded SDL library, "" when it cannot be found.
// The adapter's driver file, and the base of the system folder.
std::string SdlLibraryPath();

} // namespace platform

// The host for tests and CI: no window. Every presented frame is kept as
// opaque 0xFFRRGGBB pixels for inspection (the most recent ones, up to a
// limit); the refresh rate, the window's client size and whether a present
// waits for the refresh are settings. Waits run on the platform clock, so
// under a VirtualClock they are instant and repeatable.
//
// For the window system it answers the desktop's facts from its settings,
// records what it was asked to show (the screen window, the pointer's shape,
// the capture), lets a test place the pointer, and turns SDL events a test
// queues into the screen window's messages through the same translation as
// the SDL host (1:1, the client area showing the frame unscaled).
//
// Sound: by default the host has an audio output that it pulls itself. The
// frames due on the platform clock are mixed whenever a virtual clock moves
// (and when the queue is pumped), so under a VirtualClock the play cursors,
// notifications and stream refills follow the test's time exactly; the
// newest output is kept for inspection. A host may instead have no audio
// output (the game's sound runs silent) or open an SDL audio device, which
// tests point at SDL's "disk" or "dummy" driver.
#pragma once

#include "platform/host/Host.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

union SDL_Event;

namespace platform {

class AudioPump;      // platform/sound/DirectSoundOutput.h
class SdlAudioOutput; // platform/sound/DirectSoundOutput.h

struct HeadlessFrame {
    int width = 0;
    int height = 0;
    FrameFormat sourceFormat = FrameFormat::X8R8G8B8;
    uint32_t tick = 0;             // TickCountMs when it was presented
    std::vector<uint32_t> pixels;  // width * height, rows top-down
    // The rows the frame said may have changed since the one before it.
    bool rowsChangedKnown = false;
    int changedTop = 0;
    int changedBottom = 0;
    std::vector<FrameView::Area> changedAreas; // within those rows, when told

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

enum class HeadlessAudio {
    None,   // no audio output: DirectSoundCreate fails
    Pulled, // the host pulls the mixer on the platform clock
    Sdl,    // an SDL audio device pulls it (none when SDL cannot open one)
};

struct HeadlessHostSettings {
    int clientWidth = 1024;
    int clientHeight = 768;
    int refreshRate = 60;                 // what RefreshRate answers (0 allowed)
    bool presentWaitsForRefresh = false;  // Present sleeps to the next refresh boundary
    size_t keptFrames = 32;               // the oldest frames beyond this are dropped
    AdapterNames adapter{"software", "dummy"};

    // The desktop.
    int desktopWidth = 1280;
    int desktopHeight = 1024;
    ScreenRect workArea{0, 0, 1280, 984}; // less a 40-pixel panel at the bottom
    int captionHeight = 24;
    FrameSize captionedFrame;             // no frame unless a test sets one
    bool refuseFullScreen = false;        // windows stay windows, as some window managers keep them

    // 3D devices draw with a renderer of the host's own (SDL's software
    // renderer, drawing into a picture apart from the surfaces' memory), as
    // they do with a window's renderer; otherwise straight into the memory.
    bool deviceRenderer = false;

    HeadlessAudio audio = HeadlessAudio::Pulled;
    size_t keptAudioFrames = 5 * 44100;   // the newest mixed frames kept (Pulled)
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const HeadlessHostSettings& settings = {});
    ~HeadlessHost() override;

    bool Present(const FrameView& frame) override;
    int RefreshRate() const override { return mSettings.refreshRate; }
    bool PresentWaitsForRefresh() const override { return mSettings.presentWaitsForRefresh; }
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override;
    void GetClientSize(int& width, int& height) const override;
    AdapterNames Adapter() const override { return mSettings.adapter; }
    bool HasAudioOutput() const override;
    DeviceRendererRef DeviceRenderer() override;

    // Sound (Pulled): mixes the frames due on the platform clock now; the
    // frames mixed since the host was made; the kept output, oldest first,
    // interleaved left and right; forgetting it.
    void PumpAudio();
    uint64_t AudioFramesMixed() const;
    std::vector<int16_t> AudioOutput() const;
    std::vector<int16_t> AudioOutput(size_t newestFrames) const; // only the newest of it
    void ClearAudioOutput();

    // Inspection.
    size_t PresentCount() const;       // every successful present since creation
    std::vector<HeadlessFrame> Frames() const; // the kept frames, oldest first
    HeadlessFrame LastFrame() const;   // empty (0 x 0) before the first present
    int PresentRequestsSeen() const;   // RequestPresent calls that queued a request
    int FullScreenSwitches() const;    // SetFullScreen calls that changed the state

    // The next count presents fail, as after a lost rendering device.
    void FailNextPresents(int count);

    // --- The window system's side ------------------------------------------
    void PumpNativeEvents() override;
    void ApplyScreenWindow(const ScreenWindowState& state) override;
    void RaiseScreenWindow() override;
    void SetPointerShape(const Cursor* cursor) override;
    void ForgetPointerShape(const Cursor* cursor) override;
    void SetMouseCapture(bool captured) override;
    ScreenRect WorkAreaRect() const override { return mSettings.workArea; }
    ScreenRect DesktopRect() const override { return {0, 0, mSettings.desktopWidth, mSettings.desktopHeight}; }
    int CaptionHeight() const override { return mSettings.captionHeight; }
    FrameSize CaptionedFrame() const override { return mSettings.captionedFrame; }
    void PlayConfirmationSound() override;
    std::string ClipboardTextUtf8() override;
    bool OpenUrl(const std::string& url) override;

    // Test input: the pointer in client pixels and whether it is over the
    // screen window; SDL events translated at the next pump.
    void SetPointer(int clientX, int clientY, bool overWindow);
    void QueueSdlEvent(const SDL_Event& event);
    // The in-memory clipboard: what the program or another program put on
    // it (UTF-8). While refused (a test's injection) nothing can be put on it.
    bool SetClipboardTextUtf8(const std::string& text) override;
    void SetClipboardRefused(bool refused);
    int ClipboardReads() const;
    int ClipboardWrites() const; // successful puts
    // Whether the pretend browser takes the addresses handed to it (it does
    // at first), and the addresses handed to it, in order.
    void SetUrlsAccepted(bool accepted);
    std::vector<std::string> OpenedUrls() const;

    // Records.
    ScreenWindowState ScreenWindow() const; // the newest state applied
    int ScreenWindowApplies() const;
    int RaiseCount() const;
    const Cursor* PointerShape() const;     // null: hidden
    int PointerShapeChanges() const;
    int ForgottenPointerShapes() const;
    bool MouseCaptured() const;
    int ConfirmationSounds() const;

protected:
    void OnPresentRequested() override;

private:
    HeadlessHostSettings mSettings;
    mutable std::mutex mLock;
    std::deque<HeadlessFrame> mFrames;
    std::vector<uint32_t> mSparePixels; // of the frame dropped last, for the next present
    size_t mPresentCount = 0;
    int mRequestsSeen = 0;
    int mFailPresents = 0;
    bool mFullScreen = false;
    int mFullScreenSwitches = 0;

    ScreenWindowState mScreenWindow;
    int mScreenWindowApplies = 0;
    int mRaises = 0;
    const Cursor* mPointerShape = nullptr;
    int mPointerShapeChanges = 0;
    int mForgottenShapes = 0;
    bool mCaptured = false;
    int mConfirmationSounds = 0;
    std::string mClipboard;
    int mClipboardReads = 0;
    int mClipboardWrites = 0;
    bool mClipboardRefused = false;
    bool mUrlsAccepted = true;
    std::vector<std::string> mOpenedUrls;
    struct QueuedInput;
    std::unique_ptr<QueuedInput> mInput;
    std::unique_ptr<AudioPump> mAudioPump;
    std::unique_ptr<SdlAudioOutput> mSdlAudio;
    int mClockListener = 0;
    struct OwnRenderer;
    std::shared_ptr<OwnRenderer> mRenderer; // deviceRenderer: made at first use
};

} // namespace platform

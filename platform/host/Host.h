// The host connects the software stand-ins to the machine: it owns the window
// and shows the primary surface's frames in it. Two hosts exist: SdlHost for
// the running game and HeadlessHost for tests. One host at a time is the
// current host of the process; the display stand-in presents through it.
//
// Threads: the host is made on the main thread, and Present, SetFullScreen and
// ServicePresentRequests run there only. RequestPresent may be called from any
// thread; it is how the cursor thread gets its drawing onto the screen. So
// may PresentMessageBox: a box asked for on another thread is shown when the
// main thread services its requests.
//
// The host also serves the window system (Window.h): it shows the screen
// window, turns the machine's input into that window's messages while the
// queue is pumped, shows the pointer's shape and answers the desktop's facts.
// Those hooks run on the main thread; their defaults suit a host without a
// screen.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct SDL_Renderer;

namespace platform {

struct MessageBoxRequest; // platform/window/MessageBox.h

// Pixel layouts of the frames a host shows (the display formats).
enum class FrameFormat {
    X8R8G8B8, // 32 bits, top byte unused
    R5G6B5,   // 16 bits
    X1R5G5B5, // 16 bits, top bit unused
    R8G8B8,   // 24 bits; only a test configuration makes these
};

int FrameBytesPerPixel(FrameFormat format);

// One frame to show: rows run top-down, pitch bytes apart.
struct FrameView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    FrameFormat format = FrameFormat::X8R8G8B8;
    // When known: only rows [changedTop, changedBottom) may differ from the
    // frame presented before this one (none when the span is empty).
    bool rowsChangedKnown = false;
    int changedTop = 0;
    int changedBottom = 0;
    // With the rows known, and when there are any: only the pixels inside
    // these rectangles may differ (they lie within the rows above). None:
    // the rows above, whole.
    static constexpr int kMaxChangedRects = 8;
    struct Area {
        int left = 0;
        int top = 0;
        int right = 0; // exclusive, as bottom
        int bottom = 0;
    };
    int changedAreaCount = 0;
    Area changedAreas[kMaxChangedRects] = {};
};

// Adds [left, right) x [top, bottom) to a short list of areas (at most
// FrameView::kMaxChangedRects): an area that overlaps or touches one in the
// list joins it (as their bounding rectangle); a full list takes it into the
// one that grows least. An empty area is ignored.
void AddChangedArea(FrameView::Area* areas, int& count, const FrameView::Area& area);

// Converts one row of a frame into opaque 0xFFRRGGBB words. Short channels
// are widened by repeating their top bits, so 5-bit 31 shows as 255.
void ConvertRowToArgb(const uint8_t* row, FrameFormat format, int width, uint32_t* out);

// Where a frame of frameW x frameH is shown inside an output of outW x outH:
// as large as fits with the frame's aspect kept, centred; the rest is black.
struct PresentRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PresentRect LetterboxRect(int frameW, int frameH, int outW, int outH);

// Names the adapter identity is derived from.
struct AdapterNames {
    std::string renderer;    // e.g. "opengl", "software"
    std::string videoDriver; // e.g. "x11", "dummy"
    // A graphics card draws: false for a renderer that does the card's work
    // on the processor (SDL's software renderer, where the X server offers
    // no direct rendering). The headless host stands for a machine with a
    // card unless its settings say otherwise.
    bool hardware = true;
};

// What the window system wants the screen window to look like.
struct ScreenWindowState {
    bool visible = false;
    bool minimized = false;
    bool fullScreen = false; // the style has no caption
    std::u16string title;
    int x = 0, y = 0, width = 0, height = 0; // outer rectangle on the desktop
    int clientX = 0, clientY = 0;            // the client area's origin on the desktop
    int clientWidth = 0, clientHeight = 0;
};

// Thickness of the frame around the client area of a window with a caption
// (the caption included in top).
struct FrameSize {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A window's client area placed on the desktop: the position the game asks
// for and keeps in its settings is the window's own, never its frame's.
struct ClientPoint {
    int x = 0, y = 0;
    bool operator==(const ClientPoint&) const = default;
};

// Where to move a window back to, after the window manager put it: asked for
// with its client area at `wanted`, the window shows its client area at
// `shown` inside `frame`. A manager that places the frame's corner where
// the client area was asked for (as X11 managers do with a window's
// default gravity, before the frame is known) moves it by exactly the
// frame's left and top: that is undone, or every start and every return
// from full screen would move the window further by its frame. Any other
// place is the manager's (or the player's) choice and is kept: nothing.
std::optional<ClientPoint> ClientPlacementToRestore(ClientPoint wanted, ClientPoint shown, const FrameSize& frame);

// Something that has a frame waiting to be shown; the main thread calls it
// when it services present requests.
class PresentRequest {
public:
    virtual ~PresentRequest() = default;
    virtual void PresentPending() = 0;
};

// The renderer 3D devices may draw with: the window's own, so that the
// pictures are made by the renderer that shows them. `alive` expires when the
// renderer goes. A null renderer: devices draw with SDL's software renderer
// straight into their surfaces' memory.
//
// onProcessor: the renderer does a card's work on the processor (SDL's own
// software renderer). Drawing with it into a picture apart from the memory
// makes the same pixels as drawing straight into the memory, and adds a copy
// each way between the two at every frame; devices then draw into the memory.
struct DeviceRendererRef {
    SDL_Renderer* renderer = nullptr;
    std::weak_ptr<const void> alive;
    bool onProcessor = false;
};

class Host {
public:
    Host();
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Shows the frame in the window's presentation, scaled and letterboxed.
    // Main thread. False when the presentation is lost (the frame was not
    // shown); the display reports that as a lost surface.
    virtual bool Present(const FrameView& frame) = 0;

    // The refresh rate of the display in Hz; 0 when it is not known.
    virtual int RefreshRate() const = 0;
    // True when Present itself returns only after the next refresh.
    virtual bool PresentWaitsForRefresh() const = 0;

    // Full screen on the desktop's own mode (the monitor's mode is never
    // changed), or back to a window. False when the window did not become
    // full screen (a window manager may keep it a window): it then stays a
    // window.
    virtual bool SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() const = 0;

    // Size of the window's client area in pixels: the windowed primary.
    virtual void GetClientSize(int& width, int& height) const = 0;

    virtual AdapterNames Adapter() const = 0;

    // True when the host plays sound: an audio output pulls the sound
    // stand-in's mixer. Without one, DirectSoundCreate fails and the game's
    // sound runs silent.
    virtual bool HasAudioOutput() const { return false; }

    // Main thread: the renderer for 3D devices (none by default). It draws
    // into a picture of its own; the host's presents leave that picture
    // alone (they draw to the window itself).
    virtual DeviceRendererRef DeviceRenderer() { return {}; }

    // Any thread: asks the main thread to run request->PresentPending() soon.
    // A request that has expired by then is skipped; one request waiting
    // twice runs once.
    void RequestPresent(const std::weak_ptr<PresentRequest>& request);
    // Main thread: runs the waiting requests, and shows the message boxes
    // other threads wait on (ServiceMessageBoxes). The event pump calls this,
    // so does a main thread waiting on the clock.
    void ServicePresentRequests();
    bool HasPresentRequests() const;

    // --- Message boxes ---------------------------------------------------

    // Any thread: true when the host puts message boxes on the screen.
    virtual bool ShowsMessageBoxes() const { return false; }
    // Any thread: shows the box on the main thread and gives the button
    // chosen; nullopt when it was not shown (a host without boxes, no
    // display, or the host went before its main thread came to it). From
    // another thread the request waits for the main thread to service it
    // (ServiceMessageBoxes), and the asking thread waits for the answer.
    std::optional<int> PresentMessageBox(const MessageBoxRequest& request);
    // Main thread: shows the boxes other threads wait on, in the order they
    // were asked for, and hands each its answer.
    void ServiceMessageBoxes();

    bool IsMainThread() const { return std::this_thread::get_id() == mMainThread; }

    // --- The window system's side (main thread) ---------------------------

    // Turns the machine's waiting events into window messages
    // (DeliverScreenMessage) and services present requests. PeekAppMessage
    // calls it. The default only services the requests.
    virtual void PumpNativeEvents() { ServicePresentRequests(); }
    // The screen window was made, changed or destroyed (then not visible).
    virtual void ApplyScreenWindow(const ScreenWindowState& state) { (void)state; }
    // The screen window was brought to the front.
    virtual void RaiseScreenWindow() {}
    // The pointer's shape over the screen window; null hides the pointer.
    virtual void SetPointerShape(const Cursor* cursor) { (void)cursor; }
    // The cursor is being destroyed: drop anything made for it.
    virtual void ForgetPointerShape(const Cursor* cursor) { (void)cursor; }
    // Pointer positions outside the window keep arriving while captured.
    virtual void SetMouseCapture(bool captured) { (void)captured; }
    // The desktop: the work area (default: the client size at 0, 0), the
    // whole desktop (default: the client size), a caption's height (0) and
    // the frame of a captioned window (none).
    virtual ScreenRect WorkAreaRect() const;
    virtual ScreenRect DesktopRect() const;
    virtual int CaptionHeight() const { return 0; }
    virtual FrameSize CaptionedFrame() const { return {}; }
    // A short confirmation sound; the default is silent.
    virtual void PlayConfirmationSound() {}
    // The clipboard's text as UTF-8 ("" when it holds none); the default has
    // no clipboard.
    virtual std::string ClipboardTextUtf8() { return {}; }
    // Puts UTF-8 text (no zero inside) on the clipboard; false when the
    // clipboard could not be taken, which leaves it as it was. The default
    // has no clipboard.
    virtual bool SetClipboardTextUtf8(const std::string& text)
    {
        (void)text;
        return false;
    }
    // Hands an address to the system's browser; false when the system refused
    // it at once. The default has no browser.
    virtual bool OpenUrl(const std::string& url)
    {
        (void)url;
        return false;
    }

protected:
    // Called on the requesting thread after a request (a present or a box)
    // was queued, so that a host can wake a main thread blocked in its event
    // wait.
    virtual void OnPresentRequested() {}
    // Main thread: puts the box on the screen and returns the button the
    // player chose; nullopt when it could not be shown. Only called on a
    // host that ShowsMessageBoxes.
    virtual std::optional<int> ShowMessageBoxNow(const MessageBoxRequest& request);
    // From now on no box is shown: those waiting and those asked for later
    // are answered nullopt at once. A host calls it first in its destructor,
    // before it takes its screen down; the base's destructor does too.
    void CloseMessageBoxes();

private:
    struct WaitingBox;

    std::thread::id mMainThread;
    mutable std::mutex mRequestLock;
    std::vector<std::weak_ptr<PresentRequest>> mRequests;
    std::mutex mBoxLock;
    std::deque<std::shared_ptr<WaitingBox>> mWaitingBoxes;
    bool mBoxesClosed = false;
};

// The process-wide current host (not owned); null when none is installed.
Host* CurrentHost();
void SetCurrentHost(Host* host);

// Installs a host as the current one for a scope and restores the previous.
class ScopedCurrentHost {
public:
    explicit ScopedCurrentHost(Host* host) : mPrevious(CurrentHost()) { SetCurrentHost(host); }
    ~ScopedCurrentHost() { SetCurrentHost(mPrevious); }
    ScopedCurrentHost(const ScopedCurrentHost&) = delete;
    ScopedCurrentHost& operator=(const ScopedCurrentHost&) = delete;

private:
    Host* mPrevious;
};

// Sleeps on the platform clock up to the next refresh boundary at rateHz
// (at least 1 ms). Boundaries lie at ceil(k * 1000 / rate) ms of the clock,
// so a virtual clock moves to exactly the next one.
void SleepToNextRefresh(int rateHz);

} // namespace platform

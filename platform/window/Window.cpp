/*
 * Keeps a small window system inside the process: classes, windows, a message queue, timers, mouse
 * capture and cursors, held in one locked WindowSystem. A window is a record found by the number
 * that serves as its handle. PeekAppMessage lets the host and the pump hook do their work, then
 * yields queued messages before paints and timers; DispatchAppMessage calls the window's procedure
 * on the calling thread. Messages for the one screen window come in through DeliverScreenMessage,
 * and changes to it go out to the host through ApplyIfScreen. The pointer's state is held in
 * atomics beside the lock.
 */
#include "platform/window/Window.h"

#include "platform/files/AsciiCase.h"
#include "platform/system/Clock.h"
#include "platform/window/CursorShape.h"
#include "platform/host/Host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// A window copies proc and style from here when it is created, so unregistering a class leaves its
// windows working.
struct WindowClassRecord {
    std::string name;
    AppWindowProc proc = nullptr;
    uint32_t style = 0;
};

// due is a tick count from TickCountMs, compared with TickReached because it wraps. The period is
// at least 1, which puts the next due tick after the present one.
struct TimerRecord {
    uintptr_t id = 0;
    uint32_t period = 1;
    uint32_t due = 0;
};

// A pointer to a record from Find holds only while the lock is held, since DestroyAppWindow may
// erase the record from another thread.
struct WindowRecord {
    AppWindowProc proc = nullptr;
    uint32_t classStyle = 0;
    void* userData = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::u16string title;
    bool visible = false;
    bool minimized = false;
    bool enabled = true;
    // Stands for a pending paint. PeekAppMessage makes kPaint from it for as long as it is set, so
    // several invalidations before the window is validated need only one paint.
    bool invalid = false;
    // Set once DestroyAppWindow has begun, so that a second call from within kDestroy returns and
    // no further paint is made.
    bool destroying = false;
    int x = 0, y = 0, width = 0, height = 0; // outer rectangle
    FrameSize frame;                         // the frame the client area was measured with
    std::vector<TimerRecord> timers;
};

// Everything the window system keeps. One lock guards it, because any thread
// may post; procedures and hosts are only ever called with the lock released,
// so they may call back in.
struct WindowSystem {
    std::mutex lock;
    std::vector<WindowClassRecord> classes;
    std::map<uintptr_t, WindowRecord> windows; // by handle: creation order
    // Handles are counted up from here, the first being 0x10001, and are not addresses to read. A
    // number is not given out again after its window is gone, so a stale handle finds no record.
    uintptr_t lastHandle = 0x10000;
    std::deque<AppMessage> queue;
    std::vector<std::u16string> messageNames;
    AppWindow* active = nullptr;
    AppWindow* capture = nullptr;
    AppWindow* screen = nullptr;
    // Held through unique_ptr so that the addresses handed out as handles stay the same when the
    // vector grows.
    std::vector<std::unique_ptr<Cursor>> monoCursors;
    Cursor* current = nullptr;
    // Tells a cursor never set, which reads as the arrow, from one set to null.
    bool currentSet = false;
    uint64_t lastCursorSerial = 100;
    MessagePumpHook pumpHook = nullptr;
};

WindowSystem& System()
{
    static WindowSystem system;
    return system;
}

// The pointer, readable from any thread: the position packed into one word
// so that x and y always belong together.
std::atomic<AppWindow*> gPointerWindow{nullptr}; // the screen window
std::atomic<uint64_t> gPointerPosition{0};
std::atomic<bool> gPointerKnown{false};
std::atomic<bool> gPointerOver{false};

constexpr int kSystemCursorCount = int(SystemCursor::Wait) + 1;

std::array<Cursor, kSystemCursorCount>& SystemCursors()
{
    // Built once, on the first call. Handles are the addresses of these elements, so callers must
    // get the array by reference and not a copy. Serials start at 1 here, while mono cursors start
    // at 101.
    static std::array<Cursor, kSystemCursorCount> cursors = [] {
        std::array<Cursor, kSystemCursorCount> made;
        for (int i = 0; i < kSystemCursorCount; ++i) {
            made[size_t(i)].serial = uint64_t(i + 1);
            made[size_t(i)].system = true;
            made[size_t(i)].kind = SystemCursor(i);
        }
        return made;
    }();
    return cursors;
}

Cursor* ArrowCursor()
{
    return &SystemCursors()[size_t(SystemCursor::Arrow)];
}

// Compares addresses only, so a stale handle is never read.
bool IsSystemCursor(const Cursor* cursor)
{
    for (const Cursor& c : SystemCursors())
        if (&c == cursor)
            return true;
    return false;
}

// Lock held.
bool IsLiveCursor(const WindowSystem& s, const Cursor* cursor)
{
    return IsSystemCursor(cursor) ||
           std::any_of(s.monoCursors.begin(), s.monoCursors.end(),
                       [cursor](const std::unique_ptr<Cursor>& c) { return c.get() == cursor; });
}



bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

uintptr_t Key(AppWindow* window)
{
    return reinterpret_cast<uintptr_t>(window);
}

AppWindow* Handle(uintptr_t key)
{
    return reinterpret_cast<AppWindow*>(key);
}

// The record of a live window; null for anything else. Lock held.
WindowRecord* Find(WindowSystem& s, AppWindow* window)
{
    auto it = s.windows.find(Key(window));
    return it == s.windows.end() ? nullptr : &it->second;
}

bool IsPopup(uint32_t style)
{
    return (style & ws::kPopup) != 0;
}

bool HasCaption(uint32_t style)
{
    return (style & ws::kCaption) != 0;
}

FrameSize FrameForStyle(uint32_t style)
{
    // With no host, or a style without a caption, the frame is the default one. As this calls the
    // host, it must run before the lock is taken, as CreateAppWindow does.
    Host* host = CurrentHost();
    if (!host || !HasCaption(style))
        return {};
    return host->CaptionedFrame();
}

// Works out the client area from the outer rectangle and the frame stored at creation. With x 100,
// width 648 and 4 pixels of frame on either side, clientX is 104 and clientWidth 640. A window
// smaller than its frame gets a client size of 0, not a negative one.
ScreenWindowState StateOf(const WindowRecord& w)
{
    ScreenWindowState state;
    state.visible = w.visible;
    state.minimized = w.minimized;
    state.fullScreen = !HasCaption(w.style);
    state.title = w.title;
    state.x = w.x;
    state.y = w.y;
    state.width = w.width;
    state.height = w.height;
    state.clientX = w.x + w.frame.left;
    state.clientY = w.y + w.frame.top;
    state.clientWidth = std::max(0, w.width - w.frame.left - w.frame.right);
    state.clientHeight = std::max(0, w.height - w.frame.top - w.frame.bottom);
    return state;
}

// Tells the host about the screen window when `window` is it. Lock not held.
void ApplyIfScreen(AppWindow* window)
{
    WindowSystem& s = System();
    ScreenWindowState state;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        WindowRecord* w = Find(s, window);
        if (!w || s.screen != window)
            return;
        state = StateOf(*w);
    }
    if (Host* host = CurrentHost())
        host->ApplyScreenWindow(state);
}

bool IsInputMessage(uint32_t message)
{
    switch (message) {
    case wm::kKeyDown:
    case wm::kKeyUp:
    case wm::kChar:
    case wm::kSysKeyDown:
    case wm::kSysKeyUp:
    case wm::kSysChar:
    case wm::kSetCursor:
    case wm::kMouseWheel:
        return true;
    default:
        return message >= wm::kMouseMove && message <= wm::kMButtonDblClk;
    }
}

// Timer arithmetic on the wrapping 32-bit tick.
bool TickReached(uint32_t now, uint32_t due)
{
    // The unsigned difference read as signed copes with the wrap: now 5 and due 0xFFFFFFF0 differ
    // by 21, so the timer is due. This is right while the two ticks lie less than 2^31
    // milliseconds apart, about 24 days.
    return int32_t(now - due) >= 0;
}

} // namespace

// --- Classes and windows ------------------------------------------------------

bool RegisterAppWindowClass(std::string_view name, AppWindowProc proc, uint32_t classStyle)
{
    if (!proc || name.empty())
        return false;
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const WindowClassRecord& c : s.classes)
        if (EqualIgnoringAsciiCase(c.name, name))
            return false;
    s.classes.push_back({std::string(name), proc, classStyle});
    return true;
}

bool UnregisterAppWindowClass(std::string_view name)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
        if (EqualIgnoringAsciiCase(it->name, name)) {
            s.classes.erase(it);
            return true;
        }
    return false;
}

// The program as a whole became active or inactive: its windows hear of it,
// as they would from the system, through the queue.
void NoteActivation(WindowSystem& s, AppWindow* before)
{
    // Moving activation from one window to another leaves both sides non-null and sends nothing;
    // only going from no active window to one, or back, counts. Call with the lock held and
    // s.active already changed, passing its old value.
    if ((before == nullptr) == (s.active == nullptr))
        return;
    // On a loss there is no active window to tell, so the one that had been active gets the
    // message with wParam 0.
    AppWindow* target = s.active != nullptr ? s.active : before;
    s.queue.push_back({target, wm::kActivateApp, s.active != nullptr ? 1u : 0u, 0});
}


AppWindow* CreateAppWindow(std::string_view className, std::u16string_view title, uint32_t style,
                           uint32_t exStyle, int x, int y, int width, int height, void* creationParam)
{
    WindowSystem& s = System();
    FrameSize frame = FrameForStyle(style);
    AppWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const WindowClassRecord* cls = nullptr;
        for (const WindowClassRecord& c : s.classes)
            if (EqualIgnoringAsciiCase(c.name, className))
                cls = &c;
        if (!cls)
            return nullptr;
        WindowRecord w;
        w.proc = cls->proc;
        w.classStyle = cls->style;
        w.style = style;
        w.exStyle = exStyle;
        w.title = std::u16string(title);
        w.visible = (style & ws::kVisible) != 0;
        w.invalid = w.visible;
        w.x = x;
        w.y = y;
        w.width = width;
        w.height = height;
        w.frame = frame;
        window = Handle(++s.lastHandle);
        s.windows.emplace(Key(window), std::move(w));
        // The newest popup window becomes the screen window, replacing any earlier one.
        // gPointerWindow follows each change of s.screen so that pointer queries need no lock.
        if (IsPopup(style)) {
            s.screen = window;
            gPointerWindow.store(window);
        }
        // A window made visible is activated, as a shown top-level window is.
        if (style & ws::kVisible) {
            AppWindow* before = s.active;
            s.active = window;
            NoteActivation(s, before);
        }
    }
    // The record is already in place, so the procedure can use the handle during kCreate. The call
    // is direct and does not wait behind the kActivateApp that may just have been queued. A result
    // of -1 undoes the creation, and the procedure then also receives kDestroy.
    if (SendAppMessage(window, wm::kCreate, 0, reinterpret_cast<intptr_t>(creationParam)) == -1) {
        DestroyAppWindow(window);
        return nullptr;
    }
    if (!IsAppWindow(window))
        return nullptr; // destroyed while being created
    ApplyIfScreen(window);
    return window;
}

void DestroyAppWindow(AppWindow* window)
{
    WindowSystem& s = System();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        WindowRecord* w = Find(s, window);
        if (!w || w->destroying)
            return;
        // The window stays in the map during kDestroy, so its user data and state can still be
        // read there; the mark makes a nested DestroyAppWindow return at once.
        w->destroying = true;
    }
    SendAppMessage(window, wm::kDestroy, 0, 0);
    bool wasScreen = false;
    bool wasCapture = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.windows.erase(Key(window));
        s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                     [window](const AppMessage& m) { return m.window == window; }),
                      s.queue.end());
        if (s.active == window)
            s.active = nullptr;
        if (s.capture == window) {
            s.capture = nullptr;
            wasCapture = true;
        }
        if (s.screen == window) {
            s.screen = nullptr;
            gPointerWindow.store(nullptr);
            wasScreen = true;
        }
    }
    if (Host* host = CurrentHost()) {
        if (wasCapture)
            host->SetMouseCapture(false);
        // The host keeps its one window; without a screen window it is hidden.
        if (wasScreen)
            host->ApplyScreenWindow(ScreenWindowState{});
    }
}

bool IsAppWindow(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    return Find(s, window) != nullptr;
}

int LiveAppWindowCount()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    return int(s.windows.size());
}

void SetAppWindowUserData(AppWindow* window, void* data)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    if (WindowRecord* w = Find(s, window))
        w->userData = data;
}

void* GetAppWindowUserData(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    return w ? w->userData : nullptr;
}

uint32_t GetAppWindowStyle(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    if (!w)
        return 0;
    // Showing and hiding change only the visible flag, so the kVisible bit is taken from it and
    // not from the style given at creation.
    return w->visible ? (w->style | ws::kVisible) : (w->style & ~ws::kVisible);
}

std::u16string GetAppWindowTitle(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    return w ? w->title : std::u16string();
}

void ShowAppWindow(AppWindow* window, int showCommand)
{
    WindowSystem& s = System();
    bool raise = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        WindowRecord* w = Find(s, window);
        if (!w)
            return;
        bool wasVisible = w->visible;
        AppWindow* before = s.active;
        switch (showCommand) {
        case sw::kHide:
            w->visible = false;
            if (s.active == window)
                s.active = nullptr;
            break;
        case sw::kShowNormal:
        case sw::kRestore:
            w->visible = true;
            w->minimized = false;
            s.active = window;
            raise = true;
            break;
        case sw::kShowMinimized:
            w->visible = true;
            w->minimized = true;
            s.active = window;
            break;
        case sw::kShowNoActivate:
            w->visible = true;
            break;
        default: // kShow and anything else
            w->visible = true;
            s.active = window;
            raise = true;
            break;
        }
        if (w->visible && !wasVisible)
            w->invalid = true;
        NoteActivation(s, before);
        // Only the screen window has a counterpart on the host to raise. This is settled here
        // because s.screen may be read under the lock only.
        raise = raise && s.screen == window;
    }
    ApplyIfScreen(window);
    if (raise)
        if (Host* host = CurrentHost())
            host->RaiseScreenWindow();
}

void SetForegroundAppWindow(AppWindow* window)
{
    WindowSystem& s = System();
    bool raise = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!Find(s, window))
            return;
        AppWindow* before = s.active;
        s.active = window;
        NoteActivation(s, before);
        raise = s.screen == window;
    }
    if (raise)
        if (Host* host = CurrentHost())
            host->RaiseScreenWindow();
}

void SetAppWindowFocus(AppWindow* window)
{
    // The keyboard goes to the active window; focus and activation are one here.
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    // Unlike SetForegroundAppWindow, this does not raise the window on the host.
    if (Find(s, window)) {
        AppWindow* before = s.active;
        s.active = window;
        NoteActivation(s, before);
    }
}

bool IsAppWindowVisible(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    return w && w->visible;
}

bool IsAppWindowMinimized(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    return w && w->minimized;
}

AppWindow* ActiveAppWindow()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.active;
}

WindowPlacement GetAppWindowPlacement(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    // An unknown window gives the default placement. The rectangle is the outer one even while the
    // window is minimized.
    WindowPlacement placement;
    if (WindowRecord* w = Find(s, window)) {
        placement.showCommand = w->minimized ? sw::kShowMinimized : sw::kShowNormal;
        placement.left = w->x;
        placement.top = w->y;
        placement.right = w->x + w->width;
        placement.bottom = w->y + w->height;
    }
    return placement;
}

void MoveAppWindow(AppWindow* window, int x, int y, int width, int height, bool repaint)
{
    WindowSystem& s = System();
    bool moved = false;
    FrameSize frame;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        WindowRecord* w = Find(s, window);
        if (!w)
            return;
        // Compared before the new values overwrite the old ones. A call that changes only the size
        // sends no kMove.
        moved = w->x != x || w->y != y;
        frame = w->frame;
        w->x = x;
        w->y = y;
        w->width = width;
        w->height = height;
        if (repaint && w->visible)
            w->invalid = true;
    }
    ApplyIfScreen(window);
    // The host is told first, then the procedure. kMove carries the client area's corner, not the
    // outer one: a window moved to x 100 with 4 pixels of frame on the left reports 104.
    if (moved)
        SendAppMessage(window, wm::kMove, 0, MakePointParam(x + frame.left, y + frame.top));
}

void GetAppWindowRect(AppWindow* window, int& left, int& top, int& right, int& bottom)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    left = top = right = bottom = 0;
    if (WindowRecord* w = Find(s, window)) {
        left = w->x;
        top = w->y;
        right = w->x + w->width;
        bottom = w->y + w->height;
    }
}

void GetAppClientSize(AppWindow* window, int& width, int& height)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    width = height = 0;
    if (WindowRecord* w = Find(s, window)) {
        ScreenWindowState state = StateOf(*w);
        width = state.clientWidth;
        height = state.clientHeight;
    }
}

void AdjustRectForStyle(int& left, int& top, int& right, int& bottom, uint32_t style)
{
    // Grows a client rectangle to the outer one, the reverse of StateOf. With a frame of 4 at the
    // sides and bottom and 24 at the top, 0, 0, 640, 480 becomes -4, -24, 644, 484.
    FrameSize frame = FrameForStyle(style);
    left -= frame.left;
    top -= frame.top;
    right += frame.right;
    bottom += frame.bottom;
}

void EnableAppWindow(AppWindow* window, bool enabled)
{
    WindowSystem& s = System();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        WindowRecord* w = Find(s, window);
        if (!w || w->enabled == enabled)
            return;
        w->enabled = enabled;
    }
    SendAppMessage(window, wm::kEnable, enabled ? 1 : 0, 0);
}

bool IsAppWindowEnabled(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    return w && w->enabled;
}

void InvalidateAppWindow(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    if (WindowRecord* w = Find(s, window))
        w->invalid = true;
}

void ValidateAppWindow(AppWindow* window)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    if (WindowRecord* w = Find(s, window))
        w->invalid = false;
}

// --- The desktop ----------------------------------------------------------------

ScreenRect DesktopWorkArea()
{
    Host* host = CurrentHost();
    return host ? host->WorkAreaRect() : ScreenRect{};
}

void DesktopSize(int& width, int& height)
{
    Host* host = CurrentHost();
    ScreenRect r = host ? host->DesktopRect() : ScreenRect{};
    width = r.Width();
    height = r.Height();
}

void FullScreenClientSize(int& width, int& height)
{
    Host* host = CurrentHost();
    ScreenRect r = host ? host->WorkAreaRect() : ScreenRect{};
    width = r.Width();
    height = std::max(0, r.Height() - (host ? host->CaptionHeight() : 0));
}

// --- The pointer -------------------------------------------------------------------

bool GetPointerInClient(AppWindow* window, int& x, int& y)
{
    if (!window || window != gPointerWindow.load() || !gPointerKnown.load())
        return false;
    uint64_t packed = gPointerPosition.load();
    // Each half goes back through int32_t to regain its sign: x -1 is stored as 0xFFFFFFFF in the
    // upper half and must come out as -1, not 4294967295.
    x = int(int32_t(uint32_t(packed >> 32)));
    y = int(int32_t(uint32_t(packed)));
    return true;
}

bool PointerOverAppWindow(AppWindow* window)
{
    return window && window == gPointerWindow.load() && gPointerOver.load();
}

void CaptureMouse(AppWindow* window)
{
    WindowSystem& s = System();
    bool screen = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!Find(s, window))
            return;
        s.capture = window;
        screen = s.screen == window;
    }
    // The host is asked to capture only for the screen window. Capturing for another window passes
    // false, which ends a capture held for the screen window.
    if (Host* host = CurrentHost())
        host->SetMouseCapture(screen);
}

void ReleaseMouseCapture()
{
    WindowSystem& s = System();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.capture)
            return;
        s.capture = nullptr;
    }
    if (Host* host = CurrentHost())
        host->SetMouseCapture(false);
}

AppWindow* MouseCaptureWindow()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.capture;
}

void ReportPointerPosition(int clientX, int clientY)
{
    // The cast to uint32_t keeps a negative clientY from spreading its sign bits over the x half.
    // The position is stored before the known flag, so a reader that finds the flag set finds a
    // reported position as well.
    gPointerPosition.store(uint64_t(uint32_t(clientX)) << 32 | uint64_t(uint32_t(clientY)));
    gPointerKnown.store(true);
}

void ReportPointerOver(bool overWindow)
{
    gPointerOver.store(overWindow);
}

// --- Timers ----------------------------------------------------------------------------

void SetAppWindowTimer(AppWindow* window, uintptr_t id, uint32_t periodMs)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    if (!w)
        return;
    // A period of 0 becomes 1; left at 0, the timer would be due again at every PeekAppMessage.
    uint32_t period = std::max<uint32_t>(periodMs, 1);
    uint32_t due = TickCountMs() + period;
    // An id already in use restarts that timer with the new period, counted from now, so ids stay
    // unique within a window.
    for (TimerRecord& t : w->timers)
        if (t.id == id) {
            t.period = period;
            t.due = due;
            return;
        }
    w->timers.push_back({id, period, due});
}

void KillAppWindowTimer(AppWindow* window, uintptr_t id)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    WindowRecord* w = Find(s, window);
    if (!w)
        return;
    w->timers.erase(std::remove_if(w->timers.begin(), w->timers.end(),
                                   [id](const TimerRecord& t) { return t.id == id; }),
                    w->timers.end());
}

// --- Messages ------------------------------------------------------------------------------

uint32_t RegisterMessageName(std::u16string_view name)
{
    if (name.empty())
        return 0;
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    // An id is the name's position in the list added to kFirstRegistered. Names are not removed,
    // so a name keeps its id for the life of the process.
    for (size_t i = 0; i < s.messageNames.size(); ++i)
        if (SameNameIgnoringCase(s.messageNames[i], name))
            return uint32_t(wm::kFirstRegistered + i);
    // In a range of three ids last minus first is 2, so a fourth name, arriving when the size is
    // 3, gets 0.
    if (s.messageNames.size() > wm::kLastRegistered - wm::kFirstRegistered)
        return 0;
    s.messageNames.emplace_back(name);
    return uint32_t(wm::kFirstRegistered + s.messageNames.size() - 1);
}

bool PostAppMessage(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    // Tested before Find, which would not know the broadcast value. Each window gets an entry of
    // its own, and the result is true even when there are none.
    if (window == kBroadcastWindow) {
        for (const auto& entry : s.windows)
            s.queue.push_back({Handle(entry.first), message, wParam, lParam});
        return true;
    }
    if (!Find(s, window))
        return false;
    s.queue.push_back({window, message, wParam, lParam});
    return true;
}

intptr_t SendAppMessage(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    AppWindowProc proc = nullptr;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> guard(s.lock);
        WindowRecord* w = Find(s, window);
        if (!w)
            return 0;
        // The procedure is copied out and called without the lock, so it may call the functions
        // here. It runs on the caller's thread at once, ahead of what is queued.
        proc = w->proc;
    }
    return proc(window, message, wParam, lParam);
}

bool PeekAppMessage(AppMessage& out)
{
    WindowSystem& s = System();
    // The host's events and the hook's work come first, so that what they queue can be returned by
    // this same call. Both run without the lock because they may post messages.
    if (Host* host = CurrentHost())
        host->PumpNativeEvents();
    MessagePumpHook hook;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        hook = s.pumpHook;
    }
    if (hook)
        hook();

    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.queue.empty()) {
        out = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    // Paints come only when the queue is empty and hold back the timers. The flag is not cleared
    // here, so kPaint is returned again until the window is validated. With several windows
    // waiting, the oldest is served first, in handle order.
    for (const auto& [key, w] : s.windows)
        if (w.invalid && w.visible && !w.destroying) {
            out = {Handle(key), wm::kPaint, 0, 0};
            return true;
        }
    // The timer due longest ago goes first; it is due again a period later.
    uint32_t now = TickCountMs();
    TimerRecord* chosen = nullptr;
    AppWindow* owner = nullptr;
    for (auto& [key, w] : s.windows)
        for (TimerRecord& t : w.timers)
            if (TickReached(now, t.due) && (!chosen || int32_t(t.due - chosen->due) < 0)) {
                chosen = &t;
                owner = Handle(key);
            }
    if (!chosen)
        return false;
    out = {owner, wm::kTimer, chosen->id, 0};
    // Counted from now and not from the missed tick, so a late timer does not fire in a burst:
    // period 100, due at 1000 and asked for at 1350 gives one message and is next due at 1450.
    chosen->due = now + chosen->period;
    return true;
}

void TranslateAppMessage(const AppMessage& message)
{
    (void)message;
}

intptr_t DispatchAppMessage(const AppMessage& message)
{
    return SendAppMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t DefaultAppWindowProc(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    (void)lParam;
    switch (message) {
    case wm::kSysKeyDown:
        // Posted and not acted on here, so the window's own procedure sees kClose and can decline
        // to close.
        if (wParam == uintptr_t(vk::kF4))
            PostAppMessage(window, wm::kClose, 0, 0);
        return 0;
    case wm::kPaint:
        // Without this the flag would stay set, and PeekAppMessage would go on returning kPaint
        // and not reach the timers.
        ValidateAppWindow(window);
        return 0;
    case wm::kQueryOpen:
        return 1;
    case wm::kClose:
        DestroyAppWindow(window);
        return 0;
    default:
        return 0;
    }
}

MessagePumpHook SetMessagePumpHook(MessagePumpHook hook)
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    MessagePumpHook previous = s.pumpHook;
    s.pumpHook = hook;
    return previous;
}

AppWindow* ScreenAppWindow()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.screen;
}

void DeliverScreenMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WindowSystem& s = System();
    AppWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        window = s.screen;
        WindowRecord* w = Find(s, window);
        if (!w)
            return;
        if (IsInputMessage(message) && !w->enabled)
            return;
        switch (message) {
        case wm::kPaint:
            // Merged into the flag and not queued, so several paint requests become one kPaint.
            w->invalid = true;
            return;
        case wm::kMove:
            // The message carries the client area's corner, while the record keeps the outer one;
            // this undoes the addition made in MoveAppWindow.
            w->x = PointParamX(lParam) - w->frame.left;
            w->y = PointParamY(lParam) - w->frame.top;
            break;
        case wm::kSize:
            w->minimized = wParam == kSizeMinimized;
            break;
        case wm::kActivateApp:
            // The message itself is queued below, so the active window is changed without
            // NoteActivation, which would queue a second one.
            if (wParam)
                s.active = window;
            else if (s.active == window)
                s.active = nullptr;
            break;
        case wm::kLButtonDblClk:
        case wm::kRButtonDblClk:
        case wm::kMButtonDblClk:
            // Only a class registered with kClassDoubleClicks hears of double clicks; for others
            // the second press is an ordinary one.
            if (!(w->classStyle & kClassDoubleClicks))
                message -= 2; // the press of the same button
            break;
        default:
            break;
        }
        // kSetCursor goes on to a direct send after the locked block, because the procedure may
        // call SetCurrentCursor, which takes the same lock.
        if (message != wm::kSetCursor) {
            s.queue.push_back({window, message, wParam, lParam});
            return;
        }
    }
    SendAppMessage(window, wm::kSetCursor, Key(window), lParam);
}

// --- Cursors ---------------------------------------------------------------------------------

Cursor* LoadSystemCursor(SystemCursor kind)
{
    int index = int(kind);
    if (index < 0 || index >= kSystemCursorCount)
        return nullptr;
    return &SystemCursors()[size_t(index)];
}

Cursor* CreateMonoCursor(int hotX, int hotY, int width, int height, const uint8_t* andMask,
                         const uint8_t* xorMask)
{
    // Rows are whole bytes with one bit per pixel, hence the width in multiples of 8. The hot spot
    // must lie inside the picture.
    if (!andMask || !xorMask || width <= 0 || height <= 0 || width % 8 != 0 || width > 256 ||
        height > 256 || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return nullptr;
    auto cursor = std::make_unique<Cursor>();
    // A 32 by 32 cursor takes 4 bytes a row, so 128 bytes are read from each mask and the caller
    // must supply that many.
    size_t bytes = size_t(width / 8) * size_t(height);
    cursor->hotX = hotX;
    cursor->hotY = hotY;
    cursor->width = width;
    cursor->height = height;
    cursor->andMask.assign(andMask, andMask + bytes);
    cursor->xorMask.assign(xorMask, xorMask + bytes);
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    cursor->serial = ++s.lastCursorSerial;
    s.monoCursors.push_back(std::move(cursor));
    return s.monoCursors.back().get();
}

void DestroyCursor(Cursor* cursor)
{
    WindowSystem& s = System();
    std::unique_ptr<Cursor> owned;
    bool wasCurrent = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = std::find_if(s.monoCursors.begin(), s.monoCursors.end(),
                               [cursor](const std::unique_ptr<Cursor>& c) { return c.get() == cursor; });
        if (it == s.monoCursors.end())
            return; // system cursors are shared; unknown handles are ignored
        // Taken out of the list under the lock, so it can no longer be selected, yet kept in being
        // until the host has been told to forget it.
        owned = std::move(*it);
        s.monoCursors.erase(it);
        if (s.currentSet && s.current == cursor) {
            s.current = ArrowCursor();
            wasCurrent = true;
        }
    }
    if (Host* host = CurrentHost()) {
        // The arrow replaces the shape before the host is told to forget it, so the host is not
        // left showing a cursor about to be freed.
        if (wasCurrent)
            host->SetPointerShape(ArrowCursor());
        host->ForgetPointerShape(owned.get());
    }
}

void SetCurrentCursor(Cursor* cursor)
{
    WindowSystem& s = System();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Null is accepted and remembered as a choice of its own; the handle of a destroyed cursor
        // is ignored and the current one stays.
        if (cursor && !IsLiveCursor(s, cursor))
            return;
        s.current = cursor;
        s.currentSet = true;
    }
    if (Host* host = CurrentHost())
        host->SetPointerShape(cursor);
}

Cursor* CurrentCursor()
{
    WindowSystem& s = System();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.currentSet ? s.current : ArrowCursor();
}

CursorInfo DescribeCursor(const Cursor* cursor)
{
    CursorInfo info;
    {
        WindowSystem& s = System();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!cursor || !IsLiveCursor(s, cursor))
            return info;
    }
    info.system = cursor->system;
    info.kind = cursor->kind;
    info.hotX = cursor->hotX;
    info.hotY = cursor->hotY;
    info.width = cursor->width;
    info.height = cursor->height;
    return info;
}

void PlayConfirmationSound(std::string_view fileName)
{
    (void)fileName;
    if (Host* host = CurrentHost())
        host->PlayConfirmationSound();
}

} // namespace platform

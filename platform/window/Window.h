// The program's own windows, their message queue and the pointer's cursors, in
// place of the system's window manager. Windows belong to classes registered
// by name, each with one window procedure; a window has a user-data slot; the
// main thread pumps the queue (PeekAppMessage, TranslateAppMessage,
// DispatchAppMessage) and any thread may post to it.
//
// A window made with the pop-up style is the screen window: the current host
// shows it (its title, visibility, position, size and full-screen state) and
// turns the machine's input into its messages while the queue is pumped. At
// most one screen window exists at a time in practice (the game's main
// window); a window without that style (the invisible window) is only a
// handle that can receive posted and sent messages.
//
// Order of delivery, as the framework's coalescing of timer messages assumes:
// posted messages in arrival order; when none is waiting, kPaint for an
// invalid window; then one kTimer for a timer that is due.
//
// A screen window is shown full screen when its style has no caption (the
// topmost pop-up of the full-screen mode), in a window otherwise.
//
// Window handles are never reused: a handle kept after its window was
// destroyed matches no later window.
#pragma once

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class AppWindow;
struct Cursor;

using AppWindowProc = intptr_t (*)(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct AppMessage {
    AppWindow* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Class style: the class's windows get double-click messages.
constexpr uint32_t kClassDoubleClicks = 0x0008;

// Window styles the callers pass.
namespace ws {
constexpr uint32_t kPopup = 0x80000000u;
constexpr uint32_t kVisible = 0x10000000u;
constexpr uint32_t kClipChildren = 0x02000000u;
constexpr uint32_t kCaption = 0x00C00000u;
constexpr uint32_t kSysMenu = 0x00080000u;
constexpr uint32_t kMinimizeBox = 0x00020000u;
constexpr uint32_t kMaximizeBox = 0x00010000u;
constexpr uint32_t kExTopmost = 0x00000008u; // extended style
} // namespace ws

// Show commands.
namespace sw {
constexpr int kHide = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowNoActivate = 4;
constexpr int kShow = 5;
constexpr int kRestore = 9;
} // namespace sw

// Target of PostAppMessage that reaches every top-level window.
AppWindow* const kBroadcastWindow = reinterpret_cast<AppWindow*>(uintptr_t(0xFFFF));

// --- Classes and windows (main thread) ---------------------------------------

// False when the name (compared ignoring ASCII case) is taken or proc is null.
bool RegisterAppWindowClass(std::string_view name, AppWindowProc proc, uint32_t classStyle = 0);
bool UnregisterAppWindowClass(std::string_view name);

// Creates a window; the procedure receives kCreate (lParam = creationParam)
// before this returns. Position and size are outer pixels. Null when the class
// is unknown or kCreate answered -1.
AppWindow* CreateAppWindow(std::string_view className, std::u16string_view title, uint32_t style,
                           uint32_t exStyle, int x, int y, int width, int height, void* creationParam = nullptr);
// Sends kDestroy, then removes the window; its queued messages and timers go
// with it. Nothing happens for a window that does not exist.
void DestroyAppWindow(AppWindow* window);
bool IsAppWindow(AppWindow* window);
// Windows alive (for tests).
int LiveAppWindowCount();

void SetAppWindowUserData(AppWindow* window, void* data);
void* GetAppWindowUserData(AppWindow* window);
uint32_t GetAppWindowStyle(AppWindow* window);
std::u16string GetAppWindowTitle(AppWindow* window);

// ShowWindow. kShow and kShowNormal make the window visible and active (its
// application active); kShowNoActivate shows it without that; kShowNormal and
// kRestore also end minimisation; kShowMinimized minimises; kHide hides.
// Minimising and restoring are reported as kSize by the host that carries
// them out, not here. When the program as a whole becomes active or inactive
// through these calls (or SetForegroundAppWindow and SetAppWindowFocus),
// kActivateApp (1 or 0) is queued for the window concerned, as the system
// would send it.
void ShowAppWindow(AppWindow* window, int showCommand);
// Brings the window to the front and gives it the activation and focus.
void SetForegroundAppWindow(AppWindow* window);
void SetAppWindowFocus(AppWindow* window);
bool IsAppWindowVisible(AppWindow* window);
bool IsAppWindowMinimized(AppWindow* window);
// The active window of this program, null when none is.
AppWindow* ActiveAppWindow();

struct WindowPlacement {
    int showCommand = sw::kShowNormal; // kShowNormal or kShowMinimized
    int left = 0, top = 0, right = 0, bottom = 0; // normal outer rectangle
};
WindowPlacement GetAppWindowPlacement(AppWindow* window);

// Moves and sizes the window (outer pixels); a new position is sent back at
// once as kMove (lParam: the client origin).
void MoveAppWindow(AppWindow* window, int x, int y, int width, int height, bool repaint);
// The outer rectangle.
void GetAppWindowRect(AppWindow* window, int& left, int& top, int& right, int& bottom);
// Client size: the outer size less the frame of the window's style.
void GetAppClientSize(AppWindow* window, int& width, int& height);
// Grows a client rectangle by the frame of a style (AdjustWindowRect).
void AdjustRectForStyle(int& left, int& top, int& right, int& bottom, uint32_t style);

// Sends kEnable; a disabled screen window gets no keyboard or mouse input.
void EnableAppWindow(AppWindow* window, bool enabled);
bool IsAppWindowEnabled(AppWindow* window);
// Marks the window for a kPaint, and validates it (BeginPaint/EndPaint).
void InvalidateAppWindow(AppWindow* window);
void ValidateAppWindow(AppWindow* window);

// --- The desktop --------------------------------------------------------------

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
// The work area (the desktop less panels), the desktop's size, and the client
// size a full-screen window with a caption would get.
ScreenRect DesktopWorkArea();
void DesktopSize(int& width, int& height);
void FullScreenClientSize(int& width, int& height);

// --- The pointer ---------------------------------------------------------------

// The pointer in the window's client pixels (any thread). False when unknown.
bool GetPointerInClient(AppWindow* window, int& x, int& y);
// True when the pointer lies over this window (WindowFromPoint).
bool PointerOverAppWindow(AppWindow* window);
void CaptureMouse(AppWindow* window);
void ReleaseMouseCapture();
AppWindow* MouseCaptureWindow();

// --- Timers ------------------------------------------------------------------------

// A kTimer with wParam id every periodMs of the platform clock, delivered
// only when no other message is waiting; at most one is pending.
void SetAppWindowTimer(AppWindow* window, uintptr_t id, uint32_t periodMs);
void KillAppWindowTimer(AppWindow* window, uintptr_t id);

// --- Messages ------------------------------------------------------------------------

// The same name gives the same id (in kFirstRegistered .. kLastRegistered).
uint32_t RegisterMessageName(std::u16string_view name);
// Any thread. kBroadcastWindow posts one copy to each top-level window.
// False for a window that does not exist.
bool PostAppMessage(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Calls the window's procedure now (main thread); 0 for a missing window.
intptr_t SendAppMessage(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Main thread. Lets the host turn waiting input into messages, then takes the
// next message (posted, then kPaint, then a due kTimer); false when none.
bool PeekAppMessage(AppMessage& out);
// Characters already follow their key-downs when the host makes them, so this
// does nothing; it keeps the pump's shape.
void TranslateAppMessage(const AppMessage& message);
// Calls the window's procedure; messages for windows that no longer exist are
// dropped (result 0).
intptr_t DispatchAppMessage(const AppMessage& message);
// The default answers: kSysKeyDown with F4 posts kClose; kPaint validates;
// kQueryOpen answers 1; kClose destroys the window; everything else 0.
intptr_t DefaultAppWindowProc(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- Cursors ------------------------------------------------------------------------

enum class SystemCursor { Arrow, IBeam, No, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE, Wait };

// System cursors are shared and never need destroying.
Cursor* LoadSystemCursor(SystemCursor kind);
// A monochrome cursor from AND and XOR masks (one bit per pixel, rows of
// width / 8 bytes, most significant bit leftmost): AND 1 XOR 0 transparent,
// AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 1 inverted.
Cursor* CreateMonoCursor(int hotX, int hotY, int width, int height, const uint8_t* andMask,
                         const uint8_t* xorMask);
void DestroyCursor(Cursor* cursor);
// The pointer's shape over the screen window; null hides the pointer there.
void SetCurrentCursor(Cursor* cursor);
Cursor* CurrentCursor();

struct CursorInfo {
    bool system = false;
    SystemCursor kind = SystemCursor::Arrow; // when system
    int hotX = 0, hotY = 0, width = 0, height = 0; // when made from masks
};
CursorInfo DescribeCursor(const Cursor* cursor);

// A short confirmation sound (any file name; nothing is read).
void PlayConfirmationSound(std::string_view fileName);

// --- For the message pump's helpers and the hosts ------------------------------

// Runs in PeekAppMessage right after the host has pumped its native events
// (the single-instance nudges are polled here). Returns the previous hook.
using MessagePumpHook = void (*)();
MessagePumpHook SetMessagePumpHook(MessagePumpHook hook);

// The screen window (the newest live pop-up window); null when there is none.
AppWindow* ScreenAppWindow();

// A host hands over one message it made from the machine's events for the
// screen window; nothing happens without one. The window system keeps its
// state in step: kPaint invalidates; kMove (lParam: the client origin on the
// desktop) moves; kSize minimises or restores; kActivateApp sets the active
// window. Keyboard and mouse messages and kSetCursor are dropped while the
// window is disabled; a double-click becomes a press for a class without
// kClassDoubleClicks; kSetCursor is sent at once (wParam becomes the window),
// everything else is posted.
void DeliverScreenMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

// A host reports the pointer: its position in the screen window's client
// pixels, and whether it lies over that window. Any thread may read them back
// (GetPointerInClient, PointerOverAppWindow).
void ReportPointerPosition(int clientX, int clientY);
void ReportPointerOver(bool overWindow);

} // namespace platform

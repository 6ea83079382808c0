// Plain text windows for developer logs, and the per-thread message queues
// that drive them. A window belongs to the thread that created it; its
// procedure runs on that thread, which pumps its queue with GetNextMessage and
// DispatchToWindow. A window may hold a read-only text area child whose text
// tests can read; appended text is mirrored to standard error while the debug
// output switch is set (see DebugOutput.h). Nothing is drawn on screen.
#pragma once

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class TextWindow;

using WindowProcedure = intptr_t (*)(TextWindow* window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

struct WindowMessage {
    TextWindow* window = nullptr; // null for a thread message
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageQueue;
using MessageQueueRef = std::shared_ptr<MessageQueue>;

// The calling thread's queue, made on the first call; other threads post to
// the thread through it.
MessageQueueRef CurrentThreadQueue();
// Adds a thread message (window null) to the queue.
void PostToThread(const MessageQueueRef& queue, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Waits for the next message of the calling thread's queue. Messages sent to
// the thread's windows from other threads are delivered while waiting. Returns
// false for the quit message, which comes once the queue holds nothing else.
bool GetNextMessage(WindowMessage& out);
// Passes a window message to its window's procedure; thread messages and
// messages for windows that no longer exist are dropped (result 0).
intptr_t DispatchToWindow(const WindowMessage& message);
// Asks the calling thread's message loop to end.
void PostQuit();

// Window classes: a name (compared ignoring case) and its procedure.
// Registering returns the class atom, 0 when the name is taken or the
// procedure is null. Unregistering returns false for an unknown name.
uint16_t RegisterWindowClass(std::string_view name, WindowProcedure procedure);
bool UnregisterWindowClass(std::string_view name);
bool IsWindowClassRegistered(std::string_view name);

// Creates a hidden top-level window of the class, owned by the calling thread,
// with a default client size of 640 x 480. Its procedure receives kCreate
// (lParam = creationParam) and then kSize. Null when the class is unknown or
// the procedure refuses kCreate.
TextWindow* CreateTextWindow(std::string_view className, std::string_view title, void* creationParam);
// Creates the read-only multi-line text area as a visible child of a window,
// at (0, 0) with the given size. Children are destroyed with their parent.
TextWindow* CreateTextArea(TextWindow* parent, int width, int height);
// Destroys a window on its owner thread: kDestroy to its procedure, then its
// children, then the window itself.
void DestroyTextWindow(TextWindow* window);
// What a procedure returns for messages it does not handle.
intptr_t DefaultWindowProcedure(TextWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Windows alive in the process (top-level and children).
int LiveTextWindowCount();

class TextWindow {
public:
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    const std::string& Title() const { return mTitle; }
    TextWindow* Parent() const { return mParent; }
    std::thread::id OwnerThread() const { return mOwner; }

    void SetUserData(void* data);
    void* UserData() const;

    // ShowWindow: showing without activation leaves the active state alone.
    void Show(bool visible, bool activate);
    bool IsVisible() const;
    bool IsActive() const;
    // Bottom of the z-order, without activating, moving or sizing.
    void PlaceAtBottom();
    bool IsAtBottom() const;
    // Size of the client area (children: their own size).
    void SetSize(int width, int height);
    int Width() const;
    int Height() const;

    // The text area's contents. The user cannot edit them; the program appends.
    void AppendText(std::string_view text);
    std::string Text() const;

    // What the user and the host do to a window. The message reaches the
    // procedure on the owner thread; the caller waits for its result.
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The user resizes the window: new client size, then kSize.
    void ResizeByUser(int width, int height);

private:
    friend TextWindow* CreateTextWindow(std::string_view, std::string_view, void*);
    friend TextWindow* CreateTextArea(TextWindow*, int, int);
    friend void DestroyTextWindow(TextWindow*);
    friend intptr_t DispatchToWindow(const WindowMessage&);

    TextWindow(std::string title, TextWindow* parent, WindowProcedure procedure);
    ~TextWindow();

    struct State;
    const std::string mTitle;
    TextWindow* const mParent;
    const WindowProcedure mProcedure;
    const std::thread::id mOwner;
    const MessageQueueRef mQueue;
    std::unique_ptr<State> mState;
};

} // namespace platform

/*
 * Keeps windows that exist only in memory and gives a thread its own message queue on first use.
 * Send from a foreign thread puts the message and a result slot into the owner's queue and blocks;
 * GetNextMessage on the owner thread runs the procedure and fills the slot, while posted messages
 * are handed back to the loop that called it. DispatchToWindow asks the set of live windows first,
 * so a message for a destroyed window ends in result 0. No lock of this code is held while a
 * procedure runs.
 */
#include "platform/window/TextWindow.h"

#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

// A message sent from another thread and the caller waiting for its result.
struct SendSlot {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    intptr_t result = 0;

    // Result and flag change under the lock the waiting sender tests them with, so it cannot wake
    // to a finished slot without its value.
    void Finish(intptr_t value)
    {
        std::lock_guard<std::mutex> guard(lock);
        result = value;
        finished = true;
        done.notify_all();
    }
};

// Sender and queue share the slot. The sender may wake and leave while Finish is still letting go
// of the lock, and the shared pointer keeps the slot in being until both are through.
struct SentMessage {
    WindowMessage message;
    std::shared_ptr<SendSlot> slot;
};

} // namespace

// One lock guards all the fields. Windows and posting threads hold the queue by shared pointer, so
// it can outlive its thread.
class MessageQueue {
public:
    std::mutex lock;
    std::condition_variable ready;
    std::deque<SentMessage> sent;      // delivered first, inside GetNextMessage
    std::deque<WindowMessage> posted;
    // A flag and not a queued message, so that what is already waiting is still handled first.
    bool quit = false;
    bool threadGone = false;

    // The owning thread has ended: nobody will deliver what is still waiting.
    void Abandon()
    {
        std::deque<SentMessage> orphans;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Setting the flag and taking the list in one locked step leaves a sender two
            // outcomes: its message is among the orphans and gets result 0, or it sees the flag
            // and does not wait.
            threadGone = true;
            orphans.swap(sent);
            posted.clear();
        }
        for (SentMessage& m : orphans)
            m.slot->Finish(0);
    }
};

namespace {

// Its destructor runs as the thread ends and releases the senders still blocked on the queue. A
// thread that never asked for a queue has nothing to abandon.
struct ThreadQueueHolder {
    MessageQueueRef queue;
    ~ThreadQueueHolder()
    {
        if (queue)
            queue->Abandon();
    }
};

thread_local ThreadQueueHolder tQueue;

std::mutex& WindowsLock()
{
    static std::mutex lock;
    return lock;
}

// Guarded by WindowsLock.
std::set<TextWindow*>& LiveWindows()
{
    static std::set<TextWindow*> windows;
    return windows;
}

bool IsAlive(TextWindow* window)
{
    std::lock_guard<std::mutex> guard(WindowsLock());
    return LiveWindows().count(window) != 0;
}

struct WindowClass {
    uint16_t atom = 0;
    WindowProcedure procedure = nullptr;
};

std::mutex& ClassesLock()
{
    static std::mutex lock;
    return lock;
}

// Guarded by ClassesLock; keyed by the lower-cased name.
std::map<std::string, WindowClass>& Classes()
{
    static std::map<std::string, WindowClass> classes;
    return classes;
}

uint16_t gNextAtom = 0xC000; // guarded by ClassesLock

std::string LowerName(std::string_view name)
{
    std::string lower(name);
    // tolower is defined for unsigned char values and EOF only; without the cast a byte such as
    // 0xE9 would arrive negative where char is signed.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

struct TextWindow::State {
    mutable std::mutex lock;
    void* userData = nullptr;
    bool visible = false;
    bool active = false;
    bool atBottom = false;
    int width = 0;
    int height = 0;
    std::string text;
    std::vector<TextWindow*> children; // touched on the owner thread only
};

// ---------------------------------------------------------------------------
// Message queues

MessageQueueRef CurrentThreadQueue()
{
    if (!tQueue.queue)
        tQueue.queue = std::make_shared<MessageQueue>();
    return tQueue.queue;
}

void PostToThread(const MessageQueueRef& queue, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!queue)
        return;
    std::lock_guard<std::mutex> guard(queue->lock);
    if (queue->threadGone)
        return;
    queue->posted.push_back(WindowMessage{nullptr, message, wParam, lParam});
    queue->ready.notify_all();
}

void PostQuit()
{
    MessageQueueRef queue = CurrentThreadQueue();
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->quit = true;
    queue->ready.notify_all();
}

bool GetNextMessage(WindowMessage& out)
{
    MessageQueueRef queue = CurrentThreadQueue();
    std::unique_lock<std::mutex> lock(queue->lock);
    for (;;) {
        // Sent messages are looked for again after each delivery, before a posted one is returned,
        // because another thread stands still until its answer comes.
        if (!queue->sent.empty()) {
            SentMessage m = std::move(queue->sent.front());
            queue->sent.pop_front();
            // The procedure may post to this thread or call PostQuit, and both lock this queue;
            // the mutex is not recursive, so it must be free during the call.
            lock.unlock();
            m.slot->Finish(DispatchToWindow(m.message));
            lock.lock();
            continue;
        }
        if (!queue->posted.empty()) {
            out = queue->posted.front();
            queue->posted.pop_front();
            return true;
        }
        if (queue->quit) {
            // Cleared on delivery, so the thread can run another loop afterwards.
            queue->quit = false;
            out = WindowMessage{nullptr, wm::kQuit, 0, 0};
            return false;
        }
        queue->ready.wait(lock);
    }
}

intptr_t DispatchToWindow(const WindowMessage& message)
{
    TextWindow* window = message.window;
    if (!window || !IsAlive(window))
        return 0;
    WindowProcedure procedure = window->mProcedure ? window->mProcedure : DefaultWindowProcedure;
    return procedure(window, message.message, message.wParam, message.lParam);
}

// ---------------------------------------------------------------------------
// Window classes

uint16_t RegisterWindowClass(std::string_view name, WindowProcedure procedure)
{
    if (!procedure || name.empty())
        return 0;
    std::lock_guard<std::mutex> guard(ClassesLock());
    auto [it, inserted] = Classes().emplace(LowerName(name), WindowClass{});
    if (!inserted)
        return 0;
    it->second.atom = gNextAtom++;
    it->second.procedure = procedure;
    return it->second.atom;
}

bool UnregisterWindowClass(std::string_view name)
{
    std::lock_guard<std::mutex> guard(ClassesLock());
    return Classes().erase(LowerName(name)) != 0;
}

bool IsWindowClassRegistered(std::string_view name)
{
    std::lock_guard<std::mutex> guard(ClassesLock());
    return Classes().count(LowerName(name)) != 0;
}

// ---------------------------------------------------------------------------
// Windows

TextWindow::TextWindow(std::string title, TextWindow* parent, WindowProcedure procedure)
    : mTitle(std::move(title))
    , mParent(parent)
    , mProcedure(procedure)
    , mOwner(std::this_thread::get_id())
    , mQueue(CurrentThreadQueue())
    , mState(std::make_unique<State>())
{
}

TextWindow::~TextWindow() = default;

TextWindow* CreateTextWindow(std::string_view className, std::string_view title, void* creationParam)
{
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(ClassesLock());
        auto it = Classes().find(LowerName(className));
        if (it == Classes().end())
            return nullptr;
        // Copied out so that the lock is free when kCreate runs, as the procedure may register
        // classes or create windows itself. The window keeps this copy, so unregistering the class
        // later does not affect it.
        procedure = it->second.procedure;
    }
    TextWindow* window = new TextWindow(std::string(title), nullptr, procedure);
    window->mState->width = 640;
    window->mState->height = 480;
    {
        std::lock_guard<std::mutex> guard(WindowsLock());
        // Entered before kCreate, since DispatchToWindow drops messages for windows not in the set
        // and the procedure may send some to its own window.
        LiveWindows().insert(window);
    }
    if (procedure(window, wm::kCreate, 0, reinterpret_cast<intptr_t>(creationParam)) == -1) {
        DestroyTextWindow(window);
        return nullptr;
    }
    procedure(window, wm::kSize, 0, MakeSizeParam(window->Width(), window->Height()));
    return window;
}

TextWindow* CreateTextArea(TextWindow* parent, int width, int height)
{
    if (!parent || !IsAlive(parent))
        return nullptr;
    TextWindow* area = new TextWindow(std::string(), parent, nullptr);
    area->mState->visible = true;
    area->mState->width = width;
    area->mState->height = height;
    {
        std::lock_guard<std::mutex> guard(WindowsLock());
        LiveWindows().insert(area);
    }
    parent->mState->children.push_back(area);
    return area;
}

void DestroyTextWindow(TextWindow* window)
{
    if (!window || !IsAlive(window))
        return;
    // kDestroy comes while the window and its children still exist, so the procedure can read
    // their text one last time.
    if (window->mProcedure)
        window->mProcedure(window, wm::kDestroy, 0, 0);
    std::vector<TextWindow*> children;
    // Each child removes itself from its parent's list as it is destroyed. Emptying that list
    // first keeps the loop from walking a vector that changes under it.
    children.swap(window->mState->children);
    for (TextWindow* child : children)
        DestroyTextWindow(child);
    if (TextWindow* parent = window->mParent) {
        auto& siblings = parent->mState->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    {
        std::lock_guard<std::mutex> guard(WindowsLock());
        // From here on DispatchToWindow drops messages still queued for the window, so they do not
        // reach the deleted object.
        LiveWindows().erase(window);
    }
    delete window;
}

intptr_t DefaultWindowProcedure(TextWindow* /*window*/, uint32_t /*message*/, uintptr_t /*wParam*/,
                                intptr_t /*lParam*/)
{
    return 0;
}

int LiveTextWindowCount()
{
    std::lock_guard<std::mutex> guard(WindowsLock());
    return int(LiveWindows().size());
}

void TextWindow::SetUserData(void* data)
{
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->userData = data;
}

void* TextWindow::UserData() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->userData;
}

void TextWindow::Show(bool visible, bool activate)
{
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->visible = visible;
    if (!visible)
        mState->active = false;
    else if (activate)
        mState->active = true;
}

bool TextWindow::IsVisible() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->visible;
}

bool TextWindow::IsActive() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->active;
}

void TextWindow::PlaceAtBottom()
{
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->atBottom = true;
}

bool TextWindow::IsAtBottom() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->atBottom;
}

void TextWindow::SetSize(int width, int height)
{
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->width = width;
    mState->height = height;
}

int TextWindow::Width() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->width;
}

int TextWindow::Height() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->height;
}

void TextWindow::AppendText(std::string_view text)
{
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        mState->text.append(text);
    }
    if (DebugOutputEnabled()) {
        // A text area has an empty title, so the line is tagged with the topmost window's.
        // Appending "ready" to the area of a window titled "Log" writes "[Log] ready" and a line
        // break; text that ends in a line break gets no second one.
        const TextWindow* top = this;
        while (top->mParent)
            top = top->mParent;
        std::string line = "[" + top->mTitle + "] ";
        line.append(text);
        if (line.empty() || line.back() != '\n')
            line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

std::string TextWindow::Text() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->text;
}

intptr_t TextWindow::Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WindowMessage m{this, message, wParam, lParam};
    // Waiting in the queue here would never end, since the thread that must empty it is the one
    // waiting.
    if (std::this_thread::get_id() == mOwner)
        return DispatchToWindow(m);

    auto slot = std::make_shared<SendSlot>();
    {
        std::lock_guard<std::mutex> guard(mQueue->lock);
        if (mQueue->threadGone)
            return 0;
        mQueue->sent.push_back(SentMessage{m, slot});
        mQueue->ready.notify_all();
    }
    std::unique_lock<std::mutex> lock(slot->lock);
    slot->done.wait(lock, [&] { return slot->finished; });
    return slot->result;
}

void TextWindow::ResizeByUser(int width, int height)
{
    // Stored first, so that a procedure asking for Width or Height during kSize gets the new size.
    SetSize(width, height);
    Send(wm::kSize, 0, MakeSizeParam(width, height));
}

} // namespace platform

/*
 * Writes log lines to a file and to text windows that live on a thread of their own. The game
 * thread starts that thread or posts it a request, then blocks on the logger's event until the
 * request is answered; the window pointers travel back through atomics. The count of live windows
 * decides when the thread ends and when its window class is unregistered. LogHolder sits on top,
 * turning flag changes into shown windows or a closed file and passing each line to the selected
 * outputs.
 */
#include "core/Logger.h"

#include "platform/files/Files.h"
#include "platform/window/TextWindow.h"

#include <thread>

namespace {

// Thread messages of the logger thread.
constexpr uint32_t kMsgCreateWindow = 0x8001;  // wParam: the WindowLogger_t
constexpr uint32_t kMsgDestroyWindow = 0x8002; // wParam: the window; lParam: the WindowLogger_t

constexpr char kWindowClass[] = "LoggerWndClass";

struct LoggerProcessState {
    WindowLogger_t* sharedLogger = nullptr; // game thread only
    int sharedUsers = 0;                    // game thread only
    std::thread thread;                     // game thread only
    std::mutex queueLock;
    platform::MessageQueueRef threadQueue;  // the logger thread's queue; guarded by queueLock
    std::atomic<int> windowsAlive{0};       // changed on the logger thread
    std::atomic<uint16_t> classAtom{0};     // changed on the logger thread
};

// Never destroyed, so that a thread still running at exit finds it intact.
LoggerProcessState& State()
{
    static LoggerProcessState* state = new LoggerProcessState;
    return *state;
}

// Returns a copy, so posting happens without queueLock held. A window can be alive only after Run
// has stored the queue, so a caller that has seen one gets a stored queue.
platform::MessageQueueRef LoggerThreadQueue()
{
    LoggerProcessState& s = State();
    std::lock_guard<std::mutex> guard(s.queueLock);
    return s.threadQueue;
}

} // namespace

// The logger thread and the procedure of its windows.
struct LoggerWindowThread {
    static intptr_t Procedure(platform::TextWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        LoggerProcessState& s = State();
        switch (message) {
        case platform::wm::kCreate: {
            s.windowsAlive.fetch_add(1);
            auto* logger = reinterpret_cast<WindowLogger_t*>(lParam);
            window->SetUserData(logger);
            // CreateLogWindow stores neither pointer itself, so both must be set here before it
            // signals the game thread.
            logger->mWindow.store(window);
            logger->mEdit.store(platform::CreateTextArea(window, window->Width(), window->Height()));
            return 0;
        }
        case platform::wm::kSize: {
            auto* logger = static_cast<WindowLogger_t*>(window->UserData());
            if (logger) {
                if (platform::TextWindow* edit = logger->mEdit.load())
                    edit->SetSize(platform::SizeParamWidth(lParam), platform::SizeParamHeight(lParam));
            }
            return 0;
        }
        case platform::wm::kClose:
            // Closing only hides a log window; it lives as long as its logger.
            window->Show(false, false);
            return 0;
        case platform::wm::kDestroy:
            // With two windows, the first destroy takes the count to 1 and PostQuit ends only the
            // inner loop of Run; the second takes it to 0 and the thread finishes.
            s.windowsAlive.fetch_sub(1);
            platform::PostQuit();
            return 0;
        default:
            return platform::DefaultWindowProcedure(window, message, wParam, lParam);
        }
    }

    // Runs on the logger thread. Signals the logger's event in every case.
    static bool CreateLogWindow(WindowLogger_t* logger)
    {
        LoggerProcessState& s = State();
        if (logger->mWindow.load()) {
            logger->mEvent.Set();
            return true;
        }
        // The class is registered once and shared by later windows, until a logger's destructor
        // finds no window alive and resets the atom to 0.
        if (s.classAtom.load() == 0) {
            uint16_t atom = platform::RegisterWindowClass(kWindowClass, Procedure);
            if (atom == 0) {
                // The game thread is waiting for an answer either way.
                logger->mEvent.Set();
                return false;
            }
            s.classAtom.store(atom);
        }
        platform::TextWindow* window = platform::CreateTextWindow(kWindowClass, logger->mTitle, logger);
        // Set before the result is checked, so a failed creation also wakes the game thread, which
        // must look at mWindow itself.
        logger->mEvent.Set();
        if (!window)
            return false;
        window->PlaceAtBottom();
        return true;
    }

    static void Run(WindowLogger_t* first)
    {
        LoggerProcessState& s = State();
        // The queue exists before anyone learns of this thread.
        platform::MessageQueueRef queue = platform::CurrentThreadQueue();
        {
            std::lock_guard<std::mutex> guard(s.queueLock);
            s.threadQueue = queue;
        }
        if (!CreateLogWindow(first))
            return;
        while (s.windowsAlive.load() > 0) {
            platform::WindowMessage m;
            while (platform::GetNextMessage(m)) {
                // Requests are posted to the thread and carry no window; the test keeps a window's
                // own message with the same number out of these branches.
                if (!m.window && m.message == kMsgCreateWindow) {
                    CreateLogWindow(reinterpret_cast<WindowLogger_t*>(m.wParam));
                } else if (!m.window && m.message == kMsgDestroyWindow) {
                    platform::DestroyTextWindow(reinterpret_cast<platform::TextWindow*>(m.wParam));
                    // Signalled only once the window is gone: the waiting destructor then goes on
                    // to free the logger that the window points to.
                    reinterpret_cast<WindowLogger_t*>(m.lParam)->mEvent.Set();
                } else {
                    platform::DispatchToWindow(m);
                }
            }
        }
    }
};

// ---------------------------------------------------------------------------

void AbstractLogger_t::AddRef()
{
    mRefCount.fetch_add(1);
}

void AbstractLogger_t::Release()
{
    // fetch_sub gives the count before the change, so 1 marks the last reference and just one
    // caller can see it. Objects must come from new.
    if (mRefCount.fetch_sub(1) == 1)
        delete this;
}

void WindowLogger_t::Event::Set()
{
    std::lock_guard<std::mutex> guard(mLock);
    mSignalled = true;
    mChanged.notify_all();
}

void WindowLogger_t::Event::Wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    // The stored flag makes a Set that came before Wait count, and the test covers spurious
    // wake-ups. It stays set until Reset; without that call the next Wait would return at once.
    mChanged.wait(lock, [this] { return mSignalled; });
}

void WindowLogger_t::Event::Reset()
{
    std::lock_guard<std::mutex> guard(mLock);
    mSignalled = false;
}

WindowLogger_t::WindowLogger_t() = default;

WindowLogger_t::~WindowLogger_t()
{
    LoggerProcessState& s = State();
    if (platform::TextWindow* window = mWindow.load()) {
        // Must run on the game thread: on the logger thread, Wait would block the only thread that
        // can answer.
        platform::PostToThread(LoggerThreadQueue(), kMsgDestroyWindow, reinterpret_cast<uintptr_t>(window),
                               reinterpret_cast<intptr_t>(this));
        mEvent.Wait();
        mEvent.Reset();
        mWindow.store(nullptr);
        mEdit.store(nullptr);
    }
    // Another logger's window keeps the thread and the class in use, so both are given up only at
    // a count of 0.
    if (s.windowsAlive.load() == 0) {
        if (s.thread.joinable())
            s.thread.join();
        if (s.classAtom.load() != 0) {
            platform::UnregisterWindowClass(kWindowClass);
            s.classAtom.store(0);
        }
    }
}

void WindowLogger_t::CreateWindowOnThread(const char* title)
{
    if (mWindow.load()) {
        Show(true);
        return;
    }
    if (title)
        mTitle = title;
    LoggerProcessState& s = State();
    if (s.windowsAlive.load() == 0) {
        // A thread that has finished is still joinable, and assigning to a joinable std::thread
        // ends the program.
        if (s.thread.joinable())
            s.thread.join();
        s.thread = std::thread(&LoggerWindowThread::Run, this);
    } else {
        platform::PostToThread(LoggerThreadQueue(), kMsgCreateWindow, reinterpret_cast<uintptr_t>(this), 0);
    }
    mEvent.Wait();
    mEvent.Reset();
}

void WindowLogger_t::Show(bool show)
{
    if (show) {
        // The two methods do not recurse endlessly: this one calls CreateWindowOnThread only
        // without a window, and that one calls back only with one.
        if (!mWindow.load())
            CreateWindowOnThread(nullptr);
        if (platform::TextWindow* window = mWindow.load())
            window->Show(true, false);
    } else if (platform::TextWindow* window = mWindow.load()) {
        window->Show(false, false);
    }
}

void WindowLogger_t::Log(std::string_view text)
{
    if (platform::TextWindow* edit = mEdit.load()) {
        std::string line(text);
        line.push_back('\n');
        edit->AppendText(line);
    }
}

// ---------------------------------------------------------------------------

FileLogger_t::~FileLogger_t()
{
    Close();
}

void FileLogger_t::Log(std::string_view text)
{
    // Opened on demand and tried again at each line while that fails; after Close the next line
    // reopens the file.
    if (!mFile)
        mFile = platform::OpenFile(mFileName, "a");
    if (!mFile)
        return;
    std::fwrite(text.data(), 1, text.size(), mFile);
    std::fputc('\n', mFile);
    std::fflush(mFile);
}

void FileLogger_t::Close()
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
}

// ---------------------------------------------------------------------------

void InitSharedLogWindow()
{
    LoggerProcessState& s = State();
    if (s.sharedUsers == 0)
        s.sharedLogger = new WindowLogger_t;
    ++s.sharedUsers;
}

WindowLogger_t* SharedLogWindow()
{
    return State().sharedLogger;
}

int LogWindowsAlive()
{
    return State().windowsAlive.load();
}

bool LoggerThreadExists()
{
    return State().thread.joinable();
}

LogHolder::LogHolder()
{
    InitSharedLogWindow();
    mWindowLogger = new WindowLogger_t;
    mFileLogger = new FileLogger_t;
}

LogHolder::~LogHolder()
{
    LoggerProcessState& s = State();
    if (--s.sharedUsers == 0) {
        // The global pointer is cleared first, so SharedLogWindow gives null while the shared
        // window is being taken down.
        WindowLogger_t* shared = s.sharedLogger;
        s.sharedLogger = nullptr;
        shared->Release();
    }
    mWindowLogger->Release();
    mFileLogger->Release();
}

// Acts on changed bits only, so mFlags is replaced last. Going from 2 to 6 shows the own window;
// going from 6 to 3 leaves it visible and opens no file, which waits for the first Log.
void LogHolder::SetFlags(int flags)
{
    if ((mFlags & kLogToFile) && !(flags & kLogToFile))
        mFileLogger->Close();
    if (!(mFlags & kLogToOwnWindow) && (flags & kLogToOwnWindow))
        mWindowLogger->Show(true);
    if (!(mFlags & kLogToSharedWindow) && (flags & kLogToSharedWindow)) {
        if (WindowLogger_t* shared = SharedLogWindow())
            shared->Show(true);
    }
    mFlags = flags;
}

void LogHolder::Log(std::string_view text)
{
    if (mFlags & kLogToFile)
        mFileLogger->Log(text);
    if (mFlags & kLogToOwnWindow)
        mWindowLogger->Log(text);
    if (mFlags & kLogToSharedWindow) {
        if (WindowLogger_t* shared = SharedLogWindow())
            shared->Log(text);
    }
}
